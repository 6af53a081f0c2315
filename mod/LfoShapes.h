// The LFO shapes: 64 waveforms in [0, 1] (periodic, random, input-following) and 32 note patterns in hertz.
#pragma once

#include <cstdint>

#include "trig/TrigTables.h"
#include "mod/LfoState.h"
#include "mod/Rand15.h"

constexpr int32_t kNumLfoWaves = 96;     // combined index: 0-31 bank 1, 32-63 bank 2, 64-95 patterns
constexpr int32_t kFirstPatternWave = 64;
constexpr int32_t kNumPatterns = 32;
constexpr int32_t kPatternSteps = 16;

// Semitone values of the note patterns, one row per pattern, sixteen steps per cycle; note 69 is 440 Hz.
extern const int8_t patternTable[kNumPatterns][kPatternSteps];

// (sin(2*pi*x/2^32) + 1) / 2 from the trigonometric tables, at 16-bit phase resolution: the sum is
// formed in double, rounded to float, and offset and halved in float.
float unitSine(const TrigTables& tables, uint32_t x);

// One evaluation of one LFO, once per sub-block on the audio thread.
//   p           evaluation phase (clock phase plus phase offset)
//   n           frames in the sub-block (read by ENV)
//   firstInput  first input sample of the sub-block of the LFO's own channel (read by ENV)
//   wave        combined wave index 0-95; 64 and up are note patterns (row = wave & 31), a
//               negative index evaluates nothing and leaves `output` as it is
//   waveChanged re-seed request of the random shapes
//   increment   phase advance per frame (read by ENV)
//   rootNote    semitone offset of the note patterns
// Updates lfo.output and the shape's private state (holdFrom, holdTo, scratch, pinkCount, pinkSum),
// drawing from `random` where a shape needs new values. Reads lfo.lastPhase to see a cycle wrap
// (p < lastPhase) and the pattern step; it does not write lastPhase: the caller stores p there
// afterwards (a caller that draws a shape sweeps p and does the same).
void evaluateLfo(LfoState& lfo, const TrigTables& tables, Rand15& random, uint32_t p, int32_t n, float firstInput,
                 int32_t wave, bool waveChanged, uint32_t increment, int32_t rootNote);
