// Throughput of the audio engine per setting and host block size, for the fast loop and the plain
// reference loop it must match bit for bit (checked before each measurement).
// Counters: frames per second (items), time per stereo frame, multiple of real time at 44.1 kHz.
// Measured on an AMD EPYC (15 cores shared with other builds, load average about 30), release build,
// medians of three, per stereo frame at 512-frame host blocks (32 and 4096 within a few per cent):
//   plain shift, FEEDBACK 0 (two-pass form)     fast 21 ns (~1050x real time)   reference 54-65 ns
//   shift with feedback and delays              fast 42 ns                      reference 63-72 ns
//   notches, FEEDBACK 0                         fast 113 ns                     reference 153 ns
//   notches with feedback and delays            fast 120-130 ns (~180x)         reference 150-170 ns
//   heaviest factory program                    fast 120-133 ns                 reference 140-170 ns
// With feedback each frame waits for the previous one: 39 allpass stages of subtract, multiply, add
// plus the feedback sum, so the notch forms sit at that chain's latency.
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
    state.SetLabel(std::string(kSettingNames[state.range(0)]) + " " + (kernel < 0 ? "reference" : engineFastKernelName(kernel)));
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
