// What a listener hears of the shift: the spectrum of the module's output for sine inputs.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/dsp/DspTestSupport.h"
#include "tests/dsp/PeakAnalysis.h"

namespace {

using dsptest::Spectrum;
using dsptest::Stereo;

constexpr double kRate = 44100.0;
constexpr size_t kSettle = 16384;  // past the first ramp (4096 frames) and the splitter's transient
constexpr size_t kFft = 32768;

Stereo shiftSines(const dsptest::Setting& setting, double hzLeft, double hzRight) {
    auto fx = dsptest::startedInstance(setting);
    EXPECT_TRUE(fx);
    Stereo in(kSettle + kFft);
    in.left = dsptest::sine(hzLeft, kRate, in.size());
    in.right = dsptest::sine(hzRight, kRate, in.size());
    return fx ? dsptest::run(*fx, in, 512) : Stereo(in.size());
}

struct ShiftCase {
    const char* name;
    double shiftHz;
    double inputHz;
};

class ShiftMovesSine : public testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftMovesSine, PeakLandsAtInputPlusShift) {
    const auto& c = GetParam();
    const Stereo out = shiftSines({{kFreq, dsptest::freqFor(c.shiftHz)}, {kMix, 1.0f}}, c.inputHz, c.inputHz);
    for (const auto* channel : {&out.left, &out.right}) {
        const Spectrum s(*channel, kSettle, kFft, kRate);
        EXPECT_NEAR(s.peakHz(), c.inputHz + c.shiftHz, 2.0 * s.binHz());
    }
}

INSTANTIATE_TEST_SUITE_P(Shifts, ShiftMovesSine,
                         testing::Values(ShiftCase{"Up100", 100.0, 1000.0}, ShiftCase{"Down100", -100.0, 1000.0},
                                         ShiftCase{"Up1000From5000", 1000.0, 5000.0},
                                         ShiftCase{"Down300From440", -300.0, 440.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The unwanted sideband (input minus shift for an upward shift) stays at least 50 dB below the
// wanted one over the splitter's band.
TEST(ShiftSideband, SuppressedBy50DbFrom50HzTo10kHz) {
    constexpr double kShift = 100.0;
    double worst = 1000.0, worstHz = 0.0;
    for (double hz : {50.0, 80.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 7000.0, 10000.0}) {
        const Stereo out = shiftSines({{kFreq, dsptest::freqFor(kShift)}, {kMix, 1.0f}}, hz, hz);
        const Spectrum s(out.left, kSettle, kFft, kRate);
        const double wanted = s.levelAt(hz + kShift);
        const double unwanted = s.levelAt(std::fabs(hz - kShift));
        const double suppression = dsptest::decibels(wanted / unwanted);
        EXPECT_GE(suppression, 50.0) << hz << " Hz";
        if (suppression < worst) worst = suppression, worstHz = hz;
    }
    std::printf("worst sideband suppression: %.1f dB at %.0f Hz\n", worst, worstHz);
}

// With L/R-LOCK the right oscillator follows the left; R-INVERT turns the right shift around.
TEST(ShiftStereo, LockWithInvertMovesLeftUpAndRightDown) {
    const Stereo out = shiftSines({{kFreq, dsptest::freqFor(100.0)}, {kMix, 1.0f}, {kLrLock, 1.0f}, {kRInvert, 1.0f},
                                   {kLfo2Amount, 1.0f}},
                                  1000.0, 1000.0);
    const Spectrum left(out.left, kSettle, kFft, kRate), right(out.right, kSettle, kFft, kRate);
    EXPECT_NEAR(left.peakHz(), 1100.0, 2.0 * left.binHz());
    EXPECT_NEAR(right.peakHz(), 900.0, 2.0 * right.binHz());
}

TEST(ShiftStereo, InvertWithoutLockMirrorsTheRightChannel) {
    const Stereo out = shiftSines({{kFreq, dsptest::freqFor(200.0)}, {kMix, 1.0f}, {kRInvert, 1.0f}}, 1000.0, 3000.0);
    const Spectrum left(out.left, kSettle, kFft, kRate), right(out.right, kSettle, kFft, kRate);
    EXPECT_NEAR(left.peakHz(), 1200.0, 2.0 * left.binHz());
    EXPECT_NEAR(right.peakHz(), 2800.0, 2.0 * right.binHz());
}

}  // namespace
