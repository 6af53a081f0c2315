// Conversions of real numbers into 32-bit phase words and increments that are defined for every
// input: values beyond the 32-bit range wrap modulo 2^32, NaN and infinities give 0.
#pragma once

#include <cmath>
#include <cstdint>

// trunc(v) modulo 2^32. Within the signed 64-bit range this is the low 32 bits of the
// truncation; beyond it the remainder is taken in double, which is exact.
inline uint32_t truncToPhase(double v) {
    if (!std::isfinite(v)) return 0;
    const double t = std::trunc(v);
    if (t >= -9.2233720368547758e18 && t < 9.2233720368547758e18)
        return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(t)));
    double r = std::fmod(t, 4294967296.0);
    if (r < 0.0) r += 4294967296.0;
    return static_cast<uint32_t>(r);
}

// trunc(v) as a signed 32-bit increment, wrapping outside the range.
inline int32_t truncToIncrement(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
    return static_cast<int32_t>(truncToPhase(v));
}
