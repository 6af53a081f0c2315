// The built module against its limits, per setting and host block size (16, 512, 4096 frames):
// ns per stereo frame, the ratio to Debian's Bode shifter (two LADSPA instances) timed in the same
// run, and for the feedback settings the serial bound of the frame-to-frame chain, computed from
// that chain's adds and multiplies and the add and multiply latencies this run times itself.
// Counters: nsPerFrame, bodeNsPerFrame, overBode (Bode time / module time), boundNs and overBound
// (module time / bound; feedback settings only), chainedBoundNs and overChainedBound (the same
// bound with the cost of each hand-off between adder and multiplier, as a chain of allpass steps
// shows it), runChainedBoundNs and overRunChainedBound (the same for the shorter chain the fast
// loop runs where steps give back their operand). Each figure is the fastest of the rounds run.
// With KELTO_BENCH_BASELINE naming another build of the module, that build is timed in the same
// rounds too (baselineNsPerFrame, overBaseline). bench/README.md holds a table from one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BodePeer.h"
#include "bench/EngineBench.h"
#include "bench/QuietModule.h"
#include "vst2/abi/VstConstants.h"
#include "vst2/abi/VstTypes.h"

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

// The chain from one frame's right shifter output to the next (the right channel's is the longer
// one: its sine path has the extra multiply by the R-INVERT ramp), step by step. The delay outputs
// are off the chain: every delay here is hundreds of frames long. handOffs: the times a result
// passes from the multiplier to the adder and back within the step, which costs this processor
// more than the two latencies (see allpassStepNs).
struct ChainStep {
    int adds;  // subtractions included
    int muls;
    int handOffs;
};
constexpr ChainStep kBlend{2, 1, 1};         // blend = (crossed - s) * D-MIX + s
constexpr ChainStep kFeedbackSum{2, 1, 1};   // v = blend * gain + x + offset
constexpr ChainStep kAllpass{2, 1, 1};       // a notch or splitter stage: (x - y1) * k + x1
constexpr ChainStep kTapFade{2, 1, 1};       // t = from + (to - from) * fade
constexpr ChainStep kAverage{1, 1, 1};       // u = (t + v) * 0.5
constexpr ChainStep kShift{1, 2, 1};         // cos * a + (sin * b) * invert
constexpr ChainStep kShiftAtRest{1, 1, 1};   // cos * a + (sin * invert) * b: the invert off the chain
constexpr int kSplitterStages = 6;

struct ChainOps {
    int adds = 0;
    int muls = 0;
    int handOffs = 0;
    void add(const ChainStep& step, int times = 1) {
        adds += step.adds * times;
        muls += step.muls * times;
        handOffs += step.handOffs * times;
    }
};

// The chain of the plain loop's operations, or (asRun) the chain the fast loop runs in the
// benchmark's steady state, which leaves out the steps that give back their operand there: the
// average with the network off (u = v), the tap fade with the network at rest, and the invert's
// multiply with R-INVERT at rest.
ChainOps feedbackChain(int notchTap, bool asRun) {
    ChainOps ops;
    ops.add(kBlend);
    ops.add(kFeedbackSum);
    if (notchTap >= 0) {
        ops.add(kAllpass, notchTap + 1);  // notch stages 0..tap
        if (!asRun) ops.add(kTapFade);
        ops.add(kAverage);
    } else if (!asRun) {
        ops.add(kAverage);
    }
    ops.add(kAllpass, kSplitterStages);
    ops.add(asRun ? kShiftAtRest : kShift);
    return ops;
}

using Clock = std::chrono::steady_clock;

// One timing of a chain of dependent double additions or multiplications: ns per operation.
double dependentOpNs(bool multiply) {
    constexpr int kOps = 1 << 21;
    volatile double seed = 1.0, operand = multiply ? 1.0000000001 : 1.0e-9;
    double x = seed;
    const double c = operand;
    const auto start = Clock::now();
    if (multiply)
        for (int i = 0; i < kOps; i += 8) x = x * c * c * c * c * c * c * c * c;
    else
        for (int i = 0; i < kOps; i += 8) x = x + c + c + c + c + c + c + c + c;
    benchmark::DoNotOptimize(x);
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kOps;
}

// One timing of a chain of allpass steps y = (y - a) * k + b: ns per step, its two additions and
// one multiplication as they act inside such a chain, where a result passes between the adder and
// the multiplier (on some processors that costs more than either latency timed alone).
double allpassStepNs() {
    constexpr int kSteps = 1 << 20;
    volatile double seed = 0.5, av = 0.3, kv = -0.95, bv = 0.2;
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
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kSteps;
}

