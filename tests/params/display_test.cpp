// The value texts a host reads for the parameters, their partner rules, and what is left unwritten.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ModuleFixture.h"

using testing_support::newInstance;

namespace {

// The numbers a host uses for the parameters, so they can be passed as the index unchanged. The
// table of names and labels further down relies on the same order.
enum : int {
    FREQ = 0, MIX = 1, NOTCHES = 2, FEEDBACK = 3, LFO1RATE = 4, LFO1AMNT = 5, LFO1WAVE = 6, LFO1BANK = 7,
    LFO1PHSE = 8, LFO1SYNC = 9, LFO2RATE = 10, LFO2AMNT = 11, LFO2WAVE = 12, LFO2BANK = 13, LFO2PHSE = 14,
    LFO2SYNC = 15, RANGE = 16, RINVERT = 17, LRLOCK = 18, DTIMEL = 19, DTIMER = 20, DMIX = 21, DXFADE = 22,
};

// Marks bytes that were not written. A text may contain the same character, as F#/Gb does, so
// displayOf compares the fill only behind the terminator or, when there is none, over the whole
// buffer.
constexpr char kFill = '#';
constexpr size_t kBufferSize = 128;

// The text written for `index`, or nullopt when the buffer was left untouched. Also checks that
// nothing was written past the terminator.
std::optional<std::string> displayOf(host::HostedEffect& fx, int index) {
    char buffer[kBufferSize];
    std::memset(buffer, kFill, sizeof buffer);
    fx.dispatch(effGetParamDisplay, index, 0, buffer);
    // A bounded search, since an untouched buffer has no terminator and strlen would read past its
    // end.
    const void* end = std::memchr(buffer, '\0', sizeof buffer);
    if (!end) {
        // A missing terminator is accepted only if not one byte changed; characters written
        // without a terminator fail here instead of passing as untouched.
        for (char c : buffer) EXPECT_EQ(c, kFill) << "text without terminator for " << index;
        return std::nullopt;
    }
    const size_t length = static_cast<const char*>(end) - buffer;
    // Starts one past the terminator: a text of 3 characters leaves 124 of the 128 bytes that
    // still have to hold the fill.
    for (size_t i = length + 1; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], kFill) << "written past the text";
    return std::string(buffer, length);
}

// A parameter to set beforehand because the text under test depends on it, such as the range for a
// frequency.
struct Setting {
    int index;
    float value;
};

