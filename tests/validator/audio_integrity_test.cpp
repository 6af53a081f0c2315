// What a host checks in the sound: in-place equals separate buffers, finite output, audio-rate
// automation of every parameter and no slowdown in the silence after a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "tests/validator/ValidatorSupport.h"

using namespace validator;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Settings for one run: a factory program, then optionally every parameter at random.
struct Setting {
    VstInt32 program;
    uint32_t randomSeed;  // 0: the program as it is
    std::vector<int> blocks;
};

void PrintTo(const Setting& s, std::ostream* os) {
    *os << "program " << s.program << " seed " << s.randomSeed << " first block " << s.blocks.front();
}

void apply(host::HostedEffect& fx, const Setting& s) {
    fx.transport().tempoValid = fx.transport().ppqValid = fx.transport().playing = true;
    fx.transport().tempo = 132.0;
    fx.setProgram(s.program);
    if (s.randomSeed) randomParameters(fx, s.randomSeed);
}

class BufferLayout : public ::testing::TestWithParam<Setting> {};

}  // namespace

TEST_P(BufferLayout, InPlaceEqualsSeparateBuffers) {
    const Stereo in = noise(30000, 17, 0.7f);
    auto separate = startedInstance();
    auto inPlace = startedInstance();
    ASSERT_TRUE(separate && inPlace);
    apply(*separate, GetParam());
    apply(*inPlace, GetParam());
    Stereo out(in.frames(), kNaN);
    render(*separate, in, out, blockSizes(in.frames(), GetParam().blocks));
    Stereo io = in;
    renderInPlace(*inPlace, io, blockSizes(in.frames(), GetParam().blocks));
    ASSERT_TRUE(allFinite(out));
    EXPECT_EQ(firstDifference(out, io), -1);
    // The output is not simply the input: the effect did process the block.
    EXPECT_NE(firstDifference(out, in), -1);
}

INSTANTIATE_TEST_SUITE_P(Settings, BufferLayout,
                         ::testing::Values(Setting{0, 0, {512}}, Setting{4, 0, {1}}, Setting{9, 0, {37, 1000}},
                                           Setting{21, 0, {8192}}, Setting{3, 5, {64, 3}}, Setting{14, 6, {256}},
                                           Setting{26, 7, {15, 16, 17}}));

namespace {
class FactoryProgram : public ::testing::TestWithParam<VstInt32> {};
}  // namespace

// Each factory program, with a signal at full scale and one a thousand times louder.
TEST_P(FactoryProgram, FiniteAndBoundedForLoudInput) {
    for (float amplitude : {1.0f, 1000.0f}) {
        auto fx = startedInstance(48000.0f, 480);
        ASSERT_TRUE(fx);
        apply(*fx, Setting{GetParam(), 0, {480}});
        const Stereo in = noise(96000, static_cast<uint32_t>(GetParam()) + 1, amplitude);
        Stereo out(in.frames(), kNaN);
        render(*fx, in, out, blockSizes(in.frames(), {480}));
        ASSERT_TRUE(allFinite(out)) << "amplitude " << amplitude;
        // The feedback loop's gain stays below one, so the output cannot run away.
        EXPECT_LT(peak(out), 40.0f * amplitude);
    }
}

INSTANTIATE_TEST_SUITE_P(Bank, FactoryProgram, ::testing::Range(0, 32));

TEST(RandomSettings, FiniteAndBoundedForAnyParametersInRange) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        auto fx = startedInstance(seed % 2 ? 44100.0f : 96000.0f, 256);
        ASSERT_TRUE(fx);
        apply(*fx, Setting{static_cast<VstInt32>(seed % 32), seed, {256}});
        const Stereo in = noise(24000, seed, 1.0f);
        Stereo out(in.frames(), kNaN);
        render(*fx, in, out, blockSizes(in.frames(), {256}));
        ASSERT_TRUE(allFinite(out)) << "seed " << seed;
        EXPECT_LT(peak(out), 40.0f) << "seed " << seed;
    }
}

namespace {

// The value a host's automation lane gives on frame i: ramps, jumps between the ends, and steps of
// every size.
float automationValue(size_t i) {
    switch ((i / 997) % 4) {
    case 0: return static_cast<float>(i % 997) / 996.0f;
    case 1: return (i & 1) ? 1.0f : 0.0f;
    case 2: return static_cast<float>((i * 7919) % 1000) / 999.0f;
    default: return 1.0f - static_cast<float>(i % 997) / 996.0f;
    }
}

class AudioRateAutomation : public ::testing::TestWithParam<VstInt32> {};

}  // namespace

