// Cost of the LFO stage per sub-block of 16 frames: both LFOs advanced and evaluated, for every wave.
// Measured on an AMD EPYC (15 cores shared, load about 17), release build: 17-50 ns per sub-block
// for the pair, the cross-faded and sixteen-fold sines dearest, the held notes cheapest.
#include <benchmark/benchmark.h>

#include "trig/TrigTables.h"
#include "mod/LfoClock.h"
#include "mod/LfoShapes.h"

namespace {

void BM_LfoSubBlock16(benchmark::State& state) {
    TrigTables tables{};
    buildTrigTables(tables);
    LfoState lfo[2];
    Rand15 random{12345u};
    const int32_t wave = static_cast<int32_t>(state.range(0));
    for (int b = 0; b < 2; ++b) {
        lfo[b].wave.store(wave);
        lfo[b].amountCubed.store(0.5f);
        lfo[b].rootNote.store(-63);
        lfo[b].increment.store(97391u * 7u + static_cast<uint32_t>(b) * 1000u);  // about 7 Hz at 44.1 kHz
    }
    const float input[2] = {0.25f, -0.5f};
    int32_t oscIncrement[2] = {0, 0};
    for (auto _ : state) {
        lfoSubBlock(lfo, tables, random, 16, input, 0.1, 0, 4294967296.0 / 44100.0, oscIncrement);
        benchmark::DoNotOptimize(oscIncrement);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_LfoSubBlock16)->DenseRange(0, 95, 1);

}  // namespace
