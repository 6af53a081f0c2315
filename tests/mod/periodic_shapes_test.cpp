// The periodic waves of the two banks at their edges, with values worked out from each wave's definition.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/mod/LfoTestSupport.h"

namespace {

// One point of one wave. The phase is a 32-bit fraction of a cycle, so 0x80000000 is half way, and
// the expected value is on the wave's 0 to 1 scale.
struct ShapeCase {
    const char* name;
    int32_t wave;
    uint32_t phase;
    float expected;
    float tolerance;  // 0: bit-exact
};

// Lets gtest name a failing row by wave and phase. The phase prints in decimal, so a failure at S
// reads 268435456.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name << " at " << c.phase; }

// Multiples stay below 2^32 as long as they stay inside the cycle, up to 3 * Q, 7 * E and 15 * S.
// 4 * Q would wrap to 0, so the end of the cycle has to be written as kTop.
constexpr uint32_t Q = 0x40000000u;  // a quarter cycle
constexpr uint32_t E = 0x20000000u;  // an eighth
constexpr uint32_t S = 0x10000000u;  // a sixteenth
// The last phase before the wrap. In single precision it rounds to 2^32, which is why a rising
// ramp is expected to be exactly 1 here and a falling one exactly 0, not a hair away.
constexpr uint32_t kTop = 0xFFFFFFFFu;

// float(7 * 0.14285713f) and float(15 * 0.06666666f): one step short of 1.
constexpr float kJustBelowOne = 0.99999994f;
// The float nearest to 1/3. Three times this value rounds to exactly 1, so the four-level stairs
// end on 1.0 and need no kJustBelowOne.
constexpr float kThird = 0.333333343f;
constexpr float kTwoThirds = 0.666666687f;
// The float just below 1/7, and the same value as the factor 0.14285713f. Seven of these steps add
// up to kJustBelowOne; writing 1.0f / 7.0f here would give the next float up and fail the
// bit-exact rows.
constexpr float kSeventh = 0.142857134f;

// Where a wave jumps or bends, rows sit on the edge and often one phase before it: PULSE1 is 1 at
// E - 1 and 0 at E. Most values can be checked by hand: EXP1UP at half a cycle is 0.5^4 = 0.0625,
// at three quarters 0.75^4 = 0.31640625, and 16SIN1 at t = 17/64 is (1 - 0.5) * 17/64 + 0.5 =
// 0.6328125. The PTRN masks are read from the lowest bit up, bit n being sixteenth n. Values that
// come out exactly in binary have tolerance 0, so a change in the order of the arithmetic can show
// up here.
const ShapeCase kCases[] = {
    {"SINE", 0, 0, 0.5f, 0},
    {"SINE", 0, Q, 1.0f, 0},
    {"SINE", 0, 2 * Q, 0.5f, 0},
    {"SINE", 0, 3 * Q, 0.0f, 0},
    {"SINE", 0, Q / 2, 0.8535534f, 1e-6f},
    {"2SINE1", 1, 0, 0.5f, 0},
    {"2SINE1", 1, Q, 0.75f, 0},  // 4p wraps to 0
    {"2SINE1", 1, Q / 4, 0.8456709f, 1e-6f},  // S(4p) = 1, S(p) = (sin(pi/8) + 1) / 2
    {"2SINE2", 2, Q, 0.875f, 0},
    {"2SINE3", 3, Q, 0.9375f, 0},
    {"TRI", 4, 0, 0.0f, 0},
    {"TRI", 4, Q, 0.5f, 0},
    {"TRI", 4, 0x7FFFFFFFu, 1.0f, 0},  // 2^31 - 1 rounds to 2^31 in single precision
    {"TRI", 4, 2 * Q, 1.0f, 0},
    {"TRI", 4, 3 * Q, 0.5f, 0},
    {"TRI", 4, kTop, 0.0f, 0},
    {"TRAPEZ", 5, 0, 0.0f, 0},
    {"TRAPEZ", 5, E, 0.5f, 0},
    {"TRAPEZ", 5, Q, 1.0f, 0},
    {"TRAPEZ", 5, 2 * Q, 1.0f, 0},
    {"TRAPEZ", 5, 2 * Q + E, 0.5f, 0},
    {"TRAPEZ", 5, 3 * Q, 0.0f, 0},
    {"TRAPEZ", 5, kTop, 0.0f, 0},
    {"PULSE1", 6, E - 1, 1.0f, 0},
    {"PULSE1", 6, E, 0.0f, 0},
    {"PULSE2", 7, Q - 1, 1.0f, 0},
    {"PULSE2", 7, Q, 0.0f, 0},
    {"SQUARE", 8, 0, 1.0f, 0},
    {"SQUARE", 8, 0x7FFFFFFFu, 1.0f, 0},
    {"SQUARE", 8, 0x80000000u, 0.0f, 0},
    {"SQUARE", 8, kTop, 0.0f, 0},
    {"PULSE3", 9, 3 * Q - 1, 1.0f, 0},
    {"PULSE3", 9, 3 * Q, 0.0f, 0},
    {"PULSE4", 10, 7 * E - 1, 1.0f, 0},
    {"PULSE4", 10, 7 * E, 0.0f, 0},
    {"RAMP1U", 13, 0, 0.0f, 0},
    {"RAMP1U", 13, 2 * Q, 0.5f, 0},
    {"RAMP1U", 13, kTop, 1.0f, 0},
    {"RAMP2U", 14, Q, 0.5f, 0},
    {"RAMP2U", 14, 2 * Q, 1.0f, 0},
    {"RAMP2U", 14, kTop, 1.0f, 0},
    {"RAMP3U", 15, 2 * Q - 1, 0.0f, 0},
    {"RAMP3U", 15, 2 * Q, 0.0f, 0},
    {"RAMP3U", 15, 3 * Q, 0.5f, 0},
    {"RAMP3U", 15, kTop, 1.0f, 0},
    {"RAMP3D", 16, 0, 1.0f, 0},
    {"RAMP3D", 16, Q, 0.5f, 0},
    {"RAMP3D", 16, 2 * Q, 0.0f, 0},
    {"RAMP2D", 17, 2 * Q - 1, 1.0f, 0},
    {"RAMP2D", 17, 2 * Q, 1.0f, 0},
    {"RAMP2D", 17, 3 * Q, 0.5f, 0},
    {"RAMP2D", 17, kTop, 0.0f, 0},
    {"RAMP1D", 18, 0, 1.0f, 0},
    {"RAMP1D", 18, 2 * Q, 0.5f, 0},
    {"RAMP1D", 18, kTop, 0.0f, 0},
    {"4SAWS1", 19, 0, 1.0f, 0},
    {"4SAWS1", 19, E, 0.5f, 0},
    {"4SAWS1", 19, Q, 0.75f, 0},
    {"4SAWS1", 19, 3 * Q, 0.25f, 0},
    {"4SAWS1", 19, kTop, 0.0f, 0},
    {"4SAWS2", 20, 0, 0.0f, 0},
    {"4SAWS2", 20, Q - 1, 0.25f, 0},
    {"4SAWS2", 20, 2 * Q + E, 0.375f, 0},
    {"4SAWS2", 20, kTop, 1.0f, 0},
    {"STEP1U", 21, Q - 1, 0.0f, 0},
    {"STEP1U", 21, Q, kThird, 0},
    {"STEP1U", 21, 2 * Q, kTwoThirds, 0},
    {"STEP1U", 21, 3 * Q, 1.0f, 0},
    {"STEP2U", 22, E, kSeventh, 0},
    {"STEP2U", 22, kTop, kJustBelowOne, 0},
    {"STEP3U", 23, S - 1, 0.0f, 0},
    {"STEP3U", 23, kTop, kJustBelowOne, 0},
    {"STEP3D", 24, 0, kJustBelowOne, 0},
    {"STEP3D", 24, kTop, 0.0f, 0},
    {"STEP2D", 25, 0, kJustBelowOne, 0},
    {"STEP2D", 25, 7 * E, 0.0f, 0},
    {"STEP1D", 26, 0, 1.0f, 0},
    {"STEP1D", 26, Q, kTwoThirds, 0},
    {"STEP1D", 26, 3 * Q, 0.0f, 0},
    // 0x33FF: steps 0-9 and 12-13 on.
    {"PTRN-1", 27, 0, 1.0f, 0},
    {"PTRN-1", 27, 9 * S, 1.0f, 0},
    {"PTRN-1", 27, 10 * S, 0.0f, 0},
    {"PTRN-1", 27, 11 * S + S - 1, 0.0f, 0},
    {"PTRN-1", 27, 12 * S, 1.0f, 0},
    {"PTRN-1", 27, 15 * S, 0.0f, 0},
    // 0x55FF: steps 0-8, 10, 12, 14 on.
    {"PTRN-2", 28, 8 * S, 1.0f, 0},
    {"PTRN-2", 28, 9 * S, 0.0f, 0},
    {"PTRN-2", 28, 14 * S, 1.0f, 0},
    {"PTRN-2", 28, 15 * S, 0.0f, 0},
    // 0x6F6F: steps 4, 7, 12, 15 off.
    {"PTRN-3", 29, 3 * S, 1.0f, 0},
    {"PTRN-3", 29, 4 * S, 0.0f, 0},
    {"PTRN-3", 29, 7 * S, 0.0f, 0},
    {"PTRN-3", 29, 12 * S, 0.0f, 0},
    {"PTRN-3", 29, 13 * S, 1.0f, 0},
    // 0x56DB: steps 2, 5, 8, 11, 13, 15 off.
    {"PTRN-4", 30, 1 * S, 1.0f, 0},
    {"PTRN-4", 30, 2 * S, 0.0f, 0},
    {"PTRN-4", 30, 5 * S, 0.0f, 0},
    {"PTRN-4", 30, 8 * S, 0.0f, 0},
    {"PTRN-4", 30, 9 * S, 1.0f, 0},
    {"PTRN-4", 30, 13 * S, 0.0f, 0},
    {"PTRN-4", 30, 14 * S, 1.0f, 0},
    {"RECT-1", 32, 0, 0.0f, 0},
    {"RECT-1", 32, 2 * Q, 1.0f, 0},
    {"RECT-1", 32, Q, 0.70710678f, 1e-6f},
    {"RECT-2", 33, 0, 1.0f, 0},
    {"RECT-2", 33, 2 * Q, 0.0f, 0},
    {"16SIN1", 34, 0, 0.5f, 0},
    {"16SIN1", 34, Q + 0x04000000u, 0.6328125f, 0},  // S(16p) = 1, t = 17/64
    {"16SIN2", 35, Q + 0x04000000u, 0.8671875f, 0},  // S(16p) = 1, u = 47/64
    {"SQRTRI", 36, 0, 0.75f, 0},
    {"SQRTRI", 36, Q - 0x01000000u, 0.99609375f, 0},
    {"SQRTRI", 36, Q, 1.0f, 0},
    {"SQRTRI", 36, 2 * Q, 0.25f, 0},
    {"SQRTRI", 36, 3 * Q, 0.0f, 0},
    {"TRAP-2", 37, 0, 0.0f, 1e-6f},
    {"TRAP-2", 37, E, 0.5f, 1e-4f},
    {"TRAP-2", 37, Q, 1.0f, 0},
    {"TRAP-2", 37, 2 * Q - 1, 1.0f, 0},
    {"TRAP-2", 37, 2 * Q, 1.0f, 0},
    {"TRAP-2", 37, 2 * Q + E, 0.5f, 0},
    {"TRAP-2", 37, 3 * Q, 0.0f, 0},
    {"STEPS1", 38, 0, 0.0f, 0},
    {"STEPS1", 38, Q - 1, 0.0f, 0},
    {"STEPS1", 38, Q, 0.5f, 0},
    {"STEPS1", 38, 2 * Q, 1.0f, 0},
    {"STEPS1", 38, 3 * Q - 1, 1.0f, 0},
    {"STEPS1", 38, 3 * Q, 0.5f, 0},
    {"STEPS1", 38, kTop, 0.5f, 0},
    {"STEPS2", 39, 0, 0.0f, 0},
    {"STEPS2", 39, E, kThird, 0},
    {"STEPS2", 39, 2 * Q - 1, 1.0f, 0},
    {"STEPS2", 39, 2 * Q, 1.0f, 0},
    {"STEPS2", 39, 2 * Q + E, kTwoThirds, 0},
    {"STEPS2", 39, 3 * Q, kThird, 0},
    {"STEPS2", 39, kTop, 0.0f, 0},
    {"STEPS3", 40, S, kSeventh, 0},
    {"STEPS3", 40, 2 * Q - 1, kJustBelowOne, 0},
    {"STEPS3", 40, kTop, 0.0f, 0},
    {"VCS3-1", 41, Q, 0.5f, 0},
    {"VCS3-1", 41, 2 * Q - 1, 1.0f, 0},
    {"VCS3-1", 41, 2 * Q, 0.5f, 0},
    {"VCS3-1", 41, kTop, 0.0f, 0},
    {"VCS3-2", 42, Q, 0.25f, 0},
    {"VCS3-2", 42, 2 * Q - 1, 0.5f, 0},
    {"VCS3-2", 42, 2 * Q, 1.0f, 0},
    {"VCS3-2", 42, 3 * Q, 0.5f, 0},
    {"ASSYM1", 49, 2 * Q, 0.571428597f, 0},  // 0.5 * float(8/7)
    {"ASSYM1", 49, 7 * E, 1.0f, 0},
    {"ASSYM1", 49, kTop, 0.0f, 0},
    {"ASSYM2", 50, 3 * E, 0.5f, 0},
    {"ASSYM2", 50, 3 * Q, 1.0f, 0},
    {"ASSYM2", 50, kTop, 0.0f, 0},
    {"ASSYM3", 51, E, 0.5f, 0},
    {"ASSYM3", 51, Q, 1.0f, 0},
    {"ASSYM3", 51, kTop, 0.0f, 0},
    {"ASSYM4", 52, S, 0.5f, 0},
    {"ASSYM4", 52, E, 1.0f, 0},
    {"ASSYM4", 52, kTop, 0.0f, 0},
    {"EXP1UP", 53, 0, 0.0f, 0},
    {"EXP1UP", 53, 2 * Q, 0.0625f, 0},
    {"EXP1UP", 53, 3 * Q, 0.31640625f, 0},
    {"EXP2UP", 54, 0, 0.0f, 0},
    {"EXP2UP", 54, 2 * Q, 0.9375f, 0},
    {"EXP2DN", 55, 0, 1.0f, 0},
    {"EXP2DN", 55, 2 * Q, 0.9375f, 0},
    {"EXP1DN", 56, Q, 0.31640625f, 0},
    {"EXP1DN", 56, kTop, 0.0f, 0},
    {"SAW4UP", 57, 0, 0.25f, 0},
    {"SAW4UP", 57, Q - 1, 0.0f, 0},
    {"SAW4UP", 57, Q, 0.5f, 0},
    {"SAW4UP", 57, kTop, 0.75f, 0},
    {"SAW8UP", 58, 0, 0.125f, 0},
    {"SAW8UP", 58, kTop, 0.875f, 0},
    {"SAW16U", 59, 0, 0.0625f, 0},
    {"SAW16U", 59, kTop, 0.9375f, 0},
    {"SAW16D", 60, 0, 0.9375f, 0},
    {"SAW16D", 60, S - 1, 1.0f, 0},
    {"SAW16D", 60, kTop, 0.0625f, 0},
    {"SAW8DN", 61, 0, 0.875f, 0},
    {"SAW8DN", 61, kTop, 0.125f, 0},
    {"SAW4DN", 62, 0, 0.75f, 0},
    {"SAW4DN", 62, Q - 1, 1.0f, 0},
    {"SAW4DN", 62, Q, 0.5f, 0},
    {"SAW4DN", 62, kTop, 0.25f, 0},
};

// The instances run as Banks/PeriodicShape, which leaves the plain name free for the formula test
// at the end.
class PeriodicShape : public testing::TestWithParam<ShapeCase> {};

// Each row gets its own driver, so no row depends on the one before it, and a single evaluation
// must already give the value.
TEST_P(PeriodicShape, GivesTheValueOfItsDefinition) {
    const ShapeCase& c = GetParam();
    lfo_test::Driver d(c.wave, 1);
    // A wrap is a phase lower than the last one; an equal phase is none. Without this line the
    // result would rest on whatever lastPhase a new driver starts with.
    d.lfo.lastPhase = c.phase;  // no wrap
    const float out = d.at(c.phase);
    // Tolerance 0 is a switch, not a bound: it selects the exact comparison. The unbraced if/else
    // is fine with gtest's macros, which are built to keep the else with this if.
    if (c.tolerance == 0.0f) EXPECT_EQ(out, c.expected);
    else EXPECT_NEAR(out, c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Banks, PeriodicShape, testing::ValuesIn(kCases));

// Shapes without state: the value depends on the phase alone, not on what came before, and never
// draws a random number.
const int32_t kStatelessWaves[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                   22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
                                   49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62};

// Takes only the wave number, since the test compares two drivers with each other and needs no
// expected values.
class StatelessShape : public testing::TestWithParam<int32_t> {};

// Two drivers with the same wave and seed get the same phases, one with clean state and one with
// leftovers. Any use of the state, or of the wave-change flag, would make them differ.
TEST_P(StatelessShape, DependsOnThePhaseAloneAndStaysInRange) {
    lfo_test::Driver fresh(GetParam(), 5);
    lfo_test::Driver used(GetParam(), 5);
    // Leftovers such as a random wave could have held before the switch: a level, a glide start
    // and a walk position.
    used.lfo.output = 0.3f;
    used.lfo.holdFrom = 0.9f;
    used.lfo.scratch[0] = 7;
    // The counter has 64 bits because a 32-bit one would wrap before reaching 2^32 and the loop
    // would not end. The odd stride gives 108 phases spread over the cycle with varied low bits.
    for (uint64_t p = 0; p < 4294967296ull; p += 39916801ull) {
        const uint32_t phase = static_cast<uint32_t>(p);
        // The flag is set on every call here and on none below, so a wave that re-seeds or resets
        // itself on a change would be caught too.
        const float a = fresh.at(phase, true);
        const float b = used.at(phase, false);
        EXPECT_EQ(a, b) << "phase " << phase;
        EXPECT_GE(a, 0.0f) << "phase " << phase;
        EXPECT_LE(a, 1.0f) << "phase " << phase;
    }
    // Both generators still hold the seed after 108 evaluations, so neither the flag nor the
    // rising phase made the wave draw.
    EXPECT_EQ(fresh.random.state, 5u);
    EXPECT_EQ(used.random.state, 5u);
}

INSTANTIATE_TEST_SUITE_P(Banks, StatelessShape, testing::ValuesIn(kStatelessWaves));

// The sine-based waves follow the true sine closely (the tables resolve 16 bits of phase).
TEST(PeriodicShape, SineWavesFollowTheirFormulas) {
    lfo_test::Driver sine(0, 1), rect(32, 1), sin16(34, 1);
    // Moves the sine from -1..1 to 0..1: x = 0 gives 0.5, 0.25 gives 1 and 0.75 gives 0.
    auto us = [](double x) { return (std::sin(2.0 * M_PI * x) + 1.0) * 0.5; };
    // A stride of 9700291 visits 443 phases; again 64 bits are needed for the end test to work.
    for (uint64_t p = 0; p < 4294967296ull; p += 100003ull * 97ull) {
        const double x = static_cast<double>(p) / 4294967296.0;
        // One table step is 1/65536 of a cycle and moves this sine by at most pi / 65536, about
        // 4.8e-5, which the bound leaves room for.
        EXPECT_NEAR(sine.at(static_cast<uint32_t>(p)), us(x), 1e-4);
        // Half a sine period per cycle: 0 at the start, 1 at half way, back to 0.
        EXPECT_NEAR(rect.at(static_cast<uint32_t>(p)), std::sin(M_PI * x), 2e-4);
        // Sixteen sine periods whose swing around 0.5 grows with x, from none at the start to
        // nearly full at the end.
        EXPECT_NEAR(sin16.at(static_cast<uint32_t>(p)), (us(16.0 * x) - 0.5) * x + 0.5, 1e-4);
    }
}

}  // namespace
