// Host metadata of the parameters: step counts against the texts, and typed texts read back into
// values that show the same text, for every step and a grid of continuous values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "params/ParamMetadata.h"
#include "params/ParamTable.h"
#include "params/Stepping.h"

namespace {

struct Partner {
    int32_t index;
    float value;
};

// A context holding the initial values with the given partners stored over them.
struct Context {
    ParamState state;
    explicit Context(const std::vector<Partner>& partners = {}) {
        for (int32_t k = 0; k < kNumParams; ++k) state.paramValues[k].store(paramTable[k].initial);
        for (const Partner& p : partners) state.paramValues[p.index].store(p.value);
    }
};

std::string textOf(const ParamState& state, int32_t index, float value) {
    char text[kParamDisplaySize];
    std::memset(text, 0, sizeof text);
    formatParameterValue(state, index, value, text);
    return text;
}

std::string describe(int32_t index, const std::vector<Partner>& partners) {
    std::string s = paramTable[index].name;
    for (const Partner& p : partners) s += std::string(" with ") + paramTable[p.index].name + "=" + std::to_string(p.value);
    return s;
}

// A parameter read as `steps` steps under the given partners.
struct SteppedCase {
    int32_t index;
    std::vector<Partner> partners;
    int32_t steps;
};

std::vector<SteppedCase> steppedCases() {
    std::vector<SteppedCase> cases;
    for (int32_t k = 0; k < kNumParams; ++k) {
        const ParamRow& row = paramTable[k];
        if (row.stepping == Stepping::stepped && row.shows == Shows::wave) {
            for (float bank : {0.0f, 0.5f, 1.0f}) cases.push_back({k, {{row.partner, bank}}, row.steps});
        } else if (row.stepping == Stepping::stepped || row.stepping == Stepping::bank) {
            cases.push_back({k, {}, row.steps});
        } else if (row.stepping == Stepping::syncedSteps) {
            for (float on : {0.5f, 1.0f}) cases.push_back({k, {{row.partner, on}}, row.steps});
        } else if (row.stepping == Stepping::noteSteps) {
            cases.push_back({k, {{row.partner, 1.0f}}, row.steps});
        }
    }
    return cases;
}

TEST(ParamMetadata, EveryStepTextReadsBackAsThatStep) {
    for (const SteppedCase& c : steppedCases()) {
        const Context context(c.partners);
        const bool bank = paramTable[c.index].stepping == Stepping::bank;
        for (int32_t step = 0; step < c.steps; ++step) {
            const float value = static_cast<float>(step) / static_cast<float>(c.steps - 1);
            const std::string text = textOf(context.state, c.index, value);
            ASSERT_FALSE(text.empty()) << describe(c.index, c.partners) << " step " << step;
            float parsed = -1.0f;
            ASSERT_TRUE(parseParameterText(context.state, c.index, text.c_str(), parsed))
                << describe(c.index, c.partners) << ": \"" << text << "\"";
            EXPECT_EQ(parsed, value) << describe(c.index, c.partners) << ": \"" << text << "\" is the step's value";
            EXPECT_EQ(textOf(context.state, c.index, parsed), text) << describe(c.index, c.partners);
            if (bank)
                EXPECT_EQ(quantiseBank(parsed), quantiseBank(value));
            else
                EXPECT_EQ(stepIndex(parsed, c.steps), step) << describe(c.index, c.partners) << ": \"" << text << "\"";
        }
    }
}

// The step count a host is told is one less than the number of texts the parameter shows.
TEST(ParamMetadata, StepCountsMatchTheTextsShown) {
    for (int32_t k = 0; k < kNumParams; ++k) {
        const int32_t count = paramStepCount(k);
        const ParamRow& row = paramTable[k];
        if (count == 0) {
            EXPECT_TRUE(row.stepping == Stepping::continuous || row.stepping == Stepping::syncedSteps ||
                        row.stepping == Stepping::noteSteps)
                << row.name << " is told continuous";
            continue;
        }
        const Context context;
        std::set<std::string> texts;
        for (int i = 0; i <= 4096; ++i) texts.insert(textOf(context.state, k, static_cast<float>(i) / 4096.0f));
        EXPECT_EQ(static_cast<int32_t>(texts.size()), count + 1) << row.name;
    }
    // The rates and amounts free and in the wave banks show many more texts than any step count.
    const Context free({{kLfo1Sync, 0.0f}, {kLfo1Bank, 0.5f}});
    std::set<std::string> rates, amounts;
    for (int i = 0; i <= 1000; ++i) {
        rates.insert(textOf(free.state, kLfo1Rate, static_cast<float>(i) / 1000.0f));
        amounts.insert(textOf(free.state, kLfo1Amount, static_cast<float>(i) / 1000.0f));
    }
    EXPECT_GT(rates.size(), 500u);
    EXPECT_GT(amounts.size(), 500u);
    EXPECT_EQ(paramStepCount(-1), -1);
    EXPECT_EQ(paramStepCount(kNumParams), -1);
}

// A parameter read as a real number, under the given partners.
struct ContinuousCase {
    int32_t index;
    std::vector<Partner> partners;
};

const ContinuousCase kContinuousCases[] = {
    {kFreq, {{kRange, 0.0f}}},        {kFreq, {{kRange, 1.0f}}},        {kFreq, {{kRange, 0.5f}}},
    {kMix, {}},                       {kFeedback, {}},                  {kLfo1Phase, {}},
    {kLfo2Phase, {}},                 {kDelayMix, {}},                  {kDelayCrossfade, {}},
    {kLfo1Rate, {{kLfo1Sync, 0.0f}}}, {kLfo2Rate, {{kLfo2Sync, 0.3f}}}, {kLfo1Amount, {{kLfo1Bank, 0.0f}}},
    {kLfo2Amount, {{kLfo2Bank, 0.5f}}},
};

std::vector<float> grid() {
    std::vector<float> values;
    for (int i = 0; i <= 512; ++i) values.push_back(static_cast<float>(i) / 512.0f);
    for (float v : {0.001f, 0.3333333f, 0.4999f, 0.5001f, 0.501f, 0.52f, 0.9999f, 0.99999f, 1.0e-7f}) values.push_back(v);
    return values;
}

TEST(ParamMetadata, ContinuousTextsReadBackToTheSameText) {
    const std::vector<float> values = grid();
    for (const ContinuousCase& c : kContinuousCases) {
        const Context context(c.partners);
        for (float value : values) {
            const std::string text = textOf(context.state, c.index, value);
            float parsed = -1.0f;
            ASSERT_TRUE(parseParameterText(context.state, c.index, text.c_str(), parsed))
                << describe(c.index, c.partners) << ": \"" << text << "\"";
            EXPECT_GE(parsed, 0.0f);
            EXPECT_LE(parsed, 1.0f);
            EXPECT_EQ(textOf(context.state, c.index, parsed), text)
                << describe(c.index, c.partners) << " at " << value << " read back as " << parsed;
        }
    }
}

// The host's text of the stored value is the text of that value.
TEST(ParamMetadata, DisplayOfTheStoredValueIsItsValueText) {
    for (const ContinuousCase& c : kContinuousCases) {
        Context context(c.partners);
        for (float value : {0.0f, 0.37f, 0.5f, 1.0f}) {
            context.state.paramValues[c.index].store(value);
            char display[kParamDisplaySize] = {};
            formatParameterDisplay(context.state, c.index, display);
            EXPECT_EQ(display, textOf(context.state, c.index, value)) << describe(c.index, c.partners);
        }
    }
    // An unquantised bank value shows the bank it will be stored as.
    const Context context;
    EXPECT_EQ(textOf(context.state, kLfo1Bank, 0.3f), "1");
    EXPECT_EQ(textOf(context.state, kLfo1Bank, 0.34f), "2");
    EXPECT_EQ(textOf(context.state, kLfo2Bank, 0.7f), "3");
}

// Texts as people type them.
struct TypedCase {
    int32_t index;
    std::vector<Partner> partners;
    const char* typed;
    const char* shows;  // the text of the value read
};

const TypedCase kTypedCases[] = {
    {kMix, {}, " 50 % ", "50.0"},
    {kMix, {}, "+25", "25.0"},
    {kMix, {}, "12.34%", "12.3"},
    {kMix, {}, "150", "100.0"},
    {kMix, {}, "-3", "0.0"},
    {kFreq, {{kRange, 0.0f}}, "-5000 Hz", "-5000.0"},
    {kFreq, {{kRange, 0.0f}}, "9000", "5000.0"},
    {kFreq, {{kRange, 0.0f}}, "0.5hz", "0.5"},
    {kFreq, {{kRange, 0.0f}}, "0", "0.0"},
    {kFreq, {{kRange, 1.0f}}, "-2.5", "-2.5"},
    {kFreq, {{kRange, 1.0f}}, "5000", "10.0"},
    {kLfo1Rate, {{kLfo1Sync, 0.0f}}, "1.608hz", "1.608 Hz"},
    {kLfo1Rate, {{kLfo1Sync, 0.0f}}, "10", "10.00 Hz"},
    {kLfo1Rate, {{kLfo1Sync, 0.0f}}, "0.001", "0.010 Hz"},
    {kLfo1Rate, {{kLfo1Sync, 0.0f}}, "2.5 Beat-Hz", "2.500 Hz"},
    {kLfo2Rate, {{kLfo2Sync, 1.0f}}, "1/4 Beat", "1/4"},
    {kLfo2Rate, {{kLfo2Sync, 1.0f}}, "128 beats", "128"},
    {kLfo1Amount, {{kLfo1Bank, 1.0f}}, "f#/gb", "F#/Gb"},
    {kLfo1Amount, {{kLfo1Bank, 0.0f}}, "33.3 %", "33.3"},
    {kLfo1Wave, {{kLfo1Bank, 0.0f}}, "s&h-1", "S&H-1"},
    {kLfo1Wave, {{kLfo1Bank, 0.5f}}, "1/F", "1/F"},
    {kLfo2Wave, {{kLfo2Bank, 1.0f}}, "octave 16", "OCTAVE 16"},
    {kLfo2Wave, {{kLfo2Bank, 1.0f}}, "DRONE 4", "DRONE 4"},
    {kLfo1Bank, {}, " 3 ", "3"},
    {kNotches, {}, "0", "OFF"},
    {kNotches, {}, "off", "OFF"},
    {kNotches, {}, "32", "32"},
    {kLfo1Sync, {}, "on", "ON"},
    {kLrLock, {}, "Off", "OFF"},
    {kRange, {}, "low", "LOW"},
    {kRInvert, {}, "Opposite", "OPPOSITE"},
    {kDelayTimeL, {}, "2 1/3 beats", "2 1/3"},
    {kDelayTimeR, {}, "4", "4"},
};

TEST(ParamMetadata, TypedTextsReadAsTheirValues) {
    for (const TypedCase& c : kTypedCases) {
        const Context context(c.partners);
        float parsed = -1.0f;
        ASSERT_TRUE(parseParameterText(context.state, c.index, c.typed, parsed)) << describe(c.index, c.partners)
                                                                                   << ": \"" << c.typed << "\"";
        EXPECT_EQ(textOf(context.state, c.index, parsed), c.shows) << describe(c.index, c.partners) << ": \"" << c.typed
                                                                   << "\"";
    }
}

// Texts that name nothing: rejected, the value left as it was.
struct BadCase {
    int32_t index;
    std::vector<Partner> partners;
    const char* typed;
};

const BadCase kBadCases[] = {
    {kMix, {}, ""},
    {kMix, {}, "   "},
    {kMix, {}, "%"},
    {kMix, {}, "abc"},
    {kMix, {}, "12abc"},
    {kMix, {}, "1 2"},
    {kMix, {}, "nan"},
    {kMix, {}, "inf"},
    {kMix, {}, "1e999"},
    {kMix, {}, "--5"},
    {kFreq, {}, "ON"},
    {kFreq, {}, "Hz"},
    {kNotches, {}, "33"},
    {kNotches, {}, "-1"},
    {kNotches, {}, "1.5"},
    {kNotches, {}, "ONE"},
    {kLfo1Bank, {}, "0"},
    {kLfo1Bank, {}, "4"},
    {kLfo1Bank, {}, "2.5"},
    {kLfo1Rate, {{kLfo1Sync, 1.0f}}, "1/5"},
    {kLfo1Rate, {{kLfo1Sync, 1.0f}}, "1.608 Hz"},
    {kLfo1Rate, {{kLfo1Sync, 0.0f}}, "1/4"},
    {kLfo1Amount, {{kLfo1Bank, 0.0f}}, "C"},
    {kLfo1Amount, {{kLfo1Bank, 1.0f}}, "50"},
    {kLfo1Amount, {{kLfo1Bank, 1.0f}}, "H"},
    {kLfo1Wave, {{kLfo1Bank, 0.0f}}, "OCTAVE 1"},
    {kLfo1Wave, {{kLfo1Bank, 0.0f}}, "1/F"},
    {kLfo1Wave, {{kLfo1Bank, 1.0f}}, "SINE"},
    {kLfo1Wave, {{kLfo1Bank, 1.0f}}, "OCTAVE 17"},
    {kLfo1Wave, {{kLfo1Bank, 1.0f}}, "OCTAVE"},
    {kLfo1Sync, {}, "ONN"},
    {kLfo1Sync, {}, "1"},
    {kRange, {}, "HIGHER"},
    {kRInvert, {}, "SAME"},
    {kDelayTimeL, {}, "5"},
    {kDelayTimeL, {}, "1/5"},
    {kDelayTimeL, {}, "11/4"},
};

TEST(ParamMetadata, TextsNamingNothingAreRejected) {
    constexpr float kUntouched = 0.123f;
    for (const BadCase& c : kBadCases) {
        const Context context(c.partners);
        float value = kUntouched;
        EXPECT_FALSE(parseParameterText(context.state, c.index, c.typed, value)) << describe(c.index, c.partners)
                                                                                << ": \"" << c.typed << "\"";
        EXPECT_EQ(value, kUntouched);
    }
    const Context context;
    float value = kUntouched;
    EXPECT_FALSE(parseParameterText(context.state, kMix, nullptr, value));
    EXPECT_FALSE(parseParameterText(context.state, -1, "50", value));
    EXPECT_FALSE(parseParameterText(context.state, kNumParams, "50", value));
    EXPECT_EQ(value, kUntouched);
}

// Out-of-range indexes write nothing and name nothing.
TEST(ParamMetadata, IndexesOutsideTheTableGiveNothing) {
    const Context context;
    for (int32_t index : {int32_t{-1}, int32_t{kNumParams}, std::numeric_limits<int32_t>::min()}) {
        char text[kParamDisplaySize];
        std::memset(text, '#', sizeof text);
        formatParameterValue(context.state, index, 0.5f, text);
        EXPECT_EQ(text[0], '#');
        EXPECT_STREQ(paramLongName(index), "");
        EXPECT_STREQ(paramGroup(index), "");
        EXPECT_STREQ(paramUnit(index), "");
    }
}

TEST(ParamMetadata, LongNamesAreDistinctAndGroupsNameWhatTheyHold) {
    std::set<std::string> names;
    for (int32_t k = 0; k < kNumParams; ++k) {
        const std::string name = paramLongName(k);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        EXPECT_STREQ(paramUnit(k), paramTable[k].label);
        // An LFO's parameters sit in that LFO's group, and their names say which LFO.
        const ParamRow& row = paramTable[k];
        const bool lfo = std::strncmp(row.name, "LFO", 3) == 0;
        if (lfo) {
            const std::string group = "LFO " + std::to_string(row.channel + 1);
            EXPECT_EQ(paramGroup(k), group) << row.name;
            EXPECT_EQ(name.rfind(group + " ", 0), 0u) << name;
        } else {
            EXPECT_EQ(std::string(paramGroup(k)).rfind("LFO", 0), std::string::npos) << row.name;
        }
    }
}

}  // namespace
