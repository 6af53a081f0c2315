// The LFOs as a host hears them: the built module shifting a test tone under LFO control.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <vector>

#include "params/ParamIndex.h"
#include "tests/mod/SignalSupport.h"
#include "tests/support/ModuleFixture.h"

using namespace lfo_signal;

namespace {

// Normalised values that select a wave: bank 0 waves 0-31, bank 0.5 waves 32-63, bank 1 the patterns.
float waveKnob(int indexInBank) { return static_cast<float>(indexInBank) / 31.0f; }

// The RATE knob value of a free rate in hertz (rate = 9.99 x^2 + 0.01).
float rateKnob(double hz) { return static_cast<float>(std::sqrt((hz - 0.01) / 9.99)); }

struct Render {
    std::vector<float> left, right;
};

class LfoModule : public testing::Test {
protected:
    PrivateConfig config;

    std::unique_ptr<host::HostedEffect> open() {
        auto fx = testing_support::newInstance();
        if (!fx) return fx;
        fx->start(static_cast<float>(kRate), 512);
        // A plain shifter: no feedback, no notches, fully wet, FREQ at zero shift, LFO 2 idle.
        const std::pair<int, float> plain[] = {{kFreq, 0.5f},  {kMix, 1.0f},        {kNotches, 0.0f},
                                               {kFeedback, 0.0f}, {kDelayMix, 0.0f}, {kRange, 0.0f},
                                               {kLfo2Amount, 0.0f}, {kLrLock, 0.0f}, {kRInvert, 0.0f}};
        for (auto [index, value] : plain) fx->setParameter(index, value);
        return fx;
    }

    static Render render(host::HostedEffect& fx, const std::vector<float>& input, int blockSize = 512) {
        Render r{std::vector<float>(input.size()), std::vector<float>(input.size())};
        fx.processBlocks(input.data(), input.data(), r.left.data(), r.right.data(), input.size(), blockSize);
        return r;
    }

