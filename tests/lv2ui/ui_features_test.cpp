// The LV2 UI's descriptor and instantiation: the features it needs, what it announces and asks
// for at start, and the end of its window with the host's.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lv2ui/UiFixture.h"
#include "tests/support/Poll.h"

namespace lv2ui_test {
namespace {

class UiFeatures : public Lv2UiTest {};

TEST_F(UiFeatures, DescriptorNamesTheOneX11Ui) {
    EXPECT_STREQ(host->descriptor->URI, KELTO_UI_URI);
    auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(host->library, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(1), nullptr);
    EXPECT_EQ(entry(0xFFFFFFFFu), nullptr);
    ASSERT_NE(host->idleInterface, nullptr);
    EXPECT_EQ(host->descriptor->extension_data(LV2_UI__showInterface), nullptr);
    EXPECT_EQ(host->descriptor->extension_data("urn:elsewhere#nothing"), nullptr);
}

// The widget is the editor's own child of the host's window; the size announced is the editor's
// rectangle as the VST2 module reports it; the first message asks the plug-in for its state.
TEST_F(UiFeatures, InstantiateEmbedsAnnouncesTheSizeAndRequestsTheState) {
    auto fxForRect = testing_support::newInstance();
    ASSERT_TRUE(fxForRect);
    ERect* rect = nullptr;
    ASSERT_EQ(fxForRect->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    fxForRect.reset();

    openUi();
    Window root, parentOfParent;
    Window* children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(display, parent, &root, &parentOfParent, &children, &count));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(host->widget), children[0]);
    XFree(children);

    std::vector<HostEvent> resizes;
    for (const HostEvent& e : host->events)
        if (e.kind == HostEvent::kResize) resizes.push_back(e);
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].width, width);
    EXPECT_EQ(resizes[0].height, height);

    const std::vector<SentMessage> sent = host->messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, KELTO__StateRequest);
    EXPECT_TRUE(sent[0].properties.empty());
    EXPECT_EQ(host->writesTo(kPortControl)[0].format, host->eventTransfer());
    // No parameter port is written before the user touches a control.
    for (int32_t index = 0; index < kNumParams; ++index) EXPECT_TRUE(host->writesTo(parameterPort(index)).empty());
}

