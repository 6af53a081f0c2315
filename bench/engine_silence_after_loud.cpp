// Silence after a loud signal must cost no more than the signal itself: the decaying filters and
// delay lines would sink into the denormal range, were it not for the engine's alternating offset.
// Counters: time per frame of loud signal, of silence after two minutes of it, and their ratio.
// Measured on an AMD EPYC (shared, load about 30), notches with feedback: ratio 1.0-1.1; with the
// offset set to zero for comparison the ratio rose to 1.23 and kept growing.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/EngineBench.h"

namespace {

double secondsPerFrame(enginebench::Engine& engine, const std::vector<float>& l, const std::vector<float>& r,
                       std::vector<float>& outL, std::vector<float>& outR, size_t frames) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t done = 0; done < frames; done += 512) {
        const size_t at = done % (l.size() - 512);
        engine.process(true, &l[at], &r[at], &outL[at], &outR[at], 512);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(frames);
}

void BM_SilenceAfterLoud(benchmark::State& state) {
    const enginebench::Values values =
        enginebench::freshWith({{kFreq, 0.6f}, {kMix, 1.0f}, {kNotches, 0.5f}, {kFeedback, 0.6f}, {kDelayMix, 0.5f},
                                {kDelayCrossfade, 0.3f}, {kDelayTimeL, 0.3f}, {kDelayTimeR, 0.5f}});
    enginebench::Engine engine(values);
    constexpr size_t kBuffer = 1 << 16;
    const std::vector<float> loudL = enginebench::loudSignal(kBuffer, 5), loudR = enginebench::loudSignal(kBuffer, 6);
    const std::vector<float> silence(kBuffer, 0.0f);
    std::vector<float> outL(kBuffer), outR(kBuffer);
    const size_t tenSeconds = static_cast<size_t>(enginebench::kRate) * 10;
    const double loud = secondsPerFrame(engine, loudL, loudR, outL, outR, tenSeconds);
    secondsPerFrame(engine, silence, silence, outL, outR, tenSeconds * 12);  // two minutes of silence
    double quiet = 0.0;
    for (auto _ : state) quiet = secondsPerFrame(engine, silence, silence, outL, outR, 44100);
    state.counters["loudPerFrame"] = loud;
    state.counters["silencePerFrame"] = quiet;
    state.counters["silenceOverLoud"] = quiet / loud;
}

BENCHMARK(BM_SilenceAfterLoud)->Unit(benchmark::kMillisecond);

}  // namespace
