// The tempo tables: LFO cycles per beat of the sync steps and beats of the delay steps.
#pragma once

#include <cstdint>

// Each entry is the nearest double to its fraction (the divisions are done by the compiler,
// correctly rounded).
inline constexpr int32_t kBeatSteps = 24;

// LFO cycles per beat, steps 0-23 of LFO1RATE and LFO2RATE when synchronised.
inline constexpr double syncRateTable[kBeatSteps] = {
    1.0 / 128.0, 1.0 / 64.0, 1.0 / 32.0, 1.0 / 16.0, 1.0 / 12.0, 1.0 / 8.0, 1.0 / 7.0, 1.0 / 6.0,
    1.0 / 5.0,   1.0 / 4.0,  1.0 / 3.0,  1.0 / 2.0,  1.0,        2.0,       3.0,       4.0,
    6.0,         8.0,        12.0,       16.0,       24.0,       32.0,      48.0,      64.0,
};

// Delay time in beats, steps 0-23 of D-TIME L and D-TIME R.
inline constexpr double delayBeatTable[kBeatSteps] = {
    1.0 / 64.0, 1.0 / 32.0, 1.0 / 16.0, 1.0 / 8.0, 1.0 / 4.0,  1.0 / 3.0, 1.0 / 2.0,  3.0 / 4.0,
    1.0,        5.0 / 4.0,  4.0 / 3.0,  3.0 / 2.0, 7.0 / 4.0,  2.0,       9.0 / 4.0,  7.0 / 3.0,
    5.0 / 2.0,  11.0 / 4.0, 3.0,        13.0 / 4.0, 10.0 / 3.0, 7.0 / 2.0, 15.0 / 4.0, 4.0,
};

// What a rate or delay lookup gives for a step outside the table (only values outside [0, 1]).
inline constexpr double kOutOfTableBeats = 1.0;