// The fastest of the rounds, for each thing timed.
struct Fastest {
    double ns = 1e9;
    void take(double t) { ns = std::min(ns, t); }
};

template <typename Process>
double nsPerFrame(Process&& process, size_t frames) {
    const auto start = Clock::now();
    process();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(frames);
}

// A module instance set up for a setting and block size; null effect when it cannot be loaded.
struct Instance {
    bench_support::QuietModule module;
    AEffect* fx;

    Instance(const char* path, const Setting& s, int32_t block) : module({}, tempoHost, path), fx(module.effect) {
        if (!fx) return;
        for (int32_t i = 0; i < kNumParams; ++i) fx->setParameter(fx, i, s.values[static_cast<size_t>(i)]);
        fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, static_cast<float>(enginebench::kRate));
        fx->dispatcher(fx, effSetBlockSize, 0, block, nullptr, 0.0f);
        fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
    }
};

void BM_EngineBounds(benchmark::State& state) {
    const Setting& s = setting(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    state.SetLabel(s.name);

    Instance module(KELTO_MODULE_PATH, s, block);
    // KELTO_BENCH_BASELINE: another build of the module (an earlier version, say) timed in the same
    // rounds, for counters baselineNsPerFrame and overBaseline.
    const char* baselinePath = std::getenv("KELTO_BENCH_BASELINE");
    std::unique_ptr<Instance> baseline;
    if (baselinePath && *baselinePath) baseline = std::make_unique<Instance>(baselinePath, s, block);
    bench_support::BodePeer peer(KELTO_BODE_LIBRARY, enginebench::kRate, kPeerShiftHz);
    if (!module.fx || (baseline && !baseline->fx) || !peer.ready()) {
        state.SkipWithError(peer.ready() ? "cannot load the module" : "cannot load the Bode shifter");
        return;
    }

    constexpr size_t kSignal = 1 << 16;
    std::vector<float> inL = enginebench::loudSignal(kSignal, 3), inR = enginebench::loudSignal(kSignal, 4);
    std::vector<float> outL(kSignal), outR(kSignal);
    auto runModule = [&](AEffect* fx) {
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
    runModule(module.fx);
    if (baseline) runModule(baseline->fx);
    runPeer();

    // Every round times everything once, so that a change of the processor's clock during the run
    // touches all figures alike.
    Fastest kelto, before, bode, add, mul, step;
    for (auto _ : state) {
        kelto.take(nsPerFrame([&] { runModule(module.fx); }, frames));
        if (baseline) before.take(nsPerFrame([&] { runModule(baseline->fx); }, frames));
        bode.take(nsPerFrame(runPeer, frames));
        add.take(dependentOpNs(false));
        mul.take(dependentOpNs(true));
        step.take(allpassStepNs());
    }
    state.counters["nsPerFrame"] = kelto.ns;
    state.counters["bodeNsPerFrame"] = bode.ns;
    state.counters["overBode"] = bode.ns / kelto.ns;
    if (baseline) {
        state.counters["baselineNsPerFrame"] = before.ns;
        state.counters["overBaseline"] = before.ns / kelto.ns;
    }
    if (s.feedback) {
        // What a hand-off between the adder and the multiplier costs beyond their latencies.
        const double handOff = std::max(0.0, step.ns - (2.0 * add.ns + mul.ns));
        const ChainOps ops = feedbackChain(s.notchTap, false);
        const double bound = ops.adds * add.ns + ops.muls * mul.ns;
        state.counters["boundNs"] = bound;
        state.counters["overBound"] = kelto.ns / bound;
        // The same operations with their hand-offs.
        const double chainedBound = bound + ops.handOffs * handOff;
        state.counters["chainedBoundNs"] = chainedBound;
        state.counters["overChainedBound"] = kelto.ns / chainedBound;
        state.counters["chainAdds"] = ops.adds;
        state.counters["chainMuls"] = ops.muls;
        // The chain the fast loop runs, with its hand-offs.
        const ChainOps run = feedbackChain(s.notchTap, true);
        const double runBound = run.adds * add.ns + run.muls * mul.ns + run.handOffs * handOff;
        state.counters["runChainAdds"] = run.adds;
        state.counters["runChainMuls"] = run.muls;
        state.counters["runChainedBoundNs"] = runBound;
        state.counters["overRunChainedBound"] = kelto.ns / runBound;
    }
    state.counters["addNs"] = add.ns;
    state.counters["mulNs"] = mul.ns;
    state.counters["allpassStepNs"] = step.ns;
}

BENCHMARK(BM_EngineBounds)->ArgsProduct({{0, 1, 2, 3}, {16, 512, 4096}})->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
