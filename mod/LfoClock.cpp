// The LFO clock: free and tempo-locked phase advance, and the shift increments it produces.
#include "mod/LfoClock.h"

#include <cmath>

#include "mod/LfoShapes.h"
#include "mod/PhaseConversion.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

void lfoApplyTempo(LfoState lfo[2], double phaseFactor, double beatsPerSecond) {
    for (int b = 0; b < 2; ++b) {
        if (lfo[b].sync.load(kRelaxed) != 1) continue;
        const double rate = lfo[b].syncRate.load(kRelaxed);
        lfo[b].increment.store(truncToPhase((phaseFactor * beatsPerSecond) * rate), kRelaxed);
    }
}

// The phase is the fractional part of the cycles since song position 0; for a negative position
// the fraction is negative and wraps into the cycle. The whole part is taken in double, so a
// position too far out for a 32-bit cycle count still yields its true fraction.
void lfoLockPhase(LfoState lfo[2], double ppqPos) {
    for (int b = 0; b < 2; ++b) {
        if (lfo[b].sync.load(kRelaxed) != 1) continue;
        const double x = lfo[b].syncRate.load(kRelaxed) * ppqPos;
        lfo[b].phase = truncToPhase((x - std::trunc(x)) * 4294967296.0);
    }
}

void lfoSubBlock(LfoState lfo[2], const TrigTables& tables, Rand15& random, int32_t n, const float firstInput[2],
                 double shiftSmoothed, int32_t rangeLow, double phaseFactor, int32_t oscIncrement[2]) {
    const uint32_t frames = static_cast<uint32_t>(n);
    uint32_t increment[2];
    for (int b = 0; b < 2; ++b) {
        increment[b] = lfo[b].increment.load(kRelaxed);
        lfo[b].phase += increment[b] * frames;
    }
    const double scale = rangeLow == 1 ? 10.0 : 5000.0;
    for (int b = 0; b < 2; ++b) {
        LfoState& l = lfo[b];
        const uint32_t p = l.phase + l.phaseOffset.load(kRelaxed);
        const int32_t wave = l.wave.load(kRelaxed);
        const bool waveChanged = l.waveChanged.load(kRelaxed) != 0;
        evaluateLfo(l, tables, random, p, n, firstInput[b], wave, waveChanged, increment[b], l.rootNote.load(kRelaxed));
        l.lastPhase = p;
        l.waveChanged.store(0, kRelaxed);
        if (wave < kFirstPatternWave) {
            // A cross-fade from the FREQ setting (amount 0) to the LFO over the whole range (amount 1).
            const double v = static_cast<double>(2.0f * l.output - 1.0f);
            const double amount = static_cast<double>(l.amountCubed.load(kRelaxed));
            oscIncrement[b] = truncToIncrement(((v - shiftSmoothed) * amount + shiftSmoothed) * phaseFactor * scale);
        } else {
            // Note patterns: the note frequency is the shift, whatever FREQ and RANGE say.
            oscIncrement[b] = truncToIncrement(static_cast<double>(l.output) * phaseFactor);
        }
    }
}

void lfoSuspend(LfoState lfo[2]) {
    for (int b = 0; b < 2; ++b) {
        lfo[b].phase = 0;
        lfo[b].lastPhase = 0;
        lfo[b].output = 0.0f;
        lfo[b].holdFrom = 0.0f;
    }
}
