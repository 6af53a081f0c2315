// The UI part of the description, as the generator writes it when the UI binary is built.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lv2/KeltoUris.h"
#include "lv2/atom/atom.h"
#include "lv2/instance-access/instance-access.h"
#include "lv2/data-access/data-access.h"
#include "lv2/ui/ui.h"
#include "lv2/urid/urid.h"

namespace {

namespace fs = std::filesystem;

bool hasNode(const LilvNodes* nodes, const char* uri) {
    LILV_FOREACH (nodes, i, nodes)
        if (std::string(lilv_node_as_uri(lilv_nodes_get(nodes, i))) == uri) return true;
    return false;
}

TEST(UiDescription, AnX11UiInItsOwnBinaryThatNeverReachesIntoTheInstance) {
    char pattern[] = "/tmp/kelto-ttl-XXXXXX";
    // mkdtemp replaces the six X's in place, so the array must be writable, and from here on it
    // holds the real folder name that remove_all deletes at the end.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = fs::path(pattern) / "Kelto.lv2";
    fs::create_directories(folder);
    // The generator runs as a separate process through the shell, so a result of 0 means both that
    // it started and that it exited with success.
    const std::string command = std::string(KELTO_LV2_TTL_TOOL) + " " + folder.string() + " --ui";
    ASSERT_EQ(std::system(command.c_str()), 0);

    LilvWorld* world = lilv_world_new();
    // The trailing slash matters: relative names in the bundle's files resolve against this URI,
    // and without it the last folder would be dropped.
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, (folder.string() + "/").c_str());
    lilv_world_load_bundle(world, bundle);
    LilvNode* uri = lilv_new_uri(world, KELTO_URI);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    ASSERT_NE(plugin, nullptr);

    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(ui)), KELTO_UI_URI);
    LilvNode* x11 = lilv_new_uri(world, LV2_UI__X11UI);
    EXPECT_TRUE(lilv_ui_is_a(ui, x11));
    // The description's relative name comes back resolved to a full file URI, so only the part
    // from the last slash is compared, as the temporary folder differs in each run.
    const std::string binary = lilv_node_as_uri(lilv_ui_get_binary_uri(ui));
    EXPECT_EQ(binary.substr(binary.rfind('/')), "/Kelto_ui.so");

    const LilvNode* uiNode = lilv_ui_get_uri(ui);
    // The null object matches any value of the predicate. The caller owns the returned set and
    // frees it.
    const auto values = [&](const char* predicate) {
        LilvNode* p = lilv_new_uri(world, predicate);
        LilvNodes* found = lilv_world_find_nodes(world, uiNode, p, nullptr);
        lilv_node_free(p);
        return found;
    };
    LilvNodes* required = values(LV2_CORE__requiredFeature);
    LilvNodes* optional = values(LV2_CORE__optionalFeature);
    EXPECT_TRUE(hasNode(required, LV2_URID__map));
    EXPECT_TRUE(hasNode(required, LV2_UI__idleInterface));
    for (const char* feature : {LV2_UI__parent, LV2_UI__resize, LV2_UI__touch})
        EXPECT_TRUE(hasNode(optional, feature)) << feature;
    // A UI in another process has neither: the description asks for neither.
    for (const char* feature : {LV2_INSTANCE_ACCESS_URI, LV2_DATA_ACCESS_URI}) {
        // Both lists are searched, because even an optional request would be a request.
        EXPECT_FALSE(hasNode(required, feature)) << feature;
        EXPECT_FALSE(hasNode(optional, feature)) << feature;
    }
    LilvNodes* notifications = values(LV2_UI__portNotification);
    EXPECT_EQ(lilv_nodes_size(notifications), 1u);

    lilv_nodes_free(required);
    lilv_nodes_free(optional);
    lilv_nodes_free(notifications);
    lilv_node_free(x11);
    // `ui` and `uiNode` point into this collection, so it goes only after their last use, and the
    // world goes last of the lilv objects.
    lilv_uis_free(uis);
    lilv_node_free(uri);
    lilv_node_free(bundle);
    lilv_world_free(world);
    fs::remove_all(pattern);
}

}  // namespace
