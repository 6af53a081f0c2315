// The engine's reset calls and its host-block schedule: sub-blocks planned ahead (control updates,
// ramps, LFOs), then the per-sample path (feedback sum, mix, notch network, phase splitter, shift,
// delay lines) in the kernel the processor runs best.
#include "dsp/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "dsp/EngineKernel.h"
// The fast loop's instruction sets: SSE2 and its successors on x86-64, NEON on 64-bit ARM; any other
// processor (or a build with KELTO_PLAIN_LOOP) runs the plain loop, which gives the same bits.
#if defined(KELTO_PLAIN_LOOP)
#define KELTO_FAST_LOOP 0
#elif defined(__aarch64__) && defined(__ARM_NEON)
#define KELTO_FAST_LOOP 1
#elif defined(__x86_64__) && defined(__SSE2__)
#define KELTO_FAST_LOOP 2
#else
#define KELTO_FAST_LOOP 0
#endif
#if KELTO_FAST_LOOP != 0
#include "dsp/EngineKernelSse2.h"
#endif
#if KELTO_FAST_LOOP == 2
#include "dsp/EngineKernelAvx2.h"
#endif
#if !defined(KELTO_KERNEL)
#define KELTO_KERNEL inline __attribute__((always_inline))
#endif
#include "mod/LfoClock.h"
#include "mod/LfoRate.h"

