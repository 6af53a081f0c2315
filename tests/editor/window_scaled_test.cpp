// The editor on a desktop of scale 2: its size for the host, its pictures pixel for pixel from the
// 2x set, real pointer events in window pixels moving the controls as at 1x, and the background's
// menu of scales, remembered in the settings file for the next instance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/EditorSettings.h"
#include "gui/GuiTypes.h"
#include "tests/editor/EditorWindow.h"

namespace editor_test {
namespace {

constexpr int kScale = 2;

class ScaledWindow : public EditorWindowTest {
protected:
    ScaledWindow() {
        windowWidth = kWidth * kScale;
        windowHeight = kHeight * kScale;
        desktopScale = "2";
    }
    void SetUp() override {
        EditorWindowTest::SetUp();
        // A settings file of this test's own: what one test chooses no other test sees.
        char pattern[] = "/tmp/kelto-scaled-config-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        configFolder = made;
        setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        std::error_code ignored;  // a folder already gone is no failure
        std::filesystem::remove_all(configFolder, ignored);
    }

    std::string settingsPath() const { return configFolder + "/Kelto/" + editor_settings::kFileName; }
    std::string settingsText() const {
        std::ifstream in(settingsPath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A fresh instance's answer to effEditGetRect, its window never opened.
    static std::pair<int, int> rectOfNewInstance() {
        auto other = testing_support::newInstance();
        if (!other) return {0, 0};
        ERect* rect = nullptr;
        other->dispatch(effEditGetRect, 0, 0, &rect);
        if (!rect) return {0, 0};
        return {rect->right - rect->left, rect->bottom - rect->top};
    }

    // Right-click on the background at logical (x, y), then a left click on the menu's item.
    void chooseFromMenu(int x, int y, int item, int scale) {
        movePointer(x * scale, y * scale);
        press(3);
        release(3);
        const int itemX = x + 36, itemY = y + 1 + 18 * item + 9;
        click(itemX * scale, itemY * scale);
    }

    std::string configFolder;
};

TEST_F(ScaledWindow, RectangleAndWindowAreTheLayoutTimesTwo) {
    fx = testing_support::newInstance();
    ASSERT_TRUE(fx);
    ERect* before = nullptr;
    ASSERT_EQ(fx->dispatch(effEditGetRect, 0, 0, &before), 1);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->right - before->left, 1104);
    EXPECT_EQ(before->bottom - before->top, 744);
    fx->start();
    ASSERT_EQ(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    settle();
    EXPECT_EQ(childSize(), (std::pair<int, int>{1104, 744}));
    ERect* after = nullptr;
    fx->dispatch(effEditGetRect, 0, 0, &after);
    EXPECT_EQ(after->right - after->left, 1104);
    // The size the host was told before open holds: nothing to ask for.
    EXPECT_TRUE(fx->calls(audioMasterSizeWindow).empty());
}

struct ScaledRegion {
    const char* name;
    int x, y, width, height;  // logical rectangle of the control
    int picture;
    int srcX, srcY;  // logical corner of the frame in the picture
};

// The editor on a desktop of scale 1.5 or 2.
class DenseWindow : public EditorWindowTest, public testing::WithParamInterface<double> {
protected:
    DenseWindow() {
        windowWidth = toPixel(kWidth, GetParam());
        windowHeight = toPixel(kHeight, GetParam());
        desktopScale = GetParam() == 2.0 ? "2" : "1.5";
    }
};

// FREQ 0.5 -> knob frame 27; MIX 1 -> 54; R-INVERT 1 -> the lower ring; RANGE 0 -> HIGH; LFO1 bank
// 0.5 and wave 1 -> wave frame 63; RND up. At 1.5 the odd logical corners fall on half pixels,
// which round up, and each frame still shows whole.
TEST_P(DenseWindow, ControlsShowFramesOfTheDenseSetPixelForPixel) {
    const double scale = GetParam();
    openEditor([](host::HostedEffect& effect) {
        for (auto [index, value] : std::vector<std::pair<VstInt32, float>>{
                 {0, 0.5f}, {1, 1.0f}, {17, 1.0f}, {16, 0.0f}, {7, 0.5f}, {6, 1.0f}})
            effect.setParameter(index, value);
    });
    const Picture background = decodePicture(128, scale);
    ASSERT_EQ(background.width, windowWidth);
    const Screenshot shot = screenshot();
    ASSERT_EQ(shot.width, windowWidth);
    const ScaledRegion regions[] = {
        {"freq_knob_centre", 243, 51, 66, 66, 129, 27 * 66, 0},
        {"mix_knob_full", 180, 180, 48, 48, 130, 54 * 48, 0},
        {"r_invert_on", 336, 72, 24, 24, 131, 0, 24},
        {"range_high", 180, 30, 48, 12, 140, 0, 0},
        {"lfo1_wave_63", 180, 120, 48, 24, 132, 0, 63 * 24},
        {"rnd_button_up", 504, 12, 24, 24, 139, 0, 0},
    };
    for (const ScaledRegion& r : regions) {
        const Picture picture = decodePicture(r.picture, scale);
        ASSERT_GT(picture.width, 0) << r.name;
        const CRect pixels = toPixels(CRect{r.x, r.y, r.x + r.width, r.y + r.height}, scale);
        const std::vector<Layer> layers = {
            {&background, 0, 0, 0, 0, windowWidth, windowHeight},
            {&picture, toPixel(r.srcX, scale), toPixel(r.srcY, scale), pixels.left, pixels.top, pixels.width(),
             pixels.height()}};
        std::string first;
        EXPECT_EQ(countDifferences(shot, pixels.left, pixels.top, pixels.width(), pixels.height(), layers, &first), 0)
            << r.name << ": " << first;
    }
    // The panel's edges, where no control lies, are the dense background.
    const std::vector<Layer> panel = {{&background, 0, 0, 0, 0, windowWidth, windowHeight}};
    const int strip = toPixel(12, scale);
    std::string first;
    EXPECT_EQ(countDifferences(shot, 0, 0, windowWidth, strip, panel, &first), 0) << first;
    EXPECT_EQ(countDifferences(shot, 0, windowHeight - strip, windowWidth, strip, panel, &first), 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Scales, DenseWindow, testing::Values(1.5, 2.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return std::string(info.param == 2.0 ? "two" : "one_and_a_half");
                         });

struct ScaledDrag {
    const char* name;
    VstInt32 index;
    int x, y;    // logical point on the control
    int dx, dy;  // logical travel; the pointer moves twice as far in window pixels
    float start;
    float expected;  // what the same logical travel gives at 1x
};

std::ostream& operator<<(std::ostream& out, const ScaledDrag& c) { return out << c.name; }

class ScaledDrags : public ScaledWindow, public testing::WithParamInterface<ScaledDrag> {};

// 80 window pixels at 2x are the 40 logical pixels that move FREQ by 40/200 at 1x.
TEST_P(ScaledDrags, MoveTheValueByTheLogicalTravel) {
    const ScaledDrag& c = GetParam();
    openEditor([&c](host::HostedEffect& effect) { effect.setParameter(c.index, c.start); });
    fx->clearCalls();
    drag(c.x * kScale, c.y * kScale, c.dx * kScale, c.dy * kScale);
    EXPECT_NEAR(fx->getParameter(c.index), c.expected, 1e-6f);
    const auto reported = automation(c.index);
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back().opt, c.expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ScaledDrags,
    testing::Values(ScaledDrag{"freq_up", 0, 276, 84, 0, -40, 0.5f, 0.5f + 40.0f / 200.0f},
                    ScaledDrag{"freq_right", 0, 276, 84, 40, 0, 0.5f, 0.5f + 40.0f / 200.0f},
                    ScaledDrag{"mix_down", 1, 204, 204, 0, 20, 1.0f, 1.0f - 20.0f / 200.0f},
                    // The LFO1 PHASE handle (left edge 24 at 0) by 48 of its 96 pixels of travel.
                    ScaledDrag{"lfo1_phase_slider", 8, 36, 204, 48, 0, 0.0f, 0.5f}),
    [](const testing::TestParamInfo<ScaledDrag>& info) { return std::string(info.param.name); });

TEST_F(ScaledWindow, CtrlClickAndButtonsAnswerAtTheirScaledPlaces) {
    openEditor([](host::HostedEffect& effect) {
        effect.setParameter(0, 0.9f);
        effect.setParameter(17, 0.0f);
    });
    controlClick(276 * kScale, 84 * kScale);
    EXPECT_EQ(fx->getParameter(0), 0.5f);
    // R-INVERT's toggle, {336, 72, 360, 96}: its last window pixels still belong to it.
    click(359 * kScale + 1, 95 * kScale + 1);
    EXPECT_EQ(fx->getParameter(17), 1.0f);
    // Just outside it the click is the background's.
    click(360 * kScale, 84 * kScale);
    EXPECT_EQ(fx->getParameter(17), 1.0f);
    // RND writes through automation.
    fx->clearCalls();
    click(516 * kScale, 24 * kScale);
    EXPECT_FALSE(fx->calls(audioMasterAutomate).empty());
}

// 2x from the desktop; the menu picks 100 %, the window and the host's follow, the file keeps it
// for the next instance; 200 % from the 1x window goes back. A damaged file is the desktop's 2x again.
TEST_F(ScaledWindow, MenuChoiceResizesIsRememberedAndSurvivesDamage) {
    openEditor();
    ASSERT_EQ(childSize(), (std::pair<int, int>{1104, 744}));
    // A right-click on a control opens nothing; on the background the menu, whose border is yellow.
    movePointer(276 * kScale, 84 * kScale);
    press(3);
    release(3);
    const Screenshot plain = screenshot();
    movePointer(270 * kScale, 250 * kScale);
    press(3);
    release(3);
    const Screenshot withMenu = screenshot();
    EXPECT_EQ(withMenu.at(270 * kScale, 250 * kScale), 0xFCCC32u);
    EXPECT_NE(plain.at(270 * kScale, 250 * kScale), 0xFCCC32u);
    // A click beside the menu only closes it.
    click(100 * kScale, 300 * kScale);
    EXPECT_EQ(screenshot().pixels, plain.pixels);
    EXPECT_FALSE(std::ifstream(settingsPath()).good());

    fx->clearCalls();
    chooseFromMenu(270, 250, 0, kScale);
    ASSERT_TRUE(idleUntil([this] { return childSize() == std::pair<int, int>{552, 372}; }));
    EXPECT_EQ(settingsText(), "scale=1\n");
    const auto requests = fx->calls(audioMasterSizeWindow);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].index, 552);
    EXPECT_EQ(requests[0].value, 372);
    ERect* rect = nullptr;
    fx->dispatch(effEditGetRect, 0, 0, &rect);
    EXPECT_EQ(rect->right - rect->left, 552);
    // The 1x window still works: a drag moves FREQ.
    fx->setParameter(0, 0.5f);
    drag(276, 84, 0, -40);
    EXPECT_NEAR(fx->getParameter(0), 0.7f, 1e-6f);

    // The next instance reads the choice back, over the desktop's 2.
    EXPECT_EQ(rectOfNewInstance(), (std::pair<int, int>{552, 372}));

    // 200 % from the 1x window.
    fx->clearCalls();
    chooseFromMenu(270, 250, 2, 1);
    ASSERT_TRUE(idleUntil([this] { return childSize() == std::pair<int, int>{1104, 744}; }));
    EXPECT_EQ(settingsText(), "scale=2\n");
    ASSERT_EQ(fx->calls(audioMasterSizeWindow).size(), 1u);
    EXPECT_EQ(fx->calls(audioMasterSizeWindow)[0].index, 1104);

    // 150 %, then damage: the next instance falls back to the desktop's scale.
    chooseFromMenu(270, 250, 1, 2);
    ASSERT_TRUE(idleUntil([this] { return childSize() == std::pair<int, int>{828, 558}; }));
    EXPECT_EQ(rectOfNewInstance(), (std::pair<int, int>{828, 558}));
    {
        std::ofstream damaged(settingsPath(), std::ios::binary | std::ios::trunc);
        damaged << "scale=\xff\x01\nnonsense";
    }
    EXPECT_EQ(rectOfNewInstance(), (std::pair<int, int>{1104, 744}));
}

}  // namespace
}  // namespace editor_test
