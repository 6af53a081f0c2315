// Helpers of the LFO tests: the shared tables and a driver that evaluates one LFO as the clock does.
#pragma once

#include <cstdint>

#include "trig/TrigTables.h"
#include "mod/LfoShapes.h"
#include "mod/LfoState.h"
#include "mod/Rand15.h"

namespace lfo_test {

inline const TrigTables& tables() {
    static const TrigTables built = [] {
        TrigTables t{};
        buildTrigTables(t);
        return t;
    }();
    return built;
}

constexpr uint32_t kQuarter = 0x40000000u;
constexpr uint32_t kHalf = 0x80000000u;

// One LFO evaluated the way the clock does it: evaluate at p, then remember p as the last phase.
struct Driver {
    LfoState lfo;
    Rand15 random;
    int32_t wave = 0;

    Driver(int32_t waveIndex, uint32_t seed) : wave(waveIndex) { random.state = seed; }

    float at(uint32_t p, bool waveChanged = false, float input = 0.0f, uint32_t increment = 0, int32_t n = 16,
             int32_t rootNote = -69) {
        evaluateLfo(lfo, tables(), random, p, n, input, wave, waveChanged, increment, rootNote);
        lfo.lastPhase = p;
        return lfo.output;
    }
};

}  // namespace lfo_test
