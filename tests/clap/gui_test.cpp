// Kelto.clap's editor in a real X server through our CLAP host: embedded by the gui extension, idled only by the host's timers and its watch on the X connection, drawn as the VST2 editor at the host's scale, its edits sent to the host as gestures and values.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "params/ParamIndex.h"
#include "tests/clap/ClapFixture.h"
#include "tests/editor/EditorWindow.h"
#include "tests/midi/ConfigFolder.h"
#include "tests/support/Poll.h"

namespace {

using editor_test::kHeight;
using editor_test::kWidth;
using editor_test::Screenshot;

constexpr int kFeedbackX = 348, kFeedbackY = 204;  // FDBK's knob, 324, 180 - 372, 228
constexpr int kRandomX = 516, kRandomY = 24;       // RND
constexpr int kLearnX = 492, kLearnY = 324;        // MIDI LEARN

int differingPixels(const Screenshot& a, const Screenshot& b, std::string* first) {
    if (a.pixels.size() != b.pixels.size()) return -1;
    int differences = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y) && differences++ == 0)
                *first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return differences;
}

class ClapGuiWindow : public editor_test::EditorWindowTest {
protected:
    void TearDown() override {
        closeClap();
        EditorWindowTest::TearDown();
    }

    // The host's run loop: timers due and the descriptors that are readable now. The VST2
    // editor, while one is open for a reference picture, gets its idle calls as a VST2 host's.
    void idle(int rounds = 1) override {
        for (int i = 0; i < rounds; ++i) {
            if (fx) EditorWindowTest::idle(1);
            if (plugin) {
                plugin->pollFds(0);
                plugin->fireTimers();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The VST2 module's editor of a fresh instance on the same parent, with `setup` applied before
    // it opens; its screenshot, and the window closed again.
    Screenshot vstScreenshot(const std::function<void(host::HostedEffect&)>& setup = {}) {
        openEditor(setup);
        Screenshot shot = screenshot();
        fx->dispatch(effEditClose);
        fx.reset();
        return shot;
    }

    // A new instance's editor created, at the host's `scale` (0: none given), embedded in the
    // test's window.
    void openClap(double scale, clap_host::HostOptions options = {}) {
        plugin = clap_test::newPlugin(options);
        ASSERT_TRUE(plugin);
        gui = plugin->gui();
        ASSERT_TRUE(gui);
        ASSERT_TRUE(gui->create(plugin->plugin(), clap::kWindowApiX11, false));
        if (scale > 0.0) {
            ASSERT_TRUE(gui->setScale(plugin->plugin(), scale));
        }
        clap::Window window{};
        window.api = clap::kWindowApiX11;
        window.x11 = parent;
        ASSERT_TRUE(gui->setParent(plugin->plugin(), &window));
        ASSERT_EQ(childCount(), 1u);
        settle();
    }

    void closeClap() {
        if (plugin && gui) gui->destroy(plugin->plugin());
        plugin.reset();
        gui = nullptr;
    }

    std::pair<uint32_t, uint32_t> clapSize() {
        uint32_t width = 0, height = 0;
        if (!gui->getSize(plugin->plugin(), &width, &height)) return {0, 0};
        return {width, height};
    }

    size_t runningTimers() const {
        size_t running = 0;
        for (uint32_t period : plugin->log.timerPeriods) running += period != 0;
        return running;
    }

    // One block through the plug-in while active; what it sent back.
    clap_host::EventSink block(const clap_host::EventList* events = nullptr) {
        return clap_test::processBlock(*plugin, events);
    }

    std::unique_ptr<clap_host::HostedPlugin> plugin;
    const clap::PluginGui* gui = nullptr;
};

// The window at 1× and 2×: the desktop's scale says the other one, so only the host's set_scale
// can make the size and the pictures; every pixel is the VST2 editor's at that scale.
class ClapGuiScaled : public ClapGuiWindow, public testing::WithParamInterface<int> {
protected:
    ClapGuiScaled() {
        windowWidth = kWidth * GetParam();
        windowHeight = kHeight * GetParam();
        desktopScale = GetParam() == 2 ? "2" : "1";
    }
};

TEST_P(ClapGuiScaled, DrawsAsTheVst2EditorAtTheHostsScale) {
    const int scale = GetParam();
    const Screenshot expected = vstScreenshot();
    ASSERT_EQ(childCount(), 0u);
    setenv("GDK_SCALE", scale == 2 ? "1" : "2", 1);

    openClap(scale);
    EXPECT_EQ(clapSize(), (std::pair<uint32_t, uint32_t>(kWidth * scale, kHeight * scale)));
    EXPECT_FALSE(gui->canResize(plugin->plugin()));
    EXPECT_EQ(runningTimers(), 1u);
    EXPECT_EQ(plugin->log.fds.size(), 1u) << "the X connection is watched";
    std::string first;
    EXPECT_EQ(differingPixels(screenshot(), expected, &first), 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Scales, ClapGuiScaled, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "x"; });

// Host values set in process reach the open editor, which draws them at the host's next timer as
// the VST2 editor draws the same values.
TEST_F(ClapGuiWindow, HostValuesShowAsInTheVst2Editor) {
    const std::array<std::pair<int32_t, float>, 5> values = {
        {{kRange, 1.0f}, {kFreq, 0.8f}, {kMix, 0.9f}, {kLfo1Wave, 0.5f}, {kDelayTimeR, 0.3f}}};
    const Screenshot expected = vstScreenshot([&](host::HostedEffect& vst) {
        for (const auto& [index, value] : values) vst.setParameter(index, value);
    });
    openClap(1.0);
    const Screenshot fresh = screenshot();
    std::string first;
    ASSERT_GT(differingPixels(fresh, expected, &first), 0) << "the values must show";

    ASSERT_TRUE(plugin->activate(44100, 1, 64));
    ASSERT_TRUE(plugin->startProcessing());
    clap_host::EventList events;
    for (const auto& [index, value] : values) events.paramValue(0, static_cast<clap::Id>(index), value);
    block(&events);
    plugin->fireTimers();
    EXPECT_EQ(differingPixels(screenshot(), expected, &first), 0) << first;
}

// A drag on FDBK, its pointer events waking the host's watch on the connection: the gesture's
// begin and the value go out with the next block while the button is held, the end after the
// release, all for FDBK and nothing else.
TEST_F(ClapGuiWindow, DragGoesOutAsGestureAndValues) {
    openClap(1.0);
    ASSERT_TRUE(plugin->activate(44100, 1, 64));
    ASSERT_TRUE(plugin->startProcessing());
    block();
    const int flushesBefore = plugin->log.flushRequests;

    auto wake = [this] {
        XSync(display, False);
        return plugin->pollFds(10000);
    };
    XTestFakeMotionEvent(display, -1, kFeedbackX, kFeedbackY, 0);
    ASSERT_TRUE(wake()) << "the move never arrived";
    XTestFakeButtonEvent(display, 1, True, 0);
    ASSERT_TRUE(wake()) << "the press never arrived";
    for (int step = 1; step <= 2; ++step) {
        XTestFakeMotionEvent(display, -1, kFeedbackX, kFeedbackY - 10 * step, 0);
        ASSERT_TRUE(wake()) << "move " << step;
    }
    const clap_host::EventSink held = block();
    ASSERT_EQ(held.gestures().size(), 1u);
    EXPECT_EQ(held.gestures()[0].header.type, clap::kEventParamGestureBegin);
    EXPECT_EQ(held.gestures()[0].paramId, static_cast<clap::Id>(kFeedback));
    ASSERT_EQ(held.paramValues().size(), 1u);
    EXPECT_EQ(held.paramValues()[0].paramId, static_cast<clap::Id>(kFeedback));
    EXPECT_EQ(held.paramValues()[0].value, plugin->value(kFeedback));
    EXPECT_GT(plugin->value(kFeedback), 0.0);

    for (int step = 3; step <= 4; ++step) {
        XTestFakeMotionEvent(display, -1, kFeedbackX, kFeedbackY - 10 * step, 0);
        ASSERT_TRUE(wake()) << "move " << step;
    }
    XTestFakeButtonEvent(display, 1, False, 0);
    ASSERT_TRUE(wake()) << "the release never arrived";
    const clap_host::EventSink released = block();
    ASSERT_EQ(released.gestures().size(), 1u);
    EXPECT_EQ(released.gestures()[0].header.type, clap::kEventParamGestureEnd);
    EXPECT_EQ(released.gestures()[0].paramId, static_cast<clap::Id>(kFeedback));
    ASSERT_EQ(released.paramValues().size(), 1u);
    // 40 pixels up of the knob's 200 for the whole range.
    EXPECT_FLOAT_EQ(static_cast<float>(released.paramValues()[0].value), 0.2f);
    EXPECT_EQ(released.paramValues()[0].value, plugin->value(kFeedback));
    EXPECT_GT(plugin->log.flushRequests, flushesBefore) << "the host is asked to flush";
    EXPECT_EQ(block().size(), 0u) << "nothing is sent twice";
}

// RND while the plug-in is inactive: single sets, no gesture, handed to the host by the flush it
// was asked for, one value per parameter but the two SYNC switches, each as the plug-in holds it.
TEST_F(ClapGuiWindow, EditsWhileInactiveGoOutThroughFlush) {
    openClap(1.0);
    click(kRandomX, kRandomY);
    EXPECT_GT(plugin->log.flushRequests, 0);
    clap_host::EventList none;
    clap_host::EventSink sink;
    plugin->params()->flush(plugin->plugin(), none.input(), sink.output());
    EXPECT_TRUE(sink.gestures().empty());
    const auto values = sink.paramValues();
    EXPECT_EQ(values.size(), static_cast<size_t>(kNumParams - 2));
    for (const clap::EventParamValue& v : values) {
        EXPECT_NE(v.paramId, static_cast<clap::Id>(kLfo1Sync));
        EXPECT_NE(v.paramId, static_cast<clap::Id>(kLfo2Sync));
        EXPECT_EQ(v.value, plugin->value(v.paramId)) << v.paramId;
    }
}

// MIDI learn from the editor: its button on, a drag aims learn at FDBK (the value set, the host not
// told), the next new controller on the note port binds and drives FDBK, which the host hears of at
// the message's frame; learn off, the binding stays and is written to the controller file.
TEST_F(ClapGuiWindow, LearnFromTheEditorBindsAController) {
    midi_test::ConfigFolder folder;
    folder.writeData(midi_test::fileBytes(midi_test::countingBlock(), midi_test::unboundMap()));
    openClap(1.0);
    ASSERT_TRUE(plugin->activate(44100, 1, 64));
    ASSERT_TRUE(plugin->startProcessing());
    block();

    click(kLearnX, kLearnY);
    drag(kFeedbackX, kFeedbackY, 0, -40);
    EXPECT_FLOAT_EQ(static_cast<float>(plugin->value(kFeedback)), 0.2f);
    EXPECT_TRUE(block().paramValues().empty()) << "an aim is no automation";

    clap_host::EventList events;
    events.midi(5, 0xB2, 20, 127);
    const clap_host::EventSink learned = block(&events);
    EXPECT_EQ(plugin->value(kFeedback), 1.0);
    ASSERT_EQ(learned.paramValues().size(), 1u);
    EXPECT_EQ(learned.paramValues()[0].paramId, static_cast<clap::Id>(kFeedback));
    EXPECT_EQ(learned.paramValues()[0].header.time, 5u);
    EXPECT_EQ(learned.paramValues()[0].value, 1.0);

    click(kLearnX, kLearnY);
    events.clear();
    events.midi(0, 0xB0, 20, 0);
    events.midi(1, 0xB0, 21, 64);  // never learned: nothing
    const clap_host::EventSink bound = block(&events);
    EXPECT_EQ(plugin->value(kFeedback), 0.0);
    ASSERT_EQ(bound.paramValues().size(), 1u);
    EXPECT_EQ(bound.paramValues()[0].paramId, static_cast<clap::Id>(kFeedback));

    closeClap();
    const auto data = folder.readData();
    ASSERT_TRUE(data && data->size() == midi_test::kFile);
    EXPECT_EQ((*data)[midi_test::kLeading + 20], 32 + kFeedback);
    EXPECT_EQ((*data)[midi_test::kLeading + 21], midi_test::kUnbound);
}

// Hidden, the editor takes no timer or descriptor of the host's; shown, it takes them again;
// destroyed, it gives everything back and its window is gone.
TEST_F(ClapGuiWindow, HideShowAndDestroyHandTheHostsLoopBack) {
    openClap(1.0);
    ASSERT_EQ(runningTimers(), 1u);
    ASSERT_EQ(plugin->log.fds.size(), 1u);
    ASSERT_TRUE(gui->hide(plugin->plugin()));
    EXPECT_EQ(runningTimers(), 0u);
    EXPECT_TRUE(plugin->log.fds.empty());
    ASSERT_TRUE(gui->show(plugin->plugin()));
    EXPECT_EQ(runningTimers(), 1u);
    EXPECT_EQ(plugin->log.fds.size(), 1u);
    gui->destroy(plugin->plugin());
    EXPECT_EQ(runningTimers(), 0u);
    EXPECT_TRUE(plugin->log.fds.empty());
    XSync(display, False);
    EXPECT_EQ(childCount(), 0u);
    // Created again, it opens again.
    ASSERT_TRUE(gui->create(plugin->plugin(), clap::kWindowApiX11, false));
    clap::Window window{};
    window.api = clap::kWindowApiX11;
    window.x11 = parent;
    ASSERT_TRUE(gui->setParent(plugin->plugin(), &window));
    EXPECT_EQ(childCount(), 1u);
}

// The host destroys its window under the editor: the next timer finds the window gone, the host
// hears the editor is lost, and destroy afterwards is harmless.
TEST_F(ClapGuiWindow, ParentDestroyedByTheHostIsReported) {
    openClap(1.0);
    XDestroyWindow(display, parent);
    XSync(display, False);
    parent = 0;
    // The editor's own X connection hears of the window's end when the server gets to it.
    testing_support::pollUntil([&] {
        plugin->fireTimers();
        return plugin->log.guiClosings != 0;
    });
    EXPECT_EQ(plugin->log.guiClosings, 1);
    EXPECT_TRUE(plugin->log.lastClosingDestroyed);
    EXPECT_EQ(runningTimers(), 0u);
    EXPECT_TRUE(plugin->log.fds.empty());
    gui->destroy(plugin->plugin());
}

// Calls without a window: the editor's settings (a scale the user chose) from a folder of the
// test's own.
class ClapGui : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/kelto-clap-gui-config-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        setenv("XDG_CONFIG_HOME", made, 1);
    }
};

// What the format allows and what it refuses, answered without a window.
TEST_F(ClapGui, CallsOutsideTheFormatAreRefused) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    const clap::PluginGui* gui = plugin->gui();
    ASSERT_TRUE(gui);
    const clap::Plugin* p = plugin->plugin();
    EXPECT_TRUE(gui->isApiSupported(p, clap::kWindowApiX11, false));
    EXPECT_FALSE(gui->isApiSupported(p, clap::kWindowApiX11, true)) << "no floating window";
    for (const char* api : {clap::kWindowApiWin32, clap::kWindowApiCocoa, clap::kWindowApiWayland, "", "X11"})
        EXPECT_FALSE(gui->isApiSupported(p, api, false)) << api;
    EXPECT_FALSE(gui->isApiSupported(p, nullptr, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->getPreferredApi(p, &api, &floating));
    EXPECT_STREQ(api, clap::kWindowApiX11);
    EXPECT_FALSE(floating);

    uint32_t width = 0, height = 0;
    EXPECT_FALSE(gui->getSize(p, &width, &height)) << "before create";
    EXPECT_FALSE(gui->setScale(p, 2.0)) << "before create";
    EXPECT_FALSE(gui->create(p, clap::kWindowApiX11, true));
    EXPECT_FALSE(gui->create(p, clap::kWindowApiCocoa, false));
    EXPECT_FALSE(gui->create(p, nullptr, false));
    ASSERT_TRUE(gui->create(p, clap::kWindowApiX11, false));
    EXPECT_FALSE(gui->create(p, clap::kWindowApiX11, false)) << "created twice";
    // Off the main thread, the host telling.
    bool offMain = true;
    std::thread([&] { offMain = gui->getSize(p, &width, &height); }).join();
    EXPECT_FALSE(offMain);

    ASSERT_TRUE(gui->setScale(p, 1.0));
    ASSERT_TRUE(gui->getSize(p, &width, &height));
    EXPECT_EQ(width, static_cast<uint32_t>(kWidth));
    EXPECT_EQ(height, static_cast<uint32_t>(kHeight));
    ASSERT_TRUE(gui->setScale(p, 1.5));
    ASSERT_TRUE(gui->getSize(p, &width, &height));
    EXPECT_EQ(width, static_cast<uint32_t>(kWidth * 3 / 2));
    EXPECT_EQ(height, static_cast<uint32_t>(kHeight * 3 / 2));
    EXPECT_FALSE(gui->setScale(p, -1.0));
    EXPECT_FALSE(gui->canResize(p));
    clap::GuiResizeHints hints{true, true, true, 4, 3};
    ASSERT_TRUE(gui->getResizeHints(p, &hints));
    EXPECT_FALSE(hints.canResizeHorizontally);
    EXPECT_FALSE(hints.canResizeVertically);
    EXPECT_FALSE(hints.preserveAspectRatio);
    EXPECT_FALSE(gui->getResizeHints(p, nullptr));
    uint32_t w = 1000, h = 1000;
    EXPECT_FALSE(gui->adjustSize(p, &w, &h));
    EXPECT_TRUE(gui->setSize(p, width, height));
    EXPECT_FALSE(gui->setSize(p, width + 1, height));
    EXPECT_FALSE(gui->setSize(p, kWidth, kHeight));

    clap::Window window{};
    window.api = clap::kWindowApiWin32;
    window.x11 = 1;
    EXPECT_FALSE(gui->setParent(p, &window)) << "another window system";
    window.api = clap::kWindowApiX11;
    window.x11 = 0;
    EXPECT_FALSE(gui->setParent(p, &window)) << "no window";
    EXPECT_FALSE(gui->setParent(p, nullptr));
    EXPECT_FALSE(gui->setTransient(p, &window));
    gui->suggestTitle(p, "Kelto on track 1");
    gui->destroy(p);
    gui->destroy(p);
    EXPECT_FALSE(gui->show(p)) << "destroyed";
    EXPECT_TRUE(gui->create(p, clap::kWindowApiX11, false)) << "created again";
    gui->destroy(p);
    EXPECT_EQ(plugin->log.timerPeriods.size(), 0u) << "no window, no timer";
}

// Without the host's timers nothing would draw what changes: no editor then.
TEST_F(ClapGui, NeedsTheHostsTimers) {
    clap_host::HostOptions options;
    options.timers = false;
    auto plugin = clap_test::newPlugin(options);
    ASSERT_TRUE(plugin && plugin->gui());
    EXPECT_FALSE(plugin->gui()->create(plugin->plugin(), clap::kWindowApiX11, false));
}

}  // namespace
