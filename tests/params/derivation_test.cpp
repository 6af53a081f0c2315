// The conversion of a set value into engine, LFO and display values, on the pure function.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "params/ParamDerivation.h"
#include "params/ProgramBank.h"

namespace {

// Phase steps per sample for 1 Hz at 44.1 kHz, about 97391.55. The phase is a 32-bit number that
// wraps once a cycle, so 2^32 stands for one full cycle.
constexpr double kPhaseFactor = 4294967296.0 / 44100.0;
constexpr auto relaxed = std::memory_order_relaxed;

// Built anew in each test, so no value set earlier can decide a result. Tests also write its
// members directly to imitate a change from elsewhere, as with the increment.
struct Fixture {
    ParamState state;
    LfoState lfo[2];
    ProgramRecord record{};

    void set(int32_t index, float value) { setParameterValue(state, lfo, kPhaseFactor, &record, index, value); }
    float stored(int32_t index) const { return state.paramValues[index].load(relaxed); }
};

// The free-running increment written out from its definition: rate in single precision, the
// product with the phase factor in double, truncated.
uint32_t freeIncrement(float x) {
    // Each step is kept in a float of its own because the expected increment is compared exactly,
    // and rounding in double could change the truncated result. For x = 0.4: 0.16 * 9.99 + 0.01 =
    // 1.6084 Hz.
    const float sq = x * x;
    const float scaled = sq * 9.99f;
    const float hz = scaled + 0.01f;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<double>(hz) * kPhaseFactor));
}

TEST(Derivation, ValueGoesIntoRecordAndParamValues) {
    Fixture f;
    f.set(kFeedback, 0.3f);
    EXPECT_EQ(f.record.values[kFeedback], 0.3f);
    EXPECT_EQ(f.stored(kFeedback), 0.3f);
}

TEST(Derivation, WithoutARecordTheValueIsStillSet) {
    Fixture f;
    setParameterValue(f.state, f.lfo, kPhaseFactor, nullptr, kMix, 0.25f);
    EXPECT_EQ(f.stored(kMix), 0.25f);
}

TEST(Derivation, IndexOutsideTheTableChangesNothing) {
    Fixture f;
    f.set(kFreq, 0.7f);
    f.set(kLfo1Wave, 0.5f);
    float before[kNumParams];
    for (int i = 0; i < kNumParams; ++i) before[i] = f.stored(i);
    const ProgramRecord recordBefore = f.record;
    const double shiftBefore = f.state.shiftTarget.load();
    const int32_t waveBefore = f.lfo[0].wave.load();
    for (int32_t index : {23, 24, -1, INT32_MIN, INT32_MAX}) f.set(index, 0.9f);
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(f.stored(i), before[i]) << i;
    EXPECT_EQ(std::memcmp(&recordBefore, &f.record, sizeof f.record), 0);
    EXPECT_EQ(f.state.shiftTarget.load(), shiftBefore);
    EXPECT_EQ(f.lfo[0].wave.load(), waveBefore);
}

TEST(Derivation, BankIsQuantisedBeforeItIsStored) {
    Fixture f;
    // 0.4 lies in the middle third, so 0.5 is what reaches the state, the record and the display
    // copy; the 0.7 below falls in the top third and becomes 1.0.
    f.set(kLfo1Bank, 0.4f);
    EXPECT_EQ(f.stored(kLfo1Bank), 0.5f);
    EXPECT_EQ(f.record.values[kLfo1Bank], 0.5f);
    EXPECT_EQ(f.state.displayBank[0].load(), 0.5f);
    f.set(kLfo2Bank, 0.7f);
    EXPECT_EQ(f.record.values[kLfo2Bank], 1.0f);
    EXPECT_EQ(f.state.displayBank[1].load(), 1.0f);
}

// The combined index runs from 0 to 95, 32 waves in each of three banks. The cases fit trunc(31 *
// wave + 64 * bank + 0.5) with the bank already quantised, so wave 1.0 in bank 0.5 gives 31 + 32 =
// 63.
struct WaveCase {
    float wave, bank;
    int32_t combined;
};

class CombinedWave : public ::testing::TestWithParam<WaveCase> {};

