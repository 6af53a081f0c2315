// Shared helpers of the VST 3 tests: the built bundle, loaded once per program, fresh instances,
// and renders of the same host input through Kelto.vst3 and through the VST2 module.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/vst3-host/Vst3Host.h"

namespace vst3test {

inline std::shared_ptr<vst3host::Module> bundleModule() {
    static std::shared_ptr<vst3host::Module> module = [] {
        std::string error;
        auto loaded = vst3host::Module::load(vst3host::moduleInBundle(KELTO_VST3_BUNDLE), &error);
        if (!loaded) ADD_FAILURE() << "cannot load the bundle " << KELTO_VST3_BUNDLE << ": " << error;
        return loaded;
    }();
    return module;
}

inline std::unique_ptr<vst3host::Instance> newInstance() {
    std::string error;
    auto instance = vst3host::Instance::create(bundleModule(), &error);
    if (!instance) ADD_FAILURE() << "cannot create an instance: " << error;
    return instance;
}

// A stereo test signal with content across the band: two detuned saws and noise, different per
// channel, deterministic.
struct Signal {
    std::vector<float> left, right;
    explicit Signal(size_t frames) : left(frames), right(frames) {
        uint32_t noise = 12345;
        for (size_t i = 0; i < frames; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const float n = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
            left[i] = 0.4f * std::fmod(static_cast<float>(i) * 0.0123f, 1.0f) - 0.2f + 0.1f * n;
            right[i] = 0.3f * std::sin(static_cast<float>(i) * 0.031f) + 0.15f * n;
        }
    }
    size_t frames() const { return left.size(); }
};

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames = 0) : left(frames), right(frames) {}
    bool operator==(const Stereo& other) const {
        return left.size() == other.left.size() &&
               std::memcmp(left.data(), other.left.data(), left.size() * sizeof(float)) == 0 &&
               std::memcmp(right.data(), other.right.data(), right.size() * sizeof(float)) == 0;
    }
};

// The first frame where two renders differ, or -1.
inline long firstDifference(const Stereo& a, const Stereo& b) {
    const size_t n = std::min(a.left.size(), b.left.size());
    for (size_t i = 0; i < n; ++i) {
        if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
            std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    }
    return a.left.size() == b.left.size() ? -1 : static_cast<long>(n);
}

// True when some sample is not zero (a render that did something).
inline bool audible(const Stereo& s) {
    for (size_t i = 0; i < s.left.size(); ++i)
        if (s.left[i] != 0.0f || s.right[i] != 0.0f) return true;
    return false;
}

}  // namespace vst3test
