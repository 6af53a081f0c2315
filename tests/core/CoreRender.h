// Test helper: a core instance started as a shell starts it, and a test signal rendered through it
// in host blocks with a running transport.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/KeltoCore.h"
#include "tests/harness/Stereo.h"
#include "tests/support/CoreProbe.h"

namespace core_test {

using harness::Stereo;

// The harness's test signal (two tones and a little noise), silent from `silentFrom` on.
inline Stereo testSignal(size_t frames, double rate = 44100.0, size_t silentFrom = SIZE_MAX) {
    Stereo s = harness::testSignal(static_cast<uint32_t>(frames), rate);
    for (size_t i = silentFrom; i < frames; ++i) s.left[i] = s.right[i] = 0.0f;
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
    out.left.resize(in.left.size());
    out.right.resize(in.left.size());
    for (size_t done = 0; done < in.left.size();) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), in.left.size() - done));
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

// The first frame at or after `from` where the two differ in any bit, or -1 (the harness's
// firstDifference compares from the first frame).
inline long firstDifferenceFrom(const Stereo& a, const Stereo& b, size_t from) {
    if (a.left.size() != b.left.size()) return 0;
    for (size_t i = from; i < a.left.size(); ++i)
        if (!sameBits(a.left[i], b.left[i]) || !sameBits(a.right[i], b.right[i])) return static_cast<long>(i);
    return -1;
}

using harness::firstDifference;

// The gtest case name of a table row: its `name` text, letters and digits kept, the rest '_'.
struct RowName {
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const {
        std::string name;
        for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    }
};

}  // namespace core_test
