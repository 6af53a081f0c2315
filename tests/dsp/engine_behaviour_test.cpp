// The engine's behaviour through the built module: dry paths, the sub-block rhythm, bad input and
// calls out of order, and rates from 8 to 384 kHz.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/dsp/DspTestSupport.h"
#include "tests/dsp/PeakAnalysis.h"

namespace {

using dsptest::Setting;
using dsptest::Stereo;

// A setting that changes the sound in every way it can: any output equal to the input is dry.
const Setting kBusy = {{kFreq, 0.8f},     {kMix, 1.0f},     {kNotches, 0.5f},        {kFeedback, 0.8f},
                       {kDelayMix, 0.5f}, {kRInvert, 1.0f}, {kDelayCrossfade, 0.5f}};

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(DryPaths, MixZeroPassesTheInputExactly) {
    Setting s = kBusy;
    s.push_back({kMix, 0.0f});
    auto fx = dsptest::startedInstance(s);
    ASSERT_TRUE(fx);
    const Stereo in = dsptest::mixedSignal(30000);
    const Stereo out = dsptest::run(*fx, in, 333);
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_TRUE(sameBits(out.left[i], in.left[i])) << i;
        ASSERT_TRUE(sameBits(out.right[i], in.right[i])) << i;
    }
}

// After a resume every ramp stands at zero until the next control update, which comes when the
// sub-block counter next reaches a multiple of 256.
TEST(DryPaths, SubBlocksAfterResumeBeforeTheNextControlUpdatePassTheInput) {
    auto fx = dsptest::startedInstance(kBusy);
    ASSERT_TRUE(fx);
    const Stereo in = dsptest::mixedSignal(200 * 16);
    Stereo warm(100 * 16);
    std::copy_n(in.left.begin(), warm.size(), warm.left.begin());
    std::copy_n(in.right.begin(), warm.size(), warm.right.begin());
    const Stereo wet = dsptest::run(*fx, warm, 16);  // 100 sub-blocks: the counter stands at 100
    size_t changed = 0;
    for (size_t i = 0; i < warm.size(); ++i) changed += !sameBits(wet.left[i], warm.left[i]);
    ASSERT_GT(changed, warm.size() / 2);

    fx->suspend();
    fx->resume();
    // 156 sub-blocks until the counter reaches 256.
    Stereo next(156 * 16);
    std::copy_n(in.left.begin(), next.size(), next.left.begin());
    std::copy_n(in.right.begin(), next.size(), next.right.begin());
    const Stereo out = dsptest::run(*fx, next, 16);
    for (size_t i = 0; i < next.size(); ++i) {
        ASSERT_TRUE(sameBits(out.left[i], next.left[i])) << i;
        ASSERT_TRUE(sameBits(out.right[i], next.right[i])) << i;
    }
    // The sub-block after that plans the ramps and starts to move.
    const Stereo after = dsptest::run(*fx, warm, 16);
    changed = 0;
    for (size_t i = 0; i < 16; ++i) changed += !sameBits(after.right[i], warm.right[i]);
    EXPECT_GT(changed, 0u);
}

// Forty frames are three sub-blocks (16 + 16 + 8): a control update, which asks the host for its
// time, falls on sub-blocks 0 and 256, i.e. in the 86th block of 40 frames, not later.
TEST(SubBlocks, FortyFramesAreThreeSubBlocks) {
    auto fx = dsptest::startedInstance({});
    ASSERT_TRUE(fx);
    fx->clearCalls();
    Stereo block(40);
    for (int call = 1; call <= 86; ++call) {
        dsptest::run(*fx, block, 40);
        const size_t asked = fx->calls(audioMasterGetTime).size();
        EXPECT_EQ(asked, call < 86 ? 1u : 2u) << "after block " << call;
    }
}

TEST(SubBlocks, EmptyAndNegativeBlocksDoNothing) {
    auto fx = dsptest::startedInstance(kBusy);
    ASSERT_TRUE(fx);
    fx->clearCalls();
    float left[4] = {1, 2, 3, 4}, right[4] = {5, 6, 7, 8};
    float* io[2] = {left, right};
    fx->process(io, io, 0);
    fx->process(io, io, -5);
    EXPECT_TRUE(fx->calls(audioMasterGetTime).empty());
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(right[3], 8.0f);
}

TEST(CallOrder, ProcessingBeforeTheFirstResumePassesTheInput) {
    auto fx = testing_support::newInstance();
    ASSERT_TRUE(fx);
    fx->setParameter(kMix, 1.0f);
    fx->setParameter(kFreq, 0.9f);
    const Stereo in = dsptest::mixedSignal(1000);
    const Stereo out = dsptest::run(*fx, in, 100);
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_TRUE(sameBits(out.left[i], in.left[i]));
        ASSERT_TRUE(sameBits(out.right[i], in.right[i]));
    }
    Stereo inPlace = in;
    dsptest::run(*fx, inPlace, 64);
    float* io[2] = {inPlace.left.data(), inPlace.right.data()};
    fx->process(io, io, static_cast<VstInt32>(inPlace.size()));
    EXPECT_EQ(inPlace.left, in.left);
    EXPECT_EQ(inPlace.right, in.right);
}

