// The editor through its format-free embedding API alone, as a VST3, CLAP or LV2 shell drives it: a
// link of the test's own instead of a plug-in format, real X events, a run loop that idles the
// editor only when its connection is readable, the host's scale, and the gestures the link hears.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorSettings.h"
#include "editor/EffectLink.h"
#include "editor/KeltoEditor.h"
#include "params/ParamDerivation.h"
#include "params/ParamState.h"
#include "params/ProgramBank.h"
#include "params/ProgramRecord.h"
#include "tests/editor/EditorWindow.h"
#include "tests/support/Poll.h"

namespace editor_test {
namespace {

// One call the editor made into its link, in the order made.
struct LinkCall {
    enum Kind { kBegin, kSet, kEnd, kLearnMode, kAim, kResize } kind;
    int32_t index = 0;
    float value = 0.0f;
    int32_t width = 0, height = 0;
};

// A shell's side of the editor without any format: the values of a fresh program, derived as every
// shell derives them, every call recorded, and each set told back to the editor as an effect tells
// its editor of every parameter set.
class RecordingLink final : public EffectLink {
public:
    RecordingLink() {
        ProgramRecord fresh;
        makeFreshRecord(fresh);
        for (int32_t index = 0; index < kNumParams; ++index) store(index, fresh.values[index]);
    }

    float parameterValue(int32_t index) override {
        return index >= 0 && index < kNumParams ? state.paramValues[index].load(std::memory_order_relaxed) : 0.0f;
    }
    ParamState& parameterState() override { return state; }
    void beginGesture(int32_t index) override { calls.push_back({LinkCall::kBegin, index}); }
    void setFromEditor(int32_t index, float value) override {
        calls.push_back({LinkCall::kSet, index, value});
        store(index, value);
    }
    void endGesture(int32_t index) override { calls.push_back({LinkCall::kEnd, index}); }
    void setLearnMode(bool on) override { calls.push_back({LinkCall::kLearnMode, 0, on ? 1.0f : 0.0f}); }
    void aimLearn(int32_t index, float value) override {
        calls.push_back({LinkCall::kAim, index, value});
        store(index, value);
    }
    bool requestWindowSize(int32_t width, int32_t height) override {
        calls.push_back({LinkCall::kResize, 0, 0.0f, width, height});
        return true;
    }

    std::vector<LinkCall> callsOf(LinkCall::Kind kind) const {
        std::vector<LinkCall> found;
        for (const LinkCall& call : calls)
            if (call.kind == kind) found.push_back(call);
        return found;
    }

    KeltoEditor* editor = nullptr;
    std::vector<LinkCall> calls;

private:
    void store(int32_t index, float value) {
        setParameterValue(state, nullptr, 0.0, nullptr, index, value);
        if (editor) editor->setParameter(index, parameterValue(index));
    }

    ParamState state;
};

class Embedding : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A settings file of this test's own: the user's choice of one test is no other's.
        char pattern[] = "/tmp/kelto-embedding-config-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        configFolder = made;
        setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
        editor = std::make_unique<KeltoEditor>(link);
        link.editor = editor.get();
    }

    void TearDown() override {
        link.editor = nullptr;
        editor.reset();
        EditorWindowTest::TearDown();
        std::error_code ignored;  // a folder already gone is no failure
        if (!configFolder.empty()) std::filesystem::remove_all(configFolder, ignored);
    }

    void idle(int rounds = 1) override {
        for (int i = 0; i < rounds; ++i)
            if (editor) editor->idle();
    }

    void openEmbedded() {
        ASSERT_TRUE(editor->open(reinterpret_cast<void*>(parent)));
        ASSERT_EQ(childCount(), 1u);
        settle();
    }

    // The host's run loop: waits until the editor's connection is readable (the server sent it
    // what the test's pointer did), then idles it. False when nothing arrived within 10 s.
    bool idleWhenReadable(int fd) {
        pollfd watched{fd, POLLIN, 0};
        if (poll(&watched, 1, 10000) != 1 || !(watched.revents & POLLIN)) return false;
        editor->idle();
        return true;
    }

    Window onlyChild() {
        const std::vector<Window> made = children();
        return made.size() == 1 ? made[0] : 0;
    }

