// Formatting of the host's parameter value texts, for the stored values or any other.
#include "params/ParamDisplay.h"

#include <cstdio>
#include <cstring>

#include "params/ParamTable.h"
#include "params/Stepping.h"
#include "params/TextTables.h"
#include "params/WaveNames.h"

namespace {

// Turns a parameter value into its host text by switching on the row's display kind, reading a
// partner parameter from the state where the meaning depends on one. Formatting goes into a local
// buffer first, and the caller's buffer is written only when a text was produced. The stored-value
// entry point just loads the value and takes the same path.
constexpr auto relaxed = std::memory_order_relaxed;

using Text = char[kParamDisplaySize];

void percent(float x, Text out) { std::snprintf(out, kParamDisplaySize, "%.1f", static_cast<double>(x * 100.0f)); }

// The step is checked before it indexes `names`, so a value outside the table returns false and
// leaves `out` as it was.
bool tableText(const char* const* names, int32_t size, float x, Text out) {
    const int32_t step = stepIndex(x, size);
    if (!isStepInTable(step, size)) return false;
    std::snprintf(out, kParamDisplaySize, "%s", names[step]);
    return true;
}

bool switchText(bool on, const char* offText, const char* onText, Text out) {
    std::snprintf(out, kParamDisplaySize, "%s", on ? onText : offText);
    return true;
}

// Fills `out`; false when there is nothing to show.
bool format(const ParamState& state, const ParamRow& row, float x, Text out) {
    // Called only in the cases whose rows name a partner; for other rows `partner` is -1 and would
    // index before the array.
    const auto partner = [&] { return state.paramValues[row.partner].load(relaxed); };
    switch (row.shows) {
    case Shows::shift: {
        const float scale = partner() >= 0.5f ? kLowRangeHz : kHighRangeHz;
        const float c = 2.0f * x - 1.0f;
        // With x = 0.75 in the high range, c is 0.5 and v is 0.125 * 5000 = 625.0.
        float v = c * c * c * scale;
        if (-kShiftDeadBand < v && v < kShiftDeadBand) v = 0.0f;
        std::snprintf(out, kParamDisplaySize, "%.1f", static_cast<double>(v));
        return true;
    }
    case Shows::percent:
        percent(x, out);
        return true;
    case Shows::notches: {
        // Not held to 0-32 as the engine's notchCount is, so a value above 1 shows its own larger
        // count.
        const int32_t k = truncSaturated(stepSum(x, row.steps), 0);
        if (k == 0)
            std::snprintf(out, kParamDisplaySize, "OFF");
        else
            std::snprintf(out, kParamDisplaySize, "%d", static_cast<int>(k));
        return true;
    }
    case Shows::rate: {
        if (partner() >= 0.5f) return tableText(syncRateNames, kBeatSteps, x, out);
        // The default 0.4 gives 0.16 * 9.99 + 0.01, shown as "1.608 Hz".
        const float hz = x * x * kRateSpanHz + kRateFloorHz;
        if (hz > kTopRateHz)
            std::snprintf(out, kParamDisplaySize, "10.00 Hz");
        else
            std::snprintf(out, kParamDisplaySize, "%.3f Hz", static_cast<double>(hz));
        return true;
    }
    case Shows::amount:
        if (partner() < kNoteBankFrom) {
            percent(x, out);
            return true;
        }
        return tableText(noteNames, kNumNotes, x, out);
    case Shows::wave:
        // The limits lie one beyond each end of the wave indexes, so a sum out of range is not
        // shown as the first or last wave.
        return formatWaveName(truncClamped(combinedWaveSum(partner(), x), -1, kNumWaves, -1), out,
                              kParamDisplaySize);
    case Shows::bank:
        // Truncation turns 0, 0.5 and 1 (sums 1.5, 2.5 and 3.5) into 1, 2 and 3.
        std::snprintf(out, kParamDisplaySize, "%d", static_cast<int>(truncSaturated(2.0f * x + 1.5f, 0)));
        return true;
    case Shows::onOff:
        return switchText(x >= 0.5f, "OFF", "ON", out);
    case Shows::range:
        return switchText(x >= 0.5f, "HIGH", "LOW", out);
    case Shows::invert:
        return switchText(x > 0.5f, "EQUAL", "OPPOSITE", out);
    case Shows::delayBeats:
        return tableText(delayBeatNames, kBeatSteps, x, out);
    }
    return false;
}

}  // namespace

void formatParameterValue(const ParamState& context, int32_t index, float value, char* text) {
    if (!text || !isParamIndex(index)) return;
    const ParamRow& row = paramTable[index];
    // Stored bank values are quantised already, so for them this changes nothing.
    if (row.stepping == Stepping::bank) value = quantiseBank(value);
    Text out{};
    // Copies only the text and its terminator, so the rest of the host's buffer stays untouched.
    if (format(context, row, value, out)) std::memcpy(text, out, std::strlen(out) + 1);
}

void formatParameterDisplay(const ParamState& state, int32_t index, char* text) {
    if (!isParamIndex(index)) return;
    formatParameterValue(state, index, state.paramValues[index].load(relaxed), text);
}
