// Long names, groups, step counts and the reading of typed value texts back into values.
#include "params/ParamMetadata.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "params/ParamTable.h"
#include "params/Stepping.h"
#include "params/TextTables.h"
#include "params/WaveNames.h"

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// Units a typed text may end with; the longest first, so "Beats" is not read as "Beat" + "s".
constexpr std::string_view kUnitSuffixes[] = {"Beat-Hz", "Beats", "Beat", "Hz", "%"};

// Shifts from -0.05 to the dead band's -0.01 print as "-0.0"; one in their middle shows it.
constexpr double kNegativeZeroShiftHz = -0.03;
// How far from the computed value the search for one with the exact text goes, in floats.
constexpr int kNeighbourSearch = 64;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The text without blanks around it and without one trailing unit.
std::string_view withoutUnit(std::string_view s) {
    s = trimmed(s);
    for (std::string_view unit : kUnitSuffixes) {
        if (s.size() > unit.size() && equalsIgnoringCase(s.substr(s.size() - unit.size()), unit)) {
            return trimmed(s.substr(0, s.size() - unit.size()));
        }
    }
    return s;
}

// A finite decimal number filling the whole text ("+" allowed, as people type it).
bool readNumber(std::string_view s, double& number) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), number);
    return error == std::errc{} && end == s.data() + s.size() && std::isfinite(number);
}

// The step whose name is `s`, or -1.
int32_t findName(const char* const* names, int32_t count, std::string_view s) {
    for (int32_t k = 0; k < count; ++k)
        if (equalsIgnoringCase(s, names[k])) return k;
    return -1;
}

float stepValue(int32_t step, int32_t steps) { return static_cast<float>(step) / static_cast<float>(steps - 1); }

bool sameText(const ParamState& context, int32_t index, float value, const char* wanted) {
    char text[kParamDisplaySize] = {};
    formatParameterValue(context, index, value, text);
    return std::strcmp(text, wanted) == 0;
}

// `estimate` (limited to [0, 1]) or, when its text is not `wanted`, the nearest float within
// kNeighbourSearch steps whose text is: the inverse formulas are exact in real numbers, and the
// single-precision forward formulas can round a value onto the neighbouring text.
float valueShowing(const ParamState& context, int32_t index, double estimate, const char* wanted) {
    float x = estimate <= 0.0 ? 0.0f : estimate >= 1.0 ? 1.0f : static_cast<float>(estimate);
    if (sameText(context, index, x, wanted)) return x;
    float up = x, down = x;
    for (int i = 0; i < kNeighbourSearch; ++i) {
        up = std::nextafter(up, 2.0f);
        down = std::nextafter(down, -1.0f);
        if (up <= 1.0f && sameText(context, index, up, wanted)) return up;
        if (down >= 0.0f && sameText(context, index, down, wanted)) return down;
    }
    return x;
}

// The wave of the current bank whose name is `s`, as that bank's 32-step wave value.
bool readWave(float bank, std::string_view s, float& value) {
    const int32_t first = truncClamped(combinedWaveSum(bank, 0.0f), 0, kNumWaves, 0);
    for (int32_t step = 0; step < 32; ++step) {
        char name[kParamDisplaySize] = {};
        if (formatWaveName(first + step, name, sizeof name) && equalsIgnoringCase(s, name)) {
            value = stepValue(step, 32);
            return true;
        }
    }
    return false;
}

bool readSwitch(std::string_view s, const char* offText, const char* onText, float& value) {
    if (equalsIgnoringCase(s, offText)) value = 0.0f;
    else if (equalsIgnoringCase(s, onText)) value = 1.0f;
    else return false;
    return true;
}

// The estimate for a continuous text showing `number`, in the parameter's own formula inverted.
double continuousEstimate(Shows shows, float partner, double number) {
    switch (shows) {
    case Shows::shift: {
        const double scale = partner >= 0.5f ? kLowRangeHz : kHighRangeHz;  // widened exactly
        return (std::cbrt(number / scale) + 1.0) / 2.0;
    }
    case Shows::rate:
        return number <= kRateFloorHz ? 0.0 : std::sqrt((number - kRateFloorHz) / static_cast<double>(kRateSpanHz));
    default:  // percent
        return number / 100.0;
    }
}

