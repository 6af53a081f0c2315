// The state of the audio engine: rate-derived values, ramped controls, filter memories, delay lines.
#pragma once

#include <atomic>

struct EngineState {
    // 2^32 / sample rate: the phase increment per hertz. Written by resume while no audio runs,
    // read by setParameter on any thread.
    std::atomic<double> phaseFactor{4294967296.0 / 44100.0};
};
