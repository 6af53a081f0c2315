// The background carries a caption beside every captioned control of the editor's table and the
// maker's logo under the about hot spot: light ink where the text belongs, bare panel elsewhere.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/EditorLayout.h"
#include "tests/resources/DecodedPicture.h"

using testing_support::decodePicture;
using testing_support::DecodedPicture;

namespace {

// Caption ink: light and nearly grey (the panel is dark, the brackets and logo yellow).
bool isCaptionInk(const DecodedPicture& p, int x, int y) {
    const uint8_t* c = p.at(x, y);
    const int spread = std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
    return p.luma(x, y) > 150 && spread < 40;
}

int inkIn(const DecodedPicture& p, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, p.width); ++x) n += isCaptionInk(p, x, y);
    return n;
}

const CRect* findRow(ControlKind kind, int32_t tag) {
    for (int32_t i = 0; i < kNumControlRows; ++i)
        if (kControlRows[i].kind == kind && kControlRows[i].tag == tag) return &kControlRows[i].rect;
    return nullptr;
}

struct Captioned {
    ControlKind kind;
    int32_t tag;
    const char* name;
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const Captioned& c, std::ostream* os) { *os << c.name; }

// Knobs and ring buttons: the caption sits right under the control.
const Captioned kBelow[] = {
    {ControlKind::kKnob, kFreq, "Freq"},         {ControlKind::kKnob, kMix, "Mix"},
    {ControlKind::kKnob, kNotches, "Notches"},   {ControlKind::kKnob, kFeedback, "Feedback"},
    {ControlKind::kKnob, kDelayTimeL, "DelayL"}, {ControlKind::kKnob, kDelayTimeR, "DelayR"},
    {ControlKind::kKnob, kDelayMix, "DelayMix"}, {ControlKind::kKnob, kDelayCrossfade, "DelayCrossfade"},
    {ControlKind::kToggle, kRInvert, "RInvert"}, {ControlKind::kToggle, kLrLock, "LrLock"},
    {ControlKind::kToggle, kTagMidiLearn, "MidiLearn"},
};

class CaptionBelow : public ::testing::TestWithParam<Captioned> {};

TEST_P(CaptionBelow, InkUnderTheControl) {
    const auto picture = decodePicture(128);
    ASSERT_TRUE(picture.ok);
    const CRect* r = findRow(GetParam().kind, GetParam().tag);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(inkIn(picture, r->left - 12, r->bottom + 1, r->right + 12, r->bottom + 13), 15);
}

INSTANTIATE_TEST_SUITE_P(KnobsAndButtons, CaptionBelow, ::testing::ValuesIn(kBelow),
                         [](const auto& info) { return std::string(info.param.name); });

// Each slider has its caption in the row above it, over the slider's width.
TEST(Captions, EverySliderHasOneAbove) {
    const auto picture = decodePicture(128);
    ASSERT_TRUE(picture.ok);
    int sliders = 0;
    for (int32_t i = 0; i < kNumControlRows; ++i) {
        const ControlRow& row = kControlRows[i];
        if (row.kind != ControlKind::kSlider) continue;
        ++sliders;
        const CRect& r = row.rect;
        EXPECT_GT(inkIn(picture, r.left, r.top - 18, r.right, r.top - 4), 20) << "slider of parameter " << row.tag;
        // The slider itself lies on bare panel: no caption ink where the groove will be drawn.
        EXPECT_EQ(inkIn(picture, r.left, r.top, r.right, r.bottom), 0) << "slider of parameter " << row.tag;
    }
    EXPECT_EQ(sliders, 8);
}

TEST(Captions, RandomButtonHasOneBesideIt) {
    const auto picture = decodePicture(128);
    ASSERT_TRUE(picture.ok);
    const CRect* r = findRow(ControlKind::kKick, kTagRandom);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(inkIn(picture, r->left - 30, r->top, r->left, r->bottom), 15);
}

// The maker's logo fills the about hot spot: its lettering and the yellow emblem.
TEST(Captions, MakersLogoUnderTheAboutHotSpot) {
    const auto picture = decodePicture(128);
    ASSERT_TRUE(picture.ok);
    const CRect* r = findRow(ControlKind::kSplash, kTagAbout);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(inkIn(picture, r->left, r->top, r->right, r->bottom), 100);
    int yellow = 0;
    for (int y = r->top; y < r->bottom; ++y)
        for (int x = r->left; x < r->right; ++x) {
            const uint8_t* c = picture.at(x, y);
            yellow += c[0] > 190 && c[1] > 140 && c[2] < 130;
        }
    EXPECT_GT(yellow, 40);
}

}  // namespace
