// The GTK 3 UI as a GTK 3 host loads it: chosen the way Debian's Audacity 3.2.4 chooses a UI (the
// first, in lilv's order, that suil can show in a GTK 3 container), asking for nothing Audacity
// lacks, and made through Debian's suil with its module folder empty, as Audacity sets it, where
// the X11 UI cannot be wrapped. The editor must open inside the widget, carry a drag to FREQ's
// port, and close with the widget.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <suil/suil.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lv2/KeltoPorts.h"
#include "lv2/KeltoUris.h"
#include "params/ParamIndex.h"
#include "tests/support/Poll.h"
#include "tests/support/ScreenLock.h"

#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

// Last: Xlib's macros would break the LV2 headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

// Everything Audacity 3.2.4's LV2 host offers a UI (its instance features and its UI features):
// a UI that requires anything else is refused before suil is asked.
const std::set<std::string> kAudacityFeatures = {
    LV2_UI__noUserResize, LV2_UI__fixedSize, LV2_UI__idleInterface, LV2_UI_PREFIX "makeResident",
    "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength", "http://lv2plug.in/ns/ext/buf-size#fixedBlockLength",
    LV2_OPTIONS__options, "http://lv2plug.in/ns/ext/uri-map", LV2_URID__map, LV2_URID__unmap,
    "http://lv2plug.in/ns/ext/log#log", "http://kxstudio.sf.net/ns/lv2ext/external-ui#Widget", LV2_UI__resize,
    LV2_DATA_ACCESS_URI, "http://kxstudio.sf.net/ns/lv2ext/external-ui#Host", LV2_INSTANCE_ACCESS_URI,
    LV2_UI__parent};

struct PortWrite {
    uint32_t port, size, protocol;
    float value;
};

class GtkUi : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        world = lilv_world_new();
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, KELTO_LV2_BUNDLE "/");
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world, KELTO_URI);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        ASSERT_NE(plugin, nullptr);
        uis = lilv_plugin_get_uis(plugin);
        gtk3 = lilv_new_uri(world, LV2_UI__Gtk3UI);
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
        if (gtk3) lilv_node_free(gtk3);
        if (uis) lilv_uis_free(uis);
        if (world) lilv_world_free(world);
    }

    // The UI a GTK 3 host takes: the first that suil can show in a GTK 3 container, and as what.
    const LilvUI* gtkHostsChoice(const LilvNode** type) {
        LILV_FOREACH (uis, i, uis) {
            const LilvUI* ui = lilv_uis_get(uis, i);
            if (lilv_ui_is_supported(ui, suil_ui_supported, gtk3, type)) return ui;
        }
        return nullptr;
    }

    // Runs GTK's loop until `done` or the deadline (each round waits 10 ms for the server), so a
    // slow machine only takes longer.
    template <typename Done>
    bool iterateUntil(Done done) {
        return testing_support::pollUntil(
            [&] {
                if (done()) return true;
                while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
                g_usleep(10000);
                while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
                return false;
            },
            std::chrono::milliseconds(0));
    }

    // The one window under `window` (the editor's in the widget's), else 0.
    Window onlyChild(Window window) {
        Window root, up;
        Window* children = nullptr;
        unsigned int count = 0;
        XSync(display, False);
        if (!XQueryTree(display, window, &root, &up, &children, &count)) return 0;
        const Window child = count == 1 ? children[0] : 0;
        if (children) XFree(children);
        return child;
    }

    static uint32_t portIndex(SuilController, const char*) { return LV2UI_INVALID_PORT_INDEX; }
    static void portWrite(SuilController controller, uint32_t port, uint32_t size, uint32_t protocol,
                          const void* buffer) {
        PortWrite write{port, size, protocol, 0.0f};
        if (protocol == 0 && size == sizeof(float)) std::memcpy(&write.value, buffer, sizeof(float));
        static_cast<GtkUi*>(controller)->writes.push_back(write);
    }
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri) {
        std::vector<std::string>& uris = *static_cast<std::vector<std::string>*>(handle);
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris.push_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvUIs* uis = nullptr;
    LilvNode* gtk3 = nullptr;
    Display* display = nullptr;
    std::vector<PortWrite> writes;
};

