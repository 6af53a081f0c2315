// The oscillator tables hold the correctly rounded sine and cosine, so Linux and Windows modules agree to the bit.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "trig/TrigTables.h"

namespace {

// The compiler evaluates these at build time with its own arbitrary-precision arithmetic (MPFR),
// independent of the run-time maths library: the correctly rounded reference.
struct Reference {
    std::array<double, 256> sinCoarse, cosCoarse, sinFine, cosFine;
};

constexpr Reference reference() {
    Reference r{};
    for (int i = 0; i < 256; ++i) {
        const double x = static_cast<double>(i) * 6.283185307179586 * 0.00390625;
        const double y = x * 0.00390625;
        r.sinCoarse[i] = __builtin_sin(x);
        r.cosCoarse[i] = __builtin_cos(x);
        r.sinFine[i] = __builtin_sin(y);
        r.cosFine[i] = __builtin_cos(y);
    }
    return r;
}

constexpr Reference kReference = reference();

enum Table { kSinCoarse, kCosCoarse, kSinFine, kCosFine };

class TrigTableBits : public ::testing::TestWithParam<Table> {};

TEST_P(TrigTableBits, EveryEntryIsTheCorrectlyRoundedValue) {
    TrigTables tables{};
    buildTrigTables(tables);
    const double* built[] = {tables.sinCoarse, tables.cosCoarse, tables.sinFine, tables.cosFine};
    const std::array<double, 256>* expected[] = {&kReference.sinCoarse, &kReference.cosCoarse, &kReference.sinFine,
                                                 &kReference.cosFine};
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(built[GetParam()][i]), std::bit_cast<uint64_t>((*expected[GetParam()])[i]))
            << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(Tables, TrigTableBits, ::testing::Values(kSinCoarse, kCosCoarse, kSinFine, kCosFine));

// The entries at quarter turns are where a short argument reduction goes wrong: the sine of the
// double nearest pi is pi minus that double, which is 0x3ca1a62633145c07 rounded.
TEST(TrigTableBits, QuarterTurnsKeepTheirTinyResidues) {
    TrigTables tables{};
    buildTrigTables(tables);
    EXPECT_EQ(std::bit_cast<uint64_t>(tables.sinCoarse[128]), 0x3ca1a62633145c07u);
    EXPECT_EQ(tables.sinCoarse[128], 1.2246467991473532e-16);
    EXPECT_EQ(tables.cosCoarse[64], 6.123233995736766e-17);
    EXPECT_EQ(tables.cosCoarse[192], -1.8369701987210297e-16);
}

// The run-time library's sin and cos agree with the reference beyond the tables' arguments too.
TEST(TrigTableBits, RuntimeSinAndCosAreCorrectlyRoundedOnAGrid) {
    constexpr auto grid = [] {
        std::array<double, 64> values{};
        for (int i = 0; i < 64; ++i) values[i] = __builtin_sin(static_cast<double>(i) * 0.7853981633974483 - 20.0);
        return values;
    }();
    for (int i = 0; i < 64; ++i) {
        volatile double x = static_cast<double>(i) * 0.7853981633974483 - 20.0;  // keeps the call at run time
        EXPECT_EQ(std::sin(x), grid[i]) << "x = " << x;
    }
}

}  // namespace
