// Kelto.vst3's editor in a real X server, through our host's frame and run loop alone (no idle
// calls of the test's own): its screenshots equal the VST2 module's editor's at 1x and 2x, a drag
// is a gesture for the host, automation redraws through the timer, the host's scale resizes the
// window, and the handlers leave the run loop when the view is removed or its window goes away.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/editor/EditorWindow.h"
#include "tests/vst3/Vst3Fixture.h"

namespace {

using editor_test::kHeight;
using editor_test::kWidth;
using editor_test::Screenshot;

// Screenshots compared in tiles, so a difference is reported by where it is.
constexpr int kTile = 46;

std::vector<std::string> differingTiles(const Screenshot& a, const Screenshot& b) {
    std::vector<std::string> tiles;
    if (a.width != b.width || a.height != b.height) return {"the sizes differ"};
    for (int top = 0; top < a.height; top += kTile) {
        for (int left = 0; left < a.width; left += kTile) {
            int differences = 0;
            for (int y = top; y < std::min(top + kTile, a.height); ++y)
                for (int x = left; x < std::min(left + kTile, a.width); ++x) differences += a.at(x, y) != b.at(x, y);
            if (differences)
                tiles.push_back("(" + std::to_string(left) + ", " + std::to_string(top) + "): " +
                                std::to_string(differences) + " pixels");
        }
    }
    return tiles;
}

class Vst3Editor : public editor_test::EditorWindowTest {
protected:
    void TearDown() override {
        closeView();
        instance.reset();
        editor_test::EditorWindowTest::TearDown();
    }

    // The VST2 module's editor, opened on a desktop of `desktop` scale, as the reference picture.
    Screenshot vst2Screenshot(const char* desktop, const std::function<void(host::HostedEffect&)>& setup = {}) {
        setenv("GDK_SCALE", desktop, 1);
        openEditor(setup);
        Screenshot shot = screenshot();
        fx->dispatch(effEditClose);
        fx.reset();
        XSync(display, False);
        return shot;
    }

    // A new instance with audio running, and its view attached to the test's window at the
    // host's `scale` (0: none) on a desktop of scale 1.
    void attachView(double scale, bool processing = true) {
        setenv("GDK_SCALE", "1", 1);
        instance = vst3test::newInstance();
        ASSERT_TRUE(instance);
        if (processing) instance->start();
        view = instance->controller()->createView(v3::kEditorViewName);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->setFrame(&frame), v3::kResultOk);
        if (scale > 0) {
            auto scaling = v3::query<v3::IPlugViewContentScaleSupport>(view);
            ASSERT_TRUE(scaling);
            ASSERT_EQ(scaling->setContentScaleFactor(static_cast<float>(scale)), v3::kResultOk);
        }
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), v3::kPlatformTypeX11EmbedWindowID), v3::kResultOk);
        ASSERT_EQ(childCount(), 1u);
        settle();
    }

    void closeView() {
        if (!view) return;
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }

    v3::ViewRect size() {
        v3::ViewRect rect{};
        EXPECT_EQ(view->getSize(&rect), v3::kResultOk);
        return rect;
    }

    // The editor is idled only by the frame's run loop; before a view exists, by the VST2 host.
    void idle(int rounds = 1) override {
        if (!view) return editor_test::EditorWindowTest::idle(rounds);
        for (int i = 0; i < rounds; ++i) frame.runOnce(2);
    }

    vst3host::PlugFrame frame;
    std::unique_ptr<vst3host::Instance> instance;
    v3::IPlugView* view = nullptr;
};

class ScaledEditor : public Vst3Editor, public testing::WithParamInterface<int> {
protected:
    ScaledEditor() {
        windowWidth = kWidth * GetParam();
        windowHeight = kHeight * GetParam();
    }
};