    // The VST2 module's editor of a fresh instance on the same parent, its screenshot, and the
    // window closed again.
    Screenshot vstScreenshot() {
        openEditor();
        Screenshot shot = screenshot();
        fx->dispatch(effEditClose);
        fx.reset();
        return shot;
    }

    RecordingLink link;
    std::unique_ptr<KeltoEditor> editor;
    std::string configFolder;
};

// Nothing but the API: the window is the parent's only child, the size is the layout's, and every
// pixel is the VST2 editor's for the same values.
TEST_F(Embedding, OpensOnTheParentAndDrawsAsTheVst2Editor) {
    const Screenshot expected = vstScreenshot();
    ASSERT_EQ(childCount(), 0u);

    EXPECT_EQ(editor->getRect(), (CRect{0, 0, kWidth, kHeight}));
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->getWindow(), 0u);
    openEmbedded();
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(editor->getWindow(), onlyChild());
    EXPECT_EQ(childSize(), (std::pair<int, int>{kWidth, kHeight}));

    const Screenshot got = screenshot();
    ASSERT_EQ(got.pixels.size(), expected.pixels.size());
    int differences = 0;
    std::string first;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            if (got.at(x, y) != expected.at(x, y) && differences++ == 0)
                first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    EXPECT_EQ(differences, 0) << first;
    // Opening alone is no gesture and sets nothing.
    EXPECT_TRUE(link.calls.empty());
}

// A host that idles the editor only when its X connection is readable (VST3's IRunLoop event
// handler, CLAP's posix-fd-support) sees a whole drag: every pointer event wakes it, and the link
// hears one gesture on FDBK's tag with the sets inside it.
TEST_F(Embedding, RunLoopOnTheConnectionsDescriptorCarriesADrag) {
    openEmbedded();
    const int fd = editor->getEventFd();
    ASSERT_GE(fd, 0);
    link.calls.clear();

    const int x = 348, y = 204;  // FDBK's knob, 324, 180 - 372, 228
    auto pointer = [this, fd](const std::function<void()>& act) {
        act();
        XSync(display, False);
        return idleWhenReadable(fd);
    };
    ASSERT_TRUE(pointer([&] { XTestFakeMotionEvent(display, -1, x, y, 0); })) << "the move never arrived";
    ASSERT_TRUE(pointer([&] { XTestFakeButtonEvent(display, 1, True, 0); })) << "the press never arrived";
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(pointer([&] { XTestFakeMotionEvent(display, -1, x, y - 10 * step, 0); })) << "move " << step;
    ASSERT_TRUE(pointer([&] { XTestFakeButtonEvent(display, 1, False, 0); })) << "the release never arrived";

    ASSERT_GE(link.calls.size(), 3u);
    EXPECT_EQ(link.calls.front().kind, LinkCall::kBegin);
    EXPECT_EQ(link.calls.back().kind, LinkCall::kEnd);
    for (const LinkCall& call : link.calls) {
        EXPECT_EQ(call.index, kFeedback) << "kind " << call.kind;
        EXPECT_NE(call.kind, LinkCall::kResize);
    }
    EXPECT_EQ(link.callsOf(LinkCall::kBegin).size(), 1u);
    EXPECT_EQ(link.callsOf(LinkCall::kEnd).size(), 1u);
    ASSERT_FALSE(link.callsOf(LinkCall::kSet).empty());
    // 40 pixels up of the knob's 200 for the whole range.
    EXPECT_FLOAT_EQ(link.parameterValue(kFeedback), 0.2f);
    EXPECT_EQ(link.callsOf(LinkCall::kSet).back().value, link.parameterValue(kFeedback));
}

struct ButtonCase {
    const char* name;
    int x, y;
    int32_t setIndex;  // the parameter the click sets, -1 for none
    float setValue;
    bool learnOn;  // the click switches learning on
};

class EmbeddedButton : public Embedding, public testing::WithParamInterface<ButtonCase> {};

