// The record of one LFO: its settings, its clock and the private state of its shapes.
#pragma once

#include <atomic>
#include <cstdint>

// The settings are written by setParameter on any thread and read by the audio thread once per
// sub-block; `increment` is also rewritten by the audio thread at control updates and
// `waveChanged` cleared by it after each evaluation. Everything below them is the audio thread's.
struct LfoState {
    std::atomic<uint32_t> increment{0};   // phase advance per frame
    std::atomic<double> syncRate{0.0};    // cycles per beat
    std::atomic<int32_t> sync{0};         // 1: tempo-synchronised
    std::atomic<int32_t> wave{0};         // combined wave index 0-95
    std::atomic<int32_t> waveChanged{1};  // re-seed request for the random shapes
    std::atomic<float> amountCubed{0.0f};
    std::atomic<int32_t> rootNote{0};     // semitone offset of the note patterns
    std::atomic<uint32_t> phaseOffset{0};

    uint32_t phase = 0;
    uint32_t lastPhase = 0;
    float output = 0.0f;
    float holdFrom = 0.0f;
    float holdTo = 0.0f;
    int32_t scratch[7] = {};
    uint32_t pinkCount = 0;
    int32_t pinkSum = 0;
};
