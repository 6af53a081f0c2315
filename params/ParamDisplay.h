// The value texts that hosts show for the parameters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "params/ParamState.h"

// The most a value text takes in the host's buffer, terminator included. Every value in [0, 1]
// gives at most 9 characters (OCTAVE 10 to OCTAVE 16); only absurd values (|x| around 1e18 and
// beyond, whose percent or hertz would print dozens of digits) are cut, so no host buffer of the
// common sizes is overrun.
inline constexpr size_t kParamDisplaySize = 24;

// The numbers the texts are made with, shared by the formatting and the parser of the texts.
inline constexpr float kHighRangeHz = 5000.0f;  // shift scale of the high range
inline constexpr float kLowRangeHz = 10.0f;     // and of the low range
inline constexpr float kShiftDeadBand = 0.01f;  // shifts closer to 0 show 0.0, never -0.0
inline constexpr float kRateSpanHz = 9.99f;     // a free rate is x * x * span + floor hertz
inline constexpr float kRateFloorHz = 0.01f;
inline constexpr float kTopRateHz = 9.9995f;    // free rates above it (9.999500274658203) show "10.00 Hz"
inline constexpr float kNoteBankFrom = 0.75f;   // amounts show root notes from this stored bank on

// Writes the text that parameter `index` shows for `value`, read with the partner values stored
// in `context` (the range for FREQ, the sync switch for the rates, the bank for amounts and waves).
// A bank value is read as it would be stored (quantised to 0, 0.5 or 1). Writes nothing for an
// index outside 0-22, a null buffer, or a step outside its table. Where a switch is read, the text
// agrees with the engine: 0.5 is on for RANGE, SYNC and L/R-LOCK and off for R-INVERT, and NaN is
// off for all of them. Any thread; no allocation.
void formatParameterValue(const ParamState& context, int32_t index, float value, char* text);

// The text of the value stored in `state`: what getParameterDisplay answers.
void formatParameterDisplay(const ParamState& state, int32_t index, char* text);
