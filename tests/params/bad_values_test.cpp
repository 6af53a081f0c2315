// Values no host should send (NaN, infinities, huge and out-of-range numbers) through the module:
// stored as given, every text defined and bounded. Run under UBSan this also catches any
// undefined conversion they would cause.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/support/ModuleFixture.h"

using testing_support::newInstance;

namespace {

constexpr int kParams = 23;
constexpr size_t kMaxText = 24;  // terminator included
constexpr char kFill = '#';

const float kBadValues[] = {
    std::numeric_limits<float>::quiet_NaN(),
    -std::numeric_limits<float>::quiet_NaN(),
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    1e30f,
    -1e30f,
    std::numeric_limits<float>::max(),
    -1.0f,
    2.0f,
};

bool isBank(int index) { return index == 7 || index == 13; }

// What a bank parameter stores for a value: its quantised form, NaN counting as the top bank.
float quantisedBank(float v) {
    if (v < 0.3333333f) return 0.0f;
    if (v < 0.6666667f) return 0.5f;
    return 1.0f;
}

void expectBoundedTexts(host::HostedEffect& fx, const char* context) {
    for (int k = 0; k < kParams; ++k) {
        char buffer[128];
        std::memset(buffer, kFill, sizeof buffer);
        fx.dispatch(effGetParamDisplay, k, 0, buffer);
        const void* end = std::memchr(buffer, '\0', sizeof buffer);
        if (!end) {
            // Nothing written at all is the answer for a step outside its table.
            for (char c : buffer) ASSERT_EQ(c, kFill) << context << " text of " << k;
            continue;
        }
        const size_t length = static_cast<const char*>(end) - buffer;
        EXPECT_LT(length, kMaxText) << context << " text of " << k << ": " << buffer;
        for (size_t i = length + 1; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], kFill) << context << " text of " << k;
    }
}

// The programs whose partner states differ: fresh (synchronised, bank 1), 8 (free, low range),
// 7 (note-pattern bank on LFO 1 and 2).
class BadValueSweep : public ::testing::TestWithParam<int> {};

TEST_P(BadValueSweep, EveryParameterStoresTheValueAndEveryTextStaysDefined) {
    const int program = GetParam();
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->start();
    for (int index = 0; index < kParams; ++index) {
        for (float bad : kBadValues) {
            if (program >= 0) fx->setProgram(program);
            fx->setParameter(index, bad);
            const float expected = isBank(index) ? quantisedBank(bad) : bad;
            EXPECT_EQ(std::bit_cast<uint32_t>(fx->getParameter(index)), std::bit_cast<uint32_t>(expected))
                << "parameter " << index << " value " << bad;
            const std::string context = "parameter " + std::to_string(index) + " = " + std::to_string(bad);
            expectBoundedTexts(*fx, context.c_str());
        }
    }
    // The instance still works normally afterwards.
    fx->setProgram(1);
    EXPECT_EQ(fx->getParameter(0), 0.6f);
    EXPECT_EQ(fx->parameterDisplay(16), "HIGH");
}

INSTANTIATE_TEST_SUITE_P(Contexts, BadValueSweep, ::testing::Values(-1, 7, 8));

// A handful of bad values whose texts follow directly from the rules.
TEST(BadValues, TextsOfSomeOutOfRangeValues) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->setParameter(1, -1.0f);
    EXPECT_EQ(fx->parameterDisplay(1), "-100.0");
    fx->setParameter(2, 2.0f);
    EXPECT_EQ(fx->parameterDisplay(2), "64");  // trunc(64.5), as the rule reads it
    fx->setParameter(16, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(fx->parameterDisplay(16), "HIGH");  // NaN is not on: the high range stays in use
    fx->setParameter(17, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(fx->parameterDisplay(17), "EQUAL");
    fx->setParameter(18, std::numeric_limits<float>::infinity());
    EXPECT_EQ(fx->parameterDisplay(18), "ON");
}

}  // namespace
