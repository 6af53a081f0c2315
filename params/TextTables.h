// The step names of the LFO sync rates and delay times, and the root note names.
#pragma once

#include <cstdint>

#include "params/BeatTables.h"

// Beats per LFO cycle of sync steps 0-23: the reciprocal of syncRateTable, entry by entry.
inline constexpr const char* syncRateNames[kBeatSteps] = {
    "128", "64", "32", "16",  "12",  "8",    "7",    "6",    "5",    "4",    "3",    "2",
    "1",   "1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32", "1/48", "1/64",
};

// Beats of delay steps 0-23, entry by entry as delayBeatTable.
inline constexpr const char* delayBeatNames[kBeatSteps] = {
    "1/64",  "1/32",  "1/16",  "1/8", "1/4",   "1/3",   "1/2",   "3/4",   "1",     "1 1/4", "1 1/3", "1 1/2",
    "1 3/4", "2",     "2 1/4", "2 1/3", "2 1/2", "2 3/4", "3",     "3 1/4", "3 1/3", "3 1/2", "3 3/4", "4",
};

// Root notes 0-12 of the note patterns (the LFO amount read as 13 steps).
inline constexpr int32_t kNumNotes = 13;
inline constexpr const char* noteNames[kNumNotes] = {
    "C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B", "C+1",
};
