// The free-running LFO increment of a RATE value: 0.01 Hz at 0 up to 10 Hz at 1.
#pragma once

#include <cstdint>

#include "mod/PhaseConversion.h"

// rateHz = x*x*9.99 + 0.01 in single precision; increment = trunc64(rateHz * phaseFactor), low 32 bits.
inline uint32_t freeRunningIncrement(float rateValue, double phaseFactor) {
    const float rateHz = rateValue * rateValue * 9.99f + 0.01f;
    return truncToPhase(static_cast<double>(rateHz) * phaseFactor);
}