// One line of the table below: once the partners and then the value have been set, the display of
// index must read text.
struct DisplayCase {
    const char* what;
    int index;
    float value;
    std::vector<Setting> partners;  // set before the value
    // Empty means the buffer must stay untouched. This is the answer for a step outside its table:
    // a delay of 2.0 is step trunc(46.5) = 46 of 24, so no text appears, although the derived
    // delay falls back to 1 beat.
    std::optional<std::string> text;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// DisplayCase. Without it a failure would print the bytes of the struct instead of its
// description.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.what; }

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// FREQ shows (2 * value - 1)^3 times 5000 or 10: 0.55 gives 0.001 * 5000 = 5.0, and 0.499 gives
// about -0.00004, which would print as -0.0 without the dead band. A synchronised rate shows the
// reciprocal of its syncRate, so 0.4, step 9 at 0.25, reads 4. In bank 3 the amount spans 12
// semitones, 0.5 being the sixth above C, and the 32 waves divide into 16 octaves and four each of
// fifths, majors, minors and drones.
const DisplayCase kCases[] = {
    // FREQ: cubed, scaled by the range, with a dead band around 0.
    {"freq centre", FREQ, 0.5f, {}, "0.0"},
    {"freq bottom high range", FREQ, 0.0f, {{RANGE, 0.0f}}, "-5000.0"},
    {"freq bottom low range", FREQ, 0.0f, {{RANGE, 1.0f}}, "-10.0"},
    {"freq top high range", FREQ, 1.0f, {{RANGE, 0.0f}}, "5000.0"},
    {"freq top low range", FREQ, 1.0f, {{RANGE, 1.0f}}, "10.0"},
    {"freq 0.55 is 0.001 of 5000", FREQ, 0.55f, {{RANGE, 0.0f}}, "5.0"},
    {"freq just above centre in the dead band", FREQ, 0.501f, {{RANGE, 0.0f}}, "0.0"},
    {"freq just below centre shows no minus", FREQ, 0.499f, {{RANGE, 0.0f}}, "0.0"},
    {"freq with range 0.7 uses the low scale", FREQ, 1.0f, {{RANGE, 0.7f}}, "10.0"},
    {"freq with range 0.3 uses the high scale", FREQ, 1.0f, {{RANGE, 0.3f}}, "5000.0"},
    {"freq with range at 0.5 agrees with the low range", FREQ, 0.0f, {{RANGE, 0.5f}}, "-10.0"},
    // Percent texts.
    {"mix full", MIX, 1.0f, {}, "100.0"},
    {"mix quarter", MIX, 0.25f, {}, "25.0"},
    {"feedback", FEEDBACK, 0.8f, {}, "80.0"},
    {"lfo1 phase", LFO1PHSE, 0.5f, {}, "50.0"},
    {"lfo2 phase", LFO2PHSE, 0.125f, {}, "12.5"},
    {"d-mix", DMIX, 0.0f, {}, "0.0"},
    {"d-xfade", DXFADE, 0.75f, {}, "75.0"},
    {"percent of a value above 1", MIX, 2.0f, {}, "200.0"},
    // NOTCHES.
    {"notches off", NOTCHES, 0.0f, {}, "OFF"},
    {"notches 0.015 still off", NOTCHES, 0.015f, {}, "OFF"},
    {"notches 0.016 is one", NOTCHES, 0.016f, {}, "1"},
    {"notches full", NOTCHES, 1.0f, {}, "32"},
    // LFO rates: step names when synchronised, hertz when free.
    {"rate 0.4 free", LFO1RATE, 0.4f, {{LFO1SYNC, 0.0f}}, "1.608 Hz"},
    {"rate 0.4 synchronised", LFO1RATE, 0.4f, {{LFO1SYNC, 1.0f}}, "4"},
    {"rate top free", LFO1RATE, 1.0f, {{LFO1SYNC, 0.0f}}, "10.00 Hz"},
    {"rate bottom free", LFO1RATE, 0.0f, {{LFO1SYNC, 0.0f}}, "0.010 Hz"},
    {"rate bottom synchronised", LFO1RATE, 0.0f, {{LFO1SYNC, 1.0f}}, "128"},
    {"rate top synchronised", LFO1RATE, 1.0f, {{LFO1SYNC, 1.0f}}, "1/64"},
    {"rate with sync 0.7", LFO1RATE, 0.4f, {{LFO1SYNC, 0.7f}}, "4"},
    {"rate with sync 0.3", LFO1RATE, 0.4f, {{LFO1SYNC, 0.3f}}, "1.608 Hz"},
    {"rate with sync at 0.5 agrees with the engine", LFO1RATE, 0.4f, {{LFO1SYNC, 0.5f}}, "4"},
    {"lfo2 rate follows lfo2 sync, not lfo1's", LFO2RATE, 0.4f, {{LFO1SYNC, 0.0f}, {LFO2SYNC, 1.0f}}, "4"},
    {"lfo2 rate free while lfo1 synchronised", LFO2RATE, 0.4f, {{LFO1SYNC, 1.0f}, {LFO2SYNC, 0.0f}}, "1.608 Hz"},
    {"synchronised rate outside the table", LFO1RATE, 2.0f, {{LFO1SYNC, 1.0f}}, std::nullopt},
    // LFO amounts: percent in banks 1 and 2, root notes in bank 3.
    {"amount in bank 1", LFO1AMNT, 0.5f, {{LFO1BANK, 0.0f}}, "50.0"},
    {"amount in bank 2", LFO1AMNT, 0.5f, {{LFO1BANK, 0.5f}}, "50.0"},
    {"amount 0.5 in bank 3", LFO1AMNT, 0.5f, {{LFO1BANK, 1.0f}}, "F#/Gb"},
    {"amount 0 in bank 3", LFO1AMNT, 0.0f, {{LFO1BANK, 1.0f}}, "C"},
    {"amount 1 in bank 3", LFO1AMNT, 1.0f, {{LFO1BANK, 1.0f}}, "C+1"},
    {"amount ignores the wave", LFO1AMNT, 0.25f, {{LFO1BANK, 0.0f}, {LFO1WAVE, 1.0f}}, "25.0"},
    {"lfo2 amount follows lfo2 bank", LFO2AMNT, 0.5f, {{LFO1BANK, 0.0f}, {LFO2BANK, 1.0f}}, "F#/Gb"},
    {"note outside the table", LFO1AMNT, 2.0f, {{LFO1BANK, 1.0f}}, std::nullopt},
    // LFO waves: the fixed names in banks 1 and 2, the pattern forms in bank 3.
    {"first wave of bank 1", LFO1WAVE, 0.0f, {{LFO1BANK, 0.0f}}, "SINE"},
    {"last wave of bank 1", LFO1WAVE, 1.0f, {{LFO1BANK, 0.0f}}, "ENV"},
    {"first wave of bank 2", LFO1WAVE, 0.0f, {{LFO1BANK, 0.5f}}, "RECT-1"},
    {"last wave of bank 2", LFO1WAVE, 1.0f, {{LFO1BANK, 0.5f}}, "1/F"},
    {"tenth wave of bank 2", LFO1WAVE, 9.0f / 31.0f, {{LFO1BANK, 0.5f}}, "VCS3-1"},
    {"first pattern", LFO1WAVE, 0.0f, {{LFO1BANK, 1.0f}}, "OCTAVE 1"},
    {"tenth pattern", LFO1WAVE, 9.0f / 31.0f, {{LFO1BANK, 1.0f}}, "OCTAVE 10"},
    {"sixteenth pattern", LFO1WAVE, 15.0f / 31.0f, {{LFO1BANK, 1.0f}}, "OCTAVE 16"},
    {"first fifth", LFO1WAVE, 16.0f / 31.0f, {{LFO1BANK, 1.0f}}, "FIFTH 1"},
    {"last fifth", LFO1WAVE, 19.0f / 31.0f, {{LFO1BANK, 1.0f}}, "FIFTH 4"},
    {"first major", LFO1WAVE, 20.0f / 31.0f, {{LFO1BANK, 1.0f}}, "MAJOR 1"},
    {"last minor", LFO1WAVE, 27.0f / 31.0f, {{LFO1BANK, 1.0f}}, "MINOR 4"},
    {"first drone", LFO1WAVE, 28.0f / 31.0f, {{LFO1BANK, 1.0f}}, "DRONE 1"},
    {"last pattern", LFO1WAVE, 1.0f, {{LFO1BANK, 1.0f}}, "DRONE 4"},
    {"lfo2 wave follows lfo2 bank", LFO2WAVE, 1.0f, {{LFO1BANK, 1.0f}, {LFO2BANK, 0.5f}}, "1/F"},
    {"wave beyond the last pattern", LFO1WAVE, 2.0f, {{LFO1BANK, 1.0f}}, std::nullopt},
    {"wave below the first", LFO1WAVE, -1.0f, {{LFO1BANK, 0.0f}}, std::nullopt},
    // Banks, shown from their stored quantised value.
    {"bank 0.2 is the first", LFO1BANK, 0.2f, {}, "1"},
    {"bank 0.5 is the second", LFO1BANK, 0.5f, {}, "2"},
    {"bank 0.9 is the third", LFO1BANK, 0.9f, {}, "3"},
    {"lfo2 bank", LFO2BANK, 0.4f, {}, "2"},
    // Switches.
    {"sync off", LFO1SYNC, 0.3f, {}, "OFF"},
    {"sync on", LFO1SYNC, 0.7f, {}, "ON"},
    {"sync at 0.5 is on", LFO2SYNC, 0.5f, {}, "ON"},
    {"range 0.3 high", RANGE, 0.3f, {}, "HIGH"},
    {"range 0.7 low", RANGE, 0.7f, {}, "LOW"},
    {"range at 0.5 is low", RANGE, 0.5f, {}, "LOW"},
    {"invert below half", RINVERT, 0.3f, {}, "EQUAL"},
    {"invert above half", RINVERT, 0.7f, {}, "OPPOSITE"},
    {"invert at 0.5 is off", RINVERT, 0.5f, {}, "EQUAL"},
    {"lock off", LRLOCK, 0.0f, {}, "OFF"},
    {"lock on", LRLOCK, 1.0f, {}, "ON"},
    {"lock at 0.5 is on", LRLOCK, 0.5f, {}, "ON"},
    // Delay times.
    {"delay left half", DTIMEL, 0.5f, {}, "1 3/4"},
    {"delay left bottom", DTIMEL, 0.0f, {}, "1/64"},
    {"delay right top", DTIMER, 1.0f, {}, "4"},
    {"delay right one third", DTIMER, 5.0f / 23.0f, {}, "1/3"},
    {"delay step outside the table", DTIMEL, 2.0f, {}, std::nullopt},
    {"delay of NaN", DTIMER, kNaN, {}, std::nullopt},
};

class DisplayTest : public ::testing::TestWithParam<DisplayCase> {};

// Each case gets its own instance, so partner values of one case cannot leak into the next.
// Comparing the optionals also covers the untouched case: nullopt equals only nullopt, not an
// empty string.
TEST_P(DisplayTest, ShowsTheText) {
    const DisplayCase& c = GetParam();
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    for (const Setting& s : c.partners) fx->setParameter(s.index, s.value);
    fx->setParameter(c.index, c.value);
    EXPECT_EQ(displayOf(*fx, c.index), c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, DisplayTest, ::testing::ValuesIn(kCases));

TEST(Display, IndexOutsideTheTableWritesNothing) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    // 23 is the first index past the table. Each call must leave the whole buffer alone, so not
    // even an empty string may be written.
    for (int index : {23, 24, -1, 1000, std::numeric_limits<int>::min()}) EXPECT_EQ(displayOf(*fx, index), std::nullopt) << index;
}

// The hosts show the label beside the text; both are fixed per parameter.
TEST(Display, NamesAndLabels) {
    // The position in the array is the parameter index. A fixed label has to serve each form of
    // the text: Beat-Hz covers both the step names and the hertz of an LFO rate, while % stands
    // beside an amount even if bank 3 makes its text a note name.
    struct {
        const char* name;
        const char* label;
    } const expected[] = {
        {"FREQ", "Hz"},       {"MIX", "%"},          {"NOTCHES", ""},      {"FEEDBACK", "%"},    {"LFO1RATE", "Beat-Hz"},
        {"LFO1AMNT", "%"},    {"LFO1WAVE", ""},      {"LFO1BANK", ""},     {"LFO1PHSE", "%"},    {"LFO1SYNC", ""},
        {"LFO2RATE", "Beat-Hz"}, {"LFO2AMNT", "%"},  {"LFO2WAVE", ""},     {"LFO2BANK", ""},     {"LFO2PHSE", "%"},
        {"LFO2SYNC", ""},     {"RANGE", ""},         {"R-INVERT", ""},     {"L/R-LOCK", ""},     {"D-TIME L", "Beat"},
        {"D-TIME R", "Beat"}, {"D-MIX", "%"},        {"D-XFADE", "%"},
    };
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(fx->parameterName(i), expected[i].name) << i;
        EXPECT_EQ(fx->parameterLabel(i), expected[i].label) << i;
    }
}

TEST(Display, NameAndLabelOutsideTheTableWriteNothing) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    for (VstInt32 opcode : {effGetParamName, effGetParamLabel}) {
        for (int index : {23, -1}) {
            // displayOf is tied to the display opcode, so the fill check is written out here for
            // names and labels. Every byte has to survive: an empty string would fail too, because
            // its terminator is a write.
            char buffer[16];
            std::memset(buffer, kFill, sizeof buffer);
            fx->dispatch(opcode, index, 0, buffer);
            for (char c : buffer) EXPECT_EQ(c, kFill) << opcode << " " << index;
        }
    }
}

}  // namespace
