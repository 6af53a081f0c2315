// Throughput of the audio engine per setting and host block size, for each kernel of the fast loop
// (SSE2, AVX2, AVX-512, where the processor has them) and the plain reference loop that each must
// match bit for bit (checked before each measurement).
// Counters: frames per second (items), time per stereo frame, multiple of real time at 44.1 kHz.
// Measured on an AMD EPYC with AVX-512 (shared with other machines; its clock was low in this run),
// release build, one run, per stereo frame at 512-frame host blocks:
//                                   reference   sse2      avx2      avx512
//   plain shift, FEEDBACK 0         40.2 ns     14.0 ns   11.9 ns   9.8 ns
//   shift with feedback and delays  40.4 ns     34.8 ns   32.8 ns   28.9 ns
//   notches, FEEDBACK 0             115.8 ns    56.9 ns   39.3 ns   37.8 ns
//   notches with feedback, delays   119.8 ns    98.8 ns   83.8 ns   77.8 ns
//   heaviest factory program        122.9 ns    89.6 ns   80.5 ns   77.4 ns
// With FEEDBACK 0 the stages run over all frames of a sub-block; with feedback each frame waits for
// the previous one, and bench_engine_bounds sets those figures beside that chain's latency.
#include <benchmark/benchmark.h>

#include "bench/EngineBench.h"

namespace {

using enginebench::Values;

const Values& settingValues(int64_t setting) {
    static const Values values[] = {
        enginebench::freshWith({{kFreq, 0.6f}, {kMix, 1.0f}}),  // plain shift, NOTCHES 0, FEEDBACK 0
        enginebench::freshWith({{kFreq, 0.6f}, {kMix, 1.0f}, {kFeedback, 0.5f}, {kDelayMix, 0.5f},
                                {kDelayCrossfade, 0.3f}, {kDelayTimeL, 0.3f}, {kDelayTimeR, 0.5f}}),
        enginebench::freshWith({{kFreq, 0.6f}, {kMix, 1.0f}, {kNotches, 0.5f}}),
        enginebench::freshWith({{kFreq, 0.6f}, {kMix, 1.0f}, {kNotches, 0.5f}, {kFeedback, 0.6f}, {kDelayMix, 0.5f},
                                {kDelayCrossfade, 0.3f}, {kDelayTimeL, 0.3f}, {kDelayTimeR, 0.5f}}),
        enginebench::heaviestFactoryProgram(),
    };
    return values[setting];
}

const char* const kSettingNames[] = {"PlainShift", "ShiftFeedbackDelays", "Notches", "NotchesFeedbackDelays",
                                     "HeaviestFactoryProgram"};

// Arguments: setting, host block, kernel (0 SSE2, 1 AVX2, 2 AVX-512; -1 the plain reference loop).
void BM_Engine(benchmark::State& state) {
    const Values& values = settingValues(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    const int32_t kernel = static_cast<int32_t>(state.range(2));
    if (kernel >= 0 && !engineFastKernelSupported(kernel)) {
        state.SkipWithError("the processor lacks this kernel's instructions");
        return;
    }
    const char* kernelName = kernel < 0 ? "reference" : engineFastKernelName(kernel);
    state.SetLabel(std::string(kSettingNames[state.range(0)]) + " " + kernelName);
    if (kernel >= 0)
        if (const std::string difference = enginebench::compareFastWithReference(values, block, 30000, kernel);
            !difference.empty()) {
            state.SkipWithError(difference.c_str());
            return;
        }
    enginebench::Engine engine(values);
    constexpr size_t kSignal = 1 << 16;
    const std::vector<float> inL = enginebench::loudSignal(kSignal, 3), inR = enginebench::loudSignal(kSignal, 4);
    std::vector<float> outL(kSignal), outR(kSignal);
    // Past the first ramps and delay fades, so the measurement sees the steady state.
    for (size_t done = 0; done + 4096 <= kSignal; done += 4096)
        engine.process(kernel, &inL[done], &inR[done], &outL[done], &outR[done], 4096);
    size_t position = 0;
    for (auto _ : state) {
        if (position + static_cast<size_t>(block) > kSignal) position = 0;
        engine.process(kernel, &inL[position], &inR[position], &outL[position], &outR[position], block);
        benchmark::DoNotOptimize(outL[position]);
        position += static_cast<size_t>(block);
    }
    const double frames = static_cast<double>(state.iterations()) * block;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.counters["timePerFrame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["xRealTime"] = benchmark::Counter(frames / enginebench::kRate, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Engine)->ArgsProduct({{0, 1, 2, 3, 4}, {32, 512, 4096}, {-1, 0, 1, 2}});

}  // namespace
