// The factory bank as a host sees it: every preset's 23 values bit for bit, and every name.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/ModuleFixture.h"

using testing_support::newInstance;

namespace {

constexpr int kPrograms = 32;
constexpr int kParams = 23;

// The presets as published: the name and the decimal form of each value. Each decimal is the
// shortest one that rounds to the stored float, so strtof recovers the exact bits.
struct Preset {
    const char* name;
    const char* values[kParams];
};

const Preset kPresets[kPrograms] = {
    {"Rodudi Rovar",
     {"0.5", "1", "0", "0.8", "0.1", "0.25", "0", "0", "0", "0", "0.111", "0.25", "0", "0", "0", "0", "0", "0", "0", "0.2775", "0.4725", "1", "0.75"}},
    {"Vanilla Shift Up",
     {"0.6", "1", "0", "0", "0.4", "0", "0", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0"}},
    {"Vanilla Shift Down",
     {"0.4", "1", "0", "0", "0.4", "0", "0", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0"}},
    {"Left Up, Right Down",
     {"0.6", "1", "0", "0", "0.4", "0", "0", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0", "0"}},
    {"Shift With Fdbk delays",
     {"0.6", "1", "0", "0.75", "0.4", "0", "0", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "0", "1", "0.41", "0.3125", "1", "0"}},
    {"32-Bar Sweep",
     {"0.5", "1", "0", "0", "0", "0.5", "0.135417", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "0", "1", "0", "0", "0", "0"}},
    {"Sample & Hold Shift",
     {"0.5", "1", "0", "0", "0.635417", "0.5", "0.354167", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "0", "1", "0", "0", "0", "0"}},
    {"Circulation",
     {"0.5", "1", "0", "0.333333", "0.375", "0", "0.291667", "1", "0", "1", "0.395833", "0", "0.15625", "1", "0", "1", "0", "0", "0", "0.15", "0.1025", "1", "0"}},
    {"Atmos",
     {"0.45", "0.5", "0.065", "1", "0.3", "0.5", "0", "0", "0", "0", "0.322917", "0.5", "0", "0", "0.5", "0", "1", "0", "0", "0.0775", "0.285", "1", "1"}},
    {"Arkham Asylum",
     {"0.5", "1", "0.7275", "1", "0.40625", "0.25", "0.447917", "0.5", "0", "1", "0.4", "0.25", "0.447917", "0.5", "0", "1", "0", "0", "0", "0.1", "0.1", "1", "0"}},
    {"Barberpole Phaser-1",
     {"0.6375", "0.5", "0.775", "1", "0.4", "0", "0", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "1", "0", "0", "0", "0", "0", "0"}},
    {"Barberpole Phaser-2",
     {"0.335", "0.5", "0.9", "1", "0.4", "0", "0", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "1", "1", "0", "0", "0", "0", "0"}},
    {"Gamelanifier",
     {"0.15", "1", "0", "0", "0.4", "0", "0", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0"}},
    {"Cascade",
     {"0.3225", "1", "0", "1", "0.4", "0", "0", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "0", "0", "0.13", "0.1425", "1", "0"}},
    {"Vapour Trail",
     {"0.5", "0.5", "1", "1", "0.5625", "0.5", "0.354167", "0.5", "0", "0", "0.479167", "0.5", "0.34375", "0.5", "0", "0", "1", "0", "0", "0", "0", "0", "1"}},
    {"To Infinity And Beyond!",
     {"0.605", "0.5", "0.05", "0.9", "0.4", "0", "0", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "1", "1", "0", "0", "0", "0", "0"}},
    {"Alternator",
     {"0.5", "1", "0", "0", "0.4", "0.3125", "0.208333", "0.5", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "1", "1", "0", "0", "0", "0"}},
    {"Springer",
     {"0.5", "1", "0", "0", "0.635417", "0.5", "0.083333", "0.5", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "1", "1", "0", "0", "0", "0"}},
    {"Black Light",
     {"0.4125", "1", "0", "1", "0.375", "0.25", "0.885417", "0", "0", "1", "0.4", "0.25", "0.916667", "0", "0.5", "1", "0", "0", "0", "0.1525", "0.16", "1", "0"}},
    {"Kelto Show",
     {"0.5", "1", "0.33", "0", "0.4", "0.5", "0", "0.5", "0", "1", "0.4", "0.5", "0", "0.5", "0.25", "1", "0", "0", "0", "0", "0", "0", "0"}},
    {"C-quence",
     {"0.5", "1", "0", "0.749167", "0.4", "0", "0.322917", "1", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "0", "1", "0.1925", "0.3", "1", "1"}},
    {"Spaced Invaders",
     {"0.5", "0.843989", "0", "0.4875", "0.572917", "0.489583", "0.791667", "0", "0", "1", "0.693899", "0.803308", "0.527909", "0", "0.5", "1", "0", "0", "1", "0.12", "0.106562", "1", "0"}},
    {"Subtle Stereo Motion",
     {"0.675", "1", "0", "0", "0.4", "0", "0", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "1", "1", "1", "0", "0", "0", "0"}},
    {"Flange + Phase = Flaze",
     {"0.5", "0.5", "0.5", "1", "0.4", "0.5", "0.364583", "0.5", "0", "0", "0.4", "0.5", "0.364583", "0.5", "0", "0", "1", "0", "0", "0", "0", "1", "1"}},
    {"Seascape",
     {"0.5", "1", "0", "1", "0.635417", "0.25", "0.385417", "0.5", "0", "1", "0.666667", "0.25", "0.375", "0.5", "0", "1", "0", "0", "0", "0.51", "0.2925", "1", "1"}},
    {"Random Warp",
     {"0.352214", "0.8", "0", "0.5", "0.070742", "0.628935", "0.387494", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "0", "1", "0.525458", "0.575906", "1", "0"}},
    {"Background Detail",
     {"0.17", "0.333333", "0.547136", "0.285", "0.5", "0.319006", "0.335215", "0", "0", "1", "0.447917", "0.260417", "0.21875", "0", "0", "1", "0", "0", "0", "0.990356", "0.190528", "0", "1"}},
    {"Modem",
     {"0.5", "1", "0", "0", "0.4", "0.333333", "0.477065", "0.5", "0", "1", "0.4", "0.333333", "0.477065", "0.5", "0", "1", "0", "0", "0", "0.321287", "0.235", "1", "0"}},
    {"X-Feedback u, d, u, d...",
     {"0.333333", "1", "0", "0.7", "0.4", "0", "0", "0", "0", "1", "0.4", "0", "0", "0", "0", "1", "0", "1", "0", "0.386287", "0.0675", "1", "1"}},
    {"Vibrato-1",
     {"0.5", "1", "0", "0", "0.71875", "0.125", "0", "0", "0", "0", "0.4", "0", "0", "0", "0", "1", "0", "1", "1", "0", "0", "0", "0"}},
    {"Vibrato-2",
     {"0.5", "1", "0", "0", "0.6", "0.2", "0", "0", "0", "0", "0.4", "0", "0", "0", "0", "1", "0", "1", "1", "0", "0", "0", "0"}},
    {"Vibrato-3",
     {"0.5", "1", "0", "1", "0.708333", "0.11", "0", "0", "0", "0", "0.791667", "0.11", "0", "0", "0", "0", "0", "0", "0", "0.0425", "0.04", "1", "1"}},
};

// The published bits of the decimals that are rounded forms of their floats.
struct RoundedDecimal {
    const char* decimal;
    uint32_t bits;
};

const RoundedDecimal kRoundedDecimals[] = {
    {"0.070742", 0x3D90E12Fu},
    {"0.083333", 0x3DAAAA7Eu},
    {"0.106562", 0x3DDA3D2Eu},
    {"0.135417", 0x3E0AAAC1u},
    {"0.190528", 0x3E4319C6u},
    {"0.208333", 0x3E55553Fu},
    {"0.260417", 0x3E855561u},
    {"0.291667", 0x3E955561u},
    {"0.319006", 0x3EA354C1u},
    {"0.321287", 0x3EA47FBBu},
    {"0.322917", 0x3EA55561u},
    {"0.333333", 0x3EAAAA9Fu},
    {"0.335215", 0x3EABA14Du},
    {"0.352214", 0x3EB45565u},
    {"0.354167", 0x3EB55561u},
    {"0.364583", 0x3EBAAA9Fu},
    {"0.385417", 0x3EC55561u},
    {"0.386287", 0x3EC5C769u},
    {"0.387494", 0x3EC6659Du},
    {"0.395833", 0x3ECAAA9Fu},
    {"0.447917", 0x3EE55561u},
    {"0.477065", 0x3EF441DDu},
    {"0.479167", 0x3EF55561u},
    {"0.489583", 0x3EFAAA9Fu},
    {"0.525458", 0x3F06846Au},
    {"0.527909", 0x3F07250Bu},
    {"0.547136", 0x3F0C111Bu},
    {"0.572917", 0x3F12AAB0u},
    {"0.575906", 0x3F136E93u},
    {"0.628935", 0x3F2101E2u},
    {"0.635417", 0x3F22AAB0u},
    {"0.666667", 0x3F2AAAB0u},
    {"0.693899", 0x3F31A35Du},
    {"0.708333", 0x3F355550u},
    {"0.749167", 0x3F3FC969u},
    {"0.791667", 0x3F4AAAB0u},
    {"0.803308", 0x3F4DA598u},
    {"0.843989", 0x3F580FAAu},
    {"0.885417", 0x3F62AAB0u},
    {"0.916667", 0x3F6AAAB0u},
    {"0.990356", 0x3F7D87F9u},
};

uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }
float parse(const char* decimal) { return std::strtof(decimal, nullptr); }

// The expected value of a preset entry, by its published bits when it has any.
float expectedValue(const char* decimal) {
    for (const RoundedDecimal& r : kRoundedDecimals)
        if (std::strcmp(r.decimal, decimal) == 0) return std::bit_cast<float>(r.bits);
    return parse(decimal);
}

}  // namespace

// Guards the test data itself: the decimals and the published bits describe the same floats.
TEST(FactoryBankData, RoundedDecimalsParseToTheirPublishedBits) {
    for (const RoundedDecimal& r : kRoundedDecimals) EXPECT_EQ(bitsOf(parse(r.decimal)), r.bits) << r.decimal;
}

class FactoryProgramTest : public ::testing::TestWithParam<int> {};

TEST_P(FactoryProgramTest, SelectingTheProgramAppliesEveryValueBitForBit) {
    const int p = GetParam();
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->setProgram(p);
    EXPECT_EQ(fx->program(), p);
    for (int k = 0; k < kParams; ++k) {
        const float expected = expectedValue(kPresets[p].values[k]);
        EXPECT_EQ(bitsOf(fx->getParameter(k)), bitsOf(expected))
            << "program " << p << " parameter " << k << " expected " << kPresets[p].values[k];
    }
}

TEST_P(FactoryProgramTest, NameReadsTheSameIndexedAndWhenCurrent) {
    const int p = GetParam();
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    bool found = false;
    EXPECT_EQ(fx->programNameIndexed(p, &found), kPresets[p].name);
    EXPECT_TRUE(found);
    fx->setProgram(p);
    EXPECT_EQ(fx->programName(), kPresets[p].name);
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, FactoryProgramTest, ::testing::Range(0, kPrograms));

// Program 28's name fills the whole 24-character field: the host gets all of it and a zero, and
// not one byte more.
TEST(FactoryBank, FullLengthNameArrivesWithOneTerminator) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    const std::string name = "X-Feedback u, d, u, d...";
    ASSERT_EQ(name.size(), 24u);
    for (bool indexed : {true, false}) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        if (indexed) {
            EXPECT_EQ(fx->dispatch(effGetProgramNameIndexed, 28, 0, buffer), 1);
        } else {
            fx->setProgram(28);
            fx->dispatch(effGetProgramName, 0, 0, buffer);
        }
        EXPECT_EQ(std::string(buffer, 24), name);
        EXPECT_EQ(buffer[24], '\0');
        EXPECT_EQ(buffer[25], '#');
    }
}

// Construction fills the records with the presets but applies only the fresh values.
TEST(FactoryBank, ConstructionLeavesTheFreshValuesCurrent) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->program(), 0);
    const float fresh[kParams] = {0.5f, 1.0f, 0, 0, 0.4f, 0, 0, 0, 0, 1.0f, 0.4f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < kParams; ++k) EXPECT_EQ(bitsOf(fx->getParameter(k)), bitsOf(fresh[k])) << k;
    EXPECT_EQ(fx->programName(), "Rodudi Rovar");
    fx->setProgram(0);
    EXPECT_EQ(fx->getParameter(3), 0.8f);
    EXPECT_EQ(fx->getParameter(21), 1.0f);
}
