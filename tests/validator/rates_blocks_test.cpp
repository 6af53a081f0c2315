// Every sample rate from 8 kHz to 384 kHz and host blocks of 1 to 8192 frames, fixed and varying.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "tests/validator/ValidatorSupport.h"

using namespace validator;

namespace {

// The engine works in slices of 16 frames: host blocks that are all multiples of 16 cut the signal
// into the same slices, so they must give the same output bit for bit.
const std::vector<int> kSixteen = {16};

// Shifting, feedback, notches and both LFOs running, so that every stage of the signal path works.
void busySettings(host::HostedEffect& fx) {
    fx.setProgram(9);
    fx.setParameter(kFreq, 0.62f);
    fx.setParameter(kFeedback, 0.9f);
    fx.setParameter(kNotches, 0.3f);
    fx.setParameter(kLfo1Amount, 0.5f);
    fx.setParameter(kLfo2Amount, 0.4f);
}

class EverySampleRate : public ::testing::TestWithParam<float> {};

}  // namespace

// Longer than the four-second delay ring, so that the ring wraps at every rate.
TEST_P(EverySampleRate, FiniteAndBoundedPastTheRingLength) {
    const float rate = GetParam();
    auto fx = startedInstance(rate, 4096);
    ASSERT_TRUE(fx);
    fx->transport().tempoValid = true;
    fx->transport().tempo = 60.0;  // the longest delays reach the end of the ring
    busySettings(*fx);
    fx->setParameter(kDelayTimeL, 1.0f);
    fx->setParameter(kDelayTimeR, 0.9f);
    fx->setParameter(kDelayMix, 1.0f);
    const size_t frames = static_cast<size_t>(rate * 4.25f);
    const Stereo in = noise(frames, 21, 0.5f);
    Stereo out(frames, std::numeric_limits<float>::quiet_NaN());
    render(*fx, in, out, blockSizes(frames, {4096, 1, 333, 8192, 16, 2047}));
    EXPECT_TRUE(allFinite(out));
    EXPECT_LT(peak(out), 50.0f);
    EXPECT_GT(peak(out), 0.0f);
}

TEST_P(EverySampleRate, BlocksOfMultiplesOfSixteenAgree) {
    const float rate = GetParam();
    const Stereo in = noise(20000, 4, 0.5f);
    Stereo reference, varied;
    auto a = startedInstance(rate, 16);
    auto b = startedInstance(rate, 8192);
    ASSERT_TRUE(a && b);
    busySettings(*a);
    busySettings(*b);
    render(*a, in, reference, blockSizes(in.frames(), kSixteen));
    render(*b, in, varied, blockSizes(in.frames(), {8192, 48, 4096, 32, 256, 1024, 16}));
    EXPECT_EQ(firstDifference(reference, varied), -1);
}

INSTANTIATE_TEST_SUITE_P(Rates, EverySampleRate, ::testing::ValuesIn(sampleRates()),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "Hz"; });

namespace {
class EveryBlockSize : public ::testing::TestWithParam<int> {};
}  // namespace

TEST_P(EveryBlockSize, FiniteBoundedAndSlicedAsBlocksOfSixteen) {
    const int block = GetParam();
    const Stereo in = noise(3 * 8192 + 5, 9, 0.5f);
    auto fx = startedInstance(44100.0f, block);
    ASSERT_TRUE(fx);
    busySettings(*fx);
    Stereo out(in.frames(), std::numeric_limits<float>::quiet_NaN());
    render(*fx, in, out, blockSizes(in.frames(), {block}));
    EXPECT_TRUE(allFinite(out));
    EXPECT_LT(peak(out), 50.0f);
    if (block % 16 == 0) {
        auto ref = startedInstance(44100.0f, 16);
        busySettings(*ref);
        Stereo expected;
        render(*ref, in, expected, blockSizes(in.frames(), kSixteen));
        EXPECT_EQ(firstDifference(out, expected), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, EveryBlockSize,
                         ::testing::Values(1, 2, 3, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 127, 128, 255, 256,
                                           257, 511, 512, 1000, 1023, 1024, 2047, 2048, 4095, 4096, 8191, 8192));

// Hosts change the block length from call to call (loop points, automation splits).
TEST(VaryingBlocks, IrregularLengthsStayFiniteAndBounded) {
    for (float rate : {8000.0f, 44100.0f, 384000.0f}) {
        auto fx = startedInstance(rate, 8192);
        ASSERT_TRUE(fx);
        busySettings(*fx);
        const Stereo in = noise(60000, 12, 0.5f);
        Stereo out(in.frames(), std::numeric_limits<float>::quiet_NaN());
        render(*fx, in, out, blockSizes(in.frames(), {1, 8192, 17, 3, 4096, 16, 255, 1024, 2, 511, 8191, 5}));
        EXPECT_TRUE(allFinite(out)) << rate;
        EXPECT_LT(peak(out), 50.0f) << rate;
    }
}

// The declared maximum only tells the effect what to expect; the output must not depend on it.
TEST(VaryingBlocks, DeclaredBlockSizeDoesNotChangeTheOutput) {
    const Stereo in = noise(16384, 13, 0.5f);
    Stereo small, large;
    auto a = startedInstance(44100.0f, 32);
    auto b = startedInstance(44100.0f, 8192);
    ASSERT_TRUE(a && b);
    busySettings(*a);
    busySettings(*b);
    render(*a, in, small, blockSizes(in.frames(), {512}));
    render(*b, in, large, blockSizes(in.frames(), {512}));
    EXPECT_EQ(firstDifference(small, large), -1);
}
