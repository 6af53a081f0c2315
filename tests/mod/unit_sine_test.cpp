// The LFOs' table sine: exact at the quarter points, 16-bit phase resolution, close to the true sine.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/mod/LfoTestSupport.h"

using lfo_test::tables;

namespace {

// Reference value in double: the phase divided by 2^32 is the fraction of a cycle, and the sine is
// lifted from -1..1 to 0..1. 0x40000000 is a quarter cycle, so it gives (1 + 1) / 2 = 1.
double trueUnitSine(double phase) { return (std::sin(2.0 * M_PI * phase / 4294967296.0) + 1.0) * 0.5; }

}  // namespace

TEST(UnitSine, QuarterPointsAreExact) {
    EXPECT_EQ(unitSine(tables(), 0u), 0.5f);
    EXPECT_EQ(unitSine(tables(), 0x40000000u), 1.0f);
    EXPECT_EQ(unitSine(tables(), 0x80000000u), 0.5f);
    EXPECT_EQ(unitSine(tables(), 0xC0000000u), 0.0f);
}

TEST(UnitSine, IgnoresTheLow16Bits) {
    for (uint32_t top = 0; top < 65536u; top += 97u) {
        const uint32_t x = top << 16;
        EXPECT_EQ(unitSine(tables(), x), unitSine(tables(), x | 0xFFFFu)) << "top " << top;
        EXPECT_EQ(unitSine(tables(), x), unitSine(tables(), x | 0x8001u)) << "top " << top;
    }
}

TEST(UnitSine, FollowsTheSineOnThe16BitGrid) {
    for (uint32_t top = 0; top < 65536u; top += 13u) {
        const uint32_t x = top << 16;
        EXPECT_NEAR(unitSine(tables(), x), trueUnitSine(static_cast<double>(x)), 1e-6) << "top " << top;
    }
}

TEST(UnitSine, StaysInTheUnitRange) {
    // The counter needs 64 bits: a 32-bit one would wrap before reaching 2^32 and the loop would
    // not end. The step is odd, so the low 16 bits vary along with the top ones.
    for (uint64_t x = 0; x < 4294967296ull; x += 65521ull) {
        const float s = unitSine(tables(), static_cast<uint32_t>(x));
        EXPECT_GE(s, 0.0f);
        EXPECT_LE(s, 1.0f);
    }
}
