// The engine's own values where a host cannot see them: table lookups, coefficients, rate-derived
// values, ring sizes, delay lengths from tempo, and the reset calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dsp/Engine.h"

namespace {

// Calls the engine's functions on bare state objects and reads the resulting fields back, without
// a host and without processing audio. The helper bundles the state, the parameters and two LFOs,
// and its resume() passes them on together. Apart from the table lookups, a test resumes at a
// given rate before anything is compared. Exact comparison suits values whose order of operations
// is repeated here, a tolerance those checked against a rounded or separately computed reference.
struct Engine {
    EngineState state;
    ParamState params;
    LfoState lfo[2];
    bool resume(float rate) { return engineResume(state, rate, params, lfo); }
};

TEST(TrigLookup, PhaseZeroIsExactlyCosOneSinZero) {
    TrigTables t;
    buildTrigTables(t);
    // Start values no cosine or sine can have, so a lookup that wrote nothing would fail.
    double c = -5.0, s = -5.0;
    lookupCosSin(t, 0u, c, s);
    EXPECT_EQ(c, 1.0);
    EXPECT_EQ(s, 0.0);
}

TEST(TrigLookup, LowSixteenBitsAreIgnored) {
    TrigTables t;
    buildTrigTables(t);
    // Each pair holds the lowest and highest phase that share the same upper 16 bits.
    for (uint32_t top : {0x0000u, 0x0001u, 0x4000u, 0x8123u, 0xFFFFu}) {
        double c0, s0, c1, s1;
        lookupCosSin(t, top << 16, c0, s0);
        lookupCosSin(t, (top << 16) | 0xFFFFu, c1, s1);
        EXPECT_EQ(c0, c1);
        EXPECT_EQ(s0, s1);
    }
}

TEST(TrigLookup, AgreesWithTheLibraryAtSixteenBitResolution) {
    TrigTables t;
    buildTrigTables(t);
    // 997 is no multiple of 256, so both bytes of the table index vary over the 66 angles tried.
    for (uint32_t top = 0; top < 65536; top += 997) {
        double c, s;
        lookupCosSin(t, top << 16, c, s);
        const double theta = 2.0 * 3.14159265358979323846 * top / 65536.0;
        EXPECT_NEAR(c, std::cos(theta), 1e-12);
        EXPECT_NEAR(s, std::sin(theta), 1e-12);
    }
}

TEST(Resume, CoefficientsAt44100MatchThePublishedValues) {
    // Given to six decimals, hence the tolerance. The values follow -(1 - p/rate) / (1 + p/rate),
    // as in the model's resume(), and the last is positive because its p exceeds 44100.
    const double expected[12] = {-0.999229, -0.994159, -0.976436, -0.908712, -0.677936, -0.079210,
                                 -0.997327, -0.988173, -0.953365, -0.825196, -0.439051, +0.494957};
    Engine e;
    ASSERT_TRUE(e.resume(44100.0f));
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(e.state.hilbertCoef[k], expected[k], 1e-6) << k;
}

TEST(Resume, RateDerivedValuesAt44100) {
    Engine e;
    ASSERT_TRUE(e.resume(44100.0f));
    EXPECT_EQ(e.state.delayBufferLength, 176400);
    // Written as reciprocal times 100 because 100 / rate can differ in the last bit, which
    // EXPECT_EQ would reject.
    EXPECT_EQ(e.state.fadeStep, (1.0 / 44100.0) * 100.0);
    EXPECT_EQ(e.state.phaseFactor.load(), (1.0 / 44100.0) * 4294967296.0);
    EXPECT_EQ(e.state.rateHz, 44100.0);
}

TEST(Resume, FractionalRateTruncatesBeforeMultiplyingTheRing) {
    Engine e;
    const float rate = 44100.7f;
    ASSERT_TRUE(e.resume(rate));
    // 44100.7 is cut to 44100 before the factor 4; multiplying first would give 176402. The phase
    // factor and fade step below use the uncut rate.
    EXPECT_EQ(e.state.delayBufferLength, 176400);
    const double c = 1.0 / static_cast<double>(rate);
    EXPECT_EQ(e.state.phaseFactor.load(), c * 4294967296.0);
    EXPECT_EQ(e.state.fadeStep, c * 100.0);
    EXPECT_NE(e.state.fadeStep, 100.0 / 44100.0);
}

TEST(Resume, ClearsSignalStateAndRampsButKeepsPhasesAndCounter) {
    Engine e;
    ASSERT_TRUE(e.resume(48000.0f));
    // Nonzero marks, so that a zero after the second resume proves clearing. The rate stays the
    // same, so the ring has to be cleared even though its size does not change.
    e.state.hilbertState[3][1][0][1] = 0.5;
    e.state.notchState[20][0][1] = -0.25;
    e.state.shifted[1] = 0.1;
    e.state.delayOut[0] = 0.2;
    e.state.delayBuffer[1][1000] = 0.3;
    e.state.mixSmoothed = 0.7;
    e.state.shiftStep = 0.01;
    e.state.delayLength[0] = 10;
    e.state.writeIndex = 99;
    e.state.oscPhase[0] = 1234;
    e.state.controlCounter = 77;
    ASSERT_TRUE(e.resume(48000.0f));
    EXPECT_EQ(e.state.hilbertState[3][1][0][1], 0.0);
    EXPECT_EQ(e.state.notchState[20][0][1], 0.0);
    EXPECT_EQ(e.state.shifted[1], 0.0);
    EXPECT_EQ(e.state.delayOut[0], 0.0);
    EXPECT_EQ(e.state.delayBuffer[1][1000], 0.0);
    EXPECT_EQ(e.state.mixSmoothed, 0.0);
    EXPECT_EQ(e.state.shiftStep, 0.0);
    EXPECT_EQ(e.state.delayLength[0], 0);
    EXPECT_EQ(e.state.writeIndex, 0);
    // Phases and counter carry on from their old values, so a resume does not restart the control
    // rhythm.
    EXPECT_EQ(e.state.oscPhase[0], 1234u);
    EXPECT_EQ(e.state.controlCounter, 77u);
    EXPECT_EQ(e.state.delayBufferLength, 192000);
}

TEST(Resume, DerivesTheFreeRunningLfoIncrements) {
    Engine e;
    e.params.paramValues[kLfo1Rate].store(0.0f);
    e.params.paramValues[kLfo2Rate].store(1.0f);
    // The increments are cut to whole phase units: 973 for 0.01 Hz and 973915 for 10 Hz.
    ASSERT_TRUE(e.resume(44100.0f));
    // 0.01 Hz and 10 Hz at 2^32/44100 per hertz.
    EXPECT_EQ(e.lfo[0].increment.load(), static_cast<uint32_t>(static_cast<double>(0.01f) * (4294967296.0 / 44100.0)));
    EXPECT_EQ(e.lfo[1].increment.load(), static_cast<uint32_t>(10.0 * (4294967296.0 / 44100.0)));
}

class UnusableRate : public testing::TestWithParam<float> {};

TEST_P(UnusableRate, KeepsThePreviousRate) {
    Engine e;
    ASSERT_TRUE(e.resume(48000.0f));
    engineSetSampleRate(e.state, GetParam());
    EXPECT_EQ(e.state.rateHz, 48000.0);
    // Resuming with an unusable rate still succeeds and derives its values from the last accepted
    // one.
    ASSERT_TRUE(e.resume(GetParam()));
    EXPECT_EQ(e.state.rateHz, 48000.0);
    EXPECT_EQ(e.state.delayBufferLength, 192000);
    EXPECT_EQ(e.state.phaseFactor.load(), (1.0 / 48000.0) * 4294967296.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, UnusableRate,
                         testing::Values(0.0f, -44100.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(), 3072001.0f, 1.0e8f, 1.0e9f));

TEST(SampleRate, HighestAcceptedRateGetsItsFourSecondRings) {
    Engine e;
    ASSERT_TRUE(e.resume(3072000.0f));
    EXPECT_EQ(e.state.rateHz, 3072000.0);
    EXPECT_EQ(e.state.delayBufferLength, 4 * 3072000);
}

TEST(SampleRate, RecordedWithoutDerivingAnything) {
    Engine e;
    ASSERT_TRUE(e.resume(44100.0f));
    // Records the rate alone: ring and phase factor go on matching each other at 44100 until a
    // resume.
    engineSetSampleRate(e.state, 96000.0f);
    EXPECT_EQ(e.state.rateHz, 96000.0);
    EXPECT_EQ(e.state.delayBufferLength, 176400);
    EXPECT_EQ(e.state.phaseFactor.load(), (1.0 / 44100.0) * 4294967296.0);
}

struct TempoCase {
    double bpm;
    double beats;
    int32_t frames;
};

class DelayTempo : public testing::TestWithParam<TempoCase> {};

TEST_P(DelayTempo, LengthFromTempoAndBeats) {
    Engine e;
    ASSERT_TRUE(e.resume(44100.0f));
    e.params.delayBeats[0].store(GetParam().beats);
    e.params.delayBeats[1].store(GetParam().beats);
    // The constant is a hair below 1/60, so 120 bpm gives slightly over 22050 frames per beat,
    // which truncates to 22050 and not 22049. At 1.0e-300 bpm the length is about 1e307 frames,
    // which has to be limited before it becomes an integer.
    engineApplyDelayTempo(e.state, e.params, GetParam().bpm * 0.0166666666666666);
    EXPECT_EQ(e.state.delayLengthTarget[0], GetParam().frames);
    EXPECT_EQ(e.state.delayLengthTarget[1], GetParam().frames);
}

// 44100 / 2 = 22050 frames per beat at 120 bpm; 1/64 beat is 344.53; 4 beats at 60 bpm is 176400,
// one more than the ring holds.
INSTANTIATE_TEST_SUITE_P(Lengths, DelayTempo,
                         testing::Values(TempoCase{120.0, 1.0, 22050}, TempoCase{120.0, 1.0 / 64.0, 344},
                                         TempoCase{60.0, 4.0, 176399}, TempoCase{1.0, 4.0, 176399},
                                         TempoCase{1.0e-300, 4.0, 176399}, TempoCase{90.0, 0.5, 14700}));

TEST(DelayTempo, NoUsableTempoLeavesTheLengths) {
    Engine e;
    ASSERT_TRUE(e.resume(44100.0f));
    e.params.delayBeats[0].store(1.0);
    e.params.delayBeats[1].store(2.0);
    // Gives both targets known nonzero lengths first; the unusable values, NaN among them, must
    // leave these in place.
    engineApplyDelayTempo(e.state, e.params, 2.0);
    for (double bps : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
        engineApplyDelayTempo(e.state, e.params, bps);
        EXPECT_EQ(e.state.delayLengthTarget[0], 22050);
        EXPECT_EQ(e.state.delayLengthTarget[1], 44100);
    }
}

TEST(DelayTempo, RunningFadeHoldsTheChannel) {
    Engine e;
    ASSERT_TRUE(e.resume(44100.0f));
    e.params.delayBeats[0].store(1.0);
    e.params.delayBeats[1].store(1.0);
    // A fade under way on channel 0 keeps its target at the 0 from resume, while channel 1 takes
    // its new length.
    e.state.delayFade[0] = 0.5;
    engineApplyDelayTempo(e.state, e.params, 2.0);
    EXPECT_EQ(e.state.delayLengthTarget[0], 0);
    EXPECT_EQ(e.state.delayLengthTarget[1], 22050);
}

TEST(Suspend, ZeroesOscillatorAndLfoPhasesOnly) {
    Engine e;
    ASSERT_TRUE(e.resume(44100.0f));
    e.state.oscPhase[0] = 5;
    e.state.oscPhase[1] = 6;
    e.state.hilbertState[0][0][0][0] = 0.5;
    e.lfo[1].phase = 99;
    e.lfo[0].output = 0.5f;
    engineSuspend(e.state, e.lfo);
    EXPECT_EQ(e.state.oscPhase[0], 0u);
    EXPECT_EQ(e.state.oscPhase[1], 0u);
    EXPECT_EQ(e.lfo[1].phase, 0u);
    EXPECT_EQ(e.lfo[0].output, 0.0f);
    // Filter memory outlasts a suspend; clearing it is left to resume.
    EXPECT_EQ(e.state.hilbertState[0][0][0][0], 0.5);
    EXPECT_TRUE(e.state.ready());
}

}  // namespace
