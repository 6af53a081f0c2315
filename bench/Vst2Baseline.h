// What the format benchmarks measure every other format against: the VST2 module's
// processReplacing on a fixed noise input, one instance through the quiet host.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/QuietModule.h"

namespace bench_support {

// A fixed pseudo-random signal of about -18 dB, the same for every run and format.
inline std::vector<float> noiseSignal(int32_t frames) {
    std::vector<float> s(static_cast<size_t>(frames));
    uint32_t r = 1;
    for (float& v : s) v = static_cast<float>(static_cast<int32_t>(r = r * 1664525u + 1013904223u) >> 8) * 1e-7f;
    return s;
}

// The VST2 module at 44.1 kHz, switched on with `program`, processing blocks of `frames`.
inline void processVst2Blocks(benchmark::State& state, int32_t frames, int program) {
    static QuietModule module;
    if (!module.effect) {
        state.SkipWithError("cannot load the module");
        return;
    }
    AEffect* e = module.effect;
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, frames, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    e->dispatcher(e, effSetProgram, 0, program, nullptr, 0.0f);
    std::vector<float> inL = noiseSignal(frames), inR = noiseSignal(frames), outL(frames), outR(frames);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        e->processReplacing(e, in, out, frames);
        benchmark::DoNotOptimize(outL.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}

}  // namespace bench_support