// The host's scale alone (the desktop says 1) gives the window and the pictures the VST2 editor
// shows on a desktop of that scale.
TEST_P(ScaledEditor, ScreenshotEqualsTheVst2EditorsAtTheHostsScale) {
    const int scale = GetParam();
    const Screenshot reference = vst2Screenshot(std::to_string(scale).c_str());
    attachView(scale);
    const v3::ViewRect rect = size();
    EXPECT_EQ(rect.right - rect.left, kWidth * scale);
    EXPECT_EQ(rect.bottom - rect.top, kHeight * scale);
    EXPECT_EQ(frame.eventHandlerCount(), 1u);
    EXPECT_EQ(frame.timerCount(), 1u);
    const std::vector<std::string> tiles = differingTiles(reference, screenshot());
    EXPECT_TRUE(tiles.empty()) << tiles.size() << " tiles differ, the first at " << tiles.front();
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledEditor, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

// A set in the audio thread's process call reaches the window through the run loop's timer: the
// knob and its display then look as in a VST2 editor opened on that value.
TEST_F(Vst3Editor, AutomationRedrawsThroughTheRunLoop) {
    const Screenshot reference = vst2Screenshot("1", [](host::HostedEffect& effect) { effect.setParameter(0, 1.0f); });
    attachView(0);
    const Screenshot before = screenshot();
    EXPECT_FALSE(differingTiles(reference, before).empty()) << "FREQ at 1 must look different from its default";
    ASSERT_EQ(instance->processPoint(0, 1.0), v3::kResultOk);
    const std::vector<std::string> tiles = differingTiles(reference, screenshot());
    EXPECT_TRUE(tiles.empty()) << tiles.size() << " tiles differ, the first at " << tiles.front();
}

struct DragCase {
    const char* name;
    bool processing;
};

class Vst3EditorDrag : public Vst3Editor, public testing::WithParamInterface<DragCase> {};

// Real pointer events, carried by the run loop's descriptor handler: one bracket of edits for the
// host on FREQ's id. While audio runs the edit reaches the sound through the host's next process
// call, as every host sends it; with no audio running the core takes it at once.
TEST_P(Vst3EditorDrag, KnobDragIsAGestureForTheHost) {
    attachView(0, GetParam().processing);
    ASSERT_EQ(instance->controller()->getParamNormalized(0), 0.5);
    instance->handler().clear();
    drag(276, 84, 0, -40);
    const auto calls = instance->handler().calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, vst3host::ComponentHandler::Call::begin);
    EXPECT_EQ(calls.back().kind, vst3host::ComponentHandler::Call::end);
    double last = 0.5;
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].id, 0u) << "call " << i;
        if (i > 0 && i + 1 < calls.size()) {
            EXPECT_EQ(calls[i].kind, vst3host::ComponentHandler::Call::perform) << "call " << i;
            EXPECT_GE(calls[i].value, last) << "call " << i;
            last = calls[i].value;
        }
    }
    EXPECT_GT(last, 0.5);
    if (GetParam().processing) {
        EXPECT_EQ(instance->controller()->getParamNormalized(0), 0.5);
        ASSERT_EQ(instance->processPoint(0, last), v3::kResultOk);
    }
    EXPECT_EQ(instance->controller()->getParamNormalized(0), static_cast<float>(last));
}

INSTANTIATE_TEST_SUITE_P(Audio, Vst3EditorDrag,
                         testing::Values(DragCase{"running", true}, DragCase{"stopped", false}),
                         [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// MIDI learn in the VST 3 editor: the touch in learn mode sets no value for the host; the next
// controller, arriving as its mapped parameter in a process call, binds to MIX and drives it, and
// the host hears of each move in the output changes at the controller's frame.
TEST_F(Vst3Editor, LearnInTheEditorBindsTheNextControllerReportedToTheHost) {
    attachView(0);
    click(492, 324);  // MIDI LEARN on
    instance->handler().clear();
    drag(204, 204, 0, 20);  // touch MIX (it starts at 1.0: down lowers it)
    for (const auto& call : instance->handler().calls())
        EXPECT_NE(call.kind, vst3host::ComponentHandler::Call::perform) << "a touch in learn mode must not reach the host as an edit";

    constexpr v3::ParamID kController20 = 0x1000 + 20;
    std::vector<float> left(64), right(64);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {left.data(), right.data()};
    for (const auto& [data, offset] : {std::pair{100, 10}, std::pair{0, 30}}) {
        vst3host::ParamChanges changes, reported;
        changes.add(kController20, offset, data / 127.0);
        vst3host::BlockInput input;
        input.changes = &changes;
        input.outChanges = &reported;
        ASSERT_EQ(instance->process(in, out, 64, input), v3::kResultOk);
        EXPECT_EQ(instance->controller()->getParamNormalized(1), static_cast<float>(data) * (1.0f / 127.0f));
        const auto points = reported.pointsOf(1);
        ASSERT_EQ(points.size(), 1u) << "controller value " << data;
        EXPECT_EQ(points[0].offset, offset);
        EXPECT_EQ(static_cast<float>(points[0].value), static_cast<float>(data) * (1.0f / 127.0f));
    }

    // Learn off: the same gesture is an edit again.
    click(492, 324);
    instance->handler().clear();
    drag(204, 204, 0, -20);
    bool performed = false;
    for (const auto& call : instance->handler().calls()) performed |= call.kind == vst3host::ComponentHandler::Call::perform;
    EXPECT_TRUE(performed);
}

// The host's scale changed while open: the window is made anew at the new size and the frame is
// asked for it; the view then answers that size.
TEST_F(Vst3Editor, HostScaleWhileOpenResizesThroughTheFrame) {
    attachView(0);
    auto scaling = v3::query<v3::IPlugViewContentScaleSupport>(view);
    ASSERT_TRUE(scaling);
    ASSERT_EQ(scaling->setContentScaleFactor(1.5f), v3::kResultOk);
    settle();
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].right - frame.resizes[0].left, kWidth * 3 / 2);
    EXPECT_EQ(frame.resizes[0].bottom - frame.resizes[0].top, kHeight * 3 / 2);
    const v3::ViewRect rect = size();
    EXPECT_EQ(rect.right - rect.left, kWidth * 3 / 2);
    EXPECT_EQ(childCount(), 1u);
    EXPECT_EQ(frame.eventHandlerCount(), 1u) << "the X connection stays the one the run loop watches";
    // Scales no host means are refused and change nothing.
    for (float bad : {0.0f, -1.0f, NAN, 100.0f}) EXPECT_EQ(scaling->setContentScaleFactor(bad), v3::kResultFalse) << bad;
    EXPECT_EQ(size().right, kWidth * 3 / 2);
}

