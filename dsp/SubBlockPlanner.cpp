// The control update, the ramps and the LFO step of each sub-block, ahead of its frames.
#include "dsp/SubBlockPlanner.h"

#include <algorithm>
#include <cmath>

#include "dsp/Engine.h"
#include "dsp/EngineKernel.h"
#include "mod/LfoClock.h"

namespace {

constexpr double kRampScale = 0.00390625;  // 1/256: a ramp reaches its target in 256 sub-blocks

// The step of one ramp towards its target. A target that is not a number (NaN or an infinity from
// the host) is not taken up: the ramp holds where it stands, because once the running value were
// NaN no later target could bring it back and the output would stay NaN until the next resume.
inline double rampStep(double target, double current) {
    return std::isfinite(target) ? (target - current) * kRampScale : 0.0;
}

// Takes up the targets, asks for the host's time and retunes what depends on it.
void controlUpdate(EngineState& e, const EngineLinks& links, double phaseFactor) {
    const ParamState& p = *links.params;
    constexpr auto relaxed = std::memory_order_relaxed;
    e.shiftStep = rampStep(p.shiftTarget.load(relaxed), e.shiftSmoothed);
    e.invertStep = rampStep(p.invertTarget.load(relaxed), e.invertSmoothed);
    e.mixStep = rampStep(static_cast<double>(p.paramValues[kMix].load(relaxed)), e.mixSmoothed);
    e.feedbackStep = rampStep(p.feedbackTarget.load(relaxed), e.feedbackSmoothed);
    e.crossfeedStep = rampStep(static_cast<double>(p.paramValues[kDelayCrossfade].load(relaxed)), e.crossfeedSmoothed);
    e.delayMixStep = rampStep(static_cast<double>(p.paramValues[kDelayMix].load(relaxed)), e.delayMixSmoothed);

    HostTransport transport;
    if (links.queryTransport) links.queryTransport(links.transportContext, transport);
    if (transport.tempo) {
        const double beatsPerSecond = *transport.tempo * 0.0166666666666666;
        lfoApplyTempo(links.lfo, phaseFactor, beatsPerSecond);
        engineApplyDelayTempo(e, p, beatsPerSecond);
    }
    if (transport.quarters) lfoLockPhase(links.lfo, *transport.quarters);

    if (e.notchFade == 0.0) {
        // A tap outside the chain (a NOTCHES value outside [0, 1]) is held at the chain's ends.
        e.notchActive = std::clamp<int32_t>(p.notchCount.load(relaxed), 0, kNotchStages - 1);
    }
}

}  // namespace

void SubBlockPlanner::plan(bool withControlUpdate) {
    if (withControlUpdate) controlUpdate(e_, links_, phaseFactor_);
    SubBlockControls& c = slots_[slot_];
    c.frames = std::min(kSubBlockFrames, frames_ - at_);

    e_.shiftSmoothed += e_.shiftStep;
    e_.controlCounter += 1;
    e_.mixSmoothed += e_.mixStep;
    e_.feedbackSmoothed += e_.feedbackStep;
    e_.crossfeedSmoothed += e_.crossfeedStep;
    e_.delayMixSmoothed += e_.delayMixStep;
    e_.invertSmoothed += e_.invertStep;
    c.mix = e_.mixSmoothed;
    c.feedback = e_.feedbackSmoothed;
    c.crossfeed = e_.crossfeedSmoothed;
    c.delayMix = e_.delayMixSmoothed;
    c.invert = e_.invertSmoothed;
    c.denormalOffset = e_.denormalOffset;
    e_.denormalOffset = -e_.denormalOffset;

    const float firstInput[2] = {kernel::finiteOrZero(inL_[at_]), kernel::finiteOrZero(inR_[at_])};
    lfoSubBlock(links_.lfo, *links_.tables, *links_.random, c.frames, firstInput, e_.shiftSmoothed,
                links_.params->rangeLow.load(std::memory_order_relaxed), phaseFactor_, c.oscIncrement);
    at_ += c.frames;
    planned_ = true;
}