// The special buttons' tags are no parameters: their clicks reach the link as single sets (or
// learn), never inside a gesture.
TEST_P(EmbeddedButton, ClickSetsWithoutAGesture) {
    const ButtonCase& c = GetParam();
    openEmbedded();
    link.calls.clear();
    click(c.x, c.y);
    EXPECT_TRUE(link.callsOf(LinkCall::kBegin).empty());
    EXPECT_TRUE(link.callsOf(LinkCall::kEnd).empty());
    const auto sets = link.callsOf(LinkCall::kSet);
    if (c.setIndex >= 0) {
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0].index, c.setIndex);
        EXPECT_EQ(sets[0].value, c.setValue);
    } else if (!c.learnOn) {
        EXPECT_GE(sets.size(), 20u) << "RND sets nearly every parameter";
    }
    const auto learn = link.callsOf(LinkCall::kLearnMode);
    EXPECT_EQ(learn.size(), c.learnOn ? 1u : 0u);
    if (c.learnOn && !learn.empty()) {
        EXPECT_EQ(learn[0].value, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(SpecialTags, EmbeddedButton,
                         testing::Values(ButtonCase{"Random", 516, 24, -1, 0.0f, false},
                                         ButtonCase{"MidiLearn", 492, 324, -1, 0.0f, true},
                                         // LFO1BANK of a fresh program is 0: one click steps it to 0.5.
                                         ButtonCase{"BankButton1", 204, 132, kLfo1Bank, 0.5f, false},
                                         // LFO1SYNC of a fresh program is on: one click switches it off.
                                         ButtonCase{"SyncButton1", 84, 84, kLfo1Sync, 0.0f, false}),
                         [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

struct TagCase {
    int32_t tag;
    bool reachesTheHost;
};

class LinkBrackets : public testing::TestWithParam<TagCase> {};

// The toolkit reports every control's tag; only a parameter's reaches the shell as a gesture.
TEST_P(LinkBrackets, OnlyParameterTagsBecomeGestures) {
    RecordingLink recording;
    CEditorHost& host = recording;
    host.beginEdit(GetParam().tag);
    host.endEdit(GetParam().tag);
    if (GetParam().reachesTheHost) {
        ASSERT_EQ(recording.calls.size(), 2u);
        EXPECT_EQ(recording.calls[0].kind, LinkCall::kBegin);
        EXPECT_EQ(recording.calls[1].kind, LinkCall::kEnd);
        EXPECT_EQ(recording.calls[0].index, GetParam().tag);
    } else {
        EXPECT_TRUE(recording.calls.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Tags, LinkBrackets,
                         testing::Values(TagCase{0, true}, TagCase{kNumParams - 1, true}, TagCase{kNumParams, false},
                                         TagCase{-1, false}, TagCase{kTagAbout, false}, TagCase{kTagRandom, false},
                                         TagCase{kTagSyncButton2, false}, TagCase{kTagScaleMenu, false}));

struct HostScaleCase {
    const char* name;
    double given;
    bool taken;
    int width, height;  // getRect afterwards, the desktop's scale being 1
};

class HostScaleBeforeOpen : public Embedding, public testing::WithParamInterface<HostScaleCase> {};

// Before open the host's scale decides the size the host is told: nearest of the toolkit's scales,
// and a value that is no scale is refused and changes nothing.
TEST_P(HostScaleBeforeOpen, DecidesTheSize) {
    const HostScaleCase& c = GetParam();
    ASSERT_TRUE(editor->setHostScale(1.5));
    EXPECT_EQ(editor->setHostScale(c.given), c.taken);
    const CRect size = editor->getRect();
    EXPECT_EQ(size.width(), c.width);
    EXPECT_EQ(size.height(), c.height);
    EXPECT_TRUE(link.calls.empty()) << "no window yet: nothing to resize";
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Scales, HostScaleBeforeOpen,
                         testing::Values(HostScaleCase{"None", 0.0, true, 552, 372},
                                         HostScaleCase{"One", 1.0, true, 552, 372},
                                         HostScaleCase{"OneAndAHalf", 1.5, true, 828, 558},
                                         HostScaleCase{"Two", 2.0, true, 1104, 744},
                                         HostScaleCase{"NearOneAndAHalf", 1.3, true, 828, 558},
                                         HostScaleCase{"AboveTwo", 3.0, true, 1104, 744},
                                         HostScaleCase{"NotANumber", kNaN, false, 828, 558},
                                         HostScaleCase{"Negative", -2.0, false, 828, 558},
                                         HostScaleCase{"Absurd", 17.0, false, 828, 558}),
                         [](const testing::TestParamInfo<HostScaleCase>& info) { return std::string(info.param.name); });

class HostScaleWhileOpen : public Embedding {
protected:
    HostScaleWhileOpen() {
        windowWidth = 2 * kWidth;
        windowHeight = 2 * kHeight;
    }
};

// While open, a new host scale makes the window anew at once on the same connection (the host's
// run loop keeps watching the same descriptor), asks the host for the size, and draws the dense
// pictures; withdrawing it goes back.
TEST_F(HostScaleWhileOpen, MakesTheWindowAnewOnTheSameConnection) {
    openEmbedded();
    const int fd = editor->getEventFd();
    ASSERT_GE(fd, 0);
    link.calls.clear();

    ASSERT_TRUE(editor->setHostScale(2.0));
    EXPECT_EQ(editor->getRect(), (CRect{0, 0, 2 * kWidth, 2 * kHeight}));
    EXPECT_EQ(childSize(), (std::pair<int, int>{2 * kWidth, 2 * kHeight}));
    EXPECT_EQ(editor->getWindow(), onlyChild());
    EXPECT_EQ(editor->getEventFd(), fd);
    auto resizes = link.callsOf(LinkCall::kResize);
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].width, 2 * kWidth);
    EXPECT_EQ(resizes[0].height, 2 * kHeight);

    // The top left corner holds no control: the dense background alone.
    const Picture background = decodePicture(kPictureBackground, 2.0);
    ASSERT_EQ(background.width, 2 * kWidth);
    const Screenshot shot = screenshot();
    std::string first;
    EXPECT_EQ(countDifferences(shot, 0, 0, 40, 40, {{&background, 0, 0, 0, 0, 2 * kWidth, 2 * kHeight}}, &first), 0)
        << first;

    // The same scale again changes nothing.
    link.calls.clear();
    ASSERT_TRUE(editor->setHostScale(2.0));
    EXPECT_TRUE(link.callsOf(LinkCall::kResize).empty());

    ASSERT_TRUE(editor->setHostScale(0.0));
    EXPECT_EQ(childSize(), (std::pair<int, int>{kWidth, kHeight}));
    resizes = link.callsOf(LinkCall::kResize);
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].width, kWidth);
    EXPECT_EQ(resizes[0].height, kHeight);
    EXPECT_EQ(editor->getEventFd(), fd);
}

// The user's own choice in the settings file ranks above the host's scale.
TEST_F(Embedding, UsersChoiceRanksAboveTheHostsScale) {
    ASSERT_TRUE(editor_settings::writeScale(1.0));
    ASSERT_TRUE(editor->setHostScale(2.0));
    EXPECT_EQ(editor->getRect(), (CRect{0, 0, kWidth, kHeight}));
    openEmbedded();
    EXPECT_EQ(childSize(), (std::pair<int, int>{kWidth, kHeight}));
}

// Close ends the window and the connection; the editor opens again afterwards, and closing twice
// is harmless.
TEST_F(Embedding, CloseEndsTheWindowAndItsConnection) {
    openEmbedded();
    const int fd = editor->getEventFd();
    ASSERT_GE(fd, 0);
    editor->close();
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->getEventFd(), -1);
    EXPECT_EQ(editor->getWindow(), 0u);
    EXPECT_EQ(childCount(), 0u);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the connection's descriptor is still open";
    editor->close();
    editor->idle();

    openEmbedded();
    EXPECT_GE(editor->getEventFd(), 0);
    EXPECT_TRUE(editor->isOpen());
}

// The host destroys its window (and ours with it) before closing the editor: the next idle finds
// the window gone, and close afterwards is harmless.
TEST_F(Embedding, ParentDestroyedByTheHostLeavesTheEditorClosable) {
    openEmbedded();
    XDestroyWindow(display, parent);
    XSync(display, False);
    parent = 0;
    // The server tells the editor's own connection at its pace.
    testing_support::pollUntil(
        [&] {
            editor->idle();
            return !editor->isOpen();
        },
        std::chrono::milliseconds(1));
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->getWindow(), 0u);
    editor->close();
    EXPECT_EQ(editor->getEventFd(), -1);
}

}  // namespace
}  // namespace editor_test
