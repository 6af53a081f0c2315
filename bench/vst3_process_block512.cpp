// Cost of one 512-frame block through Kelto.vst3's process beside Kelto.so's processReplacing:
// the same program, the VST 3 call with a transport and an empty change list as hosts send it, and
// with one parameter point per block (which cuts the block in two).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Vst2Baseline.h"
#include "tools/vst3-host/Vst3Host.h"

namespace {

constexpr int32_t kFrames = 512;
constexpr int kProgram = 9;  // notches, feedback, both LFOs and the delays at work

void VstProcessReplacing(benchmark::State& state) {
    bench_support::processVst2Blocks(state, kFrames, kProgram);
}

// One instance of the bundle, its controller file kept out of the user's folder.
vst3host::Instance* bundleInstance() {
    static std::unique_ptr<vst3host::Instance> instance = [] {
        setenv("XDG_CONFIG_HOME", "/nonexistent-kelto-bench", 1);
        auto module = vst3host::Module::load(vst3host::moduleInBundle(KELTO_VST3_BUNDLE));
        auto made = vst3host::Instance::create(module);
        if (made) {
            made->start(44100.0, kFrames);
            vst3host::ParamChanges changes;
            changes.add(23, 0, kProgram / 31.0);
            vst3host::BlockInput flush;
            flush.changes = &changes;
            made->process(nullptr, nullptr, 0, flush);
        }
        return made;
    }();
    return instance.get();
}

void Vst3Process(benchmark::State& state) {
    vst3host::Instance* instance = bundleInstance();
    if (!instance) {
        state.SkipWithError("cannot load the bundle");
        return;
    }
    const bool point = state.range(0) != 0;
    std::vector<float> inL = bench_support::noiseSignal(kFrames), inR = bench_support::noiseSignal(kFrames);
    std::vector<float> outL(kFrames), outR(kFrames);
    const float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    vst3host::ParamChanges changes, output;
    v3::ProcessContext context{};
    context.state = v3::ProcessContext::kPlaying | v3::ProcessContext::kTempoValid |
                    v3::ProcessContext::kProjectTimeMusicValid;
    context.tempo = 120.0;
    vst3host::BlockInput input;
    input.changes = &changes;
    input.outChanges = &output;
    input.context = &context;
    double value = 0.0;
    for (auto _ : state) {
        changes.clear();
        output.clear();
        if (point) {
            value = value < 0.9 ? value + 0.01 : 0.0;
            changes.add(1, kFrames / 2, value);  // MIX: cut the block half way
        }
        instance->process(in, out, kFrames, input);
        context.projectTimeMusic += kFrames * 120.0 / (60.0 * 44100.0);
        benchmark::DoNotOptimize(outL.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}

}  // namespace

BENCHMARK(VstProcessReplacing);
BENCHMARK(Vst3Process)->Arg(0)->ArgName("point");
BENCHMARK(Vst3Process)->Arg(1)->ArgName("point");
