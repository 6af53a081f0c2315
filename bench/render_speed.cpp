// Render speed through the built module, as kelto-render drives it: a 60-second stereo file per
// factory program, in memory and from file to file, and the tool's own file reading and writing.
//
// The counter x_realtime is seconds of audio rendered per second of wall time. BM_FileCopy is the
// tool's own work: reading, deinterleaving, interleaving and writing the same file without the
// module. The tool does it on a helper thread while the module renders, so what it adds to a render
// is BM_RenderFile's time over BM_RenderInMemory's.
//
// Measured on a 15-core AMD EPYC at 2.45 GHz shared with other builds (load 27-32), fastest of 5
// runs, 512-frame blocks, 44.1 kHz, per minute of audio: programs without feedback 59-81 ms
// (740-1010x real time), with feedback 106-153 ms (390-570x), with notches (8-11, 14, 15, 19, 23,
// 26) 285-378 ms (160-210x). BM_FileCopy takes 29 ms, which runs on the helper thread beside the
// render: BM_RenderFile came out within -10 % to +19 % of BM_RenderInMemory (80 against 81 ms,
// 127 against 133, 332 against 368, 140 against 118), the spread being the busy machine's.

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/kelto-render/AudioFile.h"
#include "tools/kelto-render/Render.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;
constexpr size_t kFrames = static_cast<size_t>(kSeconds * kRate);
constexpr int kBlock = 512;

// A chord with a pulse on every beat, so that shifts, notches and delays all have material.
float signal(size_t i, int channel) {
    double t = static_cast<double>(i) / kRate;
    double beat = std::fmod(t, 0.5);
    double s = 0.2 * std::sin(2.0 * M_PI * 220.0 * t) + 0.15 * std::sin(2.0 * M_PI * (329.6 + channel) * t) +
               0.1 * std::sin(2.0 * M_PI * 440.0 * t) + 0.4 * std::sin(2.0 * M_PI * 60.0 * t) * std::exp(-beat * 20.0);
    return static_cast<float>(s);
}

struct Fixture {
    std::string folder;
    std::string input;
    std::vector<float> left, right;
    std::shared_ptr<host::PluginModule> module;

    Fixture() {
        char pattern[] = "/tmp/kelto-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        input = folder + "/input.wav";
        left.resize(kFrames);
        right.resize(kFrames);
        std::vector<float> interleaved(2 * kFrames);
        for (size_t i = 0; i < kFrames; ++i) {
            left[i] = interleaved[2 * i] = signal(i, 0);
            right[i] = interleaved[2 * i + 1] = signal(i, 1);
        }
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open(input.c_str(), SFM_WRITE, &info);
        if (f) {
            sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(kFrames));
            sf_close(f);
        }
        module = host::PluginModule::load(KELTO_MODULE_PATH);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

render::RenderSetup setupFor(int program) {
    render::RenderSetup setup;
    setup.program = program;
    setup.tempo = 120.0;
    setup.block = kBlock;
    setup.bits = 32;
    return setup;
}

void realTimeCounter(benchmark::State& state) {
    state.counters["x_realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

// The module's work alone: one instance per iteration, started as the tool starts it, the whole
// minute in host blocks of 512 frames.
void BM_RenderInMemory(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.module) {
        state.SkipWithError("cannot load the module");
        return;
    }
    std::vector<float> outL(kFrames), outR(kFrames);
    for (auto _ : state) {
        auto fx = host::HostedEffect::create(f.module);
        render::startEffect(*fx, setupFor(static_cast<int>(state.range(0))), static_cast<float>(kRate));
        fx->processBlocks(f.left.data(), f.right.data(), outL.data(), outR.data(), kFrames, kBlock);
        benchmark::DoNotOptimize(outL.data());
        fx->close();
    }
    realTimeCounter(state);
}
BENCHMARK(BM_RenderInMemory)->DenseRange(0, 31)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole render as kelto-render does it: read the file, render, write a float WAV beside it.
void BM_RenderFile(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.module) {
        state.SkipWithError("cannot load the module");
        return;
    }
    const std::string output = f.folder + "/output.wav";
    for (auto _ : state) {
        // A new file each time: renaming over an existing one makes ext4 start writing the new
        // data back at once (auto_da_alloc), which costs about 30 ms per 20 MB on its own.
        state.PauseTiming();
        std::filesystem::remove(output);
        state.ResumeTiming();
        std::string error;
        if (!render::renderFile(f.module, setupFor(static_cast<int>(state.range(0))), f.input, output, nullptr, nullptr,
                                error))
            state.SkipWithError(error.c_str());
    }
    realTimeCounter(state);
}
BENCHMARK(BM_RenderFile)->Arg(1)->Arg(4)->Arg(10)->Arg(21)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tool's own share: the same reading and writing with no module in between.
void BM_FileCopy(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string output = f.folder + "/copy.wav";
    std::vector<float> left(65536), right(65536);
    render::OutputFormat format;
    std::string error;
    render::outputFormatFor(output, 32, format, error);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(output);
        state.ResumeTiming();
        render::StereoReader reader;
        render::StereoWriter writer;
        if (!reader.open(f.input, error) || !writer.open(output, kRate, format, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        size_t got = 0;
        while (reader.read(left.data(), right.data(), left.size(), got, error) && got > 0)
            writer.write(left.data(), right.data(), got, error);
        writer.commit(error);
    }
    realTimeCounter(state);
}
BENCHMARK(BM_FileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
