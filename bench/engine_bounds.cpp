// The built module against its limits, per setting and host block size (16, 512, 4096 frames):
// ns per stereo frame, the ratio to Debian's Bode shifter (two LADSPA instances) timed in the same
// run, and for the feedback settings the serial bound of the frame-to-frame chain, computed from
// that chain's adds and multiplies and the add and multiply latencies this run times itself.
// Counters: nsPerFrame, bodeNsPerFrame, overBode (Bode time / module time), boundNs and overBound
// (module time / bound; feedback settings only), chainedBoundNs and overChainedBound (the same
// bound with the latencies as a chain of allpass steps shows them). Each figure is the fastest of the rounds run.
// bench/README.md holds a table from one run with the CPU it ran on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/BodePeer.h"
#include "bench/EngineBench.h"
#include "bench/QuietModule.h"
#include "vst/VstConstants.h"
#include "vst/VstTypes.h"

namespace {

constexpr double kTempo = 100.0;  // half a beat is 0.3 s
constexpr float kStep = 1.0f / 23.0f;  // one step of D-TIME's 24
constexpr float kGainHalf = 0.5f / 0.7f;  // FEEDBACK for a loop gain of 0.5

VstIntPtr tempoHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    static VstTimeInfo info = [] {
        VstTimeInfo t{};
        t.sampleRate = enginebench::kRate;
        t.tempo = kTempo;
        t.flags = kVstTempoValid | kVstPpqPosValid;
        return t;
    }();
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&info);
    return 0;
}

struct Setting {
    const char* name;
    enginebench::Values values;
    bool feedback;
    int notchTap;  // -1: network off
};

const Setting& setting(int64_t index) {
    using enginebench::freshWith;
    // FREQ 0.6 is a shift of (0.2)^3 x 5000 = 40 Hz, the peer's shift too.
    static const Setting settings[] = {
        {"PlainShift", freshWith({{kFreq, 0.6f}, {kMix, 1.0f}}), false, -1},
        {"FeedbackHalfShortestDelay",
         freshWith({{kFreq, 0.6f}, {kMix, 1.0f}, {kFeedback, kGainHalf}, {kDelayMix, 0.5f}, {kDelayTimeL, 0.0f},
                    {kDelayTimeR, 0.0f}}),
         true, -1},
        {"Notches32", freshWith({{kFreq, 0.6f}, {kMix, 1.0f}, {kNotches, 1.0f}}), false, 32},
        {"Notches32FeedbackDelays",
         freshWith({{kFreq, 0.6f}, {kMix, 1.0f}, {kNotches, 1.0f}, {kFeedback, kGainHalf}, {kDelayMix, 0.5f},
                    {kDelayCrossfade, 0.3f}, {kDelayTimeL, 6 * kStep}, {kDelayTimeR, 6 * kStep}}),
         true, 32},
    };
    return settings[index];
}
constexpr float kPeerShiftHz = 40.0f;

// Operations on the chain from one frame's right shifter output to the next (the right channel's
// is the longer one: its sine path has the extra multiply by the R-INVERT ramp). The delay outputs
// are off the chain: every delay here is hundreds of frames long.
struct ChainOps {
    int adds;  // subtractions included
    int muls;
};

ChainOps feedbackChain(int notchTap) {
    ChainOps ops{0, 0};
    ops.adds += 2, ops.muls += 1;  // blend = (crossed - s) * D-MIX + s
    ops.adds += 2, ops.muls += 1;  // v = blend * gain + x + offset
    if (notchTap >= 0) {
        ops.adds += 2 * (notchTap + 1), ops.muls += notchTap + 1;  // stages 0..tap: (x - y1) * k + x1
        ops.adds += 2, ops.muls += 1;                              // tap fade
    }
    ops.adds += 1, ops.muls += 1;    // u = (t + v) * 0.5
    ops.adds += 12, ops.muls += 6;   // six splitter stages
    ops.adds += 1, ops.muls += 2;    // cos * a + (sin * b) * invert
    return ops;
}

using Clock = std::chrono::steady_clock;

// ns per operation of a chain of dependent double additions or multiplications.
double dependentOpNs(bool multiply) {
    constexpr int kOps = 1 << 22;
    volatile double seed = 1.0, operand = multiply ? 1.0000000001 : 1.0e-9;
    double best = 1e9;
    for (int round = 0; round < 7; ++round) {
        double x = seed;
        const double c = operand;
        const auto start = Clock::now();
        if (multiply)
            for (int i = 0; i < kOps; i += 8) x = x * c * c * c * c * c * c * c * c;
        else
            for (int i = 0; i < kOps; i += 8) x = x + c + c + c + c + c + c + c + c;
        benchmark::DoNotOptimize(x);
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kOps);
    }
    return best;
}