// The text the parameter prints for a display number, in the forms of params/ParamDisplay.cpp.
void numberText(Shows shows, double number, char* out) {
    if (shows != Shows::rate)
        std::snprintf(out, kParamDisplaySize, "%.1f", number);
    else if (number > static_cast<double>(kTopRateHz))
        std::snprintf(out, kParamDisplaySize, "10.00 Hz");
    else
        std::snprintf(out, kParamDisplaySize, "%.3f Hz", number);
}

bool readContinuous(const ParamState& context, int32_t index, Shows shows, float partner, std::string_view s,
                    float& value) {
    double number = 0.0;
    if (!readNumber(s, number)) return false;
    char wanted[kParamDisplaySize] = {};
    numberText(shows, number, wanted);
    const bool negativeZero = number == 0.0 && std::signbit(number);
    const double shown = shows == Shows::shift && negativeZero ? kNegativeZeroShiftHz : number;
    value = valueShowing(context, index, continuousEstimate(shows, partner, shown), wanted);
    return true;
}

}  // namespace

const char* paramLongName(int32_t index) { return isParamIndex(index) ? paramMetadata[index].longName : ""; }

const char* paramGroup(int32_t index) { return isParamIndex(index) ? paramMetadata[index].group : ""; }

const char* paramUnit(int32_t index) { return isParamIndex(index) ? paramTable[index].label : ""; }

int32_t paramStepCount(int32_t index) {
    if (!isParamIndex(index)) return -1;
    const ParamRow& row = paramTable[index];
    switch (row.stepping) {
    case Stepping::stepped:
    case Stepping::bank:
        return row.steps - 1;
    case Stepping::continuous:
    case Stepping::syncedSteps:
    case Stepping::noteSteps:
        return 0;
    }
    return 0;
}

bool parseParameterText(const ParamState& context, int32_t index, const char* text, float& value) {
    if (!text || !isParamIndex(index)) return false;
    const ParamRow& row = paramTable[index];
    const std::string_view s = withoutUnit(text);
    const float partner = row.partner >= 0 ? context.paramValues[row.partner].load(relaxed) : 0.0f;
    float parsed = 0.0f;
    bool ok = false;
    switch (row.shows) {
    case Shows::shift:
    case Shows::percent:
        ok = readContinuous(context, index, row.shows, partner, s, parsed);
        break;
    case Shows::rate:
        if (partner >= 0.5f) {
            const int32_t step = findName(syncRateNames, kBeatSteps, s);
            ok = step >= 0;
            if (ok) parsed = stepValue(step, kBeatSteps);
        } else {
            ok = readContinuous(context, index, row.shows, partner, s, parsed);
        }
        break;
    case Shows::amount:
        if (partner >= kNoteBankFrom) {
            const int32_t step = findName(noteNames, kNumNotes, s);
            ok = step >= 0;
            if (ok) parsed = stepValue(step, kNumNotes);
        } else {
            ok = readContinuous(context, index, Shows::percent, partner, s, parsed);
        }
        break;
    case Shows::wave:
        ok = readWave(partner, s, parsed);
        break;
    case Shows::notches: {
        double number = 0.0;
        if (equalsIgnoringCase(s, "OFF")) {
            ok = true;
        } else if (readNumber(s, number) && number == std::floor(number) && number >= 0.0 && number < row.steps) {
            parsed = stepValue(static_cast<int32_t>(number), row.steps);
            ok = true;
        }
        break;
    }
    case Shows::bank: {
        double number = 0.0;
        ok = readNumber(s, number) && (number == 1.0 || number == 2.0 || number == 3.0);
        if (ok) parsed = stepValue(static_cast<int32_t>(number) - 1, row.steps);
        break;
    }
    case Shows::onOff:
        ok = readSwitch(s, "OFF", "ON", parsed);
        break;
    case Shows::range:
        ok = readSwitch(s, "HIGH", "LOW", parsed);
        break;
    case Shows::invert:
        ok = readSwitch(s, "EQUAL", "OPPOSITE", parsed);
        break;
    case Shows::delayBeats: {
        const int32_t step = findName(delayBeatNames, kBeatSteps, s);
        ok = step >= 0;
        if (ok) parsed = stepValue(step, kBeatSteps);
        break;
    }
    }
    if (ok) value = parsed;
    return ok;
}
