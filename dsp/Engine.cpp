// The engine's reset calls and its sub-block schedule: control updates with ramps, the LFO step,
// and the per-sample path (feedback sum, mix, notch network, phase splitter, shift, delay lines).
#include "dsp/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "dsp/EngineKernel.h"
#include "dsp/EngineKernelAvx2.h"
#include "dsp/EngineKernelSse2.h"
#include "mod/LfoClock.h"
#include "mod/LfoRate.h"

namespace {

constexpr double kRampScale = 0.00390625;  // 1/256: a ramp reaches its target in 256 sub-blocks
constexpr uint32_t kControlMask = 0xFF;
// FEEDBACK x 0.7 at most, with a margin for the rounding of a ramp that ends at 0.7.
constexpr double kFeedbackInRange = 0.75;

// The step of one ramp towards its target. A target that is not a number (NaN or an infinity from
// the host) is not taken up: the ramp holds where it stands, because once the running value were
// NaN no later target could bring it back and the output would stay NaN until the next resume.
inline double rampStep(double target, double current) {
    return std::isfinite(target) ? (target - current) * kRampScale : 0.0;
}

// Takes up the targets, asks for the host's time and retunes what depends on it (audio thread).
void controlUpdate(EngineState& e, const EngineLinks& links, double phaseFactor) {
    const ParamState& p = *links.params;
    constexpr auto relaxed = std::memory_order_relaxed;
    e.shiftStep = rampStep(p.shiftTarget.load(relaxed), e.shiftSmoothed);
    e.invertStep = rampStep(p.invertTarget.load(relaxed), e.invertSmoothed);
    e.mixStep = rampStep(static_cast<double>(p.paramValues[kMix].load(relaxed)), e.mixSmoothed);
    e.feedbackStep = rampStep(p.feedbackTarget.load(relaxed), e.feedbackSmoothed);
    e.crossfeedStep = rampStep(static_cast<double>(p.paramValues[kDelayCrossfade].load(relaxed)), e.crossfeedSmoothed);
    e.delayMixStep = rampStep(static_cast<double>(p.paramValues[kDelayMix].load(relaxed)), e.delayMixSmoothed);

    TransportInfo info;
    if (links.queryTransport) links.queryTransport(links.transportContext, info);
    if (info.flags & kTransportTempoValid) {
        const double beatsPerSecond = info.tempo * 0.0166666666666666;
        lfoApplyTempo(links.lfo, phaseFactor, beatsPerSecond);
        engineApplyDelayTempo(e, p, beatsPerSecond);
    }
    if (info.flags & kTransportPpqPosValid) lfoLockPhase(links.lfo, info.ppqPos);

    if (e.notchFade == 0.0) {
        // A tap outside the chain (a NOTCHES value outside [0, 1]) is held at the chain's ends.
        e.notchActive = std::clamp<int32_t>(p.notchCount.load(relaxed), 0, kNotchStages - 1);
    }
}

bool loopFinite(const EngineState& e) {
    return std::isfinite(e.shifted[0]) && std::isfinite(e.shifted[1]) && std::isfinite(e.delayOut[0]) &&
           std::isfinite(e.delayOut[1]);
}

void passThrough(const float* const in[2], float* const out[2], int32_t frames) {
    for (int c = 0; c < 2; ++c)
        if (out[c] != in[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
}

// The host-block schedule around a per-sample kernel: sub-blocks of at most 16 frames, a control
// update every 256 sub-blocks, ramps and LFOs once per sub-block.
template <void (*Frames)(EngineState&, const EngineLinks&, const float*, const float*, float*, float*, int32_t,
                         const int32_t*)>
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
    const double phaseFactor = e.phaseFactor.load(std::memory_order_relaxed);
    int32_t remaining = frames;
    while (remaining > 0) {
        const int32_t n = std::min(kSubBlockFrames, remaining);
        remaining -= n;
        if ((e.controlCounter & kControlMask) == 0) controlUpdate(e, links, phaseFactor);

        e.shiftSmoothed += e.shiftStep;
        e.controlCounter += 1;
        e.mixSmoothed += e.mixStep;
        e.feedbackSmoothed += e.feedbackStep;
        e.crossfeedSmoothed += e.crossfeedStep;
        e.delayMixSmoothed += e.delayMixStep;
        e.invertSmoothed += e.invertStep;
        if (!(std::fabs(e.feedbackSmoothed) <= kFeedbackInRange)) e.loopInRange = false;

        const float firstInput[2] = {kernel::finiteOrZero(inL[0]), kernel::finiteOrZero(inR[0])};
        int32_t oscIncrement[2];
        lfoSubBlock(links.lfo, *links.tables, *links.random, n, firstInput, e.shiftSmoothed,
                    links.params->rangeLow.load(std::memory_order_relaxed), phaseFactor, oscIncrement);

        Frames(e, links, inL, inR, outL, outR, n, oscIncrement);
        inL += n;
        inR += n;
        outL += n;
        outR += n;

        e.denormalOffset = -e.denormalOffset;
        // Only a loop gain far above 1 (a FEEDBACK value outside [0, 1]) gets here.
        if (!loopFinite(e)) engineClearSignal(e);
    }
}

// The fast loop of one instruction set: the zero-feedback form or the feedback form, per sub-block.
template <void (*SplitterPass)(EngineState&, const EngineLinks&, const int32_t*, kernel::ZeroFeedbackFrames&, int32_t)>
KELTO_KERNEL void framesFast(EngineState& e, const EngineLinks& links, const float* inL, const float* inR, float* outL,
                             float* outR, int32_t n, const int32_t* oscIncrement) {
    if (kernel::zeroFeedbackForm(e))
        kernel::framesZeroFeedback<SplitterPass>(e, links, inL, inR, outL, outR, n, oscIncrement);
    else
        kernel::framesFeedback(e, links, inL, inR, outL, outR, n, oscIncrement);
}

// One entry point per instruction set, each with the whole block schedule and kernels inlined.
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
bool always() { return true; }
bool hasAvx2() { return __builtin_cpu_supports("avx2"); }
bool hasAvx512() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}

using ProcessFunction = void (*)(EngineState&, const EngineLinks&, const float* const[2], float* const[2], int32_t);

struct FastKernel {
    const char* name;
    bool (*supported)();
    ProcessFunction process;
};

// The kernels, each preferred to the ones before it where the processor has its instructions.
constexpr FastKernel kFastKernels[] = {
    {"sse2", always, processSse2},
    {"avx2", hasAvx2, processAvx2},
    {"avx512", hasAvx512, processAvx512},
};
constexpr int32_t kFastKernelCount = static_cast<int32_t>(std::size(kFastKernels));

int32_t chooseFastKernel() {
    __builtin_cpu_init();  // may run before the constructors that would otherwise do it
    int32_t best = 0;
    for (int32_t k = 0; k < kFastKernelCount; ++k)
        if (kFastKernels[k].supported()) best = k;
    return best;
}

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
    processBlock<kernel::framesReference>(engine, links, in, out, frames);
}