TEST(CallOrder, NullBuffersAreIgnored) {
    auto fx = dsptest::startedInstance(kBusy);
    ASSERT_TRUE(fx);
    float left[16] = {}, right[16] = {};
    float* good[2] = {left, right};
    float* half[2] = {left, nullptr};
    fx->process(nullptr, good, 16);
    fx->process(good, nullptr, 16);
    fx->process(half, good, 16);
    fx->process(good, half, 16);
    SUCCEED() << "no crash";
    fx->process(good, good, 16);
    EXPECT_TRUE(std::isfinite(left[15]));
}

TEST(InPlace, SameOutputAsSeparateBuffers) {
    auto a = dsptest::startedInstance(kBusy);
    auto b = dsptest::startedInstance(kBusy);
    ASSERT_TRUE(a && b);
    const Stereo in = dsptest::mixedSignal(20000);
    const Stereo separate = dsptest::run(*a, in, 256);
    Stereo io = in;
    b->processBlocks(io.left.data(), io.right.data(), io.left.data(), io.right.data(), io.size(), 256);
    EXPECT_EQ(io.left, separate.left);
    EXPECT_EQ(io.right, separate.right);
}

// A non-finite sample is heard as silence in that frame and leaves nothing behind, also in the
// input-following LFO wave (ENV, the last of the first bank), which reads the first sample of each
// sub-block.
TEST(BadInput, NonFiniteSamplesCountAsZero) {
    Setting s = kBusy;
    s.insert(s.end(), {{kLfo1Wave, 1.0f}, {kLfo1Amount, 0.8f}, {kLfo2Wave, 1.0f}, {kLfo2Amount, 0.6f}});
    auto clean = dsptest::startedInstance(s);
    auto dirty = dsptest::startedInstance(s);
    ASSERT_TRUE(clean && dirty);
    Stereo zeroed = dsptest::mixedSignal(20000);
    Stereo poisoned = zeroed;
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // Every 16th frame opens a sub-block at 128-frame host blocks: i = 5008 + 992 m hits them.
    for (size_t i = 5008, k = 0; i < 15000; i += 992, ++k) {
        poisoned.left[i] = bad[k % 3];
        poisoned.right[i + 1] = bad[(k + 1) % 3];
        zeroed.left[i] = 0.0f;
        zeroed.right[i + 1] = 0.0f;
    }
    const Stereo want = dsptest::run(*clean, zeroed, 128);
    const Stereo got = dsptest::run(*dirty, poisoned, 128);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.right, want.right);
}

// FEEDBACK far outside [0, 1] drives the loop past the double range. Left alone, the NaN that
// follows would stay in the filters for good; the engine clears the loop instead and carries on.
TEST(BadInput, RunawayFeedbackDoesNotLeaveNaNBehind) {
    auto fx = dsptest::startedInstance({{kFreq, 0.6f}, {kMix, 1.0f}, {kFeedback, 1.0e6f}});
    ASSERT_TRUE(fx);
    const Stereo in = dsptest::mixedSignal(20000);
    const Stereo runaway = dsptest::run(*fx, in, 512);
    size_t numbers = 0;
    for (size_t i = runaway.size() - 4096; i < runaway.size(); ++i) numbers += !std::isnan(runaway.left[i]);
    EXPECT_GT(numbers, 100u);

    fx->setParameter(kFeedback, 0.0f);
    const Stereo out = dsptest::run(*fx, in, 512);
    // The ramp back to 0 ends within two control periods (8192 frames); after it nothing is NaN.
    for (size_t i = 8192; i < out.size(); ++i) {
        ASSERT_FALSE(std::isnan(out.left[i])) << i;
        ASSERT_FALSE(std::isnan(out.right[i])) << i;
    }
}

class Rates : public testing::TestWithParam<float> {};

TEST_P(Rates, ShiftWorksAtTheRate) {
    const float rate = GetParam();
    auto fx = dsptest::startedInstance({{kFreq, dsptest::freqFor(100.0)}, {kMix, 1.0f}, {kNotches, 0.1f},
                                        {kFeedback, 0.3f}},
                                       rate);
    ASSERT_TRUE(fx);
    fx->transport().tempoValid = true;
    const size_t fft = rate > 100000.0f ? 65536 : 16384;
    Stereo in(20000 + fft);
    in.left = dsptest::sine(1000.0, rate, in.size());
    in.right = in.left;
    const Stereo out = dsptest::run(*fx, in, 512);
    const dsptest::Spectrum s(out.left, 20000, fft, rate);
    EXPECT_NEAR(s.peakHz(), 1100.0, 2.0 * s.binHz());
}

INSTANTIATE_TEST_SUITE_P(Range, Rates, testing::Values(8000.0f, 22050.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f));

}  // namespace
