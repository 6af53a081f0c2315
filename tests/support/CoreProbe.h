// Test helper: the core's private fields, for tests that set up or check what no call shows.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/KeltoCore.h"

// Declared a friend by KeltoCore; only tests define and use it.
struct KeltoCoreProbe {
    static uint8_t* midiMap(KeltoCore& core) { return core.midiMap_; }
    static std::atomic<int32_t>& learnMode(KeltoCore& core) { return core.learnMode_; }
    static std::atomic<int32_t>& learnTarget(KeltoCore& core) { return core.learnTarget_; }
    static LfoState* lfo(KeltoCore& core) { return core.lfo_; }
    static Rand15& lfoRandom(KeltoCore& core) { return core.lfoRandom_; }
    // The bank of 32 (null without one); a test may replace it, the core owns what it holds.
    static ProgramRecord*& programs(KeltoCore& core) { return core.programs_; }
    static EngineState& engine(KeltoCore& core) { return core.engine_; }
};
