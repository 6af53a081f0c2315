// The effect's bank from the inside: what the records hold after construction, after sets and
// program changes, and how the program calls behave when there is no bank.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "vst2/Kelto.h"
#include "tests/support/CoreProbe.h"

namespace {

std::string nameOf(const ProgramRecord& r) { return std::string(r.name, strnlen(r.name, sizeof r.name)); }

TEST(ProgramRecords, ConstructionWritesTheFactoryBankWithoutApplyingIt) {
    Kelto fx(nullptr);
    ASSERT_NE(KeltoCoreProbe::programs(fx.core()), nullptr);
    EXPECT_EQ(KeltoCoreProbe::programs(fx.core())[0].values[kFeedback], 0.8f);
    EXPECT_EQ(KeltoCoreProbe::programs(fx.core())[0].values[kDelayMix], 1.0f);
    EXPECT_EQ(nameOf(KeltoCoreProbe::programs(fx.core())[0]), "Rodudi Rovar");
    EXPECT_EQ(fx.getParameter(kFeedback), 0.0f);
    EXPECT_EQ(fx.getParameter(kDelayMix), 0.0f);
    EXPECT_EQ(fx.core().parameterState().feedbackTarget.load(), 0.0);
    // The fresh values were applied: LFO 1 is synchronised at step 9 (a quarter cycle per beat).
    EXPECT_EQ(KeltoCoreProbe::lfo(fx.core())[0].sync.load(), 1);
    EXPECT_EQ(KeltoCoreProbe::lfo(fx.core())[0].syncRate.load(), 0.25);
    EXPECT_EQ(fx.core().parameterState().shiftTarget.load(), 0.0);
}

TEST(ProgramRecords, BankValueIsStoredQuantisedInTheCurrentRecord) {
    Kelto fx(nullptr);
    fx.setProgram(2);
    fx.setParameter(kLfo1Bank, 0.4f);
    EXPECT_EQ(KeltoCoreProbe::programs(fx.core())[2].values[kLfo1Bank], 0.5f);
    EXPECT_EQ(KeltoCoreProbe::programs(fx.core())[3].values[kLfo1Bank], 0.0f);
}

TEST(ProgramRecords, SetsEditOnlyTheCurrentRecord) {
    Kelto fx(nullptr);
    ProgramRecord before[kNumPrograms];
    std::memcpy(before, KeltoCoreProbe::programs(fx.core()), sizeof before);
    fx.setProgram(9);
    fx.setParameter(kNotches, 0.25f);
    fx.setParameter(23, 0.25f);
    for (int p = 0; p < kNumPrograms; ++p) {
        if (p == 9) continue;
        EXPECT_EQ(std::memcmp(&before[p], &KeltoCoreProbe::programs(fx.core())[p], sizeof before[p]), 0) << p;
    }
    EXPECT_EQ(KeltoCoreProbe::programs(fx.core())[9].values[kNotches], 0.25f);
    before[9].values[kNotches] = 0.25f;
    EXPECT_EQ(std::memcmp(&before[9], &KeltoCoreProbe::programs(fx.core())[9], sizeof before[9]), 0);
    EXPECT_EQ(fx.core().parameterState().notchCount.load(), 8);
}

TEST(ProgramRecords, SelectingAProgramDerivesItsWaveAfterItsBank) {
    Kelto fx(nullptr);
    fx.setProgram(7);  // LFO1 wave 0.291667 in bank 1.0, LFO2 wave 0.15625 in bank 1.0
    EXPECT_EQ(KeltoCoreProbe::lfo(fx.core())[0].wave.load(), 73);  // trunc(64 + 9.04 + 0.5)
    EXPECT_EQ(KeltoCoreProbe::lfo(fx.core())[1].wave.load(), 69);  // trunc(64 + 4.84 + 0.5)
    EXPECT_EQ(fx.core().parameterState().displayBank[0].load(), 1.0f);
    fx.setProgram(0);
    EXPECT_EQ(KeltoCoreProbe::lfo(fx.core())[0].wave.load(), 0);
    EXPECT_EQ(fx.core().parameterState().feedbackTarget.load(), 0.7 * static_cast<double>(0.8f));
}

TEST(ProgramRecords, NameFieldIsFullForProgram28AndZeroFilledOtherwise) {
    Kelto fx(nullptr);
    EXPECT_EQ(std::memcmp(KeltoCoreProbe::programs(fx.core())[28].name, "X-Feedback u, d, u, d...", 24), 0);
    const ProgramRecord& atmos = KeltoCoreProbe::programs(fx.core())[8];
    EXPECT_EQ(std::memcmp(atmos.name, "Atmos", 5), 0);
    for (size_t i = 5; i < sizeof atmos.name; ++i) EXPECT_EQ(atmos.name[i], 0) << i;
}

TEST(ProgramRecords, LongNameFillsTheFieldWithoutTerminator) {
    Kelto fx(nullptr);
    fx.setProgram(4);
    char name[] = "abcdefghijklmnopqrstuvwxyz0123";
    fx.setProgramName(name);
    EXPECT_EQ(std::memcmp(KeltoCoreProbe::programs(fx.core())[4].name, "abcdefghijklmnopqrstuvwx", 24), 0);
    EXPECT_EQ(nameOf(KeltoCoreProbe::programs(fx.core())[5]), "32-Bar Sweep");
    char shorter[] = "ab";
    fx.setProgramName(shorter);
    EXPECT_EQ(nameOf(KeltoCoreProbe::programs(fx.core())[4]), "ab");
}

// Without a bank (its allocation failed) the program calls do nothing, names read as empty and
// parameters still work.
TEST(ProgramRecords, WithoutABankEverythingStaysDefined) {
    Kelto fx(nullptr);
    delete[] KeltoCoreProbe::programs(fx.core());
    KeltoCoreProbe::programs(fx.core()) = nullptr;
    fx.setProgram(3);
    EXPECT_EQ(fx.getProgram(), 0);
    char name[] = "renamed";
    fx.setProgramName(name);
    char text[40];
    std::memset(text, '#', sizeof text);
    fx.getProgramName(text);
    EXPECT_STREQ(text, "");
    std::memset(text, '#', sizeof text);
    EXPECT_FALSE(fx.getProgramNameIndexed(0, 0, text));
    EXPECT_EQ(text[0], '#');
    fx.setParameter(kFreq, 1.0f);
    EXPECT_EQ(fx.getParameter(kFreq), 1.0f);
    EXPECT_EQ(fx.core().parameterState().shiftTarget.load(), 1.0);
}

// Every bad value on every parameter, with LFO 2 in each bank: the indexes the engine uses to
// read its tables stay inside them.
TEST(ProgramRecords, BadValuesKeepDerivedIndexesInRange) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, -1.0f, 2.0f};
    for (float bank : {0.0f, 0.5f, 1.0f}) {
        Kelto fx(nullptr);
        fx.setParameter(kLfo2Bank, bank);
        for (int32_t index = 0; index < kNumParams; ++index) {
            for (float v : bad) {
                fx.setParameter(index, v);
                ASSERT_GE(fx.core().parameterState().notchCount.load(), 0);
                ASSERT_LE(fx.core().parameterState().notchCount.load(), 32);
                for (int which = 0; which < 2; ++which) {
                    const LfoState& lfo = KeltoCoreProbe::lfo(fx.core())[which];
                    ASSERT_GE(lfo.wave.load(), 0) << index << " " << v;
                    ASSERT_LE(lfo.wave.load(), 95) << index << " " << v;
                }
                for (const auto& beats : fx.core().parameterState().delayBeats) {
                    ASSERT_GT(beats.load(), 0.0);
                    ASSERT_LE(beats.load(), 4.0);
                }
            }
        }
    }
}

}  // namespace
