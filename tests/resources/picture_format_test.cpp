// Every picture the editor loads: present, a valid PNG of the right size, depth and colour type.
#include <gtest/gtest.h>

#include <ostream>

#include <climits>

#include "tests/resources/DecodedPicture.h"

using testing_support::decodePicture;

namespace {

// Each picture number from 128 to 140 is decoded and compared with a table row, using the colour
// type codes of the PNG header: 2 for RGB, 6 for RGB with alpha. The same table drives the
// pairwise comparison of data pointers, so a new row is covered by both tests. Numbers outside the
// table must give a null pointer and size 0. Two pictures also have their alpha checked pixel by
// pixel.
constexpr int kRgb = 2;
constexpr int kRgba = 6;

struct Expected {
    int id;
    int width;
    int height;
    int colourType;
};

std::ostream& operator<<(std::ostream& out, const Expected& e) { return out << "picture " << e.id; }

// Sizes and colour types as the editor's layout requires them.
const Expected kExpected[] = {
    {128, 552, 372, kRgba}, {129, 3630, 66, kRgba}, {130, 2640, 48, kRgba}, {131, 24, 48, kRgb},
    {132, 48, 2304, kRgb},  {133, 24, 24, kRgba},   {134, 120, 24, kRgb},   {135, 48, 12, kRgba},
    {136, 60, 12, kRgba},   {137, 240, 120, kRgba}, {138, 48, 24, kRgba},   {139, 24, 48, kRgb},
    {140, 48, 24, kRgba},
};

class PictureFormat : public ::testing::TestWithParam<Expected> {};

TEST_P(PictureFormat, SizeDepthAndColourType) {
    const Expected& e = GetParam();
    const auto picture = decodePicture(e.id);
    ASSERT_TRUE(picture.ok) << "picture " << e.id << " missing or not a decodable PNG";
    EXPECT_EQ(picture.width, e.width);
    EXPECT_EQ(picture.height, e.height);
    EXPECT_EQ(picture.bitDepth, 8);
    EXPECT_EQ(picture.colourType, e.colourType);
}

INSTANTIATE_TEST_SUITE_P(AllPictures, PictureFormat, ::testing::ValuesIn(kExpected),
                         [](const auto& info) { return "Picture" + std::to_string(info.param.id); });

class UnknownPicture : public ::testing::TestWithParam<int> {};

TEST_P(UnknownPicture, HasNoData) {
    const BitmapResource r = keltoPictures().find(GetParam());
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.size, 0u);
}

// 127 and 141 are the direct neighbours of the valid range, -128 is a valid number negated, and
// the int limits are where index arithmetic could overflow.
INSTANTIATE_TEST_SUITE_P(OutsideTheSet, UnknownPicture,
                         ::testing::Values(0, 1, 127, 141, 1000, -1, -128, INT_MIN, INT_MAX));

TEST(Pictures, EachNumberHasItsOwnData) {
    for (const Expected& a : kExpected) {
        for (const Expected& b : kExpected) {
            // Each pair is compared once and no row with itself: 13 rows give 78 comparisons, of
            // addresses rather than contents.
            if (a.id >= b.id) continue;
            EXPECT_NE(keltoPictures().find(a.id).data, keltoPictures().find(b.id).data) << a.id << " " << b.id;
        }
    }
}

TEST(Pictures, InvisibleFaceIsTransparentEverywhere) {
    const auto picture = decodePicture(138);
    ASSERT_TRUE(picture.ok);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) ASSERT_EQ(picture.at(x, y)[3], 0) << x << "," << y;
}

// Picture 128 has an alpha channel, so its format alone does not make it opaque.
TEST(Pictures, BackgroundCoversTheWholeWindow) {
    const auto picture = decodePicture(128);
    ASSERT_TRUE(picture.ok);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) ASSERT_EQ(picture.at(x, y)[3], 255) << x << "," << y;
}

}  // namespace
