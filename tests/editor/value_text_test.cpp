// The editor's value texts: each converter against the texts it must print, with its context.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "editor/ValueText.h"

namespace {

// Runs six value-to-text converters through one helper, so that a table row needs only a
// converter, a value, a context and the expected text. The enum picks the converter and the helper
// supplies a cleared buffer and, for three of them, the address of an atomic context. One
// parameterized test compares the rows exactly, and two loops then sweep the normal range and
// extreme inputs. The null-context test calls the converters directly, because the helper passes a
// real address to each converter that takes one.
enum class Converter { kPercent, kShift, kRate, kAmount, kNotch, kDelay };

struct TextCase {
    // Becomes the last part of the test's name, so it must be unique and use only letters, digits
    // and underscores.
    const char* name;
    Converter converter;
    float context;  // range, sync or bank; unused by the plain converters
    float value;
    // The whole expected text; "" means that the converter leaves no text.
    const char* text;
};

std::string convert(Converter converter, float value, float contextValue) {
    std::atomic<float> context{contextValue};
    char text[256];
    // Zeroed first, so a converter that writes nothing gives "" instead of stack garbage, which
    // the empty-text cases rely on.
    std::memset(text, 0, sizeof text);
    switch (converter) {
    case Converter::kPercent: percentText(value, text); break;
    case Converter::kShift: shiftText(value, text, &context); break;
    case Converter::kRate: rateText(value, text, &context); break;
    case Converter::kAmount: amountText(value, text, &context); break;
    case Converter::kNotch: notchText(value, text); break;
    case Converter::kDelay: delayText(value, text); break;
    }
    // Copies up to the first zero byte, so the result outlives the local buffer.
    return text;
}

class ValueTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ValueTextTest, PrintsTheExpectedText) {
    const TextCase& c = GetParam();
    // The std::string on the left makes this compare characters; two char pointers would compare
    // addresses.
    EXPECT_EQ(convert(c.converter, c.value, c.context), c.text);
}

// Contexts for the shift and rate rows. Amount rows give their bank as a number: 0 and 0.5 print a
// percentage, 1 a pattern name.
constexpr float kHigh = 0.0f, kLow = 1.0f, kFree = 0.0f, kSynced = 1.0f;