TEST_F(Vst3Editor, RemovedLeavesTheRunLoopAndTheWindow) {
    attachView(0);
    ASSERT_EQ(view->removed(), v3::kResultOk);
    EXPECT_EQ(frame.eventHandlerCount(), 0u);
    EXPECT_EQ(frame.timerCount(), 0u);
    EXPECT_EQ(childCount(), 0u);
    EXPECT_EQ(view->removed(), v3::kResultFalse);
    // Attached again on the same view: a window and handlers again.
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), v3::kPlatformTypeX11EmbedWindowID), v3::kResultOk);
    EXPECT_EQ(childCount(), 1u);
    EXPECT_EQ(frame.eventHandlerCount(), 1u);
    EXPECT_EQ(frame.timerCount(), 1u);
}

// The host destroys its window with ours inside: the view notices in its run-loop handler and
// unregisters both handlers there, inside the host's call; removed afterwards is harmless.
TEST_F(Vst3Editor, ParentDestroyedUnregistersInsideTheCallback) {
    attachView(0);
    XDestroyWindow(display, parent);
    parent = 0;
    XSync(display, False);
    for (int i = 0; i < 200 && (frame.eventHandlerCount() || frame.timerCount()); ++i) frame.runOnce(5);
    EXPECT_EQ(frame.eventHandlerCount(), 0u);
    EXPECT_EQ(frame.timerCount(), 0u);
    EXPECT_EQ(view->removed(), v3::kResultOk);
}

TEST_F(Vst3Editor, PlatformTypesSizeAndOneViewAtATime) {
    instance = vst3test::newInstance();
    ASSERT_TRUE(instance);
    view = instance->controller()->createView(v3::kEditorViewName);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(instance->controller()->createView(v3::kEditorViewName), nullptr) << "one editor, one view";
    EXPECT_EQ(instance->controller()->createView("other"), nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported(v3::kPlatformTypeX11EmbedWindowID), v3::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(v3::kPlatformTypeHWND), v3::kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), v3::kResultFalse);
    EXPECT_NE(view->attached(reinterpret_cast<void*>(parent), v3::kPlatformTypeHWND), v3::kResultOk);
    EXPECT_NE(view->attached(nullptr, v3::kPlatformTypeX11EmbedWindowID), v3::kResultOk);
    EXPECT_EQ(childCount(), 0u);
    EXPECT_EQ(view->canResize(), v3::kResultFalse);
    v3::ViewRect wish{10, 20, 900, 900};
    EXPECT_EQ(view->checkSizeConstraint(&wish), v3::kResultTrue);
    EXPECT_EQ(wish.right - wish.left, kWidth);
    EXPECT_EQ(wish.bottom - wish.top, kHeight);
    v3::ViewRect own{0, 0, kWidth, kHeight}, other{0, 0, 800, 600};
    EXPECT_EQ(view->onSize(&own), v3::kResultOk);
    EXPECT_EQ(view->onSize(&other), v3::kResultFalse);
    EXPECT_EQ(view->getSize(nullptr), v3::kInvalidArgument);
    // The view goes: a new one may be made.
    view->setFrame(nullptr);
    view->release();
    view = instance->controller()->createView(v3::kEditorViewName);
    EXPECT_NE(view, nullptr);
}

}  // namespace
