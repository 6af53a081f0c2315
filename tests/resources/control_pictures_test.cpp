// The faces of the buttons, slider, displays, range selector, wave captions, about picture and the
// yellow brackets on the background: each shows what its control needs.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstring>

#include "tests/resources/DecodedPicture.h"

using testing_support::decodePicture;
using testing_support::DecodedPicture;

namespace {

bool isYellow(const uint8_t* p) { return p[0] > 190 && p[1] > 140 && p[2] < 130 && p[1] < p[0]; }
bool isRed(const uint8_t* p) { return p[0] > 190 && p[1] < 130 && p[2] < 130; }

int countColoured(const DecodedPicture& p, int top, int h, bool (*colour)(const uint8_t*)) {
    int n = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = 0; x < p.width; ++x) n += colour(p.at(x, y));
    return n;
}

double meanLuma(const DecodedPicture& p, int top, int h) {
    double sum = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = 0; x < p.width; ++x) sum += p.luma(x, y);
    return sum / (h * p.width);
}

struct ToggleCase {
    int id;
    bool (*colour)(const uint8_t*);
};

std::ostream& operator<<(std::ostream& out, const ToggleCase& c) { return out << "picture " << c.id; }

class RingToggle : public ::testing::TestWithParam<ToggleCase> {};

// Upper frame off (a dark ring), lower frame on (a bright ring in the button's colour).
TEST_P(RingToggle, LowerFrameIsTheLitRing) {
    const auto picture = decodePicture(GetParam().id);
    ASSERT_TRUE(picture.ok);
    ASSERT_EQ(picture.height, 48);
    EXPECT_GT(countColoured(picture, 24, 24, GetParam().colour), 40);
    EXPECT_EQ(countColoured(picture, 0, 24, GetParam().colour), 0);
    EXPECT_GT(meanLuma(picture, 24, 24), meanLuma(picture, 0, 24) + 10.0);
    // The ring itself: a point on it, at radius 7 to the right of the centre, carries the colour.
    EXPECT_TRUE(GetParam().colour(picture.at(19, 36)));
}

INSTANTIATE_TEST_SUITE_P(YellowAndRed, RingToggle,
                         ::testing::Values(ToggleCase{131, isYellow}, ToggleCase{139, isRed}),
                         [](const auto& info) { return "Picture" + std::to_string(info.param.id); });

class DisplayFace : public ::testing::TestWithParam<int> {};

// The displays print dark text (31, 31, 31) centred on these faces, so the middle must be yellow
// and opaque, and light enough for the text to read.
TEST_P(DisplayFace, OpaqueYellowMiddle) {
    const auto picture = decodePicture(GetParam());
    ASSERT_TRUE(picture.ok);
    for (int x = 4; x < picture.width - 4; ++x) {
        const uint8_t* p = picture.at(x, picture.height / 2);
        EXPECT_EQ(p[3], 255) << x;
        EXPECT_TRUE(isYellow(p)) << x;
        EXPECT_GT(picture.luma(x, picture.height / 2), 140.0) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(SmallAndFreq, DisplayFace, ::testing::Values(135, 136));

TEST(SliderHandle, GreyBallOnTransparentCorners) {
    const auto picture = decodePicture(133);
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.at(0, 0)[3], 0);
    EXPECT_EQ(picture.at(23, 0)[3], 0);
    EXPECT_EQ(picture.at(0, 23)[3], 0);
    EXPECT_EQ(picture.at(23, 23)[3], 0);
    const uint8_t* centre = picture.at(12, 12);
    EXPECT_EQ(centre[3], 255);
    EXPECT_LE(std::max({centre[0], centre[1], centre[2]}) - std::min({centre[0], centre[1], centre[2]}), 16);
    EXPECT_GT(picture.luma(12, 12), 60.0);
}

// Width of the yellow ink inside a frame, two pixels in from its edges (where a border may run).
int inkWidth(const DecodedPicture& p, int top, int h) {
    int first = -1, last = -1;
    for (int x = 2; x < p.width - 2; ++x) {
        for (int y = top + 2; y < top + h - 2; ++y) {
            if (p.luma(x, y) > 150 && isYellow(p.at(x, y))) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

TEST(RangeSelector, BothFramesCarryTheirOwnWord) {
    const auto picture = decodePicture(140);
    ASSERT_TRUE(picture.ok);
    // "HIGH" above, "LOW" below: both frames carry a word of several letters, and not the same one.
    EXPECT_GT(inkWidth(picture, 0, 12), 12);
    EXPECT_GT(inkWidth(picture, 12, 12), 12);
    const size_t frameBytes = 48 * 12 * 4;
    EXPECT_NE(std::memcmp(&picture.rgba[0], &picture.rgba[frameBytes], frameBytes), 0);
}

TEST(WaveStrip, PatternCaptionFramesAreAllDifferent) {
    const auto picture = decodePicture(132);
    ASSERT_TRUE(picture.ok);
    const size_t frameBytes = 48 * 24 * 4;
    for (int a = 64; a < 96; ++a) {
        EXPECT_GT(inkWidth(picture, a * 24, 24), 10) << "frame " << a << " carries no caption";
        for (int b = a + 1; b < 96; ++b)
            EXPECT_NE(std::memcmp(&picture.rgba[a * frameBytes], &picture.rgba[b * frameBytes], frameBytes), 0)
                << "frames " << a << " and " << b;
    }
}

TEST(AboutPicture, RoundedOpaquePanel) {
    const auto picture = decodePicture(137);
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.at(0, 0)[3], 0);
    EXPECT_EQ(picture.at(239, 119)[3], 0);
    for (int y = 10; y < 110; y += 10)
        for (int x = 10; x < 230; x += 10) EXPECT_EQ(picture.at(x, y)[3], 255) << x << "," << y;
}

// Yellow brackets flank both wave pictures: a yellow upright just outside each side.
TEST(Background, YellowBracketsAroundTheWavePictures) {
    const auto picture = decodePicture(128);
    ASSERT_TRUE(picture.ok);
    const int waves[2][4] = {{180, 120, 228, 144}, {324, 120, 372, 144}};
    for (const auto& r : waves) {
        for (int side = 0; side < 2; ++side) {
            for (int y = r[1]; y < r[3]; ++y) {
                bool found = false;
                for (int d = 1; d <= 7 && !found; ++d) {
                    const int x = side == 0 ? r[0] - d : r[2] - 1 + d;
                    found = isYellow(picture.at(x, y));
                }
                EXPECT_TRUE(found) << "no bracket at y " << y << " beside x " << r[side * 2];
            }
        }
    }
}

}  // namespace
