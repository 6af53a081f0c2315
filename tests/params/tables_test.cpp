// The constant tables: beat values against their fractions, step names against their tables,
// the wave name forms, and the reading of steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "params/BeatTables.h"
#include "params/ParamTable.h"
#include "params/Stepping.h"
#include "params/TextTables.h"
#include "params/WaveNames.h"

namespace {

// "a/b", "n a/b" or "n" as a double, from the text alone.
double valueOfBeatName(const std::string& name) {
    // Stays 0 for names without a space, so "a/b" and "n" run through the same arithmetic as "n
    // a/b".
    double whole = 0.0;
    std::string fraction = name;
    // For "3 1/3" the space splits off 3 as the whole part and leaves "1/3"; the last line then
    // computes (3 * 3 + 1) / 3. Adding 3 to an already rounded 1/3 would round twice and could
    // miss the nearest double.
    const size_t space = name.find(' ');
    if (space != std::string::npos) {
        whole = std::atof(name.substr(0, space).c_str());
        fraction = name.substr(space + 1);
    }
    const size_t slash = fraction.find('/');
    if (slash == std::string::npos) return whole + std::atof(fraction.c_str());
    const double num = std::atof(fraction.substr(0, slash).c_str());
    const double den = std::atof(fraction.substr(slash + 1).c_str());
    return (whole * den + num) / den;  // one rounding: the nearest double of the fraction
}

// Names and values are parallel arrays tied only by index, so an entry inserted in one of them
// shifts the pairs and fails here. The comparison is exact, without a tolerance.
TEST(BeatTables, DelayBeatsAreTheNearestDoublesOfTheirNames) {
    for (int i = 0; i < kBeatSteps; ++i) EXPECT_EQ(delayBeatTable[i], valueOfBeatName(delayBeatNames[i])) << i;
}

TEST(BeatTables, SyncRatesAreTheReciprocalsOfTheirNames) {
    for (int i = 0; i < kBeatSteps; ++i) {
        const std::string name = syncRateNames[i];
        // With a slash only the part after it is read, so the expected value holds for names with
        // 1 above the slash: "1/16" gives exactly 16.
        const size_t slash = name.find('/');
        // "1/n" beats per cycle is n cycles per beat; "n" beats per cycle is 1/n.
        const double expected =
            slash == std::string::npos ? 1.0 / std::atof(name.c_str()) : std::atof(name.substr(slash + 1).c_str());
        EXPECT_EQ(syncRateTable[i], expected) << i << " " << name;
    }
}

// Each entry must equal the division carried out in double; a decimal literal cut to a few digits
// would fail.
TEST(BeatTables, OneThirdIsNotTruncated) {
    EXPECT_EQ(delayBeatTable[5], 1.0 / 3.0);
    EXPECT_EQ(delayBeatTable[20], 10.0 / 3.0);
    EXPECT_EQ(syncRateTable[10], 1.0 / 3.0);
}

struct WaveNameCase {
    int32_t index;
    const char* name;
};

class WaveNameTest : public ::testing::TestWithParam<WaveNameCase> {};

TEST_P(WaveNameTest, Formats) {
    char text[32];
    // The filler makes a missing terminating zero visible as extra characters in the comparison.
    std::memset(text, '#', sizeof text);
    ASSERT_TRUE(formatWaveName(GetParam().index, text, sizeof text));
    EXPECT_STREQ(text, GetParam().name);
}

// The numbered groups are tested at their first and last index. Counting starts at 1 inside each
// group: index 79 is 79 - 64 + 1, so OCTAVE 16, and index 80 begins again with FIFTH 1.
INSTANTIATE_TEST_SUITE_P(Names, WaveNameTest,
                         ::testing::Values(WaveNameCase{0, "SINE"}, WaveNameCase{11, "S&H-1"}, WaveNameCase{31, "ENV"},
                                           WaveNameCase{32, "RECT-1"}, WaveNameCase{48, "ON/OFF"},
                                           WaveNameCase{63, "1/F"}, WaveNameCase{64, "OCTAVE 1"},
                                           WaveNameCase{79, "OCTAVE 16"}, WaveNameCase{80, "FIFTH 1"},
                                           WaveNameCase{83, "FIFTH 4"}, WaveNameCase{84, "MAJOR 1"},
                                           WaveNameCase{87, "MAJOR 4"}, WaveNameCase{88, "MINOR 1"},
                                           WaveNameCase{91, "MINOR 4"}, WaveNameCase{92, "DRONE 1"},
                                           WaveNameCase{95, "DRONE 4"}));

TEST(WaveNames, OutsideTheShapesNothingIsWritten) {
    // Valid indices run from 0 to 95, so -1 and 96 are the nearest values outside.
    for (int32_t index : {-1, 96, 1000, INT32_MIN}) {
        char text[8];
        std::memset(text, '#', sizeof text);
        EXPECT_FALSE(formatWaveName(index, text, sizeof text)) << index;
        for (char c : text) EXPECT_EQ(c, '#');
    }
    // Index 0 has a name, so the null pointer is what makes this call fail.
    EXPECT_FALSE(formatWaveName(0, nullptr, 8));
}

TEST(WaveNames, EveryShapeHasAShortDistinctName) {
    for (int i = 0; i < 96; ++i) {
        char a[32];
        ASSERT_TRUE(formatWaveName(i, a, sizeof a)) << i;
        // "OCTAVE 16" reaches the limit of nine characters.
        EXPECT_LE(std::strlen(a), 9u) << i;
        // Comparing only with earlier indices covers each pair once. The result of the inner call
        // needs no check, since the outer loop has already asserted it for that index.
        for (int j = 0; j < i; ++j) {
            char b[32];
            formatWaveName(j, b, sizeof b);
            EXPECT_STRNE(a, b) << i << " " << j;
        }
    }
}

TEST(ParamTable, NamesFitTheHostLimit) {
    for (const ParamRow& row : paramTable) {
        // strlen leaves out the terminating zero, so a buffer needs nine bytes for a full name.
        EXPECT_LE(std::strlen(row.name), 8u) << row.name;
        EXPECT_LE(std::strlen(row.label), 8u) << row.name;
    }
}

// Partners are the parameters of the same LFO (or the range for FREQ).
TEST(ParamTable, PartnersBelongTogether) {
    EXPECT_EQ(paramTable[kFreq].partner, kRange);
    // Both LFOs use the same offsets from their rate: 1 amount, 2 wave, 3 bank, 5 sync. Wave and
    // bank point at each other, as do rate and sync, while amount points at bank without a link
    // back. Offset 4 is covered only by the channel loop.
    for (int lfo = 0; lfo < 2; ++lfo) {
        const int base = lfo == 0 ? kLfo1Rate : kLfo2Rate;
        EXPECT_EQ(paramTable[base].partner, base + 5) << "rate with sync";
        EXPECT_EQ(paramTable[base + 1].partner, base + 3) << "amount with bank";
        EXPECT_EQ(paramTable[base + 2].partner, base + 3) << "wave with bank";
        EXPECT_EQ(paramTable[base + 3].partner, base + 2) << "bank with wave";
        EXPECT_EQ(paramTable[base + 5].partner, base) << "sync with rate";
        for (int k = 0; k < 6; ++k) EXPECT_EQ(paramTable[base + k].channel, lfo);
    }
}

struct StepCase {
    float value;
    int32_t steps;
    int32_t step;
};

class StepTest : public ::testing::TestWithParam<StepCase> {};

// The value is scaled by steps - 1, raised by 0.5 and truncated, so 0.4 with 24 steps gives 0.4 *
// 23 + 0.5 = 9.7 and step 9. Results may be -1 or equal to steps for values outside 0 to 1, so a
// caller must check the range before indexing a table.
TEST_P(StepTest, ReadsTheCatchmentInterval) { EXPECT_EQ(stepIndex(GetParam().value, GetParam().steps), GetParam().step); }

INSTANTIATE_TEST_SUITE_P(
    Cases, StepTest,
    ::testing::Values(StepCase{0.0f, 24, 0}, StepCase{1.0f, 24, 23}, StepCase{0.4f, 24, 9},  // trunc(9.7)
                      StepCase{0.5f, 24, 12},                                                // trunc(12.0)
                      StepCase{0.5f, 13, 6},                                                 // trunc(6.5)
                      StepCase{0.015625f, 33, 1},  // the edge of the first interval belongs to step 1
                      StepCase{0.02f, 24, 0},
                      StepCase{-0.03f, 24, 0},  // trunc(-0.19) is 0: truncation goes towards zero
                      StepCase{-0.07f, 24, -1}, StepCase{1.03f, 24, 24},
                      StepCase{1e30f, 24, 24}, StepCase{-1e30f, 24, -1}));

// Converting a float that does not fit, or NaN, to an integer is undefined in C++, so these
// helpers settle such input themselves. The last argument of the two trunc helpers is the answer
// for NaN only: -0.9 truncates to 0 and does not become 5.
TEST(Stepping, ConversionsAreDefinedEverywhere) {
    EXPECT_EQ(truncSaturated(3e9f, 0), INT32_MAX);
    EXPECT_EQ(truncSaturated(-3e9f, 0), INT32_MIN);
    EXPECT_EQ(truncSaturated(-2.7f, 0), -2);
    EXPECT_EQ(truncSaturated(__builtin_nanf(""), 7), 7);
    EXPECT_EQ(truncClamped(40.9f, 0, 32, 0), 32);
    EXPECT_EQ(truncClamped(-0.9f, 0, 32, 5), 0);
    EXPECT_EQ(truncClamped(__builtin_nanf(""), 0, 32, 5), 5);
    // NaN reads as -1, which no table index matches.
    EXPECT_EQ(stepIndex(__builtin_nanf(""), 24), -1);
}

}  // namespace
