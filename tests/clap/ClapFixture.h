// Shared CLAP test helpers: Kelto.clap loaded once per program, fresh initialised instances, and stereo test signals.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/clap-host/ClapHost.h"

namespace clap_test {

// The random LFO shapes start from one seed in every instance of either format, before any is made.
inline const bool kSeeded = [] {
#ifdef _WIN32
    return _putenv_s("KELTO_SEED", "7") == 0;
#else
    return setenv("KELTO_SEED", "7", 1) == 0;
#endif
}();

inline constexpr char kPluginId[] = "com.qelplugins.kelto";

inline std::shared_ptr<clap_host::ClapModule> clapModule() {
    static std::shared_ptr<clap_host::ClapModule> module = [] {
        std::string error;
        auto loaded = clap_host::ClapModule::load(KELTO_CLAP_PATH, &error);
        if (!loaded) ADD_FAILURE() << "cannot load " << KELTO_CLAP_PATH << ": " << error;
        return loaded;
    }();
    return module;
}

// Created and initialised; not active.
inline std::unique_ptr<clap_host::HostedPlugin> newPlugin(clap_host::HostOptions options = {}) {
    auto plugin = clap_host::HostedPlugin::create(clapModule(), kPluginId, options);
    if (plugin && !plugin->init()) plugin.reset();
    return plugin;
}

// Two channels of a signal that exercises the shifter: two tones and a little noise, differing per channel.
struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames, uint32_t seed = 1) : left(frames), right(frames) {
        uint32_t state = seed;
        for (size_t i = 0; i < frames; ++i) {
            state = state * 1664525u + 1013904223u;
            const float noise = static_cast<float>(static_cast<int32_t>(state) >> 8) / 8388608.0f;
            left[i] = 0.5f * std::sin(0.031f * static_cast<float>(i)) + 0.05f * noise;
            right[i] = 0.4f * std::sin(0.017f * static_cast<float>(i) + 1.0f) - 0.05f * noise;
        }
    }
    size_t frames() const { return left.size(); }
};

// One block of `frames` frames of the test signal through an active, processing plug-in, in
// place, with `events`; what the plug-in sent back.
inline clap_host::EventSink processBlock(clap_host::HostedPlugin& plugin, const clap_host::EventList* events = nullptr,
                                         uint32_t frames = 64) {
    Stereo signal(frames);
    const float* in[2] = {signal.left.data(), signal.right.data()};
    float* out[2] = {signal.left.data(), signal.right.data()};
    clap_host::EventSink sink;
    EXPECT_EQ(plugin.process(in, out, frames, events, &sink), clap::kProcessContinue);
    return sink;
}

}  // namespace clap_test
