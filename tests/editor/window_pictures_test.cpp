// What the editor's window shows: control frames cut from the module's own pictures, compared
// region by region with a screenshot of the host's window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor/EditorWindow.h"

namespace editor_test {
namespace {

struct ParameterValue {
    VstInt32 index;
    float value;
};

// A region of the window and the picture frame expected in it, over the background (and, for
// slider handles, over the groove).
struct RegionCase {
    const char* name;
    int x, y, width, height;  // the control's rectangle
    int picture;
    int srcX, srcY;  // the frame's corner in the picture
    bool overGroove;  // slider handle: the groove lies under it at the slider's left edge
    int grooveX;
};

// Values set before the window opens, and the frames they select:
// FREQ 0.5 -> knob frame trunc(0.5 x 54 + 0.5) = 27; MIX 1.0 -> 54; NOTCHES 0 -> 0;
// FEEDBACK 0.25 -> trunc(14) = 14; R-INVERT 1 -> the lower ring; L/R-LOCK 0 -> the upper ring;
// RANGE 0 -> the HIGH face; LFO1 bank 0.5 and wave 1.0 -> wave frame 63; LFO2 bank 1 and wave 0 ->
// frame 64; LFO1RATE 0.5 -> handle at 24 + 48; LFO2AMNT 1.0 -> handle at 504; LFO1PHSE 0 -> 24.
const std::vector<ParameterValue> kFirstValues = {
    {0, 0.5f},  {1, 1.0f},  {2, 0.0f},  {3, 0.25f}, {17, 1.0f}, {18, 0.0f}, {16, 0.0f}, {7, 0.5f},
    {6, 1.0f},  {13, 1.0f}, {12, 0.0f}, {4, 0.5f},  {11, 1.0f}, {8, 0.0f},
};
const std::vector<RegionCase> kFirstRegions = {
    {"freq_knob_centre", 243, 51, 66, 66, 129, 27 * 66, 0, false, 0},
    {"mix_knob_full", 180, 180, 48, 48, 130, 54 * 48, 0, false, 0},
    {"notches_knob_off", 252, 180, 48, 48, 130, 0, 0, false, 0},
    {"feedback_knob_quarter", 324, 180, 48, 48, 130, 14 * 48, 0, false, 0},
    {"r_invert_on", 336, 72, 24, 24, 131, 0, 24, false, 0},
    {"lr_lock_off", 192, 72, 24, 24, 131, 0, 0, false, 0},
    {"range_high", 180, 30, 48, 12, 140, 0, 0, false, 0},
    {"lfo1_wave_63", 180, 120, 48, 24, 132, 0, 63 * 24, false, 0},
    {"lfo2_first_pattern", 324, 120, 48, 24, 132, 0, 64 * 24, false, 0},
    {"lfo1_rate_handle_middle", 72, 96, 24, 24, 133, 0, 0, true, 24},
    {"lfo2_amount_handle_right", 504, 144, 24, 24, 133, 0, 0, true, 408},
    {"lfo1_phase_handle_left", 24, 192, 24, 24, 133, 0, 0, true, 24},
    {"rnd_button_up", 504, 12, 24, 24, 139, 0, 0, false, 0},
    {"midi_learn_off", 480, 312, 24, 24, 139, 0, 0, false, 0},
};

// The same controls after the host changes the values with the window open.
const std::vector<ParameterValue> kSecondValues = {
    {0, 1.0f}, {1, 0.0f}, {2, 1.0f}, {17, 0.0f}, {18, 1.0f}, {16, 0.7f}, {7, 0.4f}, {6, 0.0f}, {13, 0.0f}, {12, 1.0f},
    {4, 1.0f}, {11, 0.0f},
};
const std::vector<RegionCase> kSecondRegions = {
    {"freq_knob_top", 243, 51, 66, 66, 129, 54 * 66, 0, false, 0},
    {"mix_knob_zero", 180, 180, 48, 48, 130, 0, 0, false, 0},
    {"notches_knob_all", 252, 180, 48, 48, 130, 54 * 48, 0, false, 0},
    {"r_invert_off", 336, 72, 24, 24, 131, 0, 0, false, 0},
    {"lr_lock_on", 192, 72, 24, 24, 131, 0, 24, false, 0},
    {"range_low", 180, 30, 48, 12, 140, 0, 12, false, 0},
    // Bank 0.4 is stored as 0.5: with wave 0 that is frame 32.
    {"lfo1_wave_32", 180, 120, 48, 24, 132, 0, 32 * 24, false, 0},
    // Bank 0 and wave 1.0: frame 31.
    {"lfo2_wave_31", 324, 120, 48, 24, 132, 0, 31 * 24, false, 0},
    {"lfo1_rate_handle_right", 120, 96, 24, 24, 133, 0, 0, true, 24},
    {"lfo2_amount_handle_left", 408, 144, 24, 24, 133, 0, 0, true, 408},
};

class WindowPictures : public EditorWindowTest {
protected:
    void expectRegions(const std::vector<RegionCase>& regions) {
        const Picture background = decodePicture(128);
        const Picture groove = decodePicture(134);
        ASSERT_EQ(background.width, kWidth);
        ASSERT_EQ(groove.width, 120);
        const Screenshot shot = screenshot();
        ASSERT_EQ(shot.width, kWidth);
        for (const RegionCase& region : regions) {
            const Picture picture = decodePicture(region.picture);
            ASSERT_GT(picture.width, 0) << region.name;
            std::vector<Layer> layers = {{&background, 0, 0, 0, 0, kWidth, kHeight}};
            // A slider's groove spans its rectangle (24 high) from the slider's left edge.
            if (region.overGroove) layers.push_back({&groove, 0, 0, region.grooveX, region.y, 120, 24});
            layers.push_back({&picture, region.srcX, region.srcY, region.x, region.y, region.width, region.height});
            std::string first;
            EXPECT_EQ(countDifferences(shot, region.x, region.y, region.width, region.height, layers, &first), 0)
                << region.name << ": " << first;
        }
    }
};

TEST_F(WindowPictures, ControlsShowTheValuesTheWindowOpensWith) {
    openEditor([](host::HostedEffect& effect) {
        for (const ParameterValue& p : kFirstValues) effect.setParameter(p.index, p.value);
    });
    expectRegions(kFirstRegions);
}

TEST_F(WindowPictures, ControlsFollowTheHostsChangesAtTheNextIdle) {
    openEditor([](host::HostedEffect& effect) {
        for (const ParameterValue& p : kFirstValues) effect.setParameter(p.index, p.value);
    });
    for (const ParameterValue& p : kSecondValues) fx->setParameter(p.index, p.value);
    expectRegions(kSecondRegions);
}

// The background shows wherever no control lies, e.g. the captions' panel at the window's edges.
TEST_F(WindowPictures, BackgroundFillsTheFreeAreas) {
    openEditor();
    const Picture background = decodePicture(128);
    const Screenshot shot = screenshot();
    std::vector<Layer> layers = {{&background, 0, 0, 0, 0, kWidth, kHeight}};
    struct Area {
        int x, y, w, h;
    };
    for (Area a : {Area{0, 0, 552, 12}, Area{0, 0, 24, 372}, Area{0, 360, 552, 12}, Area{240, 240, 60, 40}}) {
        std::string first;
        EXPECT_EQ(countDifferences(shot, a.x, a.y, a.w, a.h, layers, &first), 0) << first;
    }
}

// The FREQ display reads the range when it draws, so a RANGE change alone redraws its text.
TEST_F(WindowPictures, RangeChangeRedrawsTheFreqText) {
    openEditor([](host::HostedEffect& effect) {
        effect.setParameter(0, 1.0f);
        effect.setParameter(16, 0.0f);
    });
    const Screenshot high = screenshot();
    fx->setParameter(16, 0.7f);
    const Screenshot low = screenshot();
    int changed = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (high.at(x, y) == low.at(x, y)) continue;
            const bool inFreqText = x >= 246 && x < 306 && y >= 30 && y < 42;
            const bool inRangeFace = x >= 180 && x < 228 && y >= 30 && y < 42;
            if (inFreqText) ++changed;
            if (!inFreqText && !inRangeFace) ++outside;
        }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
}

// Every display prints some dark text over its yellow background picture.
TEST_F(WindowPictures, DisplaysPrintTextOverTheirBackgrounds) {
    openEditor();
    const Picture small = decodePicture(135);
    const Picture wide = decodePicture(136);
    const Screenshot shot = screenshot();
    struct Display {
        int x, y;
        const Picture* picture;
    };
    const Display displays[] = {{246, 30, &wide},  {180, 150, &small}, {252, 150, &small}, {324, 150, &small},
                                {108, 282, &small}, {180, 282, &small}, {324, 282, &small}, {396, 282, &small},
                                {60, 78, &small},   {60, 126, &small},  {60, 174, &small},  {444, 78, &small},
                                {444, 126, &small}, {444, 174, &small}};
    for (const Display& d : displays) {
        int dark = 0;
        for (int y = 0; y < d.picture->height; ++y)
            for (int x = 0; x < d.picture->width; ++x) {
                const uint32_t p = shot.at(d.x + x, d.y + y);
                const int brightness = static_cast<int>(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255));
                if (brightness < 3 * 100) ++dark;
            }
        EXPECT_GT(dark, 4) << "display at " << d.x << ", " << d.y;
    }
}

}  // namespace
}  // namespace editor_test