// The high shift rows fit 5000 * (2v - 1)^3: 0.25 gives -0.125 * 5000 = -625, and 0.52 gives
// 0.000064 * 5000 = 0.32. The low range uses 10 instead of 5000, so 0.52 comes to 0.00064 and
// prints as 0.00. The free rate rows fit 0.01 + 9.99 * v^2: 0.4 gives 1.6084, cut to 1.608.
INSTANTIATE_TEST_SUITE_P(
    Converters, ValueTextTest,
    testing::Values(
        TextCase{"percent_zero", Converter::kPercent, 0, 0.0f, "0.000 %"},
        TextCase{"percent_five", Converter::kPercent, 0, 0.05f, "5.000 %"},
        TextCase{"percent_small", Converter::kPercent, 0, 0.0123f, "1.230 %"},
        TextCase{"percent_ten", Converter::kPercent, 0, 0.1f, "10.00 %"},
        TextCase{"percent_cut_not_rounded", Converter::kPercent, 0, 0.333f, "33.29 %"},
        TextCase{"percent_almost_full", Converter::kPercent, 0, 0.999f, "99.90 %"},
        TextCase{"percent_full", Converter::kPercent, 0, 1.0f, "100.0 %"},
        TextCase{"shift_high_bottom", Converter::kShift, kHigh, 0.0f, "-5000.00 Hz"},
        TextCase{"shift_high_quarter", Converter::kShift, kHigh, 0.25f, "-625.00 Hz"},
        TextCase{"shift_high_centre", Converter::kShift, kHigh, 0.5f, "0.00 Hz"},
        TextCase{"shift_high_near_centre", Converter::kShift, kHigh, 0.52f, "0.32 Hz"},
        TextCase{"shift_high_top", Converter::kShift, kHigh, 1.0f, "5000.00 Hz"},
        TextCase{"shift_low_dead_zone", Converter::kShift, kLow, 0.52f, "0.00 Hz"},
        TextCase{"shift_low_small", Converter::kShift, kLow, 0.6f, "0.08 Hz"},
        TextCase{"shift_low_top", Converter::kShift, kLow, 1.0f, "10.00 Hz"},
        TextCase{"shift_below_centre_has_no_negative_zero", Converter::kShift, kHigh, 0.499f, "0.00 Hz"},
        TextCase{"rate_free_bottom", Converter::kRate, kFree, 0.0f, "0.010 Hz"},
        TextCase{"rate_free_default", Converter::kRate, kFree, 0.4f, "1.608 Hz"},
        TextCase{"rate_free_almost_top", Converter::kRate, kFree, 0.9999f, "9.998 Hz"},
        TextCase{"rate_free_top", Converter::kRate, kFree, 1.0f, "10.00 Hz"},
        TextCase{"rate_synced_bottom", Converter::kRate, kSynced, 0.0f, "128 Beats"},
        TextCase{"rate_synced_default", Converter::kRate, kSynced, 0.4f, "4 Beats"},
        TextCase{"rate_synced_centre", Converter::kRate, kSynced, 0.5f, "1 Beat"},
        TextCase{"rate_synced_top", Converter::kRate, kSynced, 1.0f, "1/64 Beat"},
        TextCase{"rate_sync_at_half_counts_as_synced", Converter::kRate, 0.5f, 0.0f, "128 Beats"},
        TextCase{"rate_synced_outside_table", Converter::kRate, kSynced, 1.1f, ""},
        TextCase{"amount_pattern_centre", Converter::kAmount, 1.0f, 0.5f, "F#/Gb"},
        TextCase{"amount_pattern_top", Converter::kAmount, 1.0f, 1.0f, "C+1"},
        TextCase{"amount_wave_bank", Converter::kAmount, 0.5f, 0.5f, "50.00 %"},
        TextCase{"amount_first_bank", Converter::kAmount, 0.0f, 0.05f, "5.000 %"},
        TextCase{"amount_pattern_outside_table", Converter::kAmount, 1.0f, -0.2f, ""},
        TextCase{"notch_off", Converter::kNotch, 0, 0.015f, "OFF"},
        TextCase{"notch_first", Converter::kNotch, 0, 0.016f, "1"},
        TextCase{"notch_all", Converter::kNotch, 0, 1.0f, "32"},
        TextCase{"delay_shortest", Converter::kDelay, 0, 0.0f, "1/64"},
        TextCase{"delay_middle", Converter::kDelay, 0, 0.5f, "1 3/4"},
        TextCase{"delay_longest", Converter::kDelay, 0, 1.0f, "4"},
        TextCase{"delay_step_25_is_empty", Converter::kDelay, 0, 1.1f, ""},
        TextCase{"delay_negative_is_empty", Converter::kDelay, 0, -0.1f, ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Texts for values in [0, 1] stay within 11 characters; the longest is the high-range FREQ at 0.
TEST(ValueText, TextsOfInRangeValuesAreShort) {
    size_t longest = 0;
    // 1001 steps, so both ends, exactly 0 and exactly 1, are included.
    for (int i = 0; i <= 1000; ++i) {
        const float v = static_cast<float>(i) / 1000.0f;
        for (Converter c : {Converter::kPercent, Converter::kShift, Converter::kRate, Converter::kAmount,
                            Converter::kNotch, Converter::kDelay})
            for (float context : {0.0f, 0.5f, 1.0f}) longest = std::max(longest, convert(c, v, context).size());
    }
    // Equality, not an upper bound: the test also fails if the longest text gets shorter.
    EXPECT_EQ(longest, std::strlen("-5000.00 Hz"));
}

// Values no host should send still give a defined text (or none), never undefined behaviour.
TEST(ValueText, UnusualValuesGiveDefinedTexts) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, the infinities and 3.0e9, which is above 2147483647, do not fit a 32-bit int, so
    // converting them to one unchecked would be undefined.
    for (float v : {nan, inf, -inf, 3.0e9f, -3.0e9f}) {
        for (Converter c : {Converter::kPercent, Converter::kShift, Converter::kRate, Converter::kAmount,
                            Converter::kNotch, Converter::kDelay}) {
            // Context 1 selects the low range, the synced rate and the pattern bank, so the table
            // lookups meet these values too.
            std::string text = convert(c, v, 1.0f);
            EXPECT_LT(text.size(), 256u);
        }
    }
    EXPECT_EQ(convert(Converter::kPercent, nan, 0), "");
    // A huge value prints as the full 100 %, while NaN prints nothing.
    EXPECT_EQ(convert(Converter::kPercent, 3.0e9f, 0), "100.0 %");
    EXPECT_EQ(convert(Converter::kDelay, nan, 0), "");
    EXPECT_EQ(convert(Converter::kNotch, nan, 0), "");
}

// A missing context reads as 0: the high range, a free rate, a wave bank.
TEST(ValueText, NullContextReadsAsZero) {
    char text[256] = {};
    // The low range would print 10.00 Hz here, so the text shows which range was taken.
    shiftText(1.0f, text, nullptr);
    EXPECT_STREQ(text, "5000.00 Hz");
    // Cleared between calls so that no characters of the longer previous text can remain behind a
    // shorter one.
    std::memset(text, 0, sizeof text);
    rateText(0.0f, text, nullptr);
    EXPECT_STREQ(text, "0.010 Hz");
    std::memset(text, 0, sizeof text);
    // A pattern bank would print F#/Gb for 0.5.
    amountText(0.5f, text, nullptr);
    EXPECT_STREQ(text, "50.00 %");
}

}  // namespace
