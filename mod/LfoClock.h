// The clock of the two LFOs: phase advance, tempo-derived rates, song-position lock, and the
// conversion of the LFO values into the two shift oscillators' per-frame increments.
#pragma once

#include <cstdint>

#include "trig/TrigTables.h"
#include "mod/LfoState.h"
#include "mod/Rand15.h"

// Every function runs on the audio thread (lfoSuspend: from suspend, while no audio runs). lfo[0] is
// LFO 1 (left channel), lfo[1] LFO 2 (right channel). The settings are read once per call, relaxed.

// Control update, tempo valid: tempo-derived increments of the synchronised LFOs.
void lfoApplyTempo(LfoState lfo[2], double phaseFactor, double beatsPerSecond);
// Control update, position valid: phase lock of the synchronised LFOs.
void lfoLockPhase(LfoState lfo[2], double ppqPos);
// Every sub-block, at the ramp step: phase advance of both, evaluation of LFO 1 then LFO 2, and the
// two shift increments. firstInput = the first (sanitised) input sample of the sub-block per channel.
void lfoSubBlock(LfoState lfo[2], const TrigTables& tables, Rand15& random, int32_t n, const float firstInput[2],
                 double shiftSmoothed, int32_t rangeLow, double phaseFactor, int32_t oscIncrement[2]);
// suspend: zero phase, lastPhase, output and holdFrom of both LFOs.
void lfoSuspend(LfoState lfo[2]);
