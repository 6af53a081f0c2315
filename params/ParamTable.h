// The 23 parameters as data: name, unit label, initial value and how the normalised value is read.
#pragma once

#include <cstdint>

#include "params/ParamIndex.h"

// How a normalised value is read. Stepped parameters read step = trunc(v * (steps - 1) + 0.5) in
// single precision (see stepIndex in params/Stepping.h).
enum class Stepping : uint8_t {
    continuous,   // used as a real number
    stepped,      // always read as one of `steps` steps (switches have 2)
    syncedSteps,  // an LFO rate: continuous when free-running, `steps` steps when tempo-synchronised
    noteSteps,    // an LFO amount: continuous, read as `steps` root notes in the note-pattern bank
    bank,         // an LFO bank: quantised to 0, 0.5 or 1 before it is stored (thresholds in setParameterValue)
};

// What setting the parameter derives (setParameterValue, params/ParamDerivation.h) ...
enum class Derives : uint8_t {
    nothing,       // the engine ramps towards the stored value itself
    shiftTarget,   // (2x - 1)^3
    notchCount,    // the step 0-32
    feedback,      // 0.7 x
    rangeLow,      // on at 0.5 and above
    invert,        // -1 above 0.5, else +1
    lrLock,        // on at 0.5 and above
    delayBeats,    // delayBeatTable step of side `channel`
    lfoRate,       // syncRate and the free-running increment of LFO `channel`
    lfoAmount,     // amountCubed and rootNote
    lfoWave,       // the combined wave index, with the bank `partner`
    lfoBank,       // the combined wave index, with the wave `partner`
    lfoPhase,      // phaseOffset
    lfoSync,       // sync; when off, the increment of the rate `partner`
};

// ... and which text the host is shown for it (formatParameterDisplay, params/ParamDisplay.h).
enum class Shows : uint8_t {
    shift,      // hertz of the shift, with the range `partner`
    percent,    // x * 100, one decimal
    notches,    // OFF or the count
    rate,       // a sync step name or hertz, with the sync switch `partner`
    amount,     // percent or a root note, with the bank `partner`
    wave,       // the shape name, with the bank `partner`
    bank,       // 1, 2 or 3
    onOff,      // OFF below 0.5, else ON
    range,      // HIGH or LOW
    invert,     // EQUAL or OPPOSITE
    delayBeats, // a delay step name
};

struct ParamRow {
    const char* name;   // at most 8 characters
    const char* label;  // unit shown beside the value text; empty when the parameter has none
    float initial;      // the value of a fresh program record
    Stepping stepping;
    int32_t steps;      // 0 for continuous parameters
    Derives derives;
    Shows shows;
    int8_t channel;     // the LFO (0, 1) or delay side (0 left, 1 right) the parameter belongs to
    int8_t partner;     // the parameter its derivation or text also reads; -1 for none
};

inline constexpr ParamRow paramTable[kNumParams] = {
    {"FREQ", "Hz", 0.5f, Stepping::continuous, 0, Derives::shiftTarget, Shows::shift, 0, kRange},
    {"MIX", "%", 1.0f, Stepping::continuous, 0, Derives::nothing, Shows::percent, 0, -1},
    {"NOTCHES", "", 0.0f, Stepping::stepped, 33, Derives::notchCount, Shows::notches, 0, -1},
    {"FEEDBACK", "%", 0.0f, Stepping::continuous, 0, Derives::feedback, Shows::percent, 0, -1},
    {"LFO1RATE", "Beat-Hz", 0.4f, Stepping::syncedSteps, 24, Derives::lfoRate, Shows::rate, 0, kLfo1Sync},
    {"LFO1AMNT", "%", 0.0f, Stepping::noteSteps, 13, Derives::lfoAmount, Shows::amount, 0, kLfo1Bank},
    {"LFO1WAVE", "", 0.0f, Stepping::stepped, 32, Derives::lfoWave, Shows::wave, 0, kLfo1Bank},
    {"LFO1BANK", "", 0.0f, Stepping::bank, 3, Derives::lfoBank, Shows::bank, 0, kLfo1Wave},
    {"LFO1PHSE", "%", 0.0f, Stepping::continuous, 0, Derives::lfoPhase, Shows::percent, 0, -1},
    {"LFO1SYNC", "", 1.0f, Stepping::stepped, 2, Derives::lfoSync, Shows::onOff, 0, kLfo1Rate},
    {"LFO2RATE", "Beat-Hz", 0.4f, Stepping::syncedSteps, 24, Derives::lfoRate, Shows::rate, 1, kLfo2Sync},
    {"LFO2AMNT", "%", 0.0f, Stepping::noteSteps, 13, Derives::lfoAmount, Shows::amount, 1, kLfo2Bank},
    {"LFO2WAVE", "", 0.0f, Stepping::stepped, 32, Derives::lfoWave, Shows::wave, 1, kLfo2Bank},
    {"LFO2BANK", "", 0.0f, Stepping::bank, 3, Derives::lfoBank, Shows::bank, 1, kLfo2Wave},
    {"LFO2PHSE", "%", 0.0f, Stepping::continuous, 0, Derives::lfoPhase, Shows::percent, 1, -1},
    {"LFO2SYNC", "", 1.0f, Stepping::stepped, 2, Derives::lfoSync, Shows::onOff, 1, kLfo2Rate},
    {"RANGE", "", 0.0f, Stepping::stepped, 2, Derives::rangeLow, Shows::range, 0, -1},
    {"R-INVERT", "", 0.0f, Stepping::stepped, 2, Derives::invert, Shows::invert, 0, -1},
    {"L/R-LOCK", "", 0.0f, Stepping::stepped, 2, Derives::lrLock, Shows::onOff, 0, -1},
    {"D-TIME L", "Beat", 0.0f, Stepping::stepped, 24, Derives::delayBeats, Shows::delayBeats, 0, -1},
    {"D-TIME R", "Beat", 0.0f, Stepping::stepped, 24, Derives::delayBeats, Shows::delayBeats, 1, -1},
    {"D-MIX", "%", 0.0f, Stepping::continuous, 0, Derives::nothing, Shows::percent, 0, -1},
    {"D-XFADE", "%", 0.0f, Stepping::continuous, 0, Derives::nothing, Shows::percent, 0, -1},
};

// True for a parameter index the table holds; negative indexes are out of range.
constexpr bool isParamIndex(int32_t index) { return static_cast<uint32_t>(index) < static_cast<uint32_t>(kNumParams); }