// The host sets the parameter before every frame, the audio thread itself making the calls.
TEST_P(AudioRateAutomation, EveryFrameAValueStaysFiniteAndBounded) {
    const VstInt32 index = GetParam();
    for (int block : {1, 16}) {
        auto fx = startedInstance(44100.0f, block);
        ASSERT_TRUE(fx);
        apply(*fx, Setting{0, 0, {block}});
        fx->setParameter(kLfo1Amount, 0.6f);
        fx->setParameter(kLfo2Amount, 0.6f);
        const Stereo in = noise(12000, 31, 0.8f);
        Stereo out(in.frames(), kNaN);
        for (size_t at = 0; at < in.frames(); at += static_cast<size_t>(block)) {
            fx->setParameter(index, automationValue(at));
            float* inputs[2] = {const_cast<float*>(in.left.data() + at), const_cast<float*>(in.right.data() + at)};
            float* outputs[2] = {out.left.data() + at, out.right.data() + at};
            fx->process(inputs, outputs, block);
        }
        ASSERT_TRUE(allFinite(out)) << "block " << block;
        EXPECT_LT(peak(out), 40.0f) << "block " << block;
        // The value read back is the last one set (BANK reads back quantised).
        float last = automationValue(in.frames() - static_cast<size_t>(block));
        if (index == kLfo1Bank || index == kLfo2Bank)
            EXPECT_TRUE(fx->getParameter(index) == 0.0f || fx->getParameter(index) == 0.5f ||
                        fx->getParameter(index) == 1.0f);
        else
            EXPECT_EQ(fx->getParameter(index), last);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryParameter, AudioRateAutomation, ::testing::Range(0, 23));

namespace {

using Clock = std::chrono::steady_clock;

double secondsToRender(host::HostedEffect& fx, const Stereo& in, Stereo& out) {
    auto start = Clock::now();
    render(fx, in, out, blockSizes(in.frames(), {512}));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long subnormalSamples(const Stereo& s) {
    long n = 0;
    for (size_t i = 0; i < s.frames(); ++i)
        n += (std::fpclassify(s.left[i]) == FP_SUBNORMAL) + (std::fpclassify(s.right[i]) == FP_SUBNORMAL);
    return n;
}

}  // namespace

// Instrumented builds run several times slower and unevenly; their timings say nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kTimingsMeaningful = false;
#else
constexpr bool kTimingsMeaningful = true;
#endif

// Filter and feedback memories that decay towards zero must not pass through the subnormal range,
// where x86 processors take many times longer per operation. With feedback on, the whole loop (the
// notch stages and both allpass chains of each channel) decays at the pace of its slowest pole, so
// without protection all of its state becomes subnormal together, some twenty seconds into the
// silence at 44.1 kHz. The silence is timed in windows; the slowest run of eight windows is
// compared with eight times a window of the signal itself. This is the one timing comparison of
// the suite: in one process, the best of several trials per window, a generous bound, and a run
// of windows so that a single preemption on a loaded machine cannot decide it.
TEST(Denormals, LongSilenceAfterLoudInputIsNotSlowerThanTheSignal) {
    constexpr size_t kWindow = 8192, kWindows = 128, kRun = 8;  // 24 s of silence
    const int trials = kTimingsMeaningful ? 5 : 1;
    const Stereo loud = noise(kWindow, 41, 1.0f);
    const Stereo silence(kWindow);
    struct Loop {
        VstInt32 program;
        float notches, feedback;
    };
    for (Loop loop : {Loop{1, 1.0f, 1.0f}, Loop{26, 0.547136f, 0.285f}}) {
        double bestLoud = 1e9;
        std::vector<double> bestQuiet(kWindows, 1e9);
        for (int trial = 0; trial < trials; ++trial) {
            auto fx = startedInstance(44100.0f, 512);
            ASSERT_TRUE(fx);
            apply(*fx, Setting{loop.program, 0, {512}});
            fx->setParameter(kNotches, loop.notches);
            fx->setParameter(kFeedback, loop.feedback);
            Stereo out;
            for (int warm = 0; warm < 4; ++warm) render(*fx, loud, out, blockSizes(kWindow, {512}));
            bestLoud = std::min(bestLoud, secondsToRender(*fx, loud, out));
            long subnormal = 0;
            for (size_t w = 0; w < kWindows; ++w) {
                bestQuiet[w] = std::min(bestQuiet[w], secondsToRender(*fx, silence, out));
                subnormal += subnormalSamples(out);
            }
            ASSERT_TRUE(allFinite(out));
            // Processors differ in what subnormal numbers cost (some hardly anything), so the
            // decay is also checked where the host sees it: no subnormal sample leaves the effect.
            ASSERT_EQ(subnormal, 0) << "program " << loop.program;
        }
        if (!kTimingsMeaningful) continue;
        double slowestRun = 0.0, run = 0.0;
        for (size_t w = 0; w < kWindows; ++w) {
            run += bestQuiet[w] - (w >= kRun ? bestQuiet[w - kRun] : 0.0);
            if (w + 1 >= kRun) slowestRun = std::max(slowestRun, run);
        }
        const double ratio = slowestRun / (kRun * bestLoud);
        RecordProperty("program" + std::to_string(loop.program) + "Ratio", std::to_string(ratio));
        EXPECT_LT(ratio, 3.0) << "program " << loop.program << ": signal " << bestLoud << " s per window, slowest "
                              << kRun << " windows of silence " << slowestRun << " s";
    }
}
