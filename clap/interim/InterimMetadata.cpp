// Until the parameter metadata lands: the CLAP shell's long names, groups, step counts and value texts.
#include "clap/interim/InterimMetadata.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "params/ParamDerivation.h"
#include "params/ParamDisplay.h"
#include "params/ParamTable.h"

namespace {

struct Naming {
    const char* longName;
    const char* group;
};

// The position of a row is its parameter index, so index 16 finds Range, back in Shifter after
// both LFO groups. The name functions below return these literals' pointers directly. One row too
// few would still compile and leave null pointers at the end.
constexpr Naming kNaming[kNumParams] = {
    {"Frequency", "Shifter"},       {"Mix", "Shifter"},           {"Notches", "Shifter"},
    {"Feedback", "Delay"},          {"LFO 1 Rate", "LFO 1"},      {"LFO 1 Amount", "LFO 1"},
    {"LFO 1 Wave", "LFO 1"},        {"LFO 1 Bank", "LFO 1"},      {"LFO 1 Phase", "LFO 1"},
    {"LFO 1 Sync", "LFO 1"},        {"LFO 2 Rate", "LFO 2"},      {"LFO 2 Amount", "LFO 2"},
    {"LFO 2 Wave", "LFO 2"},        {"LFO 2 Bank", "LFO 2"},      {"LFO 2 Phase", "LFO 2"},
    {"LFO 2 Sync", "LFO 2"},        {"Range", "Shifter"},         {"R-Invert", "Stereo"},
    {"L/R Lock", "Stereo"},         {"Delay Time L", "Delay"},    {"Delay Time R", "Delay"},
    {"Delay Mix", "Delay"},         {"Delay Crossfade", "Delay"},
};

bool isIndex(int32_t index) { return index >= 0 && index < kNumParams; }

// The text `value` would show with the context's partners.
void textOf(const ParamState& context, int32_t index, float value, char* text) {
    // Formatting works on a private copy because the set below writes into the state it is given,
    // while the context is const. The fields are copied one by one since atomics cannot be copied
    // as a whole.
    ParamState copy;
    for (int32_t k = 0; k < kNumParams; ++k)
        copy.paramValues[k].store(context.paramValues[k].load(std::memory_order_relaxed), std::memory_order_relaxed);
    for (int c = 0; c < 2; ++c) {
        copy.displaySync[c].store(context.displaySync[c].load(std::memory_order_relaxed), std::memory_order_relaxed);
        copy.displayBank[c].store(context.displayBank[c].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    copy.displayRange.store(context.displayRange.load(std::memory_order_relaxed), std::memory_order_relaxed);
    // Stored as a set would store it (a bank quantised), with the display context it derives.
    setParameterValue(copy, nullptr, 0.0, nullptr, index, value);
    text[0] = 0;
    formatParameterDisplay(copy, index, text);
}

}  // namespace

const char* paramLongName(int32_t index) { return isIndex(index) ? kNaming[index].longName : ""; }
const char* paramUnit(int32_t index) { return isIndex(index) ? paramTable[index].label : ""; }
const char* paramGroupPath(int32_t index) { return isIndex(index) ? kNaming[index].group : ""; }

// Counts the intervals between positions, so a row with two steps gives 1. Zero stands for a row
// with any other stepping and for an index outside the table.
int32_t paramStepCount(int32_t index) {
    if (!isIndex(index)) return 0;
    const ParamRow& row = paramTable[index];
    return row.stepping == Stepping::stepped || row.stepping == Stepping::bank ? row.steps - 1 : 0;
}

void formatParameterValue(const ParamState& context, int32_t index, float value, char* text) {
    if (!text) return;
    text[0] = 0;
    if (isIndex(index)) textOf(context, index, value, text);
}

// A step's own text first (switches, names, notes), then a number found by halving the range,
// as every numeric text grows with the value.
bool parseParameterText(const ParamState& context, int32_t index, const char* text, float& value) {
    if (!isIndex(index) || !text) return false;
    char shown[kParamDisplaySize + 8];
    const int32_t steps = paramTable[index].steps;
    for (int32_t s = 0; s < steps; ++s) {
        // Spreads the steps evenly over 0 to 1 with both ends included: 5 steps give 0, 0.25, 0.5,
        // 0.75 and 1.
        const float candidate = static_cast<float>(s) / static_cast<float>(steps - 1);
        textOf(context, index, candidate, shown);
        if (strcasecmp(shown, text) == 0) {
            value = candidate;
            return true;
        }
    }
    char* end = nullptr;
    const double wanted = std::strtod(text, &end);
    // Text without a leading number is refused, and so are the infinities and NaN that strtod
    // accepts. Trailing characters pass, so a number followed by a unit is still read.
    if (end == text || !std::isfinite(wanted)) return false;
    if (paramTable[index].stepping == Stepping::stepped || paramTable[index].stepping == Stepping::bank) return false;
    float low = 0.0f, high = 1.0f;
    // Low moves up while its text reads below the wanted number, otherwise high moves down; the
    // ends 0 and 1 themselves are not tested here. After 40 halvings the two are about 1e-12 apart
    // or neighbouring floats.
    for (int i = 0; i < 40; ++i) {
        const float middle = 0.5f * (low + high);
        textOf(context, index, middle, shown);
        const double at = std::strtod(shown, nullptr);
        // "-0.0" lies below "0.0".
        if (at < wanted || (at == wanted && std::signbit(at) && !std::signbit(wanted)))
            low = middle;
        else
            high = middle;
    }
    textOf(context, index, low, shown);
    const double lowText = std::strtod(shown, nullptr);
    textOf(context, index, high, shown);
    const double highText = std::strtod(shown, nullptr);
    // Shown texts are rounded, so the wanted number may fall between two of them: for 3.14 with
    // 3.1 at low and 3.2 at high, the distances 0.04 and 0.06 pick low. A tie picks high.
    value = std::fabs(highText - wanted) <= std::fabs(lowText - wanted) ? high : low;
    return true;
}
