// The per-sample signal path of one sub-block with the independent filter chains side by side in
// SSE2 registers: left and right notch chains in one pair, paths A and B of each channel in another.
// Every lane performs the plain loop's operations in the plain loop's order, so the results are the
// same bit for bit; only chains that do not depend on each other share a register, never frames.
#pragma once

#include <emmintrin.h>

#include "dsp/EngineKernel.h"

namespace kernel {

// One allpass stage on two chains at once: y = (x - y1) * k + x1, per lane.
inline __m128d allpassPair(__m128d x, __m128d k, __m128d& x1, __m128d& y1) {
    const __m128d y = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(x, y1), k), x1);
    x1 = x;
    y1 = y;
    return y;
}

// One channel's delay write, length fade and read, on the sub-block's locals.
struct DelayLane {
    double* ring;
    int32_t length;
    int32_t target;
    double fade;

    double step(double shifted, int32_t w, int32_t ringLength, double fadeStep) {
        ring[w] = shifted;
        if (target != length) {
            if (fade < 1.0) {
                fade += fadeStep;
            } else {
                fade = 0.0;
                length = target;
            }
        }
        int32_t iOld = w - length;
        if (iOld < 0) iOld += ringLength;
        int32_t iNew = w - target;
        if (iNew < 0) iNew += ringLength;
        const double old = ring[iOld];
        return (ring[iNew] - old) * fade + old;
    }
};

