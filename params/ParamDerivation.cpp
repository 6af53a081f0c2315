// The conversion of a newly set parameter value into engine, LFO and display values.
#include "params/ParamDerivation.h"

#include <atomic>

#include "mod/LfoRate.h"
#include "mod/PhaseConversion.h"
#include "params/BeatTables.h"
#include "params/ParamTable.h"
#include "params/Stepping.h"

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// The root note offset is the amount read as 13 steps, minus 69 (note 69 is A 440 Hz).
constexpr int32_t kRootNoteBase = 69;
// Amounts far outside [0, 1] would give note offsets beyond any representable frequency; holding
// the step to +-2^24 keeps the offset, and the pattern notes added to it later, within int32.
constexpr int32_t kMaxRootStep = 1 << 24;

double beatLookup(const double (&table)[kBeatSteps], float value) {
    const int32_t step = stepIndex(value, kBeatSteps);
    return isStepInTable(step, kBeatSteps) ? table[step] : kOutOfTableBeats;
}

// waveChanged before wave: the audio thread re-seeds on the flag, and a set that lands half-way
// costs at most one sub-block with the old shape.
void setCombinedWave(ParamState& state, LfoState* lfo, int which, float bank, float wave) {
    if (lfo) {
        lfo[which].waveChanged.store(1, relaxed);
        lfo[which].wave.store(truncClamped(combinedWaveSum(bank, wave), 0, kNumWaves - 1, 0), relaxed);
    }
    state.displayBank[which].store(bank, relaxed);
}

}  // namespace

void setParameterValue(ParamState& state, LfoState* lfo, double phaseFactor, ProgramRecord* currentRecord,
                       int32_t index, float value) {
    if (!isParamIndex(index)) return;
    const ParamRow& row = paramTable[index];
    if (row.stepping == Stepping::bank) value = quantiseBank(value);
    // The record is also read by program loading on the user-interface thread.
    if (currentRecord) std::atomic_ref<float>(currentRecord->values[index]).store(value, relaxed);
    state.paramValues[index].store(value, relaxed);

    const float x = value;
    const int which = row.channel;
    const auto partnerValue = [&] { return state.paramValues[row.partner].load(relaxed); };
    switch (row.derives) {
    case Derives::nothing:
        break;
    case Derives::shiftTarget: {
        const float c = 2.0f * x - 1.0f;  // single precision, widened before cubing
        const double cd = c;
        state.shiftTarget.store(cd * cd * cd, relaxed);
        break;
    }
    case Derives::notchCount:
        state.notchCount.store(truncClamped(stepSum(x, row.steps), 0, row.steps - 1, 0), relaxed);
        break;
    case Derives::feedback:
        state.feedbackTarget.store(0.7 * static_cast<double>(x), relaxed);
        break;
    case Derives::rangeLow: {
        const bool low = x >= 0.5f;
        state.rangeLow.store(low ? 1 : 0, relaxed);
        state.displayRange.store(low ? 1.0f : 0.0f, relaxed);
        break;
    }
    case Derives::invert:
        state.invertTarget.store(x > 0.5f ? -1.0 : 1.0, relaxed);
        break;
    case Derives::lrLock:
        state.lrLock.store(x >= 0.5f ? 1 : 0, relaxed);
        break;
    case Derives::delayBeats:
        state.delayBeats[which].store(beatLookup(delayBeatTable, x), relaxed);
        break;
    case Derives::lfoRate:
        if (!lfo) break;
        lfo[which].syncRate.store(beatLookup(syncRateTable, x), relaxed);
        lfo[which].increment.store(freeRunningIncrement(x, phaseFactor), relaxed);
        break;
    case Derives::lfoAmount: {
        if (!lfo) break;
        lfo[which].amountCubed.store(x * x * x, relaxed);
        const int32_t step = truncClamped(stepSum(x, row.steps), -kMaxRootStep, kMaxRootStep, 0);
        lfo[which].rootNote.store(step - kRootNoteBase, relaxed);
        break;
    }
    case Derives::lfoWave:
        setCombinedWave(state, lfo, which, partnerValue(), x);
        break;
    case Derives::lfoBank:
        setCombinedWave(state, lfo, which, x, partnerValue());
        break;
    case Derives::lfoPhase:
        // x = 1.0 is a whole cycle and wraps to 0; the product is exact in double.
        if (lfo) lfo[which].phaseOffset.store(truncToPhase(static_cast<double>(x) * 4294967296.0), relaxed);
        break;
    case Derives::lfoSync: {
        // NaN counts as off for the switch and for the increment alike, so the two agree.
        const bool on = x >= 0.5f;
        if (lfo) {
            lfo[which].sync.store(on ? 1 : 0, relaxed);
            if (!on) lfo[which].increment.store(freeRunningIncrement(partnerValue(), phaseFactor), relaxed);
        }
        state.displaySync[which].store(x, relaxed);
        break;
    }
    }
}
