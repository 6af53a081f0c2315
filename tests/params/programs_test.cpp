// Program selection, edits kept per program, and program names as a host sees them.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ModuleFixture.h"

using testing_support::newInstance;

namespace {

// Drives freshly created hosted instances as a host would and checks the selected program, its
// values, its name and the calls sent back. Each test makes its own instance, so nothing carries
// over from one test to the next. Values are compared by exact float equality, often against a
// snapshot taken before the call. Buffers handed to raw opcodes are first filled with a marker,
// which separates bytes the effect wrote from bytes it left alone.
constexpr int kParams = 23;
constexpr char kFill = '#';

std::vector<float> allValues(host::HostedEffect& fx) {
    std::vector<float> values;
    for (int k = 0; k < kParams; ++k) values.push_back(fx.getParameter(k));
    return values;
}

class IgnoredProgramIndex : public ::testing::TestWithParam<VstIntPtr> {};

TEST_P(IgnoredProgramIndex, ChangesNeitherProgramNorValues) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->setProgram(3);
    fx->setParameter(0, 0.9f);
    // Taken after the edit, so a rejected index must keep the edited value as well as the
    // selection.
    const std::vector<float> before = allValues(*fx);
    fx->dispatch(effSetProgram, 0, GetParam());
    EXPECT_EQ(fx->program(), 3);
    EXPECT_EQ(allValues(*fx), before);
    EXPECT_EQ(fx->programName(), "Left Up, Right Down");
}

// 32 is the first index past the bank, whose last entry is 31. The low 32 bits of 1 << 32 are
// zero, so narrowing the value before the range check would select program 0.
INSTANTIATE_TEST_SUITE_P(OutOfRange, IgnoredProgramIndex, ::testing::Values(32, 33, -1, 1000, VstIntPtr{1} << 32));

TEST(Programs, SelectingProgramFiveAppliesItsWaveAndLock) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->setProgram(5);
    // Compared as bits because the decimal is rounded. In the reference model index 6 picks a
    // wave: 0.135417 * 31 + 0.5 is 4.698, so wave 4 while the bank value is 0.
    EXPECT_EQ(std::bit_cast<uint32_t>(fx->getParameter(6)), 0x3E0AAAC1u);  // 0.135417
    EXPECT_EQ(fx->getParameter(18), 1.0f);
}

TEST(Programs, SelectingProgramEightAppliesItsRangeAndName) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->setProgram(8);
    EXPECT_EQ(fx->programName(), "Atmos");
    EXPECT_EQ(fx->getParameter(16), 1.0f);
}

TEST(Programs, EditsStayWithTheirProgram) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->setProgram(3);
    fx->setParameter(4, 0.9f);
    fx->setProgram(4);
    EXPECT_EQ(fx->getParameter(4), 0.4f);  // program 4's own value
    // Coming back must show the edit. Reloading the initial value would give 0.4, as the second
    // instance below does.
    fx->setProgram(3);
    EXPECT_EQ(fx->getParameter(4), 0.9f);
    // Another instance has its own bank.
    auto other = newInstance();
    ASSERT_TRUE(other);
    other->setProgram(3);
    EXPECT_EQ(other->getParameter(4), 0.4f);
}

TEST(Programs, BankValueReadsBackQuantised) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->setProgram(2);
    // The pairs sit just on either side of the two thresholds; a value equal to a threshold
    // belongs to the upper level.
    struct {
        float set, stored;
    } const cases[] = {{0.4f, 0.5f}, {0.3333332f, 0.0f}, {0.3333333f, 0.5f}, {0.6666666f, 0.5f}, {0.6666667f, 1.0f}, {0.9f, 1.0f}};
    for (int index : {7, 13}) {
        for (const auto& c : cases) {
            fx->setParameter(index, c.set);
            EXPECT_EQ(fx->getParameter(index), c.stored) << index << " set to " << c.set;
        }
    }
}