// ZeroFeedback: the sub-block's feedback gain is exactly 0. The feedback sum is then
// (blend * 0 + x) + offset, which equals x + offset for every finite blend (a signed zero added to
// x leaves x, and the non-zero offset absorbs the sign of a zero x), so the frames no longer wait
// for each other and the processor can overlap them. blend is finite while the loop has only run
// with gains in range (EngineState::loopInRange); after a stronger loop, which may have driven its
// values towards the double range, the frames take the one-pass form until the state is cleared.
template <bool ZeroFeedback>
inline void framesSse2(EngineState& e, const EngineLinks& links, const float* inL, const float* inR, float* outL,
                       float* outR, int32_t n, const int32_t* oscIncrement) {
    const TrigTables& tables = *links.tables;
    const std::atomic<int32_t>& lrLock = links.params->lrLock;

    const __m128d crossfeed = _mm_set1_pd(e.crossfeedSmoothed);
    const __m128d delayMix = _mm_set1_pd(e.delayMixSmoothed);
    const __m128d feedback = _mm_set1_pd(e.feedbackSmoothed);
    const __m128d mix = _mm_set1_pd(e.mixSmoothed);
    const __m128d offset = _mm_set1_pd(e.denormalOffset);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d rightSine = _mm_set_pd(e.invertSmoothed, 1.0);  // (cos part x 1, sin part x invert)
    const __m128d notchCoef = _mm_set1_pd(e.hilbertCoef[kNotchCoefIndex]);
    __m128d hilbertCoef[kHilbertStages];
    for (int s = 0; s < kHilbertStages; ++s)
        hilbertCoef[s] = _mm_set_pd(e.hilbertCoef[kHilbertStages + s], e.hilbertCoef[s]);

    __m128d x1L[kHilbertStages], y1L[kHilbertStages], x1R[kHilbertStages], y1R[kHilbertStages];
    for (int s = 0; s < kHilbertStages; ++s) {
        x1L[s] = _mm_loadu_pd(e.hilbertState[0][s][0]);
        y1L[s] = _mm_loadu_pd(e.hilbertState[0][s][1]);
        x1R[s] = _mm_loadu_pd(e.hilbertState[1][s][0]);
        y1R[s] = _mm_loadu_pd(e.hilbertState[1][s][1]);
    }

    __m128d shifted = _mm_loadu_pd(e.shifted);
    __m128d delayOut = _mm_loadu_pd(e.delayOut);
    uint32_t phaseL = e.oscPhase[0];
    uint32_t phaseR = e.oscPhase[1];
    const uint32_t incrementL = static_cast<uint32_t>(oscIncrement[0]);
    const uint32_t incrementR = static_cast<uint32_t>(oscIncrement[1]);
    int32_t notchActive = e.notchActive;
    int32_t notchPrevious = e.notchPrevious;
    double notchFade = e.notchFade;
    const double fadeStep = e.fadeStep;
    const int32_t ringLength = e.delayBufferLength;
    int32_t w = e.writeIndex;
    DelayLane delayL{e.delayBuffer[0].get(), e.delayLength[0], e.delayLengthTarget[0], e.delayFade[0]};
    DelayLane delayR{e.delayBuffer[1].get(), e.delayLength[1], e.delayLengthTarget[1], e.delayFade[1]};

    for (int32_t i = 0; i < n; ++i) {
        while (w >= ringLength) w -= ringLength;

        phaseL += incrementL;
        phaseR = lrLock.load(std::memory_order_relaxed) == 1 ? phaseL : phaseR + incrementR;

        const __m128d x = _mm_set_pd(finiteOrZero(inR[i]), finiteOrZero(inL[i]));
        __m128d v;
        if constexpr (ZeroFeedback) {
            v = _mm_add_pd(x, offset);
        } else {
            const __m128d own = delayOut;
            const __m128d other = _mm_shuffle_pd(delayOut, delayOut, 1);
            const __m128d crossed = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(other, own), crossfeed), own);
            const __m128d blend = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(crossed, shifted), delayMix), shifted);
            v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(blend, feedback), x), offset);
        }
        const __m128 out = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(shifted, x), mix), x));
        outL[i] = _mm_cvtss_f32(out);
        outR[i] = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 1));

        __m128d t = v;
        if (notchActive != 0 || notchPrevious != 0) {
            __m128d taps[kNotchStages];
            __m128d s = v;
            for (int k = 0; k < kNotchStages; ++k) {
                double* state = &e.notchState[k][0][0];
                const __m128d x1 = _mm_loadu_pd(state);
                const __m128d y1 = _mm_loadu_pd(state + 2);
                const __m128d y = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(s, y1), notchCoef), x1);
                _mm_storeu_pd(state, s);
                _mm_storeu_pd(state + 2, y);
                taps[k] = y;
                s = y;
            }
            if (notchActive != notchPrevious) {
                if (notchFade < 1.0) {
                    notchFade += fadeStep;
                } else {
                    notchFade = 0.0;
                    notchPrevious = notchActive;
                }
            }
            const __m128d from = taps[notchPrevious];
            t = _mm_add_pd(from, _mm_mul_pd(_mm_sub_pd(taps[notchActive], from), _mm_set1_pd(notchFade)));
        }
        const __m128d u = _mm_mul_pd(_mm_add_pd(t, v), half);

        __m128d hL = _mm_unpacklo_pd(u, u);
        __m128d hR = _mm_unpackhi_pd(u, u);
#pragma GCC unroll 6
        for (int s = 0; s < kHilbertStages; ++s) {
            hL = allpassPair(hL, hilbertCoef[s], x1L[s], y1L[s]);
            hR = allpassPair(hR, hilbertCoef[s], x1R[s], y1R[s]);
        }

        double cosL, sinL, cosR, sinR;
        lookupCosSin(tables, phaseL, cosL, sinL);
        lookupCosSin(tables, phaseR, cosR, sinR);
        const __m128d productL = _mm_mul_pd(hL, _mm_set_pd(sinL, cosL));                       // cos a, sin b
        const __m128d productR = _mm_mul_pd(_mm_mul_pd(hR, _mm_set_pd(sinR, cosR)), rightSine);  // cos a, (sin b) inv
        const double sL = _mm_cvtsd_f64(_mm_add_sd(productL, _mm_unpackhi_pd(productL, productL)));
        const double sR = _mm_cvtsd_f64(_mm_add_sd(productR, _mm_unpackhi_pd(productR, productR)));
        shifted = _mm_set_pd(sR, sL);

        const double dL = delayL.step(sL, w, ringLength, fadeStep);
        const double dR = delayR.step(sR, w, ringLength, fadeStep);
        delayOut = _mm_set_pd(dR, dL);

        w += 1;
    }

    for (int s = 0; s < kHilbertStages; ++s) {
        _mm_storeu_pd(e.hilbertState[0][s][0], x1L[s]);
        _mm_storeu_pd(e.hilbertState[0][s][1], y1L[s]);
        _mm_storeu_pd(e.hilbertState[1][s][0], x1R[s]);
        _mm_storeu_pd(e.hilbertState[1][s][1], y1R[s]);
    }
    _mm_storeu_pd(e.shifted, shifted);
    _mm_storeu_pd(e.delayOut, delayOut);
    e.oscPhase[0] = phaseL;
    e.oscPhase[1] = phaseR;
    e.notchPrevious = notchPrevious;
    e.notchActive = notchActive;
    e.notchFade = notchFade;
    e.writeIndex = w;
    e.delayLength[0] = delayL.length;
    e.delayLength[1] = delayR.length;
    e.delayFade[0] = delayL.fade;
    e.delayFade[1] = delayR.fade;
}

