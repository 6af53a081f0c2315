// The random waves with a fixed seed: when they draw, what they draw and how they hold or glide.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/mod/LfoTestSupport.h"

using lfo_test::Driver;

namespace {

// Scales a draw of 0-32767 to 0-1.
constexpr float kLevel = 3.0518509447574615e-05f;  // r / 32767 in single precision
// 262136 is 8 * 32767: seven rows and one white value, each at most 32767, add up to at most 1.
constexpr float kPink = 3.814813680946827e-06f;     // 1 / 262136 in single precision
// Two of the seeds lie above 2^31, so a state treated as signed would show.
constexpr uint32_t kSeeds[] = {1u, 12345u, 0xDEADBEEFu, 4000000000u, 77u};
constexpr uint32_t kSixteenth = 0x10000000u;

float level(int r) { return static_cast<float>(r) * kLevel; }
// The results are compared with EXPECT_EQ, so the order of the operations and the way through
// double to float matter: rewriting it as from * (1 - t) + to * t could change the last bit. Phase
// 0xFFFFFFFF rounds to t = 1.
float ramp(float from, float to, uint32_t p) {
    return (to - from) * (static_cast<float>(static_cast<double>(p)) * (1.0f / 4294967296.0f)) + from;
}

// ---- S&H-1 ----

class SampleAndHold : public testing::TestWithParam<uint32_t> {};

// A second generator with the same seed predicts every draw, a pattern most tests below share.
// Comparing the two states at the end also shows that no extra number was taken.
TEST_P(SampleAndHold, HoldsForACycleAndChangesExactlyAtTheWrap) {
    Driver d(11, GetParam());
    Rand15 reference{GetParam()};
    const float first = level(reference.next());
    EXPECT_EQ(d.at(0x01000000u, true), first);
    for (uint64_t p = 0x02000000u; p < 0xFF000000u; p += 0x07000000u)
        EXPECT_EQ(d.at(static_cast<uint32_t>(p)), first) << p;
    EXPECT_EQ(d.at(0xFFFFFFFFu), first);
    const float second = level(reference.next());
    EXPECT_EQ(d.at(0x00000010u), second);  // wrapped
    EXPECT_EQ(d.at(0x80000000u), second);
    // A wave change draws at once, mid-cycle.
    const float third = level(reference.next());
    // The phase still rises from 0x80000000, so the flag alone causes this draw.
    EXPECT_EQ(d.at(0x90000000u, true), third);
    EXPECT_EQ(d.random.state, reference.state);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SampleAndHold, testing::ValuesIn(kSeeds));

TEST(SampleAndHold, LevelsSpanTheUnitRange) {
    Driver d(11, 3u);
    float lowest = 1.0f, highest = 0.0f;
    for (int cycle = 0; cycle < 4000; ++cycle) {
        // The pair of calls makes one cycle: the second phase is lower than the first, which is
        // the wrap that draws.
        d.at(0x80000000u);
        const float v = d.at(0x00000001u);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    // With evenly spread levels, 4000 draws would all miss the lowest hundredth with a chance of
    // about 0.99^4000; the fixed seed makes the outcome repeatable anyway.
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
}

// ---- S&H-2 ----

TEST(RandomWalk16, SeedsOnAWaveChangeFromTheLow4Bits) {
    for (uint32_t seed : kSeeds) {
        Driver d(12, seed);
        Rand15 reference{seed};
        const int s0 = reference.next() & 15;
        // The factor is 1/15, so the sixteen levels 0-15 span 0 to 1; scratch[0] holds the level
        // as an integer for the next step.
        EXPECT_EQ(d.at(0x100u, true), static_cast<float>(s0) * 0.06666666269302368f);
        EXPECT_EQ(d.lfo.scratch[0], s0);
    }
}

// One wrap of the walk. At 0 and 15 only one neighbour exists, so the next level is fixed there.
struct WalkCase {
    int32_t from;
    int32_t to;  // -1: a random neighbour
};

class RandomWalk16Ends : public testing::TestWithParam<WalkCase> {};

TEST_P(RandomWalk16Ends, StepsOncePerWrap) {
    for (uint32_t seed : kSeeds) {
        Driver d(12, seed);
        Rand15 reference{seed};
        d.lfo.scratch[0] = GetParam().from;
        // Puts the last phase near the end of the cycle, so that 0x100 counts as a wrap.
        d.lfo.lastPhase = 0xF0000000u;
        const float out = d.at(0x00000100u);
        int32_t expected = GetParam().to;
        // Bit 1 of the draw picks the direction: set goes up, clear goes down. The reference steps
        // only in this branch, which is what the state check below relies on.
        if (expected < 0) expected = GetParam().from + ((reference.next() & 2) ? 1 : -1);
        EXPECT_EQ(d.lfo.scratch[0], expected) << "seed " << seed;
        EXPECT_EQ(out, static_cast<float>(expected) * 0.06666666269302368f);
        EXPECT_EQ(d.random.state, reference.state) << "draws only away from the ends";
        // No wrap: no step.
        EXPECT_EQ(d.at(0x70000000u), out);
    }
}

// Both ends, the two levels next to them, where a step may land on an end, and one in the middle.
INSTANTIATE_TEST_SUITE_P(Levels, RandomWalk16Ends,
                         testing::Values(WalkCase{15, 14}, WalkCase{0, 1}, WalkCase{7, -1}, WalkCase{1, -1},
                                         WalkCase{14, -1}));

TEST(RandomWalk16, WalksWithinTheSixteenLevels) {
    Driver d(12, 2024u);
    d.at(0x100u, true);
    std::set<int32_t> seen;
    for (int cycle = 0; cycle < 3000; ++cycle) {
        const int32_t before = d.lfo.scratch[0];
        d.at(0x80000000u);
        d.at(0x00000100u);
        const int32_t after = d.lfo.scratch[0];
        // Exactly 1, so the walk neither stays put nor skips a level at a wrap.
        ASSERT_EQ(std::abs(after - before), 1);
        ASSERT_GE(after, 0);
        ASSERT_LE(after, 15);
        seen.insert(after);
    }
    EXPECT_EQ(seen.size(), 16u);
}

// ---- LINEAR and SLOPE ----

TEST(Linear, GlidesFromTheLastLevelToAFreshOne) {
    Driver d(43, 31337u);
    Rand15 reference{31337u};
    // The wave change draws both ends of the first glide; each later wrap draws only the new
    // target, since the old target becomes the start.
    float from = level(reference.next());
    float to = level(reference.next());
    EXPECT_EQ(d.at(0u, true), from);
    EXPECT_EQ(d.at(0x80000000u), ramp(from, to, 0x80000000u));
    EXPECT_EQ(d.at(0xFFFFFFFFu), ramp(from, to, 0xFFFFFFFFu));
    for (int cycle = 0; cycle < 20; ++cycle) {
        from = to;
        to = level(reference.next());
        EXPECT_EQ(d.at(0x00001000u), ramp(from, to, 0x00001000u));  // wrapped: starts where the last ended
        EXPECT_EQ(d.at(0xC0000000u), ramp(from, to, 0xC0000000u));
    }
    EXPECT_EQ(d.random.state, reference.state);
}

TEST(Slope, DrawsTwoFreshLevelsPerCycle) {
    Driver d(45, 555u);
    Rand15 reference{555u};
    for (int cycle = 0; cycle < 20; ++cycle) {
        const float from = level(reference.next());
        const float to = level(reference.next());
        // Only the first cycle needs the flag; after that the fall from 0xF0000000 to 0x2000 is
        // the wrap. Both ends are new each time, so the level usually jumps there, unlike LINEAR.
        EXPECT_EQ(d.at(0x00002000u, cycle == 0), ramp(from, to, 0x00002000u));
        EXPECT_EQ(d.at(0x40000000u), ramp(from, to, 0x40000000u));
        EXPECT_EQ(d.at(0xF0000000u), ramp(from, to, 0xF0000000u));
    }
    EXPECT_EQ(d.random.state, reference.state);
}

// A move of the phase offset backwards across the last phase counts as a wrap.
TEST(Slope, ABackwardPhaseJumpReseeds) {
    Driver d(45, 8u);
    d.at(0x00000000u, true);
    const uint32_t before = d.random.state;
    d.at(0x60000000u);
    EXPECT_EQ(d.random.state, before);
    // A small step back, from 0x60000000 to 0x50000000, is enough: the test is lower than the last
    // phase, with no minimum distance.
    d.at(0x50000000u);
    EXPECT_NE(d.random.state, before);
}

// ---- LIN16 ----

class Lin16 : public testing::TestWithParam<uint32_t> {};

TEST_P(Lin16, StartsBetweenNeighboursAndMovesOneSixteenthPerCycle) {
    Driver d(44, GetParam());
    Rand15 reference{GetParam()};
    const int s0 = reference.next() & 15;
    // s1 is s0 - 1 or s0 + 1 modulo 16: with s0 = 0 and the bit clear, -1 & 15 gives 15.
    const int s1 = (s0 - 1 + (reference.next() & 2)) & 15;
    const float start = d.at(0u, true);
    // The glide starts at s1 and heads for s0, so scratch[1] is the start and scratch[0] the
    // target.
    EXPECT_EQ(start, static_cast<float>(s1) * 0.0625f);
    const int distance = (s0 - s1 + 16) % 16;
    EXPECT_TRUE(distance == 1 || distance == 15) << s0 << " " << s1;
    // For example s0 = 0 and s1 = 15: the first cycle starts at 0.9375 and the second at 0, a jump
    // of 15 sixteenths which the loop excuses only in cycle 0.
    const bool acrossTheEnds = (s0 == 0 && s1 == 15) || (s0 == 15 && s1 == 0);
    // Level at the start of each cycle; it moves by exactly 1/16 per cycle and stays in [0, 1]. A
    // first pair across the ends (0 and 15 are neighbours modulo 16) jumps once, at the first wrap.
    float previous = start;
    for (int cycle = 0; cycle < 200; ++cycle) {
        // 1/65536 of the cycle is left here, so the glide has about 1e-6 still to go, well inside
        // the 1e-4 allowed below.
        const float late = d.at(0xFFFF0000u);
        const float next = d.at(0x00000001u);
        if (cycle > 0 || !acrossTheEnds) {
            EXPECT_NEAR(std::fabs(next - previous), 0.0625f, 1e-6f) << "cycle " << cycle;
            EXPECT_NEAR(late, next, 1e-4f) << "the glide ends where the next cycle starts, cycle " << cycle;
        }
        EXPECT_GE(next, 0.0f);
        EXPECT_LE(next, 1.0f);
        previous = next;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Lin16, testing::ValuesIn(kSeeds));

// A pair whose target s0 is an end of the range, together with the target that has to follow.
struct Lin16EndCase {
    int32_t s0, s1;      // before the wrap
    int32_t nextS0;      // after (the new s1 is the old s0)
};

class Lin16Ends : public testing::TestWithParam<Lin16EndCase> {};

// At an end there is only one way to go, so the wrap takes no number and the seed 9 must survive.
TEST_P(Lin16Ends, TurnsBackAtTheEndsWithoutDrawing) {
    Driver d(44, 9u);
    d.lfo.scratch[0] = GetParam().s0;
    d.lfo.scratch[1] = GetParam().s1;
    d.lfo.lastPhase = 0xF0000000u;
    const float out = d.at(0x00000000u);
    EXPECT_EQ(d.lfo.scratch[1], GetParam().s0);
    EXPECT_EQ(d.lfo.scratch[0], GetParam().nextS0);
    EXPECT_EQ(out, static_cast<float>(GetParam().s0) * 0.0625f);
    EXPECT_EQ(d.random.state, 9u);
    // Half way through the cycle the glide is half a sixteenth on, toward the new level.
    const float half = d.at(0x80000000u);
    // From 15 toward 14 this is 14.5 / 16 = 0.90625, from 0 toward 1 it is 0.5 / 16 = 0.03125.
    EXPECT_EQ(half, (static_cast<float>(GetParam().s0) + (GetParam().nextS0 > GetParam().s0 ? 0.5f : -0.5f)) * 0.0625f);
}

INSTANTIATE_TEST_SUITE_P(Ends, Lin16Ends,
                         testing::Values(Lin16EndCase{15, 14, 14}, Lin16EndCase{0, 1, 1}));

// ---- SINXFD ----

class SineCrossFade : public testing::TestWithParam<uint32_t> {};

TEST_P(SineCrossFade, FadesBetweenDifferentHarmonicsAndChainsThem) {
    Driver d(46, GetParam());
    Rand15 reference{GetParam()};
    // The harmonics are 0-15 and must differ, so the second is redrawn until it does. The
    // reference has to repeat those redraws or the two generators drift apart.
    int s0 = (reference.next() + 1) & 15;
    int s1 = (reference.next() + 1) & 15;
    while (s1 == s0) s1 = (reference.next() + 1) & 15;
    d.at(0u, true);
    for (int cycle = 0; cycle < 30; ++cycle) {
        ASSERT_EQ(d.lfo.scratch[0], s0) << "cycle " << cycle;
        ASSERT_EQ(d.lfo.scratch[1], s1) << "cycle " << cycle;
        for (uint32_t p : {0x11111111u, 0x80000000u, 0xE0000000u}) {
            const double t = p / 4294967296.0;
            const double a = (std::sin(2.0 * M_PI * s0 * t) + 1.0) * 0.5;
            const double b = (std::sin(2.0 * M_PI * s1 * t) + 1.0) * 0.5;
            // The mix moves from harmonic s0 to s1 as t goes from 0 to 1; at 0x80000000 each
            // counts half.
            EXPECT_NEAR(d.at(p), (b - a) * t + a, 1e-3) << "cycle " << cycle;
        }
        // The harmonic just faded in becomes the one to fade out, so only one new harmonic is
        // needed per wrap.
        s0 = s1;
        do s1 = (reference.next() + 1) & 15; while (s1 == s0);
        d.at(0x00000005u);  // wrap
    }
    EXPECT_EQ(d.random.state, reference.state);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SineCrossFade, testing::ValuesIn(kSeeds));

TEST(SineCrossFade, HarmonicZeroIsTheConstantHalf) {
    Driver d(46, 1u);
    d.at(0u, true);
    d.lfo.scratch[0] = 0;
    d.lfo.scratch[1] = 0;
    // Keeps the next phase from counting as a wrap, which would replace the two zeros with fresh
    // harmonics.
    d.lfo.lastPhase = 0;
    // Both harmonics 0 (a state set by hand, evaluated without a re-seed): both sines are 0.5.
    EXPECT_EQ(d.at(0x12345678u), 0.5f);
}

// ---- SQR124 and ON/OFF ----

class SquareMultiple : public testing::TestWithParam<uint32_t> {};

TEST_P(SquareMultiple, PicksOneOfFiveRatesPerCycle) {
    Driver d(47, GetParam());
    Rand15 reference{GetParam()};
    std::set<int> multiples;
    for (int cycle = 0; cycle < 60; ++cycle) {
        // A shift of 0-4 gives 1, 2, 4, 8 or 16 squares per cycle.
        const int shift = reference.next() % 5;
        multiples.insert(shift);
        bool first = true;
        for (uint32_t p = 0x00100000u; p < 0xFF000000u; p += 0x01F00000u) {
            // Doubling the phase shift times and keeping the fraction gives the place in the
            // sub-cycle. An eighth of a cycle with shift 2 is 0.5, so the square is already off.
            const double cycles = std::ldexp(static_cast<double>(p), shift) / 4294967296.0;
            const float expected = cycles - std::floor(cycles) < 0.5 ? 1.0f : 0.0f;
            // The flag is passed on the very first call only; later cycles begin with the drop
            // back to 0x00100000, and a repeated flag would draw again.
            ASSERT_EQ(d.at(p, cycle == 0 && first), expected) << "cycle " << cycle << " phase " << p;
            first = false;
        }
    }
    EXPECT_EQ(multiples.size(), 5u);
    EXPECT_EQ(d.random.state, reference.state);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SquareMultiple, testing::ValuesIn(kSeeds));

TEST(SquareMultiple, AStaleStateGivesADefinedWave) {
    Driver d(47, 1u);
    // C++ leaves a shift of a 32-bit value by 32 or more, or by a negative count, undefined, so
    // such leftovers need handling of their own.
    for (int32_t stale : {32, 32767, -1}) {
        d.lfo.scratch[0] = stale;
        d.lfo.lastPhase = 0;
        // Unshifted, 0x90000000 lies in the second half and would give 0, so the 1 shows that the
        // phase really went to 0.
        EXPECT_EQ(d.at(0x90000000u), 1.0f);  // shifted out entirely: the first half of every sub-cycle
    }
}

TEST(OnOff, IsOnOrOffForWholeCycles) {
    for (uint32_t seed : kSeeds) {
        Driver d(48, seed);
        Rand15 reference{seed};
        int ons = 0;
        for (int cycle = 0; cycle < 64; ++cycle) {
            // The lowest bit of the draw alone decides the cycle.
            const float expected = static_cast<float>(reference.next() & 1);
            ons += expected == 1.0f;
            EXPECT_EQ(d.at(0x00000010u, cycle == 0), expected);
            EXPECT_EQ(d.at(0x7FFFFFFFu), expected);
            EXPECT_EQ(d.at(0xFFFFFFF0u), expected);
        }
        EXPECT_GT(ons, 0);
        EXPECT_LT(ons, 64);
    }
}

// ---- 1/F ----

int expectedRow(uint32_t count) {
    if (count % 64u == 0) return 6;
    int z = 0;
    while ((count & 1u) == 0) {
        count >>= 1;
        ++z;
    }
    return z;
}

TEST(PinkNoise, SeedsSevenRowsAndAWhiteValue) {
    Driver d(63, 4321u);
    Rand15 reference{4321u};
    int sum = 0;
    int rows[7];
    // Assigns the draw to the row first, then adds it to the sum; the rows are filled in drawing
    // order, 0 to 6.
    for (int& row : rows) sum += row = reference.next();
    const float to = static_cast<float>(sum) * kPink;
    // The white value is scaled by itself and added to the scaled sum. Adding the integers first,
    // as a wrap does, can round differently and fail the exact comparison.
    const float from = static_cast<float>(reference.next()) * kPink + to;
    // A leftover count, to show that seeding sets it back to 0.
    d.lfo.pinkCount = 99u;
    EXPECT_EQ(d.at(0u, true), from);
    for (int z = 0; z < 7; ++z) EXPECT_EQ(d.lfo.scratch[z], rows[z]);
    EXPECT_EQ(d.lfo.pinkSum, sum);
    EXPECT_EQ(d.lfo.pinkCount, 0u);
    EXPECT_EQ(d.lfo.holdTo, to);
    EXPECT_EQ(d.at(0x80000000u), ramp(from, to, 0x80000000u));
}

TEST(PinkNoise, RenewsRowsOnTheirSchedule) {
    Driver d(63, 8888u);
    d.at(0u, true);
    // Taken after the seeding, so the reference starts behind the eight seeding draws.
    Rand15 reference{d.random.state};
    // 200 cycles reach row 6 three times, at 64, 128 and 192.
    for (uint32_t count = 1; count <= 200; ++count) {
        int before[7];
        for (int z = 0; z < 7; ++z) before[z] = d.lfo.scratch[z];
        const float oldTo = d.lfo.holdTo;
        d.at(0x80000000u);
        d.at(0x00000100u);  // wrap
        ASSERT_EQ(d.lfo.pinkCount, count);
        const int renewed = expectedRow(count);
        // The order matters: the renewed row takes the first number, the white value the second.
        const int fresh = reference.next();
        const int white = reference.next();
        int sum = 0;
        for (int z = 0; z < 7; ++z) {
            ASSERT_EQ(d.lfo.scratch[z], z == renewed ? fresh : before[z]) << "count " << count << " row " << z;
            sum += d.lfo.scratch[z];
        }
        ASSERT_EQ(d.lfo.pinkSum, sum);
        // The new glide starts at the old target, so the level does not jump at the wrap.
        ASSERT_EQ(d.lfo.holdFrom, oldTo);
        ASSERT_EQ(d.lfo.holdTo, static_cast<float>(white + sum) * kPink);
        ASSERT_GE(d.lfo.output, 0.0f);
        ASSERT_LE(d.lfo.output, 1.0f);
    }
}

struct RowCase {
    uint32_t count;
    int row;
};

class PinkRowSchedule : public testing::TestWithParam<RowCase> {};

TEST_P(PinkRowSchedule, RenewsTheNamedRow) {
    Driver d(63, 1u);
    d.at(0u, true);
    // The wrap adds 1 before choosing the row. For count 0 this is 0xFFFFFFFF, which the increment
    // takes to 0.
    d.lfo.pinkCount = GetParam().count - 1;
    for (int z = 0; z < 7; ++z) d.lfo.scratch[z] = -1 - z;  // marks no draw can produce
    // The sum of the marks -1 to -7, so that pinkSum still matches the rows when one of them is
    // replaced.
    d.lfo.pinkSum = -28;
    d.lfo.lastPhase = 0xF0000000u;
    d.at(0x00000010u);
    for (int z = 0; z < 7; ++z) {
        if (z == GetParam().row) EXPECT_GE(d.lfo.scratch[z], 0) << "row " << z;
        else EXPECT_EQ(d.lfo.scratch[z], -1 - z) << "row " << z;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, PinkRowSchedule,
                         testing::Values(RowCase{1, 0}, RowCase{3, 0}, RowCase{2, 1}, RowCase{4, 2}, RowCase{8, 3},
                                         RowCase{16, 4}, RowCase{32, 5}, RowCase{96, 5}, RowCase{64, 6},
                                         RowCase{128, 6}, RowCase{0u, 6}));  // the count wraps to 0

TEST(PinkNoise, WaveChangeAndWrapInOneSubBlockSeedThenRenew) {
    Driver d(63, 6u);
    d.lfo.lastPhase = 0xF0000000u;
    // The flag seeds and sets the count to 0, then the wrap in the same call raises it to 1 and
    // renews row 0. In the other order the renewal would be overwritten and the count would end at
    // 0.
    d.at(0x00000010u, true);
    EXPECT_EQ(d.lfo.pinkCount, 1u);
    Rand15 reference{6u};
    int rows[7];
    for (int& row : rows) row = reference.next();
    reference.next();  // the seeding white value
    rows[0] = reference.next();
    for (int z = 0; z < 7; ++z) EXPECT_EQ(d.lfo.scratch[z], rows[z]);
}

}  // namespace

namespace {

// How many numbers a re-seed takes from the generator, counted by stepping a copy until it matches.
int drawsBetween(uint32_t from, uint32_t to) {
    Rand15 r{from};
    for (int k = 0; k <= 64; ++k) {
        if (r.state == to) return k;
        r.next();
    }
    return -1;
}

struct DrawCase {
    const char* name;
    int32_t wave;
    int onWaveChange;  // numbers drawn when the wave is (re)selected mid-cycle
    int onWrap;        // numbers drawn at a cycle wrap
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class RandomDraws : public testing::TestWithParam<DrawCase> {};

TEST_P(RandomDraws, DrawOnlyOnAWaveChangeOrAWrap) {
    const DrawCase& c = GetParam();
    Driver d(c.wave, 2468u);
    d.at(0x30000000u, true);
    uint32_t state = d.random.state;
    // The repeated 0x40000000 checks that an unchanged phase is not taken for a wrap.
    for (uint32_t p : {0x40000000u, 0x40000000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        d.at(p);
        EXPECT_EQ(d.random.state, state) << "no draw without a wrap, phase " << p;
    }
    d.at(0xFFFFFFFFu, true);  // a wave change on its own, at the very end of the cycle
    EXPECT_EQ(drawsBetween(state, d.random.state), c.onWaveChange);
    state = d.random.state;
    // At level 0 or 15 the walking waves turn back without drawing, and the count would be 0
    // instead of 1.
    d.lfo.scratch[0] = 7;  // a mid-range walk level, so the walking waves draw too
    d.at(0x00000100u);
    EXPECT_EQ(drawsBetween(state, d.random.state), c.onWrap);
}

// 1/F takes seven rows and a white value when seeded, then one row and a white value per wrap.
// SINXFD has no row: it redraws equal harmonics, so its number of draws is not fixed.
INSTANTIATE_TEST_SUITE_P(Waves, RandomDraws,
                         testing::Values(DrawCase{"S&H-1", 11, 1, 1}, DrawCase{"S&H-2", 12, 1, 1},
                                         DrawCase{"LINEAR", 43, 2, 1}, DrawCase{"LIN16", 44, 2, 1},
                                         DrawCase{"SLOPE", 45, 2, 2},
                                         DrawCase{"SQR124", 47, 1, 1}, DrawCase{"ON/OFF", 48, 1, 1},
                                         DrawCase{"1/F", 63, 8, 2}));

}  // namespace
