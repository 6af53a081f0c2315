// Cost of setParameter (all 23 indexes in turn), of a program change and of a value text, through
// the built module.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/QuietModule.h"
#include "vst2/abi/VstConstants.h"
#include "vst2/abi/VstTypes.h"

namespace {

bench_support::QuietModule& module() {
    static bench_support::QuietModule m;
    return m;
}

// One set of each parameter per iteration, with values that move through the whole range.
void SetEveryParameter(benchmark::State& state) {
    AEffect* e = module().effect;
    if (!e) {
        state.SkipWithError("cannot load the module");
        return;
    }
    float value = 0.0f;
    for (auto _ : state) {
        for (VstInt32 i = 0; i < 23; ++i) e->setParameter(e, i, value);
        value = value >= 1.0f ? 0.0f : value + 0.0078125f;
    }
    state.SetItemsProcessed(state.iterations() * 23);
}
BENCHMARK(SetEveryParameter);

void SelectProgram(benchmark::State& state) {
    AEffect* e = module().effect;
    if (!e) {
        state.SkipWithError("cannot load the module");
        return;
    }
    VstIntPtr program = 0;
    for (auto _ : state) {
        e->dispatcher(e, effSetProgram, 0, program, nullptr, 0.0f);
        program = (program + 1) % 32;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SelectProgram);

void DisplayEveryParameter(benchmark::State& state) {
    AEffect* e = module().effect;
    if (!e) {
        state.SkipWithError("cannot load the module");
        return;
    }
    e->dispatcher(e, effSetProgram, 0, 7, nullptr, 0.0f);
    char text[64];
    for (auto _ : state) {
        for (VstInt32 i = 0; i < 23; ++i) {
            e->dispatcher(e, effGetParamDisplay, i, 0, text, 0.0f);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * 23);
}
BENCHMARK(DisplayEveryParameter);

}  // namespace
