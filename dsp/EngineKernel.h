// The per-sample signal path of one sub-block, in its plain form: one allpass stage after another.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/Engine.h"
#include "dsp/SubBlockPlanner.h"

namespace kernel {

// FEEDBACK x 0.7 at most, with a margin for the rounding of a ramp that ends at 0.7.
constexpr double kFeedbackInRange = 0.75;

// What a sub-block's controls do to the loop before its frames run: a gain beyond FEEDBACK's range
// ends the loop's run in range (until the signal state is cleared).
inline void enterSubBlock(EngineState& e, const SubBlockControls& c) {
    if (!(std::fabs(c.feedback) <= kFeedbackInRange)) e.loopInRange = false;
}

// Non-finite input (NaN, +-inf) enters the engine as 0, so it cannot poison filters and rings.
inline float finiteOrZero(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7F800000u) == 0x7F800000u ? 0.0f : x;
}

// One first-order allpass stage: y = (x - y1) * k + x1, in that order.
inline double allpass(double x, double k, double& x1, double& y1) {
    const double y = (x - y1) * k + x1;
    x1 = x;
    y1 = y;
    return y;
}

// Delay write, length fade and read of channel c at ring position w.
inline void delayStep(EngineState& e, int c, int32_t w, double fadeStep) {
    double* ring = e.delayBuffer[c].get();
    ring[w] = e.shifted[c];
    if (e.delayLengthTarget[c] != e.delayLength[c]) {
        if (e.delayFade[c] < 1.0) {
            e.delayFade[c] += fadeStep;
        } else {
            e.delayFade[c] = 0.0;
            e.delayLength[c] = e.delayLengthTarget[c];
        }
    }
    int32_t iOld = w - e.delayLength[c];
    if (iOld < 0) iOld += e.delayBufferLength;
    int32_t iNew = w - e.delayLengthTarget[c];
    if (iNew < 0) iNew += e.delayBufferLength;
    const double old = ring[iOld];
    e.delayOut[c] = (ring[iNew] - old) * e.delayFade[c] + old;
}

// The reference loop: every step of every frame in the order of the signal path.
inline void framesReference(EngineState& e, const EngineLinks& links, const SubBlockControls& c, const float* inL,
                            const float* inR, float* outL, float* outR) {
    const int32_t n = c.frames;
    const int32_t* oscIncrement = c.oscIncrement;
    const TrigTables& tables = *links.tables;
    const std::atomic<int32_t>& lrLock = links.params->lrLock;
    const double notchCoef = e.hilbertCoef[kNotchCoefIndex];
    for (int32_t i = 0; i < n; ++i) {
        while (e.writeIndex >= e.delayBufferLength) e.writeIndex -= e.delayBufferLength;

        e.oscPhase[0] += static_cast<uint32_t>(oscIncrement[0]);
        if (lrLock.load(std::memory_order_relaxed) == 1)
            e.oscPhase[1] = e.oscPhase[0];
        else
            e.oscPhase[1] += static_cast<uint32_t>(oscIncrement[1]);

        const double xL = finiteOrZero(inL[i]);
        const double xR = finiteOrZero(inR[i]);
        const double dL = e.delayOut[0];
        const double dR = e.delayOut[1];

        const double crossedL = (dR - dL) * c.crossfeed + dL;
        const double blendL = (crossedL - e.shifted[0]) * c.delayMix + e.shifted[0];
        double vL = blendL * c.feedback + xL;
        vL = vL + c.denormalOffset;
        outL[i] = static_cast<float>((e.shifted[0] - xL) * c.mix + xL);

        const double crossedR = (dL - dR) * c.crossfeed + dR;
        const double blendR = (crossedR - e.shifted[1]) * c.delayMix + e.shifted[1];
        const double vR = blendR * c.feedback + xR + c.denormalOffset;
        outR[i] = static_cast<float>((e.shifted[1] - xR) * c.mix + xR);

        double tL = vL;
        double tR = vR;
        if (e.notchActive != 0 || e.notchPrevious != 0) {
            double tapL[kNotchStages];
            double tapR[kNotchStages];
            double sL = vL;
            double sR = vR;
            for (int s = 0; s < kNotchStages; ++s) {
                sL = allpass(sL, notchCoef, e.notchState[s][0][0], e.notchState[s][1][0]);
                sR = allpass(sR, notchCoef, e.notchState[s][0][1], e.notchState[s][1][1]);
                tapL[s] = sL;
                tapR[s] = sR;
            }
            if (e.notchActive != e.notchPrevious) {
                if (e.notchFade < 1.0) {
                    e.notchFade += e.fadeStep;
                } else {
                    e.notchFade = 0.0;
                    e.notchPrevious = e.notchActive;
                }
            }
            tL = tapL[e.notchPrevious] + (tapL[e.notchActive] - tapL[e.notchPrevious]) * e.notchFade;
            tR = tapR[e.notchPrevious] + (tapR[e.notchActive] - tapR[e.notchPrevious]) * e.notchFade;
        }
        const double uL = (tL + vL) * 0.5;
        const double uR = (tR + vR) * 0.5;

        double cosTheta;
        double sinTheta;
        double a = uL;
        double b = uL;
        for (int s = 0; s < kHilbertStages; ++s) {
            a = allpass(a, e.hilbertCoef[s], e.hilbertState[s][0][0][0], e.hilbertState[s][1][0][0]);
            b = allpass(b, e.hilbertCoef[kHilbertStages + s], e.hilbertState[s][0][1][0], e.hilbertState[s][1][1][0]);
        }
        lookupCosSin(tables, e.oscPhase[0], cosTheta, sinTheta);
        e.shifted[0] = cosTheta * a + sinTheta * b;
        delayStep(e, 0, e.writeIndex, e.fadeStep);

        a = uR;
        b = uR;
        for (int s = 0; s < kHilbertStages; ++s) {
            a = allpass(a, e.hilbertCoef[s], e.hilbertState[s][0][0][1], e.hilbertState[s][1][0][1]);
            b = allpass(b, e.hilbertCoef[kHilbertStages + s], e.hilbertState[s][0][1][1], e.hilbertState[s][1][1][1]);
        }
        lookupCosSin(tables, e.oscPhase[1], cosTheta, sinTheta);
        e.shifted[1] = cosTheta * a + (sinTheta * b) * c.invert;
        delayStep(e, 1, e.writeIndex, e.fadeStep);

        e.writeIndex += 1;
    }
}

}  // namespace kernel