TEST(Programs, SettingIndex23ChangesNothing) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->setProgram(7);
    const std::vector<float> before = allValues(*fx);
    fx->setParameter(23, 0.3f);
    fx->setParameter(-1, 0.3f);
    EXPECT_EQ(allValues(*fx), before);
    EXPECT_EQ(fx->getParameter(23), 0.0f);
    EXPECT_EQ(fx->getParameter(-1), 0.0f);
    // Leaving and returning reloads program 7 from the bank, so a stray write into the stored
    // values would show here even if the live ones looked right.
    fx->setProgram(0);
    fx->setProgram(7);
    EXPECT_EQ(allValues(*fx), before);
}

struct NameCase {
    std::string given;
    std::string kept;
};

class ProgramNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProgramNameTest, IsKeptUpTo24Characters) {
    const NameCase& c = GetParam();
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->setProgram(6);
    std::string given = c.given;
    fx->dispatch(effSetProgramName, 0, 0, given.data());
    EXPECT_EQ(fx->programName(), c.kept);
    // Starts false, so only the call can make it true.
    bool found = false;
    EXPECT_EQ(fx->programNameIndexed(6, &found), c.kept);
    EXPECT_TRUE(found);
    // The host's buffer gets the name and one zero, nothing beyond.
    char buffer[40];
    std::memset(buffer, kFill, sizeof buffer);
    fx->dispatch(effGetProgramName, 0, 0, buffer);
    EXPECT_EQ(buffer[c.kept.size()], '\0');
    // For a 24 character name the text fills bytes 0 to 23, the zero is byte 24, and bytes 25 to
    // 39 must still hold the marker.
    for (size_t i = c.kept.size() + 1; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], kFill) << i;
    // Other programs keep their names.
    EXPECT_EQ(fx->programNameIndexed(5), "32-Bar Sweep");
    EXPECT_EQ(fx->programNameIndexed(7), "Circulation");
}

// Lengths 23, 24 and 25 surround the limit. The last name is cut right after a space, and that
// space is kept.
INSTANTIATE_TEST_SUITE_P(
    Names, ProgramNameTest,
    ::testing::Values(NameCase{"", ""}, NameCase{"Short", "Short"},
                      NameCase{"Exactly twenty-three ch", "Exactly twenty-three ch"},
                      NameCase{"Exactly twenty-four char", "Exactly twenty-four char"},
                      NameCase{"Exactly twenty-five chars", "Exactly twenty-five char"},
                      NameCase{"A thirty character long name!", "A thirty character long "}));

TEST(ProgramNames, IndexedOutsideTheBankAnswersFalseAndWritesNothing) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    for (VstInt32 index : {32, -1, 1 << 30}) {
        char buffer[40];
        std::memset(buffer, kFill, sizeof buffer);
        EXPECT_EQ(fx->dispatch(effGetProgramNameIndexed, index, 0, buffer), 0) << index;
        for (char c : buffer) EXPECT_EQ(c, kFill) << index;
    }
    bool found = true;
    EXPECT_EQ(fx->programNameIndexed(31, &found), "Vibrato-3");
    EXPECT_TRUE(found);
}

TEST(ProgramNames, NullBuffersAreIgnored) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    // Index 0 is valid, so the null buffer alone accounts for the answer 0.
    EXPECT_EQ(fx->dispatch(effGetProgramNameIndexed, 0, 0, nullptr), 0);
    fx->dispatch(effGetProgramName, 0, 0, nullptr);
    fx->dispatch(effSetProgramName, 0, 0, nullptr);
    fx->dispatch(effGetParamDisplay, 0, 0, nullptr);
    fx->dispatch(effGetParamName, 0, 0, nullptr);
    fx->dispatch(effGetParamLabel, 0, 0, nullptr);
    EXPECT_EQ(fx->programName(), "Rodudi Rovar");
}

}  // namespace

namespace {

// Program loading sets every parameter, but the host did not ask for automation and gets none.
TEST(Programs, SelectingAProgramSendsNoAutomation) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    // Drops whatever was recorded while the instance was being set up.
    fx->clearCalls();
    fx->setProgram(9);
    fx->setParameter(0, 0.3f);
    EXPECT_TRUE(fx->calls(audioMasterAutomate).empty());
    // Shows that program 9 really was loaded, so the empty call list does not come from a load
    // that never happened.
    EXPECT_EQ(fx->getParameter(2), 0.7275f);
}

}  // namespace
