// The feedback delay's lengths and cross-feed, and the notch network's depth, heard at the output.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>

#include "tests/dsp/DspTestSupport.h"
#include "tests/dsp/PeakAnalysis.h"

namespace {

using dsptest::Stereo;

// D-TIME values: step k of 24 is k/23.
constexpr float kSixtyFourth = 0.0f;
constexpr float kOneBeat = 8.0f / 23.0f;
constexpr float kFourBeats = 1.0f;

constexpr size_t kImpulseAt = 10000;  // past the first ramp and the first length fade

// With no shift, D-MIX 1 and D-XFADE 1, a left impulse comes back only through the left delay
// into the right channel's feedback sum, N + 1 frames after it was shifted (one frame around the
// loop, N in the ring), and reaches the right output one frame later (the wet path lags the dry).
size_t firstRightEcho(host::HostedEffect& fx, size_t frames) {
    Stereo in(frames);
    in.left[kImpulseAt] = 1.0f;
    const Stereo out = dsptest::run(fx, in, 512);
    for (size_t i = 0; i < frames; ++i)
        if (std::fabs(out.right[i]) > 1e-6f) return i;
    return frames;
}

std::unique_ptr<host::HostedEffect> crossedDelay(float time, double bpm) {
    auto fx = dsptest::startedInstance({{kMix, 1.0f}, {kFeedback, 1.0f}, {kDelayMix, 1.0f}, {kDelayCrossfade, 1.0f},
                                        {kDelayTimeL, time}, {kDelayTimeR, time}});
    if (fx) {
        fx->transport().tempoValid = true;
        fx->transport().tempo = bpm;
    }
    return fx;
}

struct EchoCase {
    const char* name;
    float time;
    double bpm;
    size_t delayFrames;
};

class DelayEcho : public testing::TestWithParam<EchoCase> {};

TEST_P(DelayEcho, LeftImpulseReturnsOnTheRightAfterTheDelay) {
    const auto& c = GetParam();
    auto fx = crossedDelay(c.time, c.bpm);
    ASSERT_TRUE(fx);
    EXPECT_EQ(firstRightEcho(*fx, kImpulseAt + c.delayFrames + 100), kImpulseAt + c.delayFrames + 2);
}

// 44100 frames per second: 1/64 beat at 120 bpm is 344.53 frames, 1 beat 22050, and 4 beats at
// 60 bpm would be 176400, one more than the four-second ring holds.
INSTANTIATE_TEST_SUITE_P(Lengths, DelayEcho,
                         testing::Values(EchoCase{"SixtyFourthAt120", kSixtyFourth, 120.0, 344},
                                         EchoCase{"OneBeatAt120", kOneBeat, 120.0, 22050},
                                         EchoCase{"FourBeatsAt60HeldAtTheRing", kFourBeats, 60.0, 176399}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DelayEcho, WithoutTempoTheLengthsStay) {
    for (int mode = 0; mode < 3; ++mode) {
        auto fx = crossedDelay(kOneBeat, 120.0);
        ASSERT_TRUE(fx);
        Stereo quiet(9000);
        dsptest::run(*fx, quiet, 512);  // the length 22050 is in force
        fx->setParameter(kDelayTimeL, kSixtyFourth);
        fx->setParameter(kDelayTimeR, kSixtyFourth);
        if (mode == 0) fx->transport().available = false;  // no time information at all
        if (mode == 1) fx->transport().tempoValid = false;  // information without a tempo
        if (mode == 2) fx->transport().tempo = 0.0;         // a tempo that is no tempo
        EXPECT_EQ(firstRightEcho(*fx, kImpulseAt + 22050 + 100), kImpulseAt + 22050 + 2) << "mode " << mode;
    }
}

// The delays reach the output only through the loop: with FEEDBACK 0 nothing of them is heard.
TEST(DelayEcho, WithoutFeedbackTheDelaySettingsAreInaudible) {
    const dsptest::Setting base = {{kFreq, 0.7f}, {kMix, 1.0f}, {kNotches, 0.2f}};
    auto plain = dsptest::startedInstance(base);
    dsptest::Setting delayed = base;
    delayed.insert(delayed.end(), {{kDelayMix, 0.7f}, {kDelayCrossfade, 0.4f}, {kDelayTimeL, 0.3f}, {kDelayTimeR, 0.9f}});
    auto busy = dsptest::startedInstance(delayed);
    ASSERT_TRUE(plain && busy);
    busy->transport().tempoValid = true;
    const Stereo in = dsptest::mixedSignal(20000);
    const Stereo a = dsptest::run(*plain, in, 256);
    const Stereo b = dsptest::run(*busy, in, 256);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

// One notch stage y = (x - y1) k + x1 is H(z) = (k + z^-1) / (1 + k z^-1). The network averages
// the signal with n + 1 such stages, so it cancels where their phase is an odd multiple of 180
// degrees and passes at full level where it is a multiple of 360.
double stagePhase(double hz, double k) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * dsptest::kPi * hz / 44100.0);
    return std::arg((k + z1) / (1.0 + k * z1));  // falls from 0 to -pi between 0 Hz and Nyquist
}

// Frequency in (0, Nyquist) where the chain's phase first reaches -target (phase falls with frequency).
double frequencyAtPhase(double target, double k, int stages) {
    double lo = 1.0, hi = 22049.0;
    auto unwrapped = [&](double hz) { return -stagePhase(hz, k) * stages; };
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (unwrapped(mid) < target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

double steadyRms(float notches, double hz) {
    // FREQ 0.5 is no shift: the shifter passes its input through path A, an allpass.
    auto fx = dsptest::startedInstance({{kFreq, 0.5f}, {kMix, 1.0f}, {kNotches, notches}});
    Stereo in(30000);
    in.left = dsptest::sine(hz, 44100.0, in.size());
    in.right = in.left;
    const Stereo out = dsptest::run(*fx, in, 512);
    double sum = 0.0;
    for (size_t i = 20000; i < out.size(); ++i) sum += static_cast<double>(out.left[i]) * out.left[i];
    return std::sqrt(sum / 10000.0);
}

TEST(Notches, CarveANotchWhereTheChainIsAtAnOddMultipleOf180Degrees) {
    // The stage coefficient: path B's third constant at 44.1 kHz.
    const double c = 1.0 / 44100.0;
    const double k = -((1.0 - 1052.8560833 * c) / (1052.8560833 * c + 1.0));
    constexpr int kSetting = 4;  // NOTCHES 4/32: tap 4, five stages
    const double notchHz = frequencyAtPhase(3.0 * dsptest::kPi, k, kSetting + 1);
    const double peakHz = frequencyAtPhase(2.0 * dsptest::kPi, k, kSetting + 1);
    ASSERT_GT(notchHz, peakHz);
    const double atNotch = steadyRms(kSetting / 32.0f, notchHz);
    const double atPeak = steadyRms(kSetting / 32.0f, peakHz);
    const double off = steadyRms(0.0f, notchHz);
    EXPECT_NEAR(atPeak, 0.5 / std::sqrt(2.0), 0.01);  // a multiple of 360 degrees: full level
    EXPECT_NEAR(off, 0.5 / std::sqrt(2.0), 0.01);     // network off: full level
    const double depth = dsptest::decibels(atNotch / atPeak);
    EXPECT_LT(depth, -40.0) << "notch at " << notchHz << " Hz";
    std::printf("notch at %.1f Hz: %.1f dB against the level at %.1f Hz\n", notchHz, depth, peakHz);
}

}  // namespace
