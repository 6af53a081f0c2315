// The note patterns: sixteen notes per cycle, the root note from the amount, new notes only at a step.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/mod/LfoTestSupport.h"

using lfo_test::Driver;

namespace {

// 2^32 / 16, so step n covers the phases from n * kStep up to (n + 1) * kStep - 1 and the top four
// phase bits are the step number.
constexpr uint32_t kStep = 0x10000000u;

// Note 69 is 440 Hz and every 12 notes double it: note 60 gives 440 * 2^(-9/12) = 261.63 Hz, note
// 0 gives 8.1758 Hz.
double equalTempered(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// The rootNote the amount gives: trunc(12 * amount + 0.5) - 69, i.e. k - 69 for k = 0-12.
int32_t root(int k) { return k - 69; }

// The note already contains k, so the two change together: DRONE 3 holds 48, and with k 3 its row
// expects 51.
struct NoteCase {
    const char* name;
    int32_t wave;
    int step;
    int k;     // root offset from the amount, 0-12
    int note;  // the pattern's value at that step plus k
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of NoteCase;
// without it a failure prints the raw bytes of the struct.
void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name << " step " << c.step << " k " << c.k; }

// The rows reach both ends of the range: 0 (FIFTH 3 step 0, DRONE 1) and 120 + 12 = 132 (OCTAVE 8,
// MINOR 4).
const NoteCase kNotes[] = {
    {"OCTAVE 1", 64, 0, 0, 48},    {"OCTAVE 1", 64, 13, 0, 60},   {"OCTAVE 1", 64, 15, 12, 96},
    {"OCTAVE 2", 65, 1, 0, 91},    {"OCTAVE 3", 66, 1, 0, 91},    {"OCTAVE 4", 67, 2, 5, 53},
    {"OCTAVE 7", 70, 15, 0, 108},  {"OCTAVE 8", 71, 0, 12, 132},  {"OCTAVE 12", 75, 12, 0, 108},
    {"OCTAVE 16", 79, 1, 0, 108},  {"FIFTH 1", 80, 3, 0, 67},     {"FIFTH 3", 82, 0, 0, 0},
    {"FIFTH 3", 82, 15, 0, 91},    {"FIFTH 4", 83, 0, 0, 91},     {"FIFTH 4", 83, 15, 0, 0},
    {"MAJOR 1", 84, 4, 0, 76},     {"MAJOR 2", 85, 15, 0, 120},   {"MAJOR 4", 87, 12, 0, 79},
    {"MINOR 1", 88, 8, 0, 39},     {"MINOR 2", 89, 1, 0, 63},     {"MINOR 4", 91, 0, 12, 132},
    {"DRONE 1", 92, 7, 0, 0},      {"DRONE 2", 93, 3, 0, 24},     {"DRONE 3", 94, 9, 3, 51},
    {"DRONE 4", 95, 15, 0, 72},
};

// The plain TESTs below can share this suite name because the parameterized ones are registered as
// Rows/NotePattern.
class NotePattern : public testing::TestWithParam<NoteCase> {};

TEST_P(NotePattern, PlaysTheEqualTemperedNoteOfItsStep) {
    const NoteCase& c = GetParam();
    Driver d(c.wave, 1u);
    // Step 15 gives 16 * kStep, which wraps to 0: still a different step.
    d.lfo.lastPhase = static_cast<uint32_t>(c.step + 1) * kStep;  // another step: take the note
    // The added offset is smaller than kStep, so the phase lies inside the step and not on its
    // edge.
    const uint32_t p = static_cast<uint32_t>(c.step) * kStep + 0x0ABCDEFu;
    const float hz = d.at(p, false, 0.0f, 0u, 16, root(c.k));
    // The bound is relative because the expected values run from 8 Hz to 16.7 kHz.
    EXPECT_NEAR(hz, equalTempered(c.note), equalTempered(c.note) * 1e-6);
    // The seed is untouched: a note pattern draws no random number.
    EXPECT_EQ(d.random.state, 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, NotePattern, testing::ValuesIn(kNotes));

TEST(NotePattern, DroneOneAtAmountZeroIs8Point1758HzOnEveryStep) {
    Driver d(92, 1u);
    for (int step = 0; step < 16; ++step) {
        // Five steps ahead modulo 16, so a step change each time; from step 11 on the product
        // wraps, step 15 giving step 4.
        d.lfo.lastPhase = static_cast<uint32_t>(step + 5) * kStep;
        EXPECT_NEAR(d.at(static_cast<uint32_t>(step) * kStep, false, 0.0f, 0u, 16, -69), 8.1758, 5e-5);
    }
}

TEST(NotePattern, MiddleCIs261Point63Hz) {
    Driver d(64 + 5, 1u);  // OCTAVE 6 starts on 60
    d.lfo.lastPhase = 0xF0000000u;
    // The exact value is 261.6256 Hz, 0.0044 below the rounded figure.
    EXPECT_NEAR(d.at(0x00000100u, false, 0.0f, 0u, 16, -69), 261.63, 0.005);
}

TEST(NotePattern, TheFirstNoteWaitsForTheNextSixteenth) {
    Driver d(64, 1u);
    d.lfo.output = 0.7f;  // the level of the wave before
    d.lfo.lastPhase = 3 * kStep + 10u;
    // The wave-change flag alone brings no note, as both phases lie in step 3.
    EXPECT_EQ(d.at(3 * kStep + 0x08000000u, true, 0.0f, 0u, 16, -69), 0.7f);
    EXPECT_EQ(d.at(4 * kStep - 1u, false, 0.0f, 0u, 16, -69), 0.7f);
    EXPECT_NEAR(d.at(4 * kStep, false, 0.0f, 0u, 16, -69), equalTempered(48), 1e-3);  // OCTAVE 1, step 4
}

TEST(NotePattern, ARootChangeWaitsForTheNextStepToo) {
    Driver d(92 + 1, 1u);  // DRONE 2: 24
    d.lfo.lastPhase = 0xF0000000u;
    const float first = d.at(0x00000000u, false, 0.0f, 0u, 16, root(0));
    EXPECT_NEAR(first, equalTempered(24), 1e-3);
    // Half way through step 0 the new root is ignored; step 1 then plays 24 + 12 = 36.
    EXPECT_EQ(d.at(0x08000000u, false, 0.0f, 0u, 16, root(12)), first);
    EXPECT_NEAR(d.at(0x10000000u, false, 0.0f, 0u, 16, root(12)), equalTempered(36), 1e-3);
}

TEST(NotePattern, AWholeCycleBetweenEvaluationsKeepsTheNote) {
    Driver d(64, 1u);
    // The phase falls from 0x2FFFFFFF to 0x20000000, which is a wrap, but both belong to step 2
    // and only a change of step takes a note.
    d.lfo.lastPhase = 0x2FFFFFFFu;
    d.lfo.output = 123.0f;
    EXPECT_EQ(d.at(0x20000000u, false, 0.0f, 0u, 16, -69), 123.0f);  // same sixteenth, though wrapped
}

TEST(NotePattern, EveryPatternStepSoundsAnAudibleEqualTemperedNote) {
    for (int32_t wave = 64; wave < 96; ++wave) {
        for (int k : {0, 12}) {
            Driver d(wave, 1u);
            for (int step = 0; step < 16; ++step) {
                // Flipping the top bit of the step number always names another step: 0 becomes 8,
                // 15 becomes 7.
                d.lfo.lastPhase = static_cast<uint32_t>(step ^ 8) * kStep;
                const float hz = d.at(static_cast<uint32_t>(step) * kStep, false, 0.0f, 0u, 16, root(k));
                // The inverse of equalTempered; a whole number means the pitch is in tune.
                const double semitones = 12.0 * std::log2(hz / 440.0) + 69.0;
                EXPECT_NEAR(semitones, std::round(semitones), 1e-4) << wave << " " << step;
                EXPECT_GE(hz, 8.0f);
                // Note 132 is 16744 Hz and note 0 is 8.18 Hz, so these two bounds shut out notes
                // 133 and -1.
                EXPECT_LE(hz, 16800.0f);
            }
        }
    }
}

// Rows 1 and 2 are the same pattern; FIFTH 4 is FIFTH 3 backwards; each DRONE holds one note.
TEST(PatternTable, RowsThatAreDefinedByOthers) {
    // The row is the wave minus 64: 18 and 19 are FIFTH 3 and FIFTH 4, 28-31 the DRONEs at 0, 24,
    // 48 and 72.
    for (int s = 0; s < kPatternSteps; ++s) {
        EXPECT_EQ(patternTable[1][s], patternTable[2][s]);
        EXPECT_EQ(patternTable[19][s], patternTable[18][15 - s]);
        EXPECT_EQ(patternTable[18][s], (s / 2) * 12 + (s % 2) * 7);
        for (int drone = 28; drone < 32; ++drone) EXPECT_EQ(patternTable[drone][s], (drone - 28) * 24);
    }
}

TEST(NotePattern, WavesAboveTheTableUseTheRowOfTheirLowFiveBits) {
    // 124 and 92 both have 28 in their low five bits.
    Driver high(96 + 28, 1u), drone(92, 1u);
    high.lfo.lastPhase = drone.lfo.lastPhase = 0xF0000000u;
    EXPECT_EQ(high.at(0x100u, false, 0.0f, 0u, 16, -69), drone.at(0x100u, false, 0.0f, 0u, 16, -69));
}

TEST(NotePattern, AHugeRootNoteGivesAnInfiniteButDefinedFrequency) {
    Driver d(64, 1u);
    d.lfo.lastPhase = 0xF0000000u;
    EXPECT_EQ(d.at(0x100u, false, 0.0f, 0u, 16, 2147483647), std::numeric_limits<float>::infinity());
    // The call above left lastPhase in step 0; without this reset the next one would keep the
    // infinity.
    d.lfo.lastPhase = 0xF0000000u;
    // INT32_MIN is spelled as a difference because 2147483648 does not fit an int; the power of
    // two underflows to 0.
    EXPECT_EQ(d.at(0x100u, false, 0.0f, 0u, 16, -2147483647 - 1), 0.0f);
}

TEST(NoWave, ANegativeIndexLeavesTheOutput) {
    // The low five bits of -5 are 27, yet no row is used: a negative index is not masked into the
    // table.
    Driver d(-5, 1u);
    d.lfo.output = 0.25f;
    EXPECT_EQ(d.at(0x12345678u, true), 0.25f);
}

}  // namespace