// ns per step of a chain of allpass steps y = (y - a) * k + b: its two additions and one
// multiplication as they act inside such a chain, where a result passes between the adder and the
// multiplier (on some processors that costs more than either latency timed alone).
double allpassStepNs() {
    constexpr int kSteps = 1 << 21;
    volatile double seed = 0.5, av = 0.3, kv = -0.95, bv = 0.2;
    double best = 1e9;
    for (int round = 0; round < 7; ++round) {
        double y = seed;
        const double a = av, k = kv, b = bv;
        const auto start = Clock::now();
        for (int i = 0; i < kSteps; i += 4) {
            y = (y - a) * k + b;
            y = (y - a) * k + b;
            y = (y - a) * k + b;
            y = (y - a) * k + b;
        }
        benchmark::DoNotOptimize(y);
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kSteps);
    }
    return best;
}

double addNs() {
    static const double ns = dependentOpNs(false);
    return ns;
}
double mulNs() {
    static const double ns = dependentOpNs(true);
    return ns;
}
double stepNs() {
    static const double ns = allpassStepNs();
    return ns;
}

template <typename Process>
double nsPerFrame(Process&& process, size_t frames) {
    const auto start = Clock::now();
    process();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(frames);
}

void BM_EngineBounds(benchmark::State& state) {
    const Setting& s = setting(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    state.SetLabel(s.name);

    // KELTO_BENCH_MODULE: another build of the module to measure in this one's place (an earlier
    // version, for a comparison in the same run).
    const char* other = std::getenv("KELTO_BENCH_MODULE");
    bench_support::QuietModule module({}, tempoHost, other && *other ? other : KELTO_MODULE_PATH);
    AEffect* fx = module.effect;
    bench_support::BodePeer peer(KELTO_BODE_LIBRARY, enginebench::kRate, kPeerShiftHz);
    if (!fx || !peer.ready()) {
        state.SkipWithError(fx ? "cannot load the Bode shifter" : "cannot load the module");
        return;
    }
    for (int32_t i = 0; i < kNumParams; ++i) fx->setParameter(fx, i, s.values[static_cast<size_t>(i)]);
    fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, static_cast<float>(enginebench::kRate));
    fx->dispatcher(fx, effSetBlockSize, 0, block, nullptr, 0.0f);
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);

    constexpr size_t kSignal = 1 << 16;
    std::vector<float> inL = enginebench::loudSignal(kSignal, 3), inR = enginebench::loudSignal(kSignal, 4);
    std::vector<float> outL(kSignal), outR(kSignal);
    auto runModule = [&] {
        for (size_t done = 0; done + static_cast<size_t>(block) <= kSignal; done += static_cast<size_t>(block)) {
            float* in[2] = {&inL[done], &inR[done]};
            float* out[2] = {&outL[done], &outR[done]};
            fx->processReplacing(fx, in, out, block);
        }
    };
    auto runPeer = [&] {
        for (size_t done = 0; done + static_cast<size_t>(block) <= kSignal; done += static_cast<size_t>(block))
            peer.process(&inL[done], &inR[done], &outL[done], &outR[done], static_cast<unsigned long>(block));
    };
    const size_t frames = kSignal / static_cast<size_t>(block) * static_cast<size_t>(block);
    // Past the first ramps and delay fades: the rounds see the steady state.
    runModule();
    runPeer();

    double module_ns = 1e9, peer_ns = 1e9;
    for (auto _ : state) {
        module_ns = std::min(module_ns, nsPerFrame(runModule, frames));
        peer_ns = std::min(peer_ns, nsPerFrame(runPeer, frames));
    }
    state.counters["nsPerFrame"] = module_ns;
    state.counters["bodeNsPerFrame"] = peer_ns;
    state.counters["overBode"] = peer_ns / module_ns;
    if (s.feedback) {
        const ChainOps ops = feedbackChain(s.notchTap);
        const double bound = ops.adds * addNs() + ops.muls * mulNs();
        state.counters["boundNs"] = bound;
        state.counters["overBound"] = module_ns / bound;
        // The same operations, each at the latency it shows inside a chain of allpass steps.
        const double chainedBound = bound * stepNs() / (2.0 * addNs() + mulNs());
        state.counters["chainedBoundNs"] = chainedBound;
        state.counters["overChainedBound"] = module_ns / chainedBound;
        state.counters["chainAdds"] = ops.adds;
        state.counters["chainMuls"] = ops.muls;
    }
    state.counters["addNs"] = addNs();
    state.counters["mulNs"] = mulNs();
    state.counters["allpassStepNs"] = stepNs();
}

BENCHMARK(BM_EngineBounds)->ArgsProduct({{0, 1, 2, 3}, {16, 512, 4096}})->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
