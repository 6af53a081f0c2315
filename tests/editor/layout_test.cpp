// The control table against the window's facts: kinds, tags, places, picture frames and order.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "editor/EditorLayout.h"
#include "editor/resources/KeltoPictures.h"
#include "gui/CBitmap.h"
#include "gui/CControl.h"

namespace {

// Checks the static control table row by row against the pictures and parameters it refers to,
// without opening a window. Small helpers count rows of a kind and measure a picture by loading
// it; the tests then walk the table and collect tags in maps and sets, so that missing, doubled
// and surplus entries all show. Row order matters as well as content, because a later row lies
// over an earlier one. The last cases check that a bank and wave lead to the right frame of the
// wave strip.
struct PictureSize {
    int width, height;
};

PictureSize sizeOf(int id) {
    CBitmap* bitmap = new CBitmap(keltoPictures(), id);
    PictureSize size{bitmap->getWidth(), bitmap->getHeight()};
    // The size is copied out first, because forget gives up this function's reference and the
    // bitmap must not be used after it.
    bitmap->forget();
    return size;
}

int countKind(ControlKind kind) {
    int n = 0;
    for (int r = 0; r < kNumControlRows; ++r) n += kControlRows[r].kind == kind;
    return n;
}

TEST(Layout, HasTheFortyTwoControlsByKind) {
    // The counts below add up to 42 as well, so no row can be of a kind missing from this list.
    EXPECT_EQ(kNumControlRows, 42);
    EXPECT_EQ(countKind(ControlKind::kKnob), 8);
    EXPECT_EQ(countKind(ControlKind::kSlider), 8);
    EXPECT_EQ(countKind(ControlKind::kToggle), 4);  // R-INVERT, RANGE, L/R-LOCK, MIDI LEARN
    EXPECT_EQ(countKind(ControlKind::kDisplay), 14);
    EXPECT_EQ(countKind(ControlKind::kWavePicture), 2);
    EXPECT_EQ(countKind(ControlKind::kKick), 5);  // two bank, two sync buttons, RND
    EXPECT_EQ(countKind(ControlKind::kSplash), 1);
}

// Every parameter has one control that moves it, except the bank and sync switches.
TEST(Layout, EveryParameterButBankAndSyncHasOneMovingControl) {
    std::map<int32_t, int> moving;
    for (int r = 0; r < kNumControlRows; ++r) {
        const ControlRow& row = kControlRows[r];
        // The tag test leaves out MIDI LEARN, a toggle that moves no parameter. The 8 knobs, 8
        // sliders and 3 remaining toggles make 19, and the 4 switches bring that to 23.
        if (row.kind == ControlKind::kKnob || row.kind == ControlKind::kSlider ||
            (row.kind == ControlKind::kToggle && row.tag < kNumParams))
            ++moving[row.tag];
    }
    for (int32_t p = 0; p < kNumParams; ++p) {
        const bool switchedByButtons = p == kLfo1Bank || p == kLfo1Sync || p == kLfo2Bank || p == kLfo2Sync;
        // Looking up a parameter that no row counted yields 0, which is what the four switches
        // need.
        EXPECT_EQ(moving[p], switchedByButtons ? 0 : 1) << "parameter " << p;
    }
}

TEST(Layout, DisplaysShowFourteenDistinctParameters) {
    const std::set<int32_t> expected = {kFreq,       kMix,        kNotches,   kFeedback,   kDelayTimeL,
                                        kDelayTimeR, kDelayMix,   kDelayCrossfade, kLfo1Rate, kLfo1Amount,
                                        kLfo1Phase,  kLfo2Rate,   kLfo2Amount, kLfo2Phase};
    std::set<int32_t> shown;
    for (int r = 0; r < kNumControlRows; ++r)
        if (kControlRows[r].kind == ControlKind::kDisplay) {
            // insert reports false for a tag already present. Without this check a doubled display
            // would vanish in the set and go unnoticed.
            EXPECT_TRUE(shown.insert(kControlRows[r].tag).second);
        }
    EXPECT_EQ(shown, expected);
}

TEST(Layout, SpecialTagsAppearOnceEach) {
    std::map<int32_t, int> seen;
    for (int r = 0; r < kNumControlRows; ++r)
        if (kControlRows[r].tag >= kFirstSpecialTag) ++seen[kControlRows[r].tag];
    // Taken before the loop, whose lookups would add absent tags to the map. Nine entries that
    // include all of 1000 to 1008 leave no room for any other special tag.
    ASSERT_EQ(seen.size(), 9u);
    for (int32_t tag = 1000; tag <= 1008; ++tag) EXPECT_EQ(seen[tag], 1) << tag;
}

TEST(Layout, RectanglesLieInsideTheWindow) {
    for (int r = 0; r < kNumControlRows; ++r) {
        const CRect& rect = kControlRows[r].rect;
        EXPECT_FALSE(rect.isEmpty()) << "row " << r;
        EXPECT_GE(rect.left, 0);
        EXPECT_GE(rect.top, 0);
        // Right and bottom are the edges just past the last pixel, so they may equal the window's
        // size.
        EXPECT_LE(rect.right, kEditorWidth) << "row " << r;
        EXPECT_LE(rect.bottom, kEditorHeight) << "row " << r;
    }
}

// Frame layouts follow from the pictures: knob strips of square frames, two-frame buttons,
// 96 wave frames, display backgrounds the size of their display, a 96-pixel handle travel.
TEST(Layout, PicturesFitTheirControls) {
    for (int r = 0; r < kNumControlRows; ++r) {
        const ControlRow& row = kControlRows[r];
        const PictureSize picture = sizeOf(row.picture);
        // A picture without width ends the test here, before its size is used below.
        ASSERT_GT(picture.width, 0) << "picture " << row.picture;
        switch (row.kind) {
        case ControlKind::kKnob:
            EXPECT_EQ(row.rect.width(), row.rect.height());
            EXPECT_EQ(picture.height, row.rect.height());
            // The frames stand side by side and are square, so the height of the control is also
            // the width of one frame.
            EXPECT_EQ(picture.width / row.rect.height(), 55) << "row " << r;
            break;
        case ControlKind::kToggle:
            EXPECT_EQ(picture.width, row.rect.width());
            // The two frames are stacked, each as high as the control.
            EXPECT_EQ(picture.height, 2 * row.rect.height()) << "row " << r;
            break;
        case ControlKind::kKick:
            EXPECT_EQ(picture.width, row.rect.width());
            // The invisible picture is exempt, as it has no pressed and released look to show.
            if (row.picture != kPictureInvisible) {
                EXPECT_EQ(picture.height, 2 * row.rect.height());
            }
            break;
        case ControlKind::kWavePicture:
            EXPECT_EQ(picture.width, row.rect.width());
            // Frames are stacked here: 32 waves for each of 3 banks make 96.
            EXPECT_EQ(picture.height / row.rect.height(), 96);
            break;
        case ControlKind::kDisplay:
            EXPECT_EQ(picture.width, row.rect.width()) << "row " << r;
            EXPECT_EQ(picture.height, row.rect.height()) << "row " << r;
            break;
        case ControlKind::kSlider: {
            const PictureSize groove = sizeOf(row.groove);
            EXPECT_EQ(groove.width, row.rect.width());
            EXPECT_EQ(groove.height, row.rect.height());
            EXPECT_EQ(row.minPos, row.rect.left);
            EXPECT_EQ(row.maxPos - row.minPos, 96);
            // minPos and maxPos are places of the handle's left edge, so at the far end its right
            // edge meets that of the groove. A handle 24 pixels wide needs a groove of 96 + 24 =
            // 120.
            EXPECT_EQ(row.maxPos + picture.width, row.rect.right);
            break;
        }
        case ControlKind::kSplash:
            EXPECT_EQ(picture.width, row.shownArea.width());
            EXPECT_EQ(picture.height, row.shownArea.height());
            // Centred across the window: a picture 240 wide in a window of 552 starts at 156.
            EXPECT_EQ(row.shownArea.left, (kEditorWidth - picture.width) / 2);
            break;
        }
    }
}

// The invisible buttons come after what they cover, so they lie on top and get its clicks.
TEST(Layout, InvisibleButtonsLieOverWhatTheyCover) {
    // Tag and kind are both needed, since a rate's slider and its display carry the same tag. The
    // result is the first matching row, or -1 when there is none.
    auto rowOf = [](int32_t tag, ControlKind kind) {
        for (int r = 0; r < kNumControlRows; ++r)
            if (kControlRows[r].tag == tag && kControlRows[r].kind == kind) return r;
        return -1;
    };
    for (const LfoControls& lfo : kLfoControls) {
        const int picture = rowOf(lfo.waveImageTag, ControlKind::kWavePicture);
        const int bank = rowOf(lfo.bankButtonTag, ControlKind::kKick);
        const int rateDisplay = rowOf(lfo.wave == kLfo1Wave ? kLfo1Rate : kLfo2Rate, ControlKind::kDisplay);
        const int sync = rowOf(lfo.syncButtonTag, ControlKind::kKick);
        ASSERT_GE(picture, 0);
        ASSERT_GE(rateDisplay, 0);
        // A higher row number means lying on top, and the equal rectangles checked next mean that
        // no part of the picture is left uncovered.
        EXPECT_GT(bank, picture);
        EXPECT_EQ(kControlRows[bank].rect, kControlRows[picture].rect);
        EXPECT_GT(sync, rateDisplay);
        EXPECT_EQ(kControlRows[sync].rect, kControlRows[rateDisplay].rect);
    }
}

// Each context display is redrawn by the set of the parameter its text depends on.
TEST(Layout, ContextDisplaysNameTheParameterOfTheirContext) {
    const std::map<int32_t, int32_t> expected = {
        {kFreq, kRange}, {kLfo1Rate, kLfo1Sync}, {kLfo2Rate, kLfo2Sync}, {kLfo1Amount, kLfo1Bank}, {kLfo2Amount, kLfo2Bank}};
    std::map<int32_t, int32_t> found;
    ParamState state;
    for (int r = 0; r < kNumControlRows; ++r) {
        const ControlRow& row = kControlRows[r];
        // Displays whose text depends on their own value alone are passed over.
        if (row.kind != ControlKind::kDisplay || !row.convertContext) continue;
        found[row.tag] = row.contextParameter;
        ASSERT_NE(row.context, nullptr);
        EXPECT_NE(row.context(state), nullptr);
    }
    // Comparing whole maps catches a context display that is missing as well as one too many.
    EXPECT_EQ(found, expected);
}

struct WaveCase {
    float bank, wave;
    int32_t index;
};

class WaveImage : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveImage, IndexAndPictureValueShowTheWaveTheLfoPlays) {
    const WaveCase& c = GetParam();
    EXPECT_EQ(waveImageIndex(c.bank, c.wave), c.index);
    // The index goes through a value from 0 to 1 and back to a frame of 96, and rounding on the
    // way must not land on a neighbour. Bank 0.5 with wave 0 is 32, the first frame of the second
    // bank.
    EXPECT_EQ(stripFrame(waveImageValue(c.index), 96), c.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveImage,
                         testing::Values(WaveCase{0.0f, 0.0f, 0}, WaveCase{0.0f, 1.0f, 31}, WaveCase{0.5f, 0.0f, 32},
                                         WaveCase{0.5f, 1.0f, 63}, WaveCase{1.0f, 0.0f, 64}, WaveCase{1.0f, 1.0f, 95},
                                         WaveCase{0.0f, 0.5f, 16}));

}  // namespace