    // Which of two tones dominates a window: +1 the first, -1 the second, 0 neither by a wide margin.
    static int dominant(const std::vector<float>& x, size_t centre, size_t length, double first, double second) {
        const double a = tonePower(x, centre - length / 2, length, first);
        const double b = tonePower(x, centre - length / 2, length, second);
        if (a > 1000.0 * b) return 1;
        if (b > 1000.0 * a) return -1;
        return 0;
    }
};

// Amount 1 with SQUARE in the high range: a 2 kHz tone goes to 7 kHz (+5000 Hz) for the first half
// of each LFO cycle and to 3 kHz (-5000 Hz, folded) for the second half.
TEST_F(LfoModule, SquareAtFullAmountSwingsTheLeftShiftBetweenPlusAndMinus5000Hz) {
    auto fx = open();
    ASSERT_TRUE(fx);
    fx->setParameter(kLfo1Sync, 0.0f);
    fx->setParameter(kLfo1Rate, rateKnob(1.0));
    fx->setParameter(kLfo1Bank, 0.0f);
    fx->setParameter(kLfo1Wave, waveKnob(8));
    fx->setParameter(kLfo1Amount, 1.0f);
    const Render r = render(*fx, sine(2000.0, 3 * 44100));
    const double period = kRate / 1.0;
    for (int cycle = 0; cycle < 2; ++cycle) {
        const auto up = static_cast<size_t>((cycle + 0.25) * period);
        const auto down = static_cast<size_t>((cycle + 0.75) * period);
        EXPECT_EQ(dominant(r.left, up, 4096, 7000.0, 3000.0), 1) << "cycle " << cycle;
        EXPECT_EQ(dominant(r.left, down, 4096, 7000.0, 3000.0), -1) << "cycle " << cycle;
        // LFO 2 at amount 0 and FREQ at 0: the right channel is not shifted.
        EXPECT_NEAR(zeroCrossingFrequency(r.right, up - 2048, 4096), 2000.0, 1.0);
    }
}

TEST_F(LfoModule, AmountZeroLeavesTheFreqSetting) {
    auto fx = open();
    ASSERT_TRUE(fx);
    fx->setParameter(kLfo1Sync, 0.0f);
    fx->setParameter(kLfo1Rate, rateKnob(3.0));
    fx->setParameter(kLfo1Wave, waveKnob(8));
    fx->setParameter(kLfo1Amount, 0.0f);
    fx->setParameter(kFreq, 0.6f);  // (2 * 0.6 - 1)^3 * 5000 = 40 Hz
    const Render r = render(*fx, sine(1000.0, 2 * 44100));
    for (size_t start : {22050u, 40000u, 60000u})
        EXPECT_NEAR(zeroCrossingFrequency(r.left, start, 16384), 1040.0, 0.5) << start;
}

struct PatternCase {
    float freq;
    float range;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << "FREQ " << c.freq << ", RANGE " << c.range; }

class PatternShift : public LfoModule, public testing::WithParamInterface<PatternCase> {};

// DRONE 4 (note 72) with the amount at 1 (root + 12): note 84 = 1046.50 Hz, the shift whatever
// FREQ and RANGE say. A 1 kHz tone comes out at 2046.50 Hz.
TEST_P(PatternShift, ShiftsByTheNoteFrequencyWhateverFreqAndRangeSay) {
    auto fx = open();
    ASSERT_TRUE(fx);
    fx->setParameter(kFreq, GetParam().freq);
    fx->setParameter(kRange, GetParam().range);
    fx->setParameter(kLfo1Sync, 0.0f);
    fx->setParameter(kLfo1Bank, 1.0f);
    fx->setParameter(kLfo1Wave, waveKnob(31));
    fx->setParameter(kLfo1Amount, 1.0f);
    const Render r = render(*fx, sine(1000.0, 2 * 44100));
    const double note = 440.0 * std::pow(2.0, 15.0 / 12.0);
    EXPECT_NEAR(zeroCrossingFrequency(r.left, 16384, 65536), 1000.0 + note, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Settings, PatternShift,
                         testing::Values(PatternCase{0.5f, 0.0f}, PatternCase{0.0f, 0.0f}, PatternCase{1.0f, 1.0f},
                                         PatternCase{0.8f, 1.0f}));

struct SyncCase {
    double bpm;
    int step;             // 12: a cycle per beat, 11: a cycle per two beats, 13: two per beat
    double cyclesPerBeat;
};

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.bpm << " bpm, step " << c.step; }

class TempoSync : public LfoModule, public testing::WithParamInterface<SyncCase> {};

// With the host's tempo and position, SQUARE's up half starts on every cycle boundary counted from
// the song start: windows at a quarter and three quarters of each cycle find +5000 and -5000 Hz.
TEST_P(TempoSync, RunsAtTheHostTempoLockedToTheSongPosition) {
    auto fx = open();
    ASSERT_TRUE(fx);
    host::Transport& t = fx->transport();
    t.tempoValid = true;
    t.ppqValid = true;
    t.playing = true;
    t.tempo = GetParam().bpm;
    t.ppqPos = 0.375;  // the song is already under way: only the lock finds the cycle boundaries
    fx->setParameter(kLfo1Sync, 1.0f);
    fx->setParameter(kLfo1Rate, static_cast<float>(GetParam().step) / 23.0f);
    fx->setParameter(kLfo1Wave, waveKnob(8));
    fx->setParameter(kLfo1Amount, 1.0f);
    const Render r = render(*fx, sine(2000.0, 4 * 44100));
    // The frame at which the song reaches a number of LFO cycles.
    const double framesPerBeat = kRate * 60.0 / GetParam().bpm;
    auto frameAt = [&](double cycles) { return (cycles / GetParam().cyclesPerBeat - 0.375) * framesPerBeat; };
    int checked = 0;
    for (int cycle = 0; frameAt(cycle + 1) + 1024 < r.left.size(); ++cycle) {
        if (frameAt(cycle + 0.25) < 6000) continue;  // the mix is still fading in
        const auto up = static_cast<size_t>(frameAt(cycle + 0.25));
        const auto down = static_cast<size_t>(frameAt(cycle + 0.75));
        EXPECT_EQ(dominant(r.left, up, 2048, 7000.0, 3000.0), 1) << "cycle " << cycle;
        EXPECT_EQ(dominant(r.left, down, 2048, 7000.0, 3000.0), -1) << "cycle " << cycle;
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

INSTANTIATE_TEST_SUITE_P(Tempos, TempoSync,
                         testing::Values(SyncCase{120.0, 12, 1.0}, SyncCase{90.0, 12, 1.0}, SyncCase{120.0, 11, 0.5},
                                         SyncCase{100.0, 13, 2.0}));

// SYNC on with no time information from the host: the LFO keeps the free rate of its RATE value.
TEST_F(LfoModule, SyncWithoutTimeInformationRunsTheFreeRateOfItsRateValue) {
    auto fx = open();
    ASSERT_TRUE(fx);
    fx->transport().available = false;
    fx->setParameter(kLfo1Sync, 1.0f);
    fx->setParameter(kLfo1Rate, rateKnob(1.0));
    fx->setParameter(kLfo1Wave, waveKnob(8));
    fx->setParameter(kLfo1Amount, 1.0f);
    const Render r = render(*fx, sine(2000.0, 3 * 44100));
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_EQ(dominant(r.left, static_cast<size_t>((cycle + 0.25) * kRate), 4096, 7000.0, 3000.0), 1) << cycle;
        EXPECT_EQ(dominant(r.left, static_cast<size_t>((cycle + 0.75) * kRate), 4096, 7000.0, 3000.0), -1) << cycle;
    }
}

// A stopped transport that reports a position but no tempo: every control update (each 4096 frames)
// puts the phase back to the position's, here 0.625 beats at 1/6 cycle per beat (RATE for 1 Hz sits
// on sync step 7), so the phase never leaves 0.104-0.197 of a cycle and SQUARE stays up.
TEST_F(LfoModule, AStandingPositionHoldsASynchronisedLfoNearItsPhase) {
    auto fx = open();
    ASSERT_TRUE(fx);
    host::Transport& t = fx->transport();
    t.tempoValid = false;
    t.ppqValid = true;
    t.ppqPos = 0.625;
    fx->setParameter(kLfo1Sync, 1.0f);
    fx->setParameter(kLfo1Rate, rateKnob(1.0));
    fx->setParameter(kLfo1Wave, waveKnob(8));
    fx->setParameter(kLfo1Amount, 1.0f);
    const Render r = render(*fx, sine(2000.0, 3 * 44100));
    for (size_t centre : {11025u, 33075u, 55125u, 77175u, 99225u})
        EXPECT_EQ(dominant(r.left, centre, 4096, 7000.0, 3000.0), 1) << centre;
}

// Equal synchronised rates with the phase offsets half a cycle apart: the channels swing in opposition.
TEST_F(LfoModule, PhaseOffsetsHalfACycleApartSwingTheChannelsInOpposition) {
    auto fx = open();
    ASSERT_TRUE(fx);
    host::Transport& t = fx->transport();
    t.tempoValid = t.ppqValid = t.playing = true;
    t.tempo = 120.0;
    for (int base : {kLfo1Rate, kLfo2Rate}) {
        fx->setParameter(base + (kLfo1Sync - kLfo1Rate), 1.0f);
        fx->setParameter(base, 12.0f / 23.0f);
        fx->setParameter(base + (kLfo1Wave - kLfo1Rate), waveKnob(8));
        fx->setParameter(base + (kLfo1Amount - kLfo1Rate), 1.0f);
    }
    fx->setParameter(kLfo1Phase, 0.5f);
    fx->setParameter(kLfo2Phase, 0.0f);
    const Render r = render(*fx, sine(2000.0, 3 * 44100));
    for (int half = 1; half < 10; ++half) {
        const auto centre = static_cast<size_t>((half + 0.5) * 11025.0);
        const int left = dominant(r.left, centre, 2048, 7000.0, 3000.0);
        EXPECT_NE(left, 0) << "half " << half;
        EXPECT_EQ(dominant(r.right, centre, 2048, 7000.0, 3000.0), -left) << "half " << half;
        EXPECT_EQ(left, half % 2 ? 1 : -1) << "LFO 1 starts half a cycle on, half " << half;
    }
}

// KELTO_SEED fixes the random waves: two instances with one seed render the same, another seed differs.
TEST_F(LfoModule, KeltoSeedMakesARandomWaveRenderReproducible) {
    auto renderWithSeed = [&](const char* seed) {
        setenv("KELTO_SEED", seed, 1);
        auto fx = open();
        unsetenv("KELTO_SEED");
        if (!fx) return Render{};
        fx->setParameter(kLfo1Sync, 0.0f);
        fx->setParameter(kLfo1Rate, 1.0f);  // 10 Hz: ten new levels a second
        fx->setParameter(kLfo1Wave, waveKnob(11));  // S&H-1
        fx->setParameter(kLfo1Amount, 1.0f);
        fx->setParameter(kLfo2Sync, 0.0f);
        fx->setParameter(kLfo2Rate, 1.0f);
        fx->setParameter(kLfo2Bank, 0.5f);
        fx->setParameter(kLfo2Wave, waveKnob(12));  // LIN16
        fx->setParameter(kLfo2Amount, 0.7f);
        return render(*fx, sine(1500.0, 44100));
    };
    const Render a = renderWithSeed("4711");
    const Render b = renderWithSeed("4711");
    const Render c = renderWithSeed("4712");
    ASSERT_EQ(a.left.size(), 44100u);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_NE(a.left, c.left);
}

}  // namespace