struct MissingCase {
    const char* name;
    FeatureChoice choice;
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

FeatureChoice without(bool FeatureChoice::*feature) {
    FeatureChoice choice;
    choice.*feature = false;
    return choice;
}

FeatureChoice otherPlugin() {
    FeatureChoice choice;
    choice.pluginUri = "urn:elsewhere:plugin";
    return choice;
}

class MissingFeature : public UiFeatures, public testing::WithParamInterface<MissingCase> {};

TEST_P(MissingFeature, GivesNoUiAndNoWindow) {
    EXPECT_FALSE(host->instantiate(parent, GetParam().choice));
    EXPECT_EQ(childCount(), 0u);
    EXPECT_TRUE(host->events.empty());
}

INSTANTIATE_TEST_SUITE_P(Features, MissingFeature,
                         testing::Values(MissingCase{"no_urid_map", without(&FeatureChoice::map)},
                                         MissingCase{"no_parent", without(&FeatureChoice::parent)},
                                         MissingCase{"no_write_function", without(&FeatureChoice::writeFunction)},
                                         MissingCase{"other_plugin", otherPlugin()}),
                         [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// Without the optional features the UI still opens; gestures simply go untold.
TEST_F(UiFeatures, OpensWithoutResizeTouchOrIdleFeature) {
    FeatureChoice choice;
    choice.resize = false;
    choice.touch = false;
    choice.idleFeature = false;
    openUi(choice);
    host->events.clear();
    drag(276, 84, 0, -40);
    ASSERT_FALSE(host->events.empty());
    for (const HostEvent& e : host->events) EXPECT_EQ(e.kind, HostEvent::kWrite);
}

TEST_F(UiFeatures, NullOrEmptyFeatureListsGiveNoUi) {
    EXPECT_FALSE(host->instantiateWith(nullptr));
    const LV2_Feature* none[] = {nullptr};
    EXPECT_FALSE(host->instantiateWith(none));
    // Features without URIs or data are passed over; a map without its function is no map.
    LV2_URID_Map brokenMap{nullptr, nullptr};
    const LV2_Feature nameless{nullptr, &host->urids.feature};
    const LV2_Feature mapWithoutFunction{LV2_URID__map, &brokenMap};
    const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
    const LV2_Feature* broken[] = {&nameless, &mapWithoutFunction, &parentFeature, nullptr};
    EXPECT_FALSE(host->instantiateWith(broken));
    EXPECT_EQ(childCount(), 0u);
}

TEST_F(UiFeatures, ParentThatIsNoWindowGivesNoUi) {
    EXPECT_FALSE(host->instantiate(0x7FFFFFF0ul));
    EXPECT_FALSE(host->instantiate(0));
    EXPECT_TRUE(host->events.empty());
}

// A scale option of any value leaves the UI working, and the size it announces is its window's.
TEST_F(UiFeatures, ScaleOptionIsTakenWhateverItsValue) {
    for (float scale : {2.0f, 1.5f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        FeatureChoice choice;
        choice.scaleFactor = scale;
        openUi(choice);
        Window root;
        int x, y;
        unsigned int width = 0, height = 0, border, depth;
        ASSERT_TRUE(XGetGeometry(display, static_cast<Window>(reinterpret_cast<uintptr_t>(host->widget)), &root, &x, &y,
                                 &width, &height, &border, &depth));
        int announced = 0;
        for (const HostEvent& e : host->events)
            if (e.kind == HostEvent::kResize) {
                ++announced;
                EXPECT_EQ(e.width, static_cast<int>(width)) << scale;
                EXPECT_EQ(e.height, static_cast<int>(height)) << scale;
            }
        EXPECT_EQ(announced, 1) << scale;
        host->cleanup();
        host->events.clear();
        EXPECT_EQ(childCount(), 0u);
    }
}

// The host destroys its window with ours inside: idle reports the UI closed, cleanup is safe.
TEST_F(UiFeatures, IdleReportsTheWindowGoneWithTheParent) {
    openUi();
    EXPECT_EQ(host->idle(), 0);
    XDestroyWindow(display, parent);
    XSync(display, False);
    parent = 0;
    int closed = 0;
    testing_support::pollUntil(
        [&] {
            closed = host->idle();
            return closed != 0;
        },
        std::chrono::milliseconds(1));
    EXPECT_NE(closed, 0);
    // Port events after the window went are still taken.
    host->controlValue(kFreq, 0.9f);
    host->cleanup();
}

// Several UIs of several plug-in instances live side by side, each with its own window.
TEST_F(UiFeatures, TwoUisOnOneParent) {
    openUi();
    UiHost second(KELTO_LV2_UI_PATH);
    ASSERT_TRUE(second.loaded());
    ASSERT_TRUE(second.instantiate(parent));
    EXPECT_EQ(childCount(), 2u);
    second.controlValue(kFreq, 1.0f);
    EXPECT_EQ(second.idle(), 0);
    EXPECT_EQ(host->idle(), 0);
    second.cleanup();
    EXPECT_EQ(childCount(), 1u);
}

// The lines a binutils command prints about the UI binary.
std::vector<std::string> toolLines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = popen((command + " " KELTO_LV2_UI_PATH " 2>/dev/null").c_str(), "r");
    if (!pipe) return lines;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) lines.emplace_back(line);
    pclose(pipe);
    return lines;
}

TEST(UiBinary, ExportsOnlyItsDescriptorAndLinksNoLv2Library) {
    std::vector<std::string> exported;
    for (const std::string& line : toolLines("nm -D --defined-only")) {
        std::istringstream fields(line);
        std::string address, kind, name;
        if (fields >> address >> kind >> name) exported.push_back(name);
    }
    EXPECT_EQ(exported, std::vector<std::string>{"lv2ui_descriptor"});

    const std::vector<std::string> dynamic = toolLines("readelf -d");
    ASSERT_FALSE(dynamic.empty()) << "readelf printed nothing";
    for (const std::string& line : dynamic) {
        if (line.find("(NEEDED)") == std::string::npos) continue;
        for (const char* library : {"lilv", "suil", "serd", "sord", "sratom", "jack", "gtk"})
            EXPECT_EQ(line.find(library), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace lv2ui_test