// The index is the same whichever of the two was set last, and each set raises waveChanged.
TEST_P(CombinedWave, FromWaveAndBank) {
    const WaveCase& c = GetParam();
    for (int order = 0; order < 2; ++order) {
        for (int which = 0; which < 2; ++which) {
            Fixture f;
            const int32_t waveIndex = which == 0 ? kLfo1Wave : kLfo2Wave;
            const int32_t bankIndex = which == 0 ? kLfo1Bank : kLfo2Bank;
            if (order == 0) {
                f.set(waveIndex, c.wave);
                // Cleared between the two sets, so the 1 checked at the end can come only from the
                // second one.
                f.lfo[which].waveChanged = 0;
                f.set(bankIndex, c.bank);
            } else {
                f.set(bankIndex, c.bank);
                f.lfo[which].waveChanged = 0;
                f.set(waveIndex, c.wave);
            }
            EXPECT_EQ(f.lfo[which].wave.load(), c.combined) << "order " << order << " lfo " << which;
            EXPECT_EQ(f.lfo[which].waveChanged.load(), 1);
            EXPECT_EQ(f.lfo[1 - which].wave.load(), 0) << "the other LFO is not touched";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CombinedWave,
                         ::testing::Values(WaveCase{1.0f, 0.5f, 63}, WaveCase{1.0f, 1.0f, 95}, WaveCase{0.0f, 0.0f, 0},
                                           WaveCase{1.0f, 0.0f, 31}, WaveCase{0.0f, 0.5f, 32}, WaveCase{0.0f, 1.0f, 64},
                                           WaveCase{0.5f, 0.0f, 16},    // trunc(15.5 + 0.5)
                                           WaveCase{0.5f, 0.9f, 80},    // bank quantised to 1 first
                                           WaveCase{3.0f / 31.0f, 0.4f, 35}));

// A value and the notch count it must give, from 0 to 32. The cases fit trunc(32 * value + 0.5):
// 0.015 gives 0.98 and so 0, 0.016 gives 1.012 and so 1, and 0.98 gives 31.86 and so 31.
struct NotchCase {
    float value;
    int32_t count;
};

class Notches : public ::testing::TestWithParam<NotchCase> {};

TEST_P(Notches, StepOfThirtyThree) {
    Fixture f;
    f.set(kNotches, GetParam().value);
    EXPECT_EQ(f.state.notchCount.load(), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(Cases, Notches,
                         ::testing::Values(NotchCase{0.0f, 0}, NotchCase{0.015f, 0}, NotchCase{0.016f, 1},
                                           NotchCase{0.5f, 16}, NotchCase{1.0f, 32}, NotchCase{0.98f, 31},
                                           NotchCase{0.99f, 32}));

TEST(Derivation, ShiftTargetIsTheCubeOfTheSinglePrecisionOffset) {
    Fixture f;
    f.set(kFreq, 0.5f);
    // Compared by bits because 0.0 == -0.0 holds: the centre has to give positive zero, which a
    // plain comparison could not tell.
    EXPECT_EQ(std::bit_cast<uint64_t>(f.state.shiftTarget.load()), std::bit_cast<uint64_t>(0.0));
    f.set(kFreq, 1.0f);
    EXPECT_EQ(f.state.shiftTarget.load(), 1.0);
    f.set(kFreq, 0.0f);
    EXPECT_EQ(f.state.shiftTarget.load(), -1.0);
    // 2 * 0.1f - 1 is not exact in single precision: c is rounded to float before cubing.
    f.set(kFreq, 0.1f);
    const float c = 2.0f * 0.1f - 1.0f;
    const double cd = c;
    const double viaDouble = 2.0 * static_cast<double>(0.1f) - 1.0;
    // Makes sure the example can tell the two apart: if float and double rounding agreed here, the
    // check below would pass for either way of computing the offset.
    ASSERT_NE(cd, viaDouble);
    EXPECT_EQ(f.state.shiftTarget.load(), cd * cd * cd);
}

TEST(Derivation, FeedbackIsScaledInDouble) {
    Fixture f;
    f.set(kFeedback, 0.8f);
    EXPECT_EQ(f.state.feedbackTarget.load(), 0.7 * static_cast<double>(0.8f));
    EXPECT_NE(f.state.feedbackTarget.load(), static_cast<double>(0.7f * 0.8f));
    f.set(kFeedback, 1.0f);
    EXPECT_EQ(f.state.feedbackTarget.load(), 0.7);
}

TEST(Derivation, PhaseOffsetIsTheFractionOfACycle) {
    Fixture f;
    // The offset is x * 2^32 kept to 32 bits: 0.25 gives 0x40000000, while 1.0 is a whole cycle,
    // 2^32, and comes back to 0 like no offset at all.
    struct {
        float x;
        uint32_t offset;
    } const cases[] = {{0.0f, 0u}, {1.0f, 0u}, {0.25f, 0x40000000u}, {0.5f, 0x80000000u}, {0.75f, 0xC0000000u}};
    for (const auto& c : cases) {
        f.set(kLfo1Phase, c.x);
        EXPECT_EQ(f.lfo[0].phaseOffset.load(), c.offset) << c.x;
        f.set(kLfo2Phase, c.x);
        EXPECT_EQ(f.lfo[1].phaseOffset.load(), c.offset) << c.x;
    }
    // The largest float below 1 keeps its 24 significant bits: 2^32 - 2^8.
    f.set(kLfo1Phase, std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(f.lfo[0].phaseOffset.load(), 0xFFFFFF00u);
}

TEST(Derivation, AmountGivesCubeAndRootNote) {
    Fixture f;
    // The root climbs 12 semitones over the range of the amount, starting at -69: 0.5 gives 6 - 69
    // = -63. A float holds the cubes of these amounts exactly, so they can be compared for
    // equality.
    struct {
        float x;
        float cubed;
        int32_t root;
    } const cases[] = {{1.0f, 1.0f, -57}, {0.0f, 0.0f, -69}, {0.5f, 0.125f, -63}, {0.25f, 0.015625f, -66}};
    for (const auto& c : cases) {
        f.set(kLfo1Amount, c.x);
        EXPECT_EQ(f.lfo[0].amountCubed.load(), c.cubed) << c.x;
        EXPECT_EQ(f.lfo[0].rootNote.load(), c.root) << c.x;
        f.set(kLfo2Amount, c.x);
        EXPECT_EQ(f.lfo[1].rootNote.load(), c.root) << c.x;
    }
}

struct SwitchCase {
    int32_t index;
    float value;
    bool on;
};

class Switches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(Switches, ReadTheirThreshold) {
    const SwitchCase& c = GetParam();
    Fixture f;
    f.set(c.index, c.value);
    switch (c.index) {
    case kRange:
        EXPECT_EQ(f.state.rangeLow.load(), c.on ? 1 : 0);
        // The range's display copy is reduced to 1 or 0, so 0.7 shows up as 1.0, whereas the sync
        // display copies below keep the value as it was set.
        EXPECT_EQ(f.state.displayRange.load(), c.on ? 1.0f : 0.0f);
        break;
    case kLfo1Sync:
        EXPECT_EQ(f.lfo[0].sync.load(), c.on ? 1 : 0);
        EXPECT_EQ(f.state.displaySync[0].load(), c.value);
        break;
    case kLfo2Sync:
        EXPECT_EQ(f.lfo[1].sync.load(), c.on ? 1 : 0);
        EXPECT_EQ(f.state.displaySync[1].load(), c.value);
        break;
    case kLrLock:
        EXPECT_EQ(f.state.lrLock.load(), c.on ? 1 : 0);
        break;
    case kRInvert:
        EXPECT_EQ(f.state.invertTarget.load(), c.on ? -1.0 : 1.0);
        break;
    default:
        FAIL() << "not a switch";
    }
}

// The floats next to 0.5 on either side pin the comparisons down to a single step: range, sync and
// lock are on from 0.5 itself, while the inversion needs a value above it.
const float kJustBelowHalf = std::nextafter(0.5f, 0.0f);
const float kJustAboveHalf = std::nextafter(0.5f, 1.0f);

INSTANTIATE_TEST_SUITE_P(
    Thresholds, Switches,
    ::testing::Values(SwitchCase{kRange, 0.5f, true}, SwitchCase{kRange, kJustBelowHalf, false},
                      SwitchCase{kRange, 0.7f, true}, SwitchCase{kLfo1Sync, 0.5f, true},
                      SwitchCase{kLfo1Sync, kJustBelowHalf, false}, SwitchCase{kLfo1Sync, 0.7f, true},
                      SwitchCase{kLfo2Sync, 0.5f, true}, SwitchCase{kLfo2Sync, 0.3f, false},
                      SwitchCase{kLrLock, 0.5f, true}, SwitchCase{kLrLock, kJustBelowHalf, false},
                      SwitchCase{kRInvert, 0.5f, false}, SwitchCase{kRInvert, kJustAboveHalf, true},
                      SwitchCase{kRInvert, 0.0f, false}, SwitchCase{kRInvert, 1.0f, true}));

// Setting a rate computes both results whatever the sync switch says: LFO 1 is synchronised here,
// while LFO 2 has had no sync set.
TEST(Derivation, RateDerivesSyncRateAndFreeIncrementAlike) {
    Fixture f;
    f.set(kLfo1Sync, 1.0f);
    f.set(kLfo1Rate, 0.4f);
    EXPECT_EQ(f.lfo[0].syncRate.load(), 0.25);  // step trunc(9.7) = 9
    EXPECT_EQ(f.lfo[0].increment.load(), freeIncrement(0.4f));
    // 1.6084 Hz at 44.1 kHz.
    EXPECT_NEAR(f.lfo[0].increment.load() / kPhaseFactor, 1.6084, 2e-5);
    f.set(kLfo2Rate, 1.0f);
    EXPECT_EQ(f.lfo[1].syncRate.load(), 64.0);
    EXPECT_EQ(f.lfo[1].increment.load(), freeIncrement(1.0f));
    f.set(kLfo2Rate, 0.0f);
    EXPECT_EQ(f.lfo[1].syncRate.load(), 1.0 / 128.0);
}

TEST(Derivation, SwitchingSyncOffRestoresTheFreeIncrement) {
    Fixture f;
    f.set(kLfo2Rate, 0.7f);
    f.lfo[1].increment = 12345u;  // as a tempo retune on the audio thread would leave it
    // Turning sync on leaves the increment as it is; turning it off works it out again from the
    // stored rate of 0.7, which replaces the retuned 12345. The other LFO stays at 0.
    f.set(kLfo2Sync, 1.0f);
    EXPECT_EQ(f.lfo[1].increment.load(), 12345u);
    f.set(kLfo2Sync, 0.2f);
    EXPECT_EQ(f.lfo[1].increment.load(), freeIncrement(0.7f));
    EXPECT_EQ(f.lfo[0].increment.load(), 0u);
}

// Delay times and synchronised rates pick their entry by the same rule, step trunc(23 * value +
// 0.5) of 24, but from different tables: for a delay, 0.5 is step 12, which holds 1.75 beats.
struct BeatCase {
    int32_t index;
    float value;
    double beats;
};

class BeatLookups : public ::testing::TestWithParam<BeatCase> {};

TEST_P(BeatLookups, ReadTheTableOrOne) {
    const BeatCase& c = GetParam();
    Fixture f;
    f.set(c.index, c.value);
    double got = 0.0;
    if (c.index == kDelayTimeL) got = f.state.delayBeats[0].load();
    if (c.index == kDelayTimeR) got = f.state.delayBeats[1].load();
    if (c.index == kLfo1Rate) got = f.lfo[0].syncRate.load();
    if (c.index == kLfo2Rate) got = f.lfo[1].syncRate.load();
    EXPECT_EQ(got, c.beats);
}

// The edges show that the step decides, not the value: 1.02 gives trunc(23.96) = 23, still the
// last entry, while 1.03 gives 24 and falls back to 1.0. Below zero, -0.03 truncates to step 0,
// while -0.07 gives trunc(-1.11) = -1 and also falls back.
INSTANTIATE_TEST_SUITE_P(
    Cases, BeatLookups,
    ::testing::Values(BeatCase{kDelayTimeL, 0.5f, 1.75}, BeatCase{kDelayTimeL, 0.0f, 1.0 / 64.0},
                      BeatCase{kDelayTimeR, 1.0f, 4.0}, BeatCase{kDelayTimeR, 5.0f / 23.0f, 1.0 / 3.0},
                      BeatCase{kDelayTimeR, 15.0f / 23.0f, 7.0 / 3.0}, BeatCase{kDelayTimeL, 1.02f, 4.0},
                      BeatCase{kDelayTimeL, 1.03f, 1.0}, BeatCase{kDelayTimeR, -0.03f, 1.0 / 64.0}, BeatCase{kDelayTimeR, -0.07f, 1.0},
                      BeatCase{kLfo1Rate, 6.0f / 23.0f, 1.0 / 7.0}, BeatCase{kLfo1Rate, 2.0f, 1.0},
                      BeatCase{kLfo2Rate, -1.0f, 1.0}, BeatCase{kLfo2Rate, 22.0f / 23.0f, 48.0},
                      BeatCase{kLfo1Rate, std::numeric_limits<float>::quiet_NaN(), 1.0}));

// Bad values: stored unchanged, and the integers the engine indexes tables with stay inside them.
struct BadCase {
    float value;
    int32_t notchCount;
    // The cases fit trunc(31 * wave + 32 + 0.5) held within 0 to 95, so 2.0 gives 94 without being
    // limited while 1e30 ends at 95. NaN gives 0.
    int32_t waveInBank2;  // LFO 1 wave with the bank at 0.5
    double beats;         // any table lookup
};

class BadValues : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadValues, GiveDefinedDerivedValues) {
    const BadCase& c = GetParam();
    Fixture f;
    // The bank is set first and then skipped in the loop, so the LFO 1 wave is worked out in a
    // known bank. LFO 2 gets the bad value for its bank as well, which is why its wave is checked
    // only for its range below.
    f.set(kLfo1Bank, 0.5f);
    for (int32_t index = 0; index < kNumParams; ++index) {
        if (index == kLfo1Bank) continue;
        f.set(index, c.value);
        if (index == kLfo2Bank) continue;  // stored quantised
        // Compared by bits because NaN is unequal to itself.
        EXPECT_EQ(std::bit_cast<uint32_t>(f.stored(index)), std::bit_cast<uint32_t>(c.value)) << index;
    }
    EXPECT_EQ(f.state.notchCount.load(), c.notchCount);
    EXPECT_EQ(f.lfo[0].wave.load(), c.waveInBank2);
    EXPECT_EQ(f.state.delayBeats[0].load(), c.beats);
    EXPECT_EQ(f.state.delayBeats[1].load(), c.beats);
    EXPECT_EQ(f.lfo[0].syncRate.load(), c.beats);
    EXPECT_GE(f.lfo[1].wave.load(), 0);
    EXPECT_LE(f.lfo[1].wave.load(), 95);
    // The root note offset leaves room for every pattern note (0-120) to be added.
    for (const LfoState& lfo : f.lfo) {
        EXPECT_GE(lfo.rootNote.load(), INT32_MIN + 1000);
        EXPECT_LE(lfo.rootNote.load(), INT32_MAX - 1000);
    }
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Values, BadValues,
                         ::testing::Values(BadCase{kNaN, 0, 0, 1.0}, BadCase{kInf, 32, 95, 1.0},
                                           BadCase{-kInf, 0, 0, 1.0}, BadCase{1e30f, 32, 95, 1.0},
                                           BadCase{-1e30f, 0, 0, 1.0}, BadCase{-1.0f, 0, 1, 1.0},  // trunc(1.5)
                                           BadCase{2.0f, 32, 94, 1.0}));                          // trunc(94.5)

TEST(Derivation, NaNSyncIsOffAndRestoresTheFreeIncrement) {
    Fixture f;
    f.set(kLfo1Rate, 0.4f);
    // A marker that differs from the free increment, so the check at the end shows that it was
    // worked out again. NaN fails the comparison with 0.5 and so has the same effect as switching
    // sync off.
    f.lfo[0].increment = 7u;
    f.set(kLfo1Sync, kNaN);
    EXPECT_EQ(f.lfo[0].sync.load(), 0);
    EXPECT_EQ(f.lfo[0].increment.load(), freeIncrement(0.4f));
}

TEST(FreshRecord, HoldsTheInitialValuesAndName) {
    ProgramRecord r;
    // Fills the record with a pattern first, so that a field makeFreshRecord leaves out keeps its
    // 0x55 bytes and fails instead of passing as zero.
    std::memset(&r, 0x55, sizeof r);
    makeFreshRecord(r);
    const float expected[kNumParams] = {0.5f, 1.0f, 0, 0, 0.4f, 0, 0, 0, 0, 1.0f, 0.4f, 0,
                                        0,    0,    0, 1.0f, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(r.values[i], expected[i]) << i;
    EXPECT_EQ(std::string(r.name, 8), std::string("Program\0", 8));
}

}  // namespace
