// The pictures drawn for denser screens: one set for 1.5 and one for 2, each the 1x picture's size
// times the scale, of the same colour type, and showing the same thing at its higher resolution.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "tests/resources/DecodedPicture.h"

using testing_support::decodePicture;
using testing_support::DecodedPicture;

namespace {

struct DenseCase {
    int id;
    double scale;
};

std::ostream& operator<<(std::ostream& out, const DenseCase& c) { return out << "picture " << c.id << " at " << c.scale; }

std::vector<DenseCase> allDenseCases() {
    std::vector<DenseCase> cases;
    for (double scale : {1.5, 2.0})
        for (int id = 128; id <= 140; ++id) cases.push_back({id, scale});
    return cases;
}

// The dense picture's channel c averaged over the area one 1x pixel covers (area-weighted, so
// that 1.5 pixels a pixel work too), as straight colour over black weighted by alpha.
double coveredAverage(const DecodedPicture& dense, double scale, int x, int y, int c) {
    const double left = x * scale, right = (x + 1) * scale, top = y * scale, bottom = (y + 1) * scale;
    double sum = 0, weight = 0;
    for (int py = static_cast<int>(top); py < static_cast<int>(std::ceil(bottom)); ++py) {
        const double h = std::fmin(bottom, py + 1.0) - std::fmax(top, static_cast<double>(py));
        for (int px = static_cast<int>(left); px < static_cast<int>(std::ceil(right)); ++px) {
            const double w = std::fmin(right, px + 1.0) - std::fmax(left, static_cast<double>(px));
            const uint8_t* p = dense.at(px, py);
            const double value = c == 3 ? p[3] : p[c] * (p[3] / 255.0);
            sum += value * w * h;
            weight += w * h;
        }
    }
    return sum / weight;
}

// The mean difference per channel between the 1x picture and the dense one seen at 1x, with the
// dense one moved by (dx, dy) 1x pixels (0, 0 compares it where it belongs); the last two rows
// and columns are left out, so that every move compares the same pixels.
double meanDifference(const DecodedPicture& single, const DecodedPicture& dense, double scale, int dx, int dy) {
    double total = 0;
    long count = 0;
    for (int y = 0; y < single.height - 2; ++y) {
        for (int x = 0; x < single.width - 2; ++x) {
            const uint8_t* p = single.at(x, y);
            for (int c = 0; c < 4; ++c) {
                const double expected = c == 3 ? p[3] : p[c] * (p[3] / 255.0);
                total += std::fabs(expected - coveredAverage(dense, scale, x + dx, y + dy, c));
                ++count;
            }
        }
    }
    return count ? total / count : 0.0;
}

class DensePicture : public ::testing::TestWithParam<DenseCase> {};

TEST_P(DensePicture, IsTheSinglePictureTimesTheScaleInSizeAndType) {
    const DenseCase& c = GetParam();
    const BitmapResource resource = keltoPictures().find(c.id, c.scale);
    ASSERT_NE(resource.data, nullptr);
    EXPECT_EQ(resource.scale, c.scale);
    EXPECT_NE(resource.data, keltoPictures().find(c.id).data) << "a set of its own, not the 1x picture again";
    const DecodedPicture single = decodePicture(c.id);
    const DecodedPicture dense = decodePicture(c.id, c.scale);
    ASSERT_TRUE(single.ok);
    ASSERT_TRUE(dense.ok);
    EXPECT_EQ(dense.width, static_cast<int>(single.width * c.scale));
    EXPECT_EQ(dense.height, static_cast<int>(single.height * c.scale));
    EXPECT_EQ(dense.bitDepth, 8);
    EXPECT_EQ(dense.colourType, single.colourType);
}

// Seen at 1x the dense picture is the 1x one up to antialiasing and grain; moved by two pixels it
// is clearly not, so a shape out of place in the dense set shows.
TEST_P(DensePicture, ShowsTheSameShapesInTheSamePlaces) {
    const DenseCase& c = GetParam();
    const DecodedPicture single = decodePicture(c.id);
    const DecodedPicture dense = decodePicture(c.id, c.scale);
    ASSERT_TRUE(single.ok && dense.ok);
    ASSERT_EQ(dense.width, static_cast<int>(single.width * c.scale));
    if (c.id == 138) {  // the invisible face: nothing at every scale
        for (size_t i = 3; i < dense.rgba.size(); i += 4) ASSERT_EQ(dense.rgba[i], 0) << i;
        return;
    }
    // Text and 1-pixel lines at 1.5 fall on half pixels and blur the most (up to about 10 steps).
    const double inPlace = meanDifference(single, dense, c.scale, 0, 0);
    EXPECT_LT(inPlace, 12.0);
    const double moved = meanDifference(single, dense, c.scale, 2, 2);
    EXPECT_GT(moved, inPlace * 2.0) << "in place " << inPlace;
}

INSTANTIATE_TEST_SUITE_P(BothDenseSets, DensePicture, ::testing::ValuesIn(allDenseCases()), [](const auto& info) {
    return "Picture" + std::to_string(info.param.id) + (info.param.scale == 2.0 ? "At2" : "At1_5");
});

struct NearestCase {
    double asked;
    double found;
};

// The set nearest to the scale asked for; of two as near, the denser; nonsense gets the 1x set.
TEST(DensePictures, TheNearestSetIsFound) {
    const NearestCase cases[] = {
        {1.0, 1.0}, {1.2, 1.0}, {1.25, 1.5}, {1.5, 1.5}, {1.74, 1.5}, {1.75, 2.0}, {2.0, 2.0}, {3.0, 2.0},
        {0.5, 1.0}, {0.0, 1.0}, {-2.0, 1.0}, {NAN, 1.0}, {INFINITY, 2.0},
    };
    for (const NearestCase& c : cases) {
        const BitmapResource resource = keltoPictures().find(128, c.asked);
        ASSERT_NE(resource.data, nullptr) << c.asked;
        EXPECT_EQ(resource.scale, c.found) << c.asked;
    }
    EXPECT_EQ(keltoPictures().find(141, 2.0).data, nullptr);
}

}  // namespace
