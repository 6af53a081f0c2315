// The current parameter values and the engine values derived from them when a parameter is set.
#pragma once

#include <atomic>
#include <cstdint>

#include "params/ParamIndex.h"

// setParameter writes these from the user-interface or the audio thread; the audio thread reads
// them at control updates (lrLock once per sample) and the editor's value texts read the display
// copies. Each is one whole value, so relaxed atomics are all the ordering needed.
struct ParamState {
    std::atomic<float> paramValues[kNumParams]{};

    std::atomic<double> shiftTarget{0.0};     // FREQ as (2x - 1)^3, a fraction of the shift range
    std::atomic<int32_t> notchCount{0};       // NOTCHES tap 0-32, 0 = off
    std::atomic<double> feedbackTarget{0.0};  // FEEDBACK x 0.7
    std::atomic<int32_t> rangeLow{0};         // 1: shift scale 10 Hz; 0: 5000 Hz
    std::atomic<double> invertTarget{1.0};    // +1 or -1: direction of the right channel's shift
    std::atomic<int32_t> lrLock{0};           // 1: the right oscillator follows the left
    std::atomic<double> delayBeats[2]{};      // D-TIME L and R in beats

    // Context of the editor's value texts.
    std::atomic<float> displaySync[2]{};
    std::atomic<float> displayBank[2]{};
    std::atomic<float> displayRange{0.0f};
};
