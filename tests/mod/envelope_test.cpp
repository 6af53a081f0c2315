// The envelope follower: attack over one LFO cycle, release over 32, clamped to [0, 1].
#include <gtest/gtest.h>

#include <limits>

#include "tests/mod/LfoTestSupport.h"

using lfo_test::Driver;

namespace {

// 2^24 per frame, 16 frames: each sub-block is 1/16 of a cycle.
constexpr uint32_t kIncrement = 0x01000000u;

// At 1 a full-scale input is no longer above the output, so one release step and one clamped attack
// step take turns: the envelope stays within 1/512 of the top.
TEST(Envelope, RisesFromZeroToOneInOneCycleAndStaysAtTheTop) {
    Driver d(31, 1u);
    uint32_t p = 0;
    for (int k = 1; k <= 16; ++k) {
        p += kIncrement * 16u;
        EXPECT_EQ(d.at(p, k == 1, 1.0f, kIncrement), static_cast<float>(k) / 16.0f) << "sub-block " << k;
    }
    for (int k = 0; k < 40; ++k) {
        EXPECT_EQ(d.at(p += kIncrement * 16u, false, -1.0f, kIncrement), 1.0f - 1.0f / 512.0f);
        EXPECT_EQ(d.at(p += kIncrement * 16u, false, -1.0f, kIncrement), 1.0f);
    }
    EXPECT_EQ(d.random.state, 1u);
}

TEST(Envelope, DecaysFromOneToZeroInThirtyTwoCyclesAndStopsThere) {
    Driver d(31, 1u);
    d.lfo.output = 1.0f;
    // 32 cycles of 16 sub-blocks, each taking (2^28 >> 5) / 2^32 = 1/512 off.
    for (int k = 1; k <= 512; ++k)
        ASSERT_EQ(d.at(0u, false, 0.0f, kIncrement), 1.0f - static_cast<float>(k) / 512.0f) << "sub-block " << k;
    for (int k = 0; k < 10; ++k) EXPECT_EQ(d.at(0u, false, 0.0f, kIncrement), 0.0f);
}

struct FollowCase {
    float start;
    float input;
    int32_t frames;
    float expected;
};

class EnvelopeStep : public testing::TestWithParam<FollowCase> {};

TEST_P(EnvelopeStep, MovesTowardTheInputMagnitude) {
    Driver d(31, 1u);
    d.lfo.output = GetParam().start;
    EXPECT_EQ(d.at(0x1234u, true, GetParam().input, kIncrement, GetParam().frames), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EnvelopeStep,
    testing::Values(FollowCase{0.5f, 0.75f, 16, 0.5625f},     // attack: +1/16
                    FollowCase{0.5f, -0.75f, 16, 0.5625f},    // the magnitude counts
                    FollowCase{0.5f, 0.5f, 16, 0.498046875f},  // not above: release, -1/512
                    FollowCase{0.5f, 0.2f, 4, 0.49951171875f},  // 4 frames: -(2^26 >> 5) / 2^32 = -1/2048
                    FollowCase{0.99f, 1.0f, 16, 1.0f},         // clamped at 1
                    FollowCase{0.001f, 0.0f, 16, 0.0f},        // clamped at 0
                    FollowCase{3.0f, 0.0f, 16, 1.0f},          // a pattern's hertz left in the output
                    FollowCase{0.5f, std::numeric_limits<float>::quiet_NaN(), 16, 0.498046875f}));

TEST(Envelope, TheFramesTimesIncrementWrapsAsAWord) {
    Driver d(31, 1u);
    // 2^28 * 16 = 2^32: no advance at all.
    EXPECT_EQ(d.at(0u, false, 1.0f, 0x10000000u, 16), 0.0f);
}

}  // namespace
