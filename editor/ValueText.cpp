// The editor's value texts; all arithmetic is single precision, digits are cut, never rounded.
#include "editor/ValueText.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "params/TextTables.h"

namespace {

constexpr size_t kTextSize = 256;

// LFO cycle lengths of the 24 sync steps as the rate display words them.
constexpr const char* kRateBeatNames[] = {
    "128 Beats", "64 Beats", "32 Beats", "16 Beats", "12 Beats", "8 Beats",   "7 Beats",   "6 Beats",
    "5 Beats",   "4 Beats",  "3 Beats",  "2 Beats",  "1 Beat",   "1/2 Beat",  "1/3 Beat",  "1/4 Beat",
    "1/6 Beat",  "1/8 Beat", "1/12 Beat", "1/16 Beat", "1/24 Beat", "1/32 Beat", "1/48 Beat", "1/64 Beat",
};

// trunc(v) for any float: NaN gives false, values beyond the int32 range saturate.
bool truncated(float v, int32_t& result) {
    if (v != v) return false;
    if (v <= -2147483648.0f)
        result = INT32_MIN;
    else if (v >= 2147483648.0f)
        result = INT32_MAX;
    else
        result = static_cast<int32_t>(v);
    return true;
}

// Entry trunc(v * (count - 1) + 0.5) of a table of `count` texts, or nothing outside the table.
template <size_t count>
void tableText(float v, const char* const (&table)[count], char* text) {
    int32_t step;
    if (!truncated(v * static_cast<float>(count - 1) + 0.5f, step)) return;
    if (static_cast<uint32_t>(step) >= count) return;
    std::snprintf(text, kTextSize, "%s", table[step]);
}

float contextValue(void* context) {
    return context ? static_cast<const std::atomic<float>*>(context)->load(std::memory_order_relaxed) : 0.0f;
}

}  // namespace

void percentText(float value, char* text) {
    const float y = value * 100.0f;
    int32_t a;
    if (!truncated(y, a)) return;
    const float f = y - static_cast<float>(a);
    int32_t b = 0;
    if (a < 10) {
        truncated(f * 1000.0f, b);
        std::snprintf(text, kTextSize, "%.1d.%.3d %%", a, b);
    } else if (a < 100) {
        truncated(f * 100.0f, b);
        std::snprintf(text, kTextSize, "%.2d.%.2d %%", a, b);
    } else {
        std::snprintf(text, kTextSize, "100.0 %%");
    }
}

void shiftText(float value, char* text, void* rangeContext) {
    const float c = 2.0f * value - 1.0f;
    const float scale = contextValue(rangeContext) < 0.25f ? 5000.0f : 10.0f;
    float h = c * c * c * scale;
    if (h > -0.01f && h < 0.01f) h = 0.0f;  // no "-0.00"
    std::snprintf(text, kTextSize, "%.2f Hz", static_cast<double>(h));
}

// A sync value of exactly 0.5 counts as synchronised, as the LFO clock reads it.
void rateText(float value, char* text, void* syncContext) {
    if (contextValue(syncContext) >= 0.5f) {
        tableText(value, kRateBeatNames, text);
        return;
    }
    const float hz = value * value * 9.99f + 0.01f;
    if (hz > 9.9995f)
        std::snprintf(text, kTextSize, "10.00 Hz");
    else
        std::snprintf(text, kTextSize, "%.3f Hz", static_cast<double>(hz));
}

void amountText(float value, char* text, void* bankContext) {
    if (contextValue(bankContext) > 0.5f)
        tableText(value, noteNames, text);
    else
        percentText(value, text);
}

void notchText(float value, char* text) {
    int32_t n;
    if (!truncated(value * 32.0f + 0.5f, n)) return;
    if (n == 0)
        std::snprintf(text, kTextSize, "OFF");
    else
        std::snprintf(text, kTextSize, "%d", static_cast<int>(n));
}

void delayText(float value, char* text) { tableText(value, delayBeatNames, text); }
