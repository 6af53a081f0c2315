// Helpers for the renderer's tests: a scratch folder, test signals written and read with
// libsndfile, the kelto-render executable run as a child process, and spectral peak finding.
#pragma once

#include <fcntl.h>
#include <fftw3.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchFolder.h"

namespace render_test {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class ScratchDir : public ScratchFolder {
public:
    ScratchDir() : ScratchFolder("render") {}
    std::string operator/(const std::string& name) const { return (path() / name).string(); }
};

struct Audio {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
    float at(size_t frame, int channel) const {
        return samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
    }
};

// Writes `frames` frames of `channels` channels, sample(frame, channel) each, as float WAV unless
// another format is given.
inline void writeSignal(const std::string& path, int channels, int rate, size_t frames,
                        const std::function<float(size_t, int)>& sample, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << "cannot write " << path << ": " << sf_strerror(nullptr);
    std::vector<float> data(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = sample(i, c);
    ASSERT_EQ(sf_writef_float(f, data.data(), static_cast<sf_count_t>(frames)), static_cast<sf_count_t>(frames));
    sf_close(f);
}

// A sine of `hz` at amplitude 0.5 in every channel.
inline void writeSine(const std::string& path, double hz, double seconds, int channels = 2, int rate = 44100) {
    writeSignal(path, channels, rate, static_cast<size_t>(seconds * rate), [&](size_t i, int) {
        return static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    });
}

inline Audio readAudio(const std::string& path) {
    Audio a;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return a;
    }
    a.rate = info.samplerate;
    a.channels = info.channels;
    a.format = info.format;
    a.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(f, a.samples.data(), info.frames);
    sf_close(f);
    return a;
}

inline std::string fileBytes(const std::string& path) { return child_process::readFileBytes(path); }

using child_process::RunResult;

// Starts kelto-render with `args` (the module is always given with --plugin) and stdout and
// stderr going to files in `scratch`. HOME points into `scratch`, so that nothing of the user's
// is touched. Returns the child's process id, or -1.
inline pid_t spawnRender(const std::vector<std::string>& args, const ScratchDir& scratch, bool withPlugin = true) {
    std::vector<std::string> all = {KELTO_RENDER_PATH};
    if (withPlugin) {
        all.push_back("--plugin");
        all.push_back(KELTO_MODULE_PATH);
    }
    all.insert(all.end(), args.begin(), args.end());
    fs::create_directories(scratch.path() / ".home");
    const auto environment =
        child_process::environmentWith({"HOME=" + (scratch.path() / ".home").string()}, {"XDG_CONFIG_HOME"});
    std::string error;
    const pid_t pid = child_process::spawn(all, environment, (scratch.path() / ".stdout").string(),
                                           (scratch.path() / ".stderr").string(), error);
    if (pid < 0) ADD_FAILURE() << error;
    return pid;
}

// Waits for a child from spawnRender and collects its exit code and output.
inline RunResult finishRender(pid_t pid, const ScratchDir& scratch, int* signalled = nullptr) {
    return child_process::finish(pid, (scratch.path() / ".stdout").string(), (scratch.path() / ".stderr").string(),
                                 signalled);
}

// Runs kelto-render to the end; progress is off because stderr is a file.
inline RunResult runRender(const std::vector<std::string>& args, const ScratchDir& scratch, bool withPlugin = true) {
    return finishRender(spawnRender(args, scratch, withPlugin), scratch);
}

// The frequency of the strongest component of one channel over `count` frames from `start`:
// Hann window, FFT, parabolic interpolation of the log magnitude around the top bin.
inline double peakHz(const Audio& a, int channel, size_t start, size_t count) {
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i) {
        double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(count));
        x[i] = w * a.at(start + i, channel);
    }
    const size_t bins = count / 2 + 1;
    std::vector<fftw_complex> spectrum(bins);
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(count), x.data(), spectrum.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    size_t top = 1;
    std::vector<double> mag(bins);
    for (size_t b = 0; b < bins; ++b) mag[b] = std::hypot(spectrum[b][0], spectrum[b][1]);
    for (size_t b = 1; b + 1 < bins; ++b)
        if (mag[b] > mag[top]) top = b;
    double l = std::log(mag[top - 1] + 1e-30), c = std::log(mag[top] + 1e-30), r = std::log(mag[top + 1] + 1e-30);
    double offset = 0.5 * (l - r) / (l - 2.0 * c + r);
    return (static_cast<double>(top) + offset) * a.rate / static_cast<double>(count);
}

}  // namespace render_test
