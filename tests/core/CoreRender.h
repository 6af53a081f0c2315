// Test helper: a core instance started as a shell starts it, and a test signal rendered through it
// in host blocks with a running transport.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KeltoCore.h"
#include "tests/support/CoreProbe.h"

namespace core_test {

struct Stereo {
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// Two tones and a little noise from a fixed generator, then silence from `silentFrom` on.
inline Stereo testSignal(size_t frames, double rate = 44100.0, size_t silentFrom = SIZE_MAX) {
    Stereo s{std::vector<float>(frames), std::vector<float>(frames)};
    uint32_t noise = 12345;
    for (size_t i = 0; i < frames && i < silentFrom; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const float n = static_cast<float>(static_cast<int32_t>(noise) >> 8) * (0.05f / 8388608.0f);
        const double t = static_cast<double>(i) / rate;
        s.left[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * t)) + n;
        s.right[i] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 659.0 * t + 1.0)) - n;
    }
    return s;
}

// A host playing at 120 quarter notes per minute from quarter 2.5, carried on block by block.
struct SteadyHost {
    double rate = 44100.0;
    double quarters = 2.5;
    static void answer(void* context, HostTransport& transport) {
        const auto* host = static_cast<const SteadyHost*>(context);
        transport.tempo = 120.0;
        transport.quarters = host->quarters;
        transport.playing = true;
    }
    void advance(int32_t frames) { quarters += frames * 120.0 / (60.0 * rate); }
};

// A core with a fixed random seed (the random shapes then repeat), program `program`, switched on.
inline std::unique_ptr<KeltoCore> startedCore(int32_t program = 0, float rate = 44100.0f) {
    auto core = std::make_unique<KeltoCore>();
    KeltoCoreProbe::lfoRandom(*core).state = 4242;
    core->selectProgram(program);
    core->setRate(rate);
    core->switchOn();
    return core;
}

// Runs `in` through the core in blocks of `block` frames into `out` (which may be `in`: in place);
// `before(frame)` runs ahead of each block.
template <typename Before>
void render(KeltoCore& core, SteadyHost& host, const Stereo& in, Stereo& out, int32_t block, Before before) {
    out.left.resize(in.size());
    out.right.resize(in.size());
    for (size_t done = 0; done < in.size();) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), in.size() - done));
        before(done);
        const float* inputs[2] = {in.left.data() + done, in.right.data() + done};
        float* outputs[2] = {out.left.data() + done, out.right.data() + done};
        core.process(inputs, outputs, n, &SteadyHost::answer, &host);
        host.advance(n);
        done += static_cast<size_t>(n);
    }
}

inline void render(KeltoCore& core, SteadyHost& host, const Stereo& in, Stereo& out, int32_t block) {
    render(core, host, in, out, block, [](size_t) {});
}

inline bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// The first frame at or after `from` where the two differ in any bit, or -1.
inline long firstDifference(const Stereo& a, const Stereo& b, size_t from = 0) {
    if (a.size() != b.size()) return 0;
    for (size_t i = from; i < a.size(); ++i)
        if (!sameBits(a.left[i], b.left[i]) || !sameBits(a.right[i], b.right[i])) return static_cast<long>(i);
    return -1;
}

}  // namespace core_test
