// The LFO clock: free and tempo-derived rates, phase lock to the song position, phase advance,
// phase offsets and the shift increments handed to the oscillators.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mod/LfoClock.h"
#include "mod/LfoRate.h"
#include "tests/mod/LfoTestSupport.h"

using lfo_test::tables;

namespace {

// Phase is a 32-bit word where 2^32 is one full cycle, so this is the phase advance per frame of a
// 1 Hz LFO at 44.1 kHz, about 97391.55. Multiply it by a rate in hertz to get an increment.
constexpr double kPhaseFactor44k = 4294967296.0 / 44100.0;
constexpr auto kRelaxed = std::memory_order_relaxed;

// Both LFOs share the one generator, so the order of evaluation shows in the numbers each
// receives. State carries over from one subBlock call to the next, which lets a test run several
// steps on one object.
struct Clock {
    LfoState lfo[2];
    Rand15 random;
    int32_t oscIncrement[2] = {0, 0};
    float input[2] = {0.0f, 0.0f};

    // The defaults stand for a FREQ shift of zero in the high range at 44.1 kHz. Each call
    // overwrites oscIncrement, so read it before the next step.
    void subBlock(int32_t n, double shiftSmoothed = 0.0, int32_t rangeLow = 0, double phaseFactor = kPhaseFactor44k) {
        lfoSubBlock(lfo, tables(), random, n, input, shiftSmoothed, rangeLow, phaseFactor, oscIncrement);
    }
    // Leaves waveChanged as it was. A test that must not trigger a wave change stores 0 there
    // itself after calling this.
    void set(int b, int32_t wave, float amountCubed, uint32_t increment = 0) {
        lfo[b].wave.store(wave, kRelaxed);
        lfo[b].amountCubed.store(amountCubed, kRelaxed);
        lfo[b].increment.store(increment, kRelaxed);
    }
    // Marks the LFO as synchronised but leaves its increment and phase alone. Those move only once
    // lfoApplyTempo or lfoLockPhase has run.
    void synced(int b, double syncRate) {
        lfo[b].sync.store(1, kRelaxed);
        lfo[b].syncRate.store(syncRate, kRelaxed);
    }
};

// ---- free-running rates ----

struct FreeRateCase {
    // This is the knob position from 0 to 1, not hertz. The rate follows 9.99 x^2 + 0.01, so 0
    // gives 0.01 Hz and 1 gives 10 Hz.
    float rate;
    double phaseFactor;
    uint32_t expected;  // trunc(double(rateHz) * phaseFactor), worked out by hand
};

class FreeRate : public testing::TestWithParam<FreeRateCase> {};

TEST_P(FreeRate, IsTheTruncatedProductOfRateAndPhaseFactor) {
    EXPECT_EQ(freeRunningIncrement(GetParam().rate, GetParam().phaseFactor), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rates, FreeRate,
                         testing::Values(FreeRateCase{0.0f, kPhaseFactor44k, 973u},     // 0.01 Hz (0.0099999998)
                                         FreeRateCase{1.0f, kPhaseFactor44k, 973915u},  // 10 Hz
                                         FreeRateCase{0.0f, 4294967296.0 / 48000.0, 894u},
                                         FreeRateCase{1.0f, 4294967296.0 / 48000.0, 894784u}));

// The product is 97391.55, so rounding to nearest would give 97392 and fail here.
TEST(FreeRate, OneHertzAt44kIs97391) { EXPECT_EQ(truncToPhase(1.0 * kPhaseFactor44k), 97391u); }

// ---- tempo ----

struct TempoCase {
    double syncRate;  // cycles per beat
    double bpm;
    uint32_t expected;
};

class Tempo : public testing::TestWithParam<TempoCase> {};

// The constant turns beats per minute into beats per second. Increment = cycles per beat * beats
// per second * phase factor: at 120 bpm and one cycle per beat, 1 * 2 * 97391.55 = 194783.1,
// truncated to 194783.
TEST_P(Tempo, SetsTheIncrementOfSynchronisedLfos) {
    Clock c;
    c.synced(0, GetParam().syncRate);
    c.synced(1, GetParam().syncRate);
    lfoApplyTempo(c.lfo, kPhaseFactor44k, GetParam().bpm * 0.0166666666666666);
    EXPECT_EQ(c.lfo[0].increment.load(), GetParam().expected);
    EXPECT_EQ(c.lfo[1].increment.load(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, Tempo,
                         testing::Values(TempoCase{1.0, 120.0, 194783u},        // "1" at 120 bpm: 2 Hz
                                         TempoCase{1.0 / 128.0, 120.0, 1521u},  // "128": a cycle per 128 beats
                                         TempoCase{0.25, 120.0, 48695u},        // "4": 0.5 Hz
                                         TempoCase{64.0, 120.0, 12466118u},     // 128 Hz
                                         TempoCase{1.0, 60.0, 97391u}));        // 1 Hz

TEST(Tempo, LeavesFreeRunningLfosAlone) {
    Clock c;
    c.set(0, 0, 0.0f, 973u);
    // A sync rate is stored although sync is off, so a missing check of the flag would show as
    // 194783 in place of 973.
    c.lfo[0].syncRate.store(1.0);
    c.synced(1, 1.0);
    lfoApplyTempo(c.lfo, kPhaseFactor44k, 2.0);
    EXPECT_EQ(c.lfo[0].increment.load(), 973u);
    EXPECT_EQ(c.lfo[1].increment.load(), 194783u);
}

// Converting a double that is NaN or out of range straight to an unsigned integer is undefined in
// C++, so such values need their own handling before the cast. NaN and infinity must both come out
// as 0.
TEST(Tempo, AbsurdTempoGivesADefinedIncrement) {
    Clock c;
    c.synced(0, 64.0);
    c.synced(1, 64.0);
    lfoApplyTempo(c.lfo, kPhaseFactor44k, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(c.lfo[0].increment.load(), 0u);
    lfoApplyTempo(c.lfo, kPhaseFactor44k, std::numeric_limits<double>::infinity());
    EXPECT_EQ(c.lfo[1].increment.load(), 0u);
    // 2^40 cycles per frame: modulo 2^32 that is no advance at all.
    lfoApplyTempo(c.lfo, 1.0, 1099511627776.0 / 64.0);
    EXPECT_EQ(c.lfo[0].increment.load(), 0u);
}

// ---- phase lock ----

struct LockCase {
    double syncRate;
    double ppqPos;
    uint32_t expected;
};

class PhaseLock : public testing::TestWithParam<LockCase> {};

// The phase is the fractional part of syncRate * ppqPos, scaled to 2^32. A position before the
// song start counts up from the cycle below: -0.25 lies 0.75 into cycle -1, giving 0xC0000000.
TEST_P(PhaseLock, IsTheFractionOfCyclesSinceTheSongStart) {
    Clock c;
    c.synced(0, GetParam().syncRate);
    // Start from a non-zero phase, so that the cases expecting 0 prove the lock wrote it.
    c.lfo[0].phase = 12345u;
    lfoLockPhase(c.lfo, GetParam().ppqPos);
    EXPECT_EQ(c.lfo[0].phase, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Positions, PhaseLock,
                         testing::Values(LockCase{1.0, 6.5, 0x80000000u},     // step 12: half a cycle
                                         LockCase{0.25, 6.5, 2684354560u},    // step 9: 1.625 cycles, 0.625
                                         LockCase{1.0, 0.0, 0u},
                                         LockCase{1.0, 7.0, 0u},
                                         LockCase{0.5, 1.0, 0x80000000u},
                                         LockCase{1.0, -0.25, 0xC0000000u},   // wraps into the cycle
                                         LockCase{1.0 / 128.0, 32.0, 0x40000000u},
                                         LockCase{1.0, 1.0e10 + 0.5, 0x80000000u},  // beyond a 32-bit cycle count
                                         LockCase{1.0, std::numeric_limits<double>::quiet_NaN(), 0u},
                                         LockCase{1.0, std::numeric_limits<double>::infinity(), 0u}));

TEST(PhaseLock, LeavesFreeRunningLfosAlone) {
    Clock c;
    c.lfo[0].syncRate.store(1.0);
    c.lfo[0].phase = 777u;
    c.synced(1, 1.0);
    lfoLockPhase(c.lfo, 6.5);
    EXPECT_EQ(c.lfo[0].phase, 777u);
    EXPECT_EQ(c.lfo[1].phase, 0x80000000u);
}

TEST(PhaseLock, EqualRatesWithOffsetsHalfACycleApartEvaluateHalfACycleApart) {
    Clock c;
    for (int b = 0; b < 2; ++b) {
        c.synced(b, 1.0);
        c.set(b, 8, 1.0f);  // SQUARE at full amount
    }
    c.lfo[0].phaseOffset.store(0x80000000u);
    // Tempo sets only the increments and the lock sets only the phases, so both calls are needed
    // before the steps run.
    lfoApplyTempo(c.lfo, kPhaseFactor44k, 120.0 * 0.0166666666666666);
    lfoLockPhase(c.lfo, 3.3);
    int opposite = 0;
    // 2000 sub-blocks are 32000 frames, about 1.45 cycles at 2 Hz, so both halves of the square
    // are visited by each LFO.
    for (int i = 0; i < 2000; ++i) {
        c.subBlock(16);
        EXPECT_EQ(c.lfo[0].lastPhase - c.lfo[1].lastPhase, 0x80000000u);
        // Exact negation holds because the conversion truncates toward zero, giving +486957743 and
        // -486957743. Rounding down would make the two differ by one.
        if (c.oscIncrement[0] == -c.oscIncrement[1]) ++opposite;
    }
    EXPECT_EQ(opposite, 2000);
}

// ---- the sub-block step ----

TEST(SubBlock, AdvancesBothPhasesByIncrementTimesFrames) {
    Clock c;
    c.set(0, 0, 0.0f, 1000u);
    c.set(1, 0, 0.0f, 0xFFFFFFFFu);  // one step back per frame
    c.lfo[0].phase = 0xFFFFFF00u;
    c.subBlock(16);
    // Unsigned arithmetic wraps by definition: 0xFFFFFF00 is 256 short of a full cycle, so the
    // phase ends at 16000 - 256 = 15744.
    EXPECT_EQ(c.lfo[0].phase, 0xFFFFFF00u + 16000u);  // wraps
    EXPECT_EQ(c.lfo[1].phase, 0u - 16u);
    c.subBlock(4);
    EXPECT_EQ(c.lfo[0].phase, 0xFFFFFF00u + 20000u);
    EXPECT_EQ(c.lfo[1].phase, 0u - 20u);
}

TEST(SubBlock, EvaluatesAtPhasePlusOffsetAndClearsTheWaveChange) {
    Clock c;
    c.set(0, 13, 0.0f, 0x1000u);  // RAMP1U
    c.set(1, 13, 0.0f, 0x1000u);
    c.lfo[0].phaseOffset.store(0x40000000u);
    c.lfo[1].phaseOffset.store(0xC0000000u);
    c.subBlock(16);
    // The phase advances before the evaluation: 0x1000 * 16 = 0x10000, then the offset is added.
    // Evaluating first would leave 0x40000000 here. lastPhase holds the phase with its offset,
    // while the running phase stays free of it.
    EXPECT_EQ(c.lfo[0].lastPhase, 0x40010000u);
    EXPECT_EQ(c.lfo[1].lastPhase, 0xC0010000u);
    EXPECT_EQ(c.lfo[0].output, static_cast<float>(0x40010000u / 4294967296.0));
    EXPECT_EQ(c.lfo[0].waveChanged.load(), 0);
    EXPECT_EQ(c.lfo[1].waveChanged.load(), 0);
}

TEST(SubBlock, AHundredFrameBlockInSixteensAdvancesAHundredFrames) {
    Clock c;
    c.set(0, 0, 0.0f, 97391u);
    c.set(1, 0, 0.0f, 3u);
    for (int32_t n : {16, 16, 16, 16, 16, 16, 4}) c.subBlock(n);
    EXPECT_EQ(c.lfo[0].phase, 9739100u);
    EXPECT_EQ(c.lfo[1].phase, 300u);
}

// Evaluation order: LFO 1 draws before LFO 2 from the one generator.
TEST(SubBlock, EvaluatesLfoOneBeforeLfoTwo) {
    Clock c;
    c.random.state = 4242u;
    c.set(0, 11, 0.0f);  // S&H-1, seeded by the wave change
    c.set(1, 11, 0.0f);
    c.subBlock(16);
    // Starts from the same seed, so its first two draws are the ones the LFOs should have taken.
    // Swapping the evaluation order would swap the two outputs.
    Rand15 reference{4242u};
    const int first = reference.next();
    const int second = reference.next();
    EXPECT_EQ(c.lfo[0].output, static_cast<float>(first) * 3.0518509447574615e-05f);
    EXPECT_EQ(c.lfo[1].output, static_cast<float>(second) * 3.0518509447574615e-05f);
}

// ---- shift increments ----

struct ShiftCase {
    const char* what;
    int32_t wave;
    uint32_t phase;  // evaluation phase (increment 0, no offset)
    float amountCubed;
    double shiftSmoothed;
    // Zero scales a full shift to 5000 Hz, one scales it to 10 Hz.
    int32_t rangeLow;
    int32_t expected;
};

// GoogleTest finds this overload by argument type and prints the label for a failing case instead
// of the raw bytes of the struct.
void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.what; }

class ShiftIncrement : public testing::TestWithParam<ShiftCase> {};

// Below the patterns the shift is (1 - amount) * FREQ + amount * LFO, times the range. For the
// half way case that is 0.5 * 0.5 + 0.5 * -1 = -0.25, or -1250 Hz, which gives -121739435.
TEST_P(ShiftIncrement, CrossFadesFreqAndLfo) {
    const ShiftCase& s = GetParam();
    Clock c;
    for (int b = 0; b < 2; ++b) {
        c.set(b, s.wave, s.amountCubed);
        c.lfo[b].phase = s.phase;
        c.lfo[b].lastPhase = s.phase - 0x10000000u;  // the previous sixteenth: a pattern takes its note
        c.lfo[b].waveChanged.store(0);
        // Notes count in semitones from 440 Hz once the root is added. With -69, note 0 gives 440
        // * 2^(-69/12) = 8.1758 Hz.
        c.lfo[b].rootNote.store(-69);
    }
    c.subBlock(16, s.shiftSmoothed, s.rangeLow);
    EXPECT_EQ(c.oscIncrement[0], s.expected);
    EXPECT_EQ(c.oscIncrement[1], s.expected);
}

// 5000 Hz at 44.1 kHz: trunc(4294967296 / 44100 * 5000) = 486957743; 10 Hz: 973915.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftIncrement,
    testing::Values(ShiftCase{"SQUARE high, first half: +5000 Hz", 8, 0x10000000u, 1.0f, 0.0, 0, 486957743},
                    ShiftCase{"SQUARE high, second half: -5000 Hz", 8, 0x90000000u, 1.0f, 0.0, 0, -486957743},
                    ShiftCase{"SQUARE high, FREQ ignored at amount 1", 8, 0x10000000u, 1.0f, -0.5, 0, 486957743},
                    ShiftCase{"SQUARE low range: +10 Hz", 8, 0x10000000u, 1.0f, 0.0, 1, 973915},
                    ShiftCase{"SQUARE low range: -10 Hz", 8, 0xF0000000u, 1.0f, 0.0, 1, -973915},
                    ShiftCase{"amount 0: FREQ only", 8, 0x10000000u, 0.0f, 0.5, 0, 243478871},
                    ShiftCase{"amount 0, low range", 8, 0x10000000u, 0.0f, -0.5, 1, -486957},
                    ShiftCase{"half way: mean of FREQ and LFO", 8, 0x90000000u, 0.5f, 0.5, 0, -121739435},
                    ShiftCase{"SINE at the zero crossing", 0, 0u, 1.0f, 0.0, 0, 0},
                    ShiftCase{"DRONE 1: 8.1758 Hz whatever FREQ", 92, 0x10000000u, 1.0f, 0.9, 0, 796254},
                    ShiftCase{"DRONE 1 in the low range", 92, 0x10000000u, 0.0f, -0.3, 1, 796254}));

// Amount 0: the shift is the FREQ setting for every wave of the first two banks.
class AmountZero : public testing::TestWithParam<int32_t> {};

TEST_P(AmountZero, ShiftIsTheFreqSetting) {
    Clock c;
    c.random.state = 99u;
    // The increment moves the phase by about 0.046 of a cycle per sub-block, so 50 steps cover
    // more than two cycles of every wave.
    for (int b = 0; b < 2; ++b) c.set(b, GetParam(), 0.0f, 12345678u);
    // Non-zero inputs give input-driven waves something to output, which would show if any of it
    // leaked through at amount 0.
    c.input[0] = 0.7f;
    c.input[1] = -0.2f;
    const double freq = 0.343;
    const int32_t high = static_cast<int32_t>(freq * kPhaseFactor44k * 5000.0);
    const int32_t low = static_cast<int32_t>(freq * kPhaseFactor44k * 10.0);
    for (int i = 0; i < 50; ++i) {
        c.subBlock(16, freq, i & 1);
        EXPECT_EQ(c.oscIncrement[0], (i & 1) ? low : high);
        EXPECT_EQ(c.oscIncrement[1], (i & 1) ? low : high);
    }
}

// The end of Range is exclusive, so this runs waves 0 to 63. Pattern waves set the shift from
// their note whatever the amount, so they do not belong here.
INSTANTIATE_TEST_SUITE_P(Waves, AmountZero, testing::Range(0, 64));

TEST(ShiftIncrement, NotePatternAboveHalfTheRateWrapsInsteadOfOverflowing) {
    Clock c;
    for (int b = 0; b < 2; ++b) {
        c.set(b, 64 + 27, 1.0f);  // MINOR 4, step 0: note 120 + 12 - 69 = 63 semitones above 440 Hz
        c.lfo[b].rootNote.store(12 - 69);
        // The phase stays at 0 while the last phase sits in the final sixteenth, so the step
        // changes and the pattern takes its note.
        c.lfo[b].lastPhase = 0xF0000000u;
        c.lfo[b].waveChanged.store(0);
    }
    const double phaseFactor = 4294967296.0 / 22050.0;
    c.subBlock(16, 0.0, 0, phaseFactor);
    const double hz = c.lfo[0].output;
    EXPECT_NEAR(hz, 440.0 * std::pow(2.0, 63.0 / 12.0), 0.05);
    // Built from the output actually produced, since the note frequency is only checked to within
    // 0.05 Hz and the increment must match exactly.
    const double exact = std::trunc(hz * phaseFactor);
    // Makes sure the case really exceeds a signed 32-bit value. Here 16744 Hz at 22050 Hz gives
    // about 3.26e9, and subtracting 2^32 leaves the increment of 16744 - 22050 = -5306 Hz, the
    // same rotation per frame.
    ASSERT_GT(exact, 2147483647.0);
    EXPECT_EQ(c.oscIncrement[0], static_cast<int32_t>(static_cast<int64_t>(exact) - 4294967296LL));
}

TEST(ShiftIncrement, NonFiniteShiftGivesNoIncrement) {
    Clock c;
    for (int b = 0; b < 2; ++b) c.set(b, 8, 1.0f);
    // FREQ has no weight at amount 1, but zero times NaN is still NaN, so the bad value reaches
    // the conversion and must end as 0.
    c.subBlock(16, std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_EQ(c.oscIncrement[0], 0);
    c.subBlock(16, 0.0, 0, std::numeric_limits<double>::infinity());
    EXPECT_EQ(c.oscIncrement[1], 0);
}

// ---- suspend ----

TEST(Suspend, ZeroesPhasesOutputAndHoldFromOnly) {
    // Fill each field with a distinct non-zero value, so that both a missed reset and an unwanted
    // one show up.
    Clock c;
    for (int b = 0; b < 2; ++b) {
        c.lfo[b].phase = 5u;
        c.lfo[b].lastPhase = 6u;
        c.lfo[b].output = 0.5f;
        c.lfo[b].holdFrom = 0.25f;
        c.lfo[b].holdTo = 0.75f;
        c.lfo[b].scratch[0] = 9;
        c.lfo[b].pinkCount = 3u;
        c.lfo[b].increment.store(1234u);
    }
    lfoSuspend(c.lfo);
    for (int b = 0; b < 2; ++b) {
        EXPECT_EQ(c.lfo[b].phase, 0u);
        EXPECT_EQ(c.lfo[b].lastPhase, 0u);
        EXPECT_EQ(c.lfo[b].output, 0.0f);
        EXPECT_EQ(c.lfo[b].holdFrom, 0.0f);
        // From here on the fields must survive. The kept increment means a free-running LFO
        // restarts at its old rate without a new RATE change.
        EXPECT_EQ(c.lfo[b].holdTo, 0.75f);
        EXPECT_EQ(c.lfo[b].scratch[0], 9);
        EXPECT_EQ(c.lfo[b].pinkCount, 3u);
        EXPECT_EQ(c.lfo[b].increment.load(), 1234u);
    }
}

}  // namespace