// Zero feedback and the notch network off: nothing of one frame feeds the next frame's filter
// input, so the sub-block runs in two passes. The first runs the four splitter chains over all its
// frames (each stage still waits only for its own previous output, so the processor overlaps many
// frames); the second applies the oscillators, the mix and the delay lines. Each value is computed
// by the same operations as in the one-pass loop.
inline void framesSse2Open(EngineState& e, const EngineLinks& links, const float* inL, const float* inR,
                           float* outL, float* outR, int32_t n, const int32_t* oscIncrement) {
    const TrigTables& tables = *links.tables;
    const std::atomic<int32_t>& lrLock = links.params->lrLock;
    const __m128d mix = _mm_set1_pd(e.mixSmoothed);
    const __m128d offset = _mm_set1_pd(e.denormalOffset);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d rightSine = _mm_set_pd(e.invertSmoothed, 1.0);
    __m128d hilbertCoef[kHilbertStages];
    for (int s = 0; s < kHilbertStages; ++s)
        hilbertCoef[s] = _mm_set_pd(e.hilbertCoef[kHilbertStages + s], e.hilbertCoef[s]);

    __m128d dry[kSubBlockFrames], paths[2][kSubBlockFrames];
    for (int32_t i = 0; i < n; ++i) dry[i] = _mm_set_pd(finiteOrZero(inR[i]), finiteOrZero(inL[i]));

    // The four chains of both channels in one pass, so that many independent stages are in flight.
    // A stage's previous input is the previous stage's previous output
    // (every writer keeps it so; resume clears both), so each chain carries one previous input
    // only, and the whole state fits the sixteen registers.
    {
        __m128d firstL = _mm_loadu_pd(e.hilbertState[0][0][0]);
        __m128d firstR = _mm_loadu_pd(e.hilbertState[1][0][0]);
        __m128d yL[kHilbertStages], yR[kHilbertStages];
        for (int s = 0; s < kHilbertStages; ++s) {
            yL[s] = _mm_loadu_pd(e.hilbertState[0][s][1]);
            yR[s] = _mm_loadu_pd(e.hilbertState[1][s][1]);
        }
        for (int32_t i = 0; i < n; ++i) {
            const __m128d v = _mm_add_pd(dry[i], offset);
            const __m128d u = _mm_mul_pd(_mm_add_pd(v, v), half);
            __m128d xL = _mm_unpacklo_pd(u, u);
            __m128d xR = _mm_unpackhi_pd(u, u);
            __m128d x1L = firstL;
            __m128d x1R = firstR;
            firstL = xL;
            firstR = xR;
#pragma GCC unroll 6
            for (int s = 0; s < kHilbertStages; ++s) {
                const __m128d oldL = yL[s];
                const __m128d oldR = yR[s];
                const __m128d k = hilbertCoef[s];
                yL[s] = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(xL, oldL), k), x1L);
                yR[s] = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(xR, oldR), k), x1R);
                x1L = oldL;
                x1R = oldR;
                xL = yL[s];
                xR = yR[s];
            }
            paths[0][i] = xL;
            paths[1][i] = xR;
        }
        _mm_storeu_pd(e.hilbertState[0][0][0], firstL);
        _mm_storeu_pd(e.hilbertState[1][0][0], firstR);
        for (int s = 0; s < kHilbertStages; ++s) {
            if (s > 0) {
                _mm_storeu_pd(e.hilbertState[0][s][0], yL[s - 1]);
                _mm_storeu_pd(e.hilbertState[1][s][0], yR[s - 1]);
            }
            _mm_storeu_pd(e.hilbertState[0][s][1], yL[s]);
            _mm_storeu_pd(e.hilbertState[1][s][1], yR[s]);
        }
    }
    const __m128d* pathsL = paths[0];
    const __m128d* pathsR = paths[1];

    __m128d shifted = _mm_loadu_pd(e.shifted);
    double dL = e.delayOut[0];
    double dR = e.delayOut[1];
    uint32_t phaseL = e.oscPhase[0];
    uint32_t phaseR = e.oscPhase[1];
    const uint32_t incrementL = static_cast<uint32_t>(oscIncrement[0]);
    const uint32_t incrementR = static_cast<uint32_t>(oscIncrement[1]);
    const double fadeStep = e.fadeStep;
    const int32_t ringLength = e.delayBufferLength;
    int32_t w = e.writeIndex;
    DelayLane delayL{e.delayBuffer[0].get(), e.delayLength[0], e.delayLengthTarget[0], e.delayFade[0]};
    DelayLane delayR{e.delayBuffer[1].get(), e.delayLength[1], e.delayLengthTarget[1], e.delayFade[1]};
    for (int32_t i = 0; i < n; ++i) {
        while (w >= ringLength) w -= ringLength;
        phaseL += incrementL;
        phaseR = lrLock.load(std::memory_order_relaxed) == 1 ? phaseL : phaseR + incrementR;

        const __m128d x = dry[i];
        const __m128 out = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(shifted, x), mix), x));
        outL[i] = _mm_cvtss_f32(out);
        outR[i] = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 1));

        double cosL, sinL, cosR, sinR;
        lookupCosSin(tables, phaseL, cosL, sinL);
        lookupCosSin(tables, phaseR, cosR, sinR);
        const __m128d productL = _mm_mul_pd(pathsL[i], _mm_set_pd(sinL, cosL));
        const __m128d productR = _mm_mul_pd(_mm_mul_pd(pathsR[i], _mm_set_pd(sinR, cosR)), rightSine);
        const double sL = _mm_cvtsd_f64(_mm_add_sd(productL, _mm_unpackhi_pd(productL, productL)));
        const double sR = _mm_cvtsd_f64(_mm_add_sd(productR, _mm_unpackhi_pd(productR, productR)));
        shifted = _mm_set_pd(sR, sL);
        dL = delayL.step(sL, w, ringLength, fadeStep);
        dR = delayR.step(sR, w, ringLength, fadeStep);
        w += 1;
    }
    _mm_storeu_pd(e.shifted, shifted);
    e.delayOut[0] = dL;
    e.delayOut[1] = dR;
    e.oscPhase[0] = phaseL;
    e.oscPhase[1] = phaseR;
    e.writeIndex = w;
    e.delayLength[0] = delayL.length;
    e.delayLength[1] = delayR.length;
    e.delayFade[0] = delayL.fade;
    e.delayFade[1] = delayR.fade;
}

// The fast loop: the zero-feedback forms when the gain is exactly 0 for the whole sub-block and the
// loop has stayed in range (the notch indices cannot change within a sub-block while the network
// is off).
inline void framesFast(EngineState& e, const EngineLinks& links, const float* inL, const float* inR, float* outL,
                       float* outR, int32_t n, const int32_t* oscIncrement) {
    if (e.feedbackSmoothed != 0.0 || !e.loopInRange)
        framesSse2<false>(e, links, inL, inR, outL, outR, n, oscIncrement);
    else if (e.notchActive != 0 || e.notchPrevious != 0)
        framesSse2<true>(e, links, inL, inR, outL, outR, n, oscIncrement);
    else
        framesSse2Open(e, links, inL, inR, outL, outR, n, oscIncrement);
}

}  // namespace kernel