TEST_F(GtkUi, IsTheUiAGtk3HostTakesAndNeedsOnlyWhatAudacityOffers) {
    const LilvNode* type = nullptr;
    const LilvUI* ui = gtkHostsChoice(&type);
    ASSERT_NE(ui, nullptr);
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(ui)), KELTO_GTK_UI_URI);
    // Shown as itself: no suil module stands between host and widget.
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(lilv_node_as_uri(type), LV2_UI__Gtk3UI);
    const std::string binary = lilv_node_as_uri(lilv_ui_get_binary_uri(ui));
    EXPECT_EQ(binary.substr(binary.rfind('/')), "/Kelto_gtkui.so");

    LilvNode* predicate = lilv_new_uri(world, LV2_CORE__requiredFeature);
    LilvNodes* required = lilv_world_find_nodes(world, lilv_ui_get_uri(ui), predicate, nullptr);
    EXPECT_GT(lilv_nodes_size(required), 0u);
    LILV_FOREACH (nodes, i, required) {
        const std::string feature = lilv_node_as_uri(lilv_nodes_get(required, i));
        EXPECT_TRUE(kAudacityFeatures.count(feature)) << feature;
        // jalv and Audacity idle a GTK UI through GTK's loop, not through this interface.
        EXPECT_NE(feature, LV2_UI__idleInterface);
    }
    lilv_nodes_free(required);
    lilv_node_free(predicate);

    // A GTK 2 host (Ardour) still takes the X11 UI, which its suil wraps.
    LilvNode* gtk2 = lilv_new_uri(world, LV2_UI__GtkUI);
    const LilvUI* gtk2Choice = nullptr;
    LILV_FOREACH (uis, i, uis) {
        const LilvNode* unused = nullptr;
        if (lilv_ui_is_supported(lilv_uis_get(uis, i), suil_ui_supported, gtk2, &unused)) {
            gtk2Choice = lilv_uis_get(uis, i);
            break;
        }
    }
    ASSERT_NE(gtk2Choice, nullptr);
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(gtk2Choice)), KELTO_UI_URI);
    lilv_node_free(gtk2);
}

TEST_F(GtkUi, OpensInsideItsWidgetWithoutSuilModulesCarriesADragAndClosesWithTheWidget) {
    if (IsSkipped() || HasFatalFailure()) return;
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // The window and the pointer are ours alone until the test ends.
    ScreenLock screen(std::getenv("DISPLAY"));
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
    const LilvNode* type = nullptr;
    const LilvUI* ui = gtkHostsChoice(&type);
    ASSERT_NE(ui, nullptr);
    char* bundlePath = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
    char* binaryPath = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);

    // As Audacity 3.2.4 on Debian sets it: suil finds no wrapper module there.
    setenv("SUIL_MODULE_DIR", "", 1);
    std::vector<std::string> uris;
    LV2_URID_Map uridMap{&uris, map};
    const LV2_Feature mapFeature{LV2_URID__map, &uridMap};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    SuilHost* host = suil_host_new(portWrite, portIndex, nullptr, nullptr);
    SuilInstance* instance = suil_instance_new(host, this, LV2_UI__Gtk3UI, KELTO_URI, KELTO_GTK_UI_URI,
                                               lilv_node_as_uri(type), bundlePath, binaryPath, features);
    lilv_free(bundlePath);
    lilv_free(binaryPath);
    ASSERT_NE(instance, nullptr);
    GtkWidget* widget = static_cast<GtkWidget*>(suil_instance_get_widget(instance));
    ASSERT_TRUE(GTK_IS_WIDGET(widget));

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window), widget);
    gtk_widget_show_all(window);
    Window editor = 0;
    ASSERT_TRUE(iterateUntil([&] {
        GdkWindow* own = gtk_widget_get_window(widget);
        editor = own ? onlyChild(gdk_x11_window_get_xid(own)) : 0;
        XWindowAttributes a;
        return editor && XGetWindowAttributes(display, editor, &a) && a.map_state == IsViewable;
    }));
    // The widget asks for the editor's size, in GTK's units (GDK_SCALE screen pixels each).
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, editor, &a));
    GtkRequisition asked;
    gtk_widget_get_preferred_size(widget, &asked, nullptr);
    const int factor = gtk_widget_get_scale_factor(widget);
    EXPECT_EQ(asked.width * factor, a.width);
    EXPECT_EQ(asked.height * factor, a.height);
    // Opening asks the plug-in for its state: a message on the control port.
    ASSERT_TRUE(iterateUntil([&] { return !writes.empty(); }));
    EXPECT_EQ(writes.front().port, kPortControl);

    // Up over FREQ's knob (at 276, 84 in the editor at its unscaled size) raises FREQ.
    const int scale = a.width / 552;
    ASSERT_GE(scale, 1);
    int x = 0, y = 0;
    Window unused;
    XTranslateCoordinates(display, editor, DefaultRootWindow(display), 276 * scale, 84 * scale, &x, &y, &unused);
    writes.clear();
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    for (int i = 1; i <= 4; ++i) XTestFakeMotionEvent(display, -1, x, y - 10 * i, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    const auto raised = [&] {
        for (const PortWrite& w : writes)
            if (w.port == parameterPort(kFreq) && w.protocol == 0 && w.value > 0.5f) return true;
        return false;
    };
    EXPECT_TRUE(iterateUntil(raised));
    for (const PortWrite& w : writes) {
        if (w.protocol == 0) {
            EXPECT_EQ(w.port, parameterPort(kFreq));
        }
    }

    // The host destroys its window first, then the instance, as Audacity's dialog does.
    gtk_widget_destroy(window);
    EXPECT_TRUE(iterateUntil([&] {
        XWindowAttributes gone;
        XSync(display, False);
        return !XGetWindowAttributes(display, editor, &gone);
    }));
    suil_instance_free(instance);
    suil_host_free(host);
}

}  // namespace
