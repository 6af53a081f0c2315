// Reading normalised values as steps: the single-precision step rule and conversions to integers
// that are defined for every float (saturating, NaN handled), so no out-of-range value is UB.
#pragma once

#include <cstdint>

// trunc(v) limited to [lo, hi]; NaN gives nanValue. Equal to clamp(trunc(v), lo, hi) wherever
// trunc(v) is finite.
constexpr int32_t truncClamped(float v, int32_t lo, int32_t hi, int32_t nanValue) {
    if (v != v) return nanValue;
    if (v <= static_cast<float>(lo)) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    return static_cast<int32_t>(v);
}

// trunc(v) saturated to the int32 range; NaN gives nanValue.
constexpr int32_t truncSaturated(float v, int32_t nanValue) {
    if (v != v) return nanValue;
    if (v <= -2147483648.0f) return INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// v * (steps - 1) + 0.5 in single precision: the number whose truncation is the step.
constexpr float stepSum(float v, int32_t steps) { return v * static_cast<float>(steps - 1) + 0.5f; }

// The step of a parameter with `steps` steps. Values inside [0, 1] give 0 .. steps - 1; any other
// value (NaN included) may give -1 or `steps`, which every caller treats as outside its table.
constexpr int32_t stepIndex(float v, int32_t steps) { return truncClamped(stepSum(v, steps), -1, steps, -1); }

constexpr bool isStepInTable(int32_t step, int32_t steps) { return step >= 0 && step < steps; }

// The stored form of an LFO bank value: 0, 0.5 or 1 (comparisons in single precision; NaN gives 1).
constexpr float quantiseBank(float value) {
    if (value < 0.3333333f) return 0.0f;
    if (value < 0.6666667f) return 0.5f;
    return 1.0f;
}

// bank * 64 + wave * 31 + 0.5 in single precision: truncated, the combined wave index, bank 0 giving
// waves 0-31, bank 0.5 waves 32-63 and bank 1 the note patterns 64-95.
constexpr float combinedWaveSum(float bank, float wave) { return bank * 64.0f + wave * 31.0f + 0.5f; }

inline constexpr int32_t kNumWaves = 96;
