// What hosts with generic editors show of a parameter: long name, group, unit, step count, and
// the value texts both ways (any value to its text, a typed text back to a value).
#pragma once

#include <cstdint>

#include "params/ParamDisplay.h"
#include "params/ParamIndex.h"
#include "params/ParamState.h"

// The host-facing names beside the 8-character names of paramTable, which stay what the VST2
// interface reports. `group` is the module path (CLAP) or unit (VST3) the parameter sits in.
struct ParamMetadataRow {
    const char* longName;
    const char* group;
};

inline constexpr ParamMetadataRow paramMetadata[kNumParams] = {
    {"Frequency", "Shift"},
    {"Mix", "Shift"},
    {"Notches", "Shift"},
    {"Feedback", "Shift"},
    {"LFO 1 Rate", "LFO 1"},
    {"LFO 1 Amount", "LFO 1"},
    {"LFO 1 Wave", "LFO 1"},
    {"LFO 1 Bank", "LFO 1"},
    {"LFO 1 Phase", "LFO 1"},
    {"LFO 1 Sync", "LFO 1"},
    {"LFO 2 Rate", "LFO 2"},
    {"LFO 2 Amount", "LFO 2"},
    {"LFO 2 Wave", "LFO 2"},
    {"LFO 2 Bank", "LFO 2"},
    {"LFO 2 Phase", "LFO 2"},
    {"LFO 2 Sync", "LFO 2"},
    {"Range", "Shift"},
    {"Right Invert", "Stereo"},
    {"Left/Right Lock", "Stereo"},
    {"Delay Time Left", "Delay"},
    {"Delay Time Right", "Delay"},
    {"Delay Mix", "Delay"},
    {"Delay Crossfade", "Delay"},
};

// Any thread. An index outside 0-22 gives the empty text.
const char* paramLongName(int32_t index);
const char* paramGroup(int32_t index);
// The unit label of paramTable ("Hz", "%", "Beat-Hz", "Beat" or empty).
const char* paramUnit(int32_t index);

// Any thread. Steps - 1 for a parameter always read as steps (1 for a switch, 2 for a bank, 31
// for a wave), 0 for a continuous one; -1 for an index outside 0-22. An LFO rate counts as
// continuous: it is one while free-running, and a host's generic editor cannot follow the sync
// switch that makes it a step knob. An LFO amount likewise: it is a percentage in the wave banks
// and only the note-pattern bank reads it as root notes.
int32_t paramStepCount(int32_t index);

// formatParameterValue (params/ParamDisplay.h) gives the text of any value.

// Any thread; no allocation. Reads `text` as the value text of parameter `index` with the current
// partners of `context` (the range for FREQ, the sync switch for rates, the bank for amounts and
// waves), so that formatParameterValue of the result gives the same text: a step's name gives that
// step's normalised value k / (steps - 1); a number gives the value whose text shows it (continuous
// values are limited to [0, 1], so "9000" Hz gives the top of the range). Surrounding blanks, letter
// case and a trailing unit ("Hz", "%", "Beat", "Beats") are tolerated. Returns false and leaves
// `value` alone for a null text, an index outside 0-22 or a text that names nothing.
bool parseParameterText(const ParamState& context, int32_t index, const char* text, float& value);
