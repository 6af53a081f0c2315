// Helpers of the engine tests: test signals, a module instance set up for audio, FFT measurements.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "params/ParamIndex.h"
#include "tests/support/ModuleFixture.h"

namespace dsptest {

constexpr double kPi = 3.14159265358979323846;

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t size() const { return left.size(); }
};

inline std::vector<float> sine(double hz, double rate, size_t frames, double amplitude = 0.5) {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * i / rate));
    return s;
}

// Sines, a burst of noise and a silent stretch: something for every part of the path to chew on.
inline Stereo mixedSignal(size_t frames, double rate = 44100.0) {
    Stereo s(frames);
    uint32_t noise = 12345;
    for (size_t i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double n = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
        const double t = static_cast<double>(i) / rate;
        const bool silent = (i / 3000) % 5 == 3;
        const bool noisy = (i / 2000) % 3 == 1;
        const double l = 0.4 * std::sin(2.0 * kPi * 440.0 * t) + (noisy ? 0.3 * n : 0.0);
        const double r = 0.3 * std::sin(2.0 * kPi * 1234.5 * t) + 0.2 * std::sin(2.0 * kPi * 87.0 * t) - (noisy ? 0.2 * n : 0.0);
        s.left[i] = silent ? 0.0f : static_cast<float>(l);
        s.right[i] = silent ? 0.0f : static_cast<float>(r);
    }
    return s;
}

// A parameter setting: (index, normalised value).
using Setting = std::vector<std::pair<int32_t, float>>;

// A fresh instance with every LFO amount at zero and the settings applied, started at `rate`.
inline std::unique_ptr<host::HostedEffect> startedInstance(const Setting& setting, float rate = 44100.0f,
                                                           int32_t blockSize = 512) {
    auto fx = testing_support::newInstance();
    if (!fx) return fx;
    fx->setParameter(kLfo1Amount, 0.0f);
    fx->setParameter(kLfo2Amount, 0.0f);
    for (const auto& [index, value] : setting) fx->setParameter(index, value);
    fx->transport().sampleRate = rate;
    fx->start(rate, blockSize);
    return fx;
}

inline Stereo run(host::HostedEffect& fx, const Stereo& in, int32_t blockSize) {
    Stereo out(in.size());
    fx.processBlocks(in.left.data(), in.right.data(), out.left.data(), out.right.data(), in.size(), blockSize);
    return out;
}

// The FREQ value that gives `hz` in the high range (shift = (2x - 1)^3 * 5000).
inline float freqFor(double hz) {
    const double c = std::cbrt(hz / 5000.0);
    return static_cast<float>((c + 1.0) / 2.0);
}

}  // namespace dsptest