namespace {

bool loopFinite(const EngineState& e) {
    return std::isfinite(e.shifted[0]) && std::isfinite(e.shifted[1]) && std::isfinite(e.delayOut[0]) &&
           std::isfinite(e.delayOut[1]);
}

void passThrough(const float* const in[2], float* const out[2], int32_t frames) {
    for (int c = 0; c < 2; ++c)
        if (out[c] != in[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
}

// A kernel: the frames of one sub-block, entered already, and of as many of the sub-blocks after it
// as it takes from the planner in the same pass (entering each); returns the frames it ran.
using Frames = int32_t (*)(EngineState&, const EngineLinks&, const SubBlockControls&, SubBlockPlanner&,
                           const float*, const float*, float*, float*);

// The host-block schedule around a kernel: sub-blocks of at most 16 frames, a control update every
// 256 sub-blocks, ramps and LFOs once per sub-block; after every sub-block a loop that has left the
// finite range (only a loop gain far above 1, a FEEDBACK value outside [0, 1], gets there) is
// cleared.
template <Frames Kernel>
KELTO_KERNEL void processBlock(EngineState& e, const EngineLinks& links, const float* const in[2], float* const out[2],
                               int32_t frames) {
    if (frames <= 0 || !in || !out || !in[0] || !in[1] || !out[0] || !out[1]) return;
    if (!e.ready()) {
        passThrough(in, out, frames);
        return;
    }
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    SubBlockPlanner planner(e, links, e.phaseFactor.load(std::memory_order_relaxed), inL, inR, frames);
    while (const SubBlockControls* controls = planner.next(true)) {
        planner.take();
        kernel::enterSubBlock(e, *controls);
        const int32_t ran = Kernel(e, links, *controls, planner, inL, inR, outL, outR);
        inL += ran;
        inR += ran;
        outL += ran;
        outR += ran;
        if (!loopFinite(e)) engineClearSignal(e);
    }
}

// The plain loop, one sub-block at a time.
int32_t framesReference(EngineState& e, const EngineLinks& links, const SubBlockControls& c, SubBlockPlanner&,
                        const float* inL, const float* inR, float* outL, float* outR) {
    kernel::framesReference(e, links, c, inL, inR, outL, outR);
    return c.frames;
}

#if KELTO_FAST_LOOP != 0
// The fast loop of one instruction set: a sub-block of the zero-feedback form, or the feedback form
// over one sub-block and the ones after it that go on in the same form.
template <void (*SplitterPass)(EngineState&, const EngineLinks&, const SubBlockControls&, kernel::ZeroFeedbackFrames&)>
KELTO_KERNEL int32_t framesFast(EngineState& e, const EngineLinks& links, const SubBlockControls& c,
                                SubBlockPlanner& planner, const float* inL, const float* inR, float* outL,
                                float* outR) {
    if (kernel::zeroFeedbackForm(e, c)) {
        kernel::framesZeroFeedback<SplitterPass>(e, links, c, inL, inR, outL, outR);
        return c.frames;
    }
    return kernel::framesFeedback(e, links, c, planner, inL, inR, outL, outR);
}
#endif

// A kernel's entry point, and whether the processor runs it.
using ProcessFunction = void (*)(EngineState&, const EngineLinks&, const float* const[2], float* const[2], int32_t);

struct FastKernel {
    const char* name;
    bool (*supported)();
    ProcessFunction process;
};

bool always() { return true; }

// One entry point per instruction set, each with the whole block schedule and kernels inlined.
#if KELTO_FAST_LOOP == 0
void processPlain(EngineState& e, const EngineLinks& links, const float* const in[2], float* const out[2],
                  int32_t frames) {
    processBlock<framesReference>(e, links, in, out, frames);
}

constexpr FastKernel kFastKernels[] = {
    {"plain", always, processPlain},
};

int32_t chooseFastKernel() { return 0; }
#elif KELTO_FAST_LOOP == 1
// Every 64-bit ARM processor has NEON with double lanes: the SSE2 form's operations, two doubles
// per register.
void processNeon(EngineState& e, const EngineLinks& links, const float* const in[2], float* const out[2],
                 int32_t frames) {
    processBlock<framesFast<kernel::splitterPassSse2>>(e, links, in, out, frames);
}

constexpr FastKernel kFastKernels[] = {
    {"neon", always, processNeon},
};

int32_t chooseFastKernel() { return 0; }
#else
void processSse2(EngineState& e, const EngineLinks& links, const float* const in[2], float* const out[2],
                 int32_t frames) {
    processBlock<framesFast<kernel::splitterPassSse2>>(e, links, in, out, frames);
}
__attribute__((target("avx2"))) void processAvx2(EngineState& e, const EngineLinks& links, const float* const in[2],
                                                 float* const out[2], int32_t frames) {
    processBlock<framesFast<kernel::splitterPassAvx2>>(e, links, in, out, frames);
}
// AVX-512's 32 registers hold more of the feedback form's state across its frame loop.
__attribute__((target("avx2,avx512f,avx512vl"))) void processAvx512(EngineState& e, const EngineLinks& links,
                                                                    const float* const in[2], float* const out[2],
                                                                    int32_t frames) {
    processBlock<framesFast<kernel::splitterPassAvx2>>(e, links, in, out, frames);
}

// Whether the processor has a kernel's instructions and the system saves their registers (the
// run-time library's feature test checks both).
bool hasAvx2() { return __builtin_cpu_supports("avx2"); }
bool hasAvx512() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}

// The kernels, each preferred to the ones before it where the processor has its instructions.
constexpr FastKernel kFastKernels[] = {
    {"sse2", always, processSse2},
    {"avx2", hasAvx2, processAvx2},
    {"avx512", hasAvx512, processAvx512},
};

int32_t chooseFastKernel() {
    __builtin_cpu_init();  // may run before the constructors that would otherwise do it
    int32_t best = 0;
    for (int32_t k = 0; k < static_cast<int32_t>(std::size(kFastKernels)); ++k)
        if (kFastKernels[k].supported()) best = k;
    return best;
}
#endif
constexpr int32_t kFastKernelCount = static_cast<int32_t>(std::size(kFastKernels));

// Chosen once, when the module is loaded: the audio thread only reads it.
const int32_t chosenFastKernel = chooseFastKernel();

}  // namespace

int32_t engineFastKernelCount() { return kFastKernelCount; }

const char* engineFastKernelName(int32_t kernel) {
    return static_cast<uint32_t>(kernel) < static_cast<uint32_t>(kFastKernelCount) ? kFastKernels[kernel].name : "";
}

bool engineFastKernelSupported(int32_t kernel) {
    return static_cast<uint32_t>(kernel) < static_cast<uint32_t>(kFastKernelCount) && kFastKernels[kernel].supported();
}

int32_t engineChosenFastKernel() { return chosenFastKernel; }

void engineProcessWithKernel(int32_t kernel, EngineState& engine, const EngineLinks& links, const float* const in[2],
                             float* const out[2], int32_t frames) {
    if (!engineFastKernelSupported(kernel)) kernel = 0;
    kFastKernels[kernel].process(engine, links, in, out, frames);
}

// At the top rate each ring holds 12 288 000 doubles (about 98 MB).
constexpr double kHighestRate = 3072000.0;

bool engineRateUsable(double rate) { return rate >= 1.0 && rate <= kHighestRate; }

void engineSetSampleRate(EngineState& engine, float rate) {
    if (engineRateUsable(rate)) engine.rateHz = static_cast<double>(rate);
}

bool engineResume(EngineState& e, float hostRate, const ParamState& params, LfoState lfo[2]) {
    const double rate = engineRateUsable(hostRate) ? static_cast<double>(hostRate) : e.rateHz;
    const double c = 1.0 / rate;
    e.rateHz = rate;

    const double phaseFactor = c * 4294967296.0;
    e.phaseFactor.store(phaseFactor, std::memory_order_relaxed);
    lfo[0].increment.store(
        freeRunningIncrement(params.paramValues[kLfo1Rate].load(std::memory_order_relaxed), phaseFactor),
        std::memory_order_relaxed);
    lfo[1].increment.store(
        freeRunningIncrement(params.paramValues[kLfo2Rate].load(std::memory_order_relaxed), phaseFactor),
        std::memory_order_relaxed);

    for (int k = 0; k < 12; ++k) {
        const double p = kHilbertPoleTable[k];
        e.hilbertCoef[k] = -((1.0 - p * c) / (p * c + 1.0));
    }

    e.notchActive = e.notchPrevious = 0;
    e.delayLengthTarget[0] = e.delayLengthTarget[1] = 0;
    e.delayLength[0] = e.delayLength[1] = 0;
    e.writeIndex = 0;
    e.delayBufferLength = 4 * static_cast<int32_t>(e.rateHz);
    e.notchFade = 0.0;
    e.fadeStep = c * 100.0;
    e.delayFade[0] = e.delayFade[1] = 0.0;

    engineRelease(e);
    const size_t length = static_cast<size_t>(e.delayBufferLength);
    for (auto& ring : e.delayBuffer) {
        ring.reset(new (std::nothrow) double[length]);
        if (!ring) {
            engineRelease(e);
            break;
        }
    }
    engineClearSignal(e);

    e.invertSmoothed = e.delayMixSmoothed = e.crossfeedSmoothed = 0.0;
    e.mixSmoothed = e.feedbackSmoothed = e.shiftSmoothed = 0.0;
    e.shiftStep = e.mixStep = e.feedbackStep = e.invertStep = e.crossfeedStep = e.delayMixStep = 0.0;
    return e.ready();
}

void engineSuspend(EngineState& engine, LfoState lfo[2]) {
    engine.oscPhase[0] = engine.oscPhase[1] = 0;
    lfoSuspend(lfo);
}

void engineRelease(EngineState& engine) {
    engine.delayBuffer[0].reset();
    engine.delayBuffer[1].reset();
}

void engineClearSignal(EngineState& e) {
    for (auto& ring : e.delayBuffer)
        if (ring) std::fill_n(ring.get(), e.delayBufferLength, 0.0);
    std::memset(e.hilbertState, 0, sizeof e.hilbertState);
    std::memset(e.notchState, 0, sizeof e.notchState);
    e.delayOut[0] = e.delayOut[1] = 0.0;
    e.shifted[0] = e.shifted[1] = 0.0;
    e.loopInRange = true;
}

void engineApplyDelayTempo(EngineState& e, const ParamState& params, double beatsPerSecond) {
    if (!(beatsPerSecond > 0.0)) return;  // no usable tempo: the lengths stay
    const int32_t longest = e.delayBufferLength - 1;
    for (int c = 0; c < 2; ++c) {
        if (e.delayFade[c] != 0.0) continue;  // a length fade is running; the new length waits
        const double frames = (e.rateHz / beatsPerSecond) * params.delayBeats[c].load(std::memory_order_relaxed);
        // Compared in double first, so that no out-of-range value is ever converted.
        int32_t target = 0;
        if (frames >= static_cast<double>(longest))
            target = longest;
        else if (frames > 0.0)
            target = static_cast<int32_t>(frames);
        e.delayLengthTarget[c] = target;
    }
}

void engineProcess(EngineState& engine, const EngineLinks& links, const float* const in[2], float* const out[2],
                   int32_t frames) {
    kFastKernels[chosenFastKernel].process(engine, links, in, out, frames);
}

void engineProcessReference(EngineState& engine, const EngineLinks& links, const float* const in[2],
                            float* const out[2], int32_t frames) {
    processBlock<framesReference>(engine, links, in, out, frames);
}
