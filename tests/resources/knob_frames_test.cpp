// The knob strips: 55 frames whose bright pointer turns from -135 degrees (frame 0) to +135
// degrees (frame 54) in equal steps, the rest of each frame staying the same kind of knob.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "tests/resources/DecodedPicture.h"

using testing_support::decodePicture;
using testing_support::DecodedPicture;

namespace {

// Every test decodes its knob strip afresh and reads it as square frames side by side, so frame k
// starts at column k times the frame size. pointerAngle reduces one frame to a single angle, and
// the turning test compares that angle with a straight line over the frame number. The other tests
// look at raw pixels: alpha at the corners and centre, then the difference between neighbouring
// frames. Nothing is shared between tests but the parameter with the picture number and frame
// size.
struct KnobCase {
    int id;
    int frameSize;
};

std::ostream& operator<<(std::ostream& out, const KnobCase& c) { return out << "picture " << c.id; }

// Angle of the pointer in one frame: the centroid of the bright, opaque pixels, measured clockwise
// from twelve o'clock. Returns false when the frame has no bright pixels at all.
bool pointerAngle(const DecodedPicture& p, int frame, int size, double& degrees) {
    // Offsets are taken from pixel centres: with size 48 the centre is 24, column 0 lies at -23.5
    // and column 47 at +23.5, so bright pixels placed evenly around the centre cancel out.
    double sumX = 0, sumY = 0, weight = 0;
    const double centre = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int px = frame * size + x;
            if (p.at(px, y)[3] < 200) continue;
            const double l = p.luma(px, y);
            if (l < 200) continue;
            sumX += (x + 0.5 - centre) * l;
            sumY += (y + 0.5 - centre) * l;
            weight += l;
        }
    }
    // This also guards the divisions below; degrees is left as the caller set it.
    if (weight == 0) return false;
    // Rows grow downwards, so y is negated, and x goes first to measure from twelve o'clock: a
    // centroid straight to the right gives 90, one to the left -90.
    degrees = std::atan2(sumX / weight, -sumY / weight) * 180.0 / M_PI;
    return true;
}

class KnobFrames : public ::testing::TestWithParam<KnobCase> {};

TEST_P(KnobFrames, PointerTurnsThroughTwoHundredSeventyDegrees) {
    const KnobCase& c = GetParam();
    const auto picture = decodePicture(c.id);
    ASSERT_TRUE(picture.ok);
    const int frames = picture.width / c.frameSize;
    ASSERT_EQ(frames, 55);
    double previous = -1000;
    for (int k = 0; k < frames; ++k) {
        double degrees = 0;
        ASSERT_TRUE(pointerAngle(picture, k, c.frameSize, degrees)) << "frame " << k << " has no pointer";
        // One step is 270 / 54 = 5 degrees, so frame 27 points straight up at 0.
        const double expected = -135.0 + 270.0 * k / 54.0;
        EXPECT_NEAR(degrees, expected, 3.0) << "frame " << k;
        EXPECT_GT(degrees, previous) << "frame " << k;
        previous = degrees;
    }
}

TEST_P(KnobFrames, CornersAreTransparentAndCentreOpaque) {
    const KnobCase& c = GetParam();
    const auto picture = decodePicture(c.id);
    ASSERT_TRUE(picture.ok);
    for (int k = 0; k < 55; ++k) {
        const int x0 = k * c.frameSize;
        const int last = c.frameSize - 1;
        EXPECT_EQ(picture.at(x0, 0)[3], 0) << "frame " << k;
        EXPECT_EQ(picture.at(x0 + last, 0)[3], 0) << "frame " << k;
        EXPECT_EQ(picture.at(x0, last)[3], 0) << "frame " << k;
        EXPECT_EQ(picture.at(x0 + last, last)[3], 0) << "frame " << k;
        EXPECT_EQ(picture.at(x0 + c.frameSize / 2, c.frameSize / 2)[3], 255) << "frame " << k;
    }
}

TEST_P(KnobFrames, NeighbouringFramesDiffer) {
    const KnobCase& c = GetParam();
    const auto picture = decodePicture(c.id);
    ASSERT_TRUE(picture.ok);
    for (int k = 1; k < 55; ++k) {
        int differing = 0;
        for (int y = 0; y < c.frameSize; ++y)
            for (int x = 0; x < c.frameSize; ++x)
                differing += std::memcmp(picture.at((k - 1) * c.frameSize + x, y), picture.at(k * c.frameSize + x, y), 4) != 0;
        // A pixel counts once if any of its four bytes differs, alpha included.
        EXPECT_GT(differing, 10) << "frames " << k - 1 << " and " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(BothKnobs, KnobFrames, ::testing::Values(KnobCase{129, 66}, KnobCase{130, 48}),
                         [](const auto& info) { return "Picture" + std::to_string(info.param.id); });

}  // namespace
