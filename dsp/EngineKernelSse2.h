// The fast forms of the per-sample signal path of the sub-blocks. Every value is computed by the
// plain loop's operations in the plain loop's order, so the results are the same bit for bit; what
// changes is only which independent operations the processor can have in flight at once, and
// which steps are left out where they give back their operand bit for bit.
//  - With feedback, each frame waits for the previous frame's shifter output: one pass over the
//    frames of as many sub-blocks as go on in the same form, left and right in the two lanes of a
//    register, so that no shuffle lengthens that frame-to-frame chain.
//  - With a feedback gain of exactly 0 nothing crosses from one frame to the next but each allpass
//    stage's own recursion: the sub-block runs stage after stage over all its frames (the notch
//    chain, then the phase splitter), and stage k of frame n overlaps stage k + 1 of frame n - 1.
// The kernels are written once over SSE2 intrinsics and compiled again for AVX2 and AVX-512 (the
// VEX and EVEX forms spare register copies, AVX-512 has twice the registers); AVX2 adds a splitter
// pass with a frame's four chains in one register (EngineKernelAvx2.h). On 64-bit ARM they compile
// for NEON, whose instructions EngineKernelNeon.h gives the SSE2 names. No kernel uses a fused
// multiply-add: the plain loop rounds every product before the sum.
#pragma once

#if defined(__aarch64__)
#include "dsp/EngineKernelNeon.h"
#else
#include <emmintrin.h>
#endif

#include <limits>

#include "dsp/EngineKernel.h"

// Kernels are inlined into each instruction set's entry point, so that each is compiled for it.
#define KELTO_KERNEL inline __attribute__((always_inline))

namespace kernel {

// One frame of a 10 ms cross-fade from `current` to `goal` (a delay length, a notch tap): the fade
// climbs by fadeStep until a frame finds it at 1 or above, which makes the goal current.
KELTO_KERNEL void stepFade(int32_t goal, int32_t& current, double& fade, double fadeStep) {
    if (goal != current) {
        if (fade < 1.0) {
            fade += fadeStep;
        } else {
            fade = 0.0;
            current = goal;
        }
    }
}

// One channel's delay write, length fade and read, on the sub-block's locals.
struct DelayLane {
    double* ring;
    int32_t length;
    int32_t target;
    double fade;

    KELTO_KERNEL DelayLane(EngineState& e, int channel)
        : ring(e.delayBuffer[channel].get()), length(e.delayLength[channel]), target(e.delayLengthTarget[channel]),
          fade(e.delayFade[channel]) {}
    // What the frames change: the length in force and the fade.
    KELTO_KERNEL void store(EngineState& e, int channel) const {
        e.delayLength[channel] = length;
        e.delayFade[channel] = fade;
    }

    KELTO_KERNEL double step(double shifted, int32_t w, int32_t ringLength, double fadeStep) {
        advance(shifted, w, fadeStep);
        return read(w, ringLength);
    }
    // The write and the length fade of a frame.
    KELTO_KERNEL void advance(double shifted, int32_t w, double fadeStep) {
        ring[w] = shifted;
        stepFade(target, length, fade, fadeStep);
    }
    // The read of a frame, after its write and fade.
    KELTO_KERNEL double read(int32_t w, int32_t ringLength) const {
        int32_t iOld = w - length;
        if (iOld < 0) iOld += ringLength;
        int32_t iNew = w - target;
        if (iNew < 0) iNew += ringLength;
        const double old = ring[iOld];
        return (ring[iNew] - old) * fade + old;
    }
};

// The notch tap fade of one frame (after that frame's fade step), shared by both channels.
KELTO_KERNEL bool notchFadeStep(int32_t active, int32_t& previous, double& fade, double fadeStep) {
    if (active == 0 && previous == 0) return false;  // the network is off: the chains do not run
    stepFade(active, previous, fade, fadeStep);
    return true;
}

// The two shift oscillators stepped frame by frame: the phases advance, lrLock is read in every
// frame, and the lookup gives cos and sin of both.
struct OscillatorRun {
    const TrigTables& tables;
    const std::atomic<int32_t>& lrLock;
    uint32_t phaseL, phaseR;
    uint32_t incrementL, incrementR;

    KELTO_KERNEL OscillatorRun(const EngineState& e, const EngineLinks& links, const int32_t* oscIncrement)
        : tables(*links.tables), lrLock(links.params->lrLock), phaseL(e.oscPhase[0]), phaseR(e.oscPhase[1]),
          incrementL(static_cast<uint32_t>(oscIncrement[0])), incrementR(static_cast<uint32_t>(oscIncrement[1])) {}
    // A new sub-block's increments.
    KELTO_KERNEL void setIncrements(const int32_t* oscIncrement) {
        incrementL = static_cast<uint32_t>(oscIncrement[0]);
        incrementR = static_cast<uint32_t>(oscIncrement[1]);
    }
    KELTO_KERNEL void step() {
        phaseL += incrementL;
        phaseR = lrLock.load(std::memory_order_relaxed) == 1 ? phaseL : phaseR + incrementR;
    }
    KELTO_KERNEL void store(EngineState& e) const {
        e.oscPhase[0] = phaseL;
        e.oscPhase[1] = phaseR;
    }
};

// cos and sin of a phase as one pair (cos in lane 0), the lookup's products and sums in its order:
// the coarse pair (cos, sin) times the fine cosine, then minus and plus the swapped pair (sin, cos)
// times the fine sine: cos = cosC cosF - sinC sinF, sin = sinC cosF + cosC sinF.
KELTO_KERNEL __m128d cosSinPair(const TrigTables& t, uint32_t p) {
    const uint32_t c = p >> 24;
    const uint32_t f = (p >> 16) & 255u;
    const __m128d coarse = _mm_loadh_pd(_mm_load_sd(&t.cosCoarse[c]), &t.sinCoarse[c]);
    const __m128d swapped = _mm_shuffle_pd(coarse, coarse, 1);
    const __m128d a = _mm_mul_pd(coarse, _mm_load1_pd(&t.cosFine[f]));
    const __m128d b = _mm_mul_pd(swapped, _mm_load1_pd(&t.sinFine[f]));
    return _mm_move_sd(_mm_add_pd(a, b), _mm_sub_pd(a, b));
}

// The output mix of a sub-block, (s - x) * mix + x with s the shifter output of the frame before:
// it feeds nothing back, so it runs after the frames. dry and previous: left in lane 0, right in 1.
KELTO_KERNEL void mixPass(double mixValue, const __m128d* dry, const __m128d* previous, float* outL, float* outR,
                          int32_t n) {
    const __m128d mix = _mm_set1_pd(mixValue);
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) {  // two frames: left 0, left 1, right 0, right 1
        const __m128 first = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(previous[i], dry[i]), mix), dry[i]));
        const __m128 second =
            _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(previous[i + 1], dry[i + 1]), mix), dry[i + 1]));
        const __m128 both = _mm_unpacklo_ps(first, second);
        _mm_storel_pi(reinterpret_cast<__m64*>(outL + i), both);
        _mm_storeh_pi(reinterpret_cast<__m64*>(outR + i), both);
    }
    if (i < n) {
        const __m128 out = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(previous[i], dry[i]), mix), dry[i]));
        outL[i] = _mm_cvtss_f32(out);
        outR[i] = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 1));
    }
}

// The sub-block's input samples widened to double (left in lane 0, right in 1), non-finite ones as
// 0, four frames at a time: every input is read before any output of the sub-block is written.
KELTO_KERNEL void inputPass(const float* inL, const float* inR, int32_t n, __m128d* dry) {
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128 l = _mm_loadu_ps(inL + i);
        __m128 r = _mm_loadu_ps(inR + i);
        const __m128i lBits = _mm_and_si128(_mm_castps_si128(l), exponent);
        const __m128i rBits = _mm_and_si128(_mm_castps_si128(r), exponent);
        l = _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(lBits, exponent)), l);
        r = _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(rBits, exponent)), r);
        const __m128 low = _mm_unpacklo_ps(l, r);   // L0 R0 L1 R1
        const __m128 high = _mm_unpackhi_ps(l, r);  // L2 R2 L3 R3
        dry[i] = _mm_cvtps_pd(low);
        dry[i + 1] = _mm_cvtps_pd(_mm_movehl_ps(low, low));
        dry[i + 2] = _mm_cvtps_pd(high);
        dry[i + 3] = _mm_cvtps_pd(_mm_movehl_ps(high, high));
    }
    for (; i < n; ++i) dry[i] = _mm_set_pd(finiteOrZero(inR[i]), finiteOrZero(inL[i]));
}

// The phase splitter with left and right in the two lanes of a register, one register per path.
// A stage's previous input is the previous stage's previous output (every writer keeps it so;
// resume clears both), so each chain carries one previous input only, that of its first stage.
struct SplitterLanes {
    __m128d kA[kHilbertStages], kB[kHilbertStages], yA[kHilbertStages], yB[kHilbertStages];
    __m128d firstA, firstB;

    KELTO_KERNEL explicit SplitterLanes(const EngineState& e)
        : firstA(_mm_loadu_pd(e.hilbertState[0][0][0])), firstB(_mm_loadu_pd(e.hilbertState[0][0][1])) {
        for (int s = 0; s < kHilbertStages; ++s) {
            kA[s] = _mm_set1_pd(e.hilbertCoef[s]);
            kB[s] = _mm_set1_pd(e.hilbertCoef[kHilbertStages + s]);
            yA[s] = _mm_loadu_pd(e.hilbertState[s][1][0]);
            yB[s] = _mm_loadu_pd(e.hilbertState[s][1][1]);
        }
    }
    // One frame: u (left, right) through path A into a and through path B into b.
    KELTO_KERNEL void frame(__m128d u, __m128d& a, __m128d& b) {
        __m128d xA = firstA, xB = firstB;
        firstA = firstB = a = b = u;
#pragma GCC unroll 6
        for (int s = 0; s < kHilbertStages; ++s) {
            const __m128d newA = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(a, yA[s]), kA[s]), xA);
            const __m128d newB = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(b, yB[s]), kB[s]), xB);
            xA = yA[s];
            xB = yB[s];
            yA[s] = a = newA;
            yB[s] = b = newB;
        }
    }
    KELTO_KERNEL void store(EngineState& e) const {
        for (int s = 0; s < kHilbertStages; ++s) {
            _mm_storeu_pd(e.hilbertState[s][0][0], s == 0 ? firstA : yA[s - 1]);
            _mm_storeu_pd(e.hilbertState[s][0][1], s == 0 ? firstB : yB[s - 1]);
            _mm_storeu_pd(e.hilbertState[s][1][0], yA[s]);
            _mm_storeu_pd(e.hilbertState[s][1][1], yB[s]);
        }
    }
};

// Both oscillators' cos and sin at their current phases: cosines (left, right), sines (left, right).
struct OscillatorLanes {
    __m128d cosine, sine;

    KELTO_KERNEL explicit OscillatorLanes(const OscillatorRun& oscillators) {
        const __m128d left = cosSinPair(oscillators.tables, oscillators.phaseL);
        const __m128d right = cosSinPair(oscillators.tables, oscillators.phaseR);
        cosine = _mm_unpacklo_pd(left, right);
        sine = _mm_unpackhi_pd(left, right);
    }
};

// The shift of both channels from the splitter's paths: cos * a + sin * b on the left,
// cos * a + (sin * b) * invert on the right (the left's sine product times 1 stays as it is).
KELTO_KERNEL __m128d shiftLanes(const OscillatorRun& oscillators, __m128d a, __m128d b, __m128d rightSine) {
    const OscillatorLanes trig(oscillators);
    return _mm_add_pd(_mm_mul_pd(trig.cosine, a), _mm_mul_pd(_mm_mul_pd(trig.sine, b), rightSine));
}

// shiftLanes with the invert at +1 or -1 (see framesFeedbackWith): the right sine times the
// invert first, then the products with the paths and their sum.
KELTO_KERNEL __m128d shiftLanesInvertAtRest(const OscillatorRun& oscillators, __m128d a, __m128d b,
                                            __m128d rightSine) {
    const OscillatorLanes trig(oscillators);
    return _mm_add_pd(_mm_mul_pd(trig.cosine, a), _mm_mul_pd(_mm_mul_pd(trig.sine, rightSine), b));
}

// Whether the processor's arithmetic is in its default modes: rounding to nearest, and denormal
// inputs taken as they are (no DAZ; FTZ, which flushes results, may be on). A host may change both
// on its audio thread. The feedback form's shorter chain below holds bit for bit only in them.
KELTO_KERNEL bool defaultArithmetic() {
    constexpr unsigned kRoundingMask = 0x6000u, kDenormalsAreZero = 0x0040u;
    return (_mm_getcsr() & (kRoundingMask | kDenormalsAreZero)) == 0;
}

// Whether a sub-block's feedback form multiplies the invert onto the sine (see below).
KELTO_KERNEL bool invertAtRest(const SubBlockControls& c, bool shortChain) {
    return shortChain && (c.invert == 1.0 || c.invert == -1.0);
}

// Which form a sub-block takes (after enterSubBlock).
KELTO_KERNEL bool zeroFeedbackForm(const EngineState& e, const SubBlockControls& c) {
    return c.feedback == 0.0 && e.loopInRange;
}

// Both lanes finite: neither infinite nor NaN.
KELTO_KERNEL bool lanesFinite(__m128d x) {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
    return _mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(std::numeric_limits<double>::infinity()))) == 3;
}

// The feedback form: each frame waits for the previous frame's shifter output. One pass over the
// frames with the left channel in lane 0 and the right in lane 1 of every register: the two
// channels' steps are the same operations in the same order, so the frame-to-frame chain of the
// feedback sum, the notch chain (its two taps picked as they pass, the fade step taken first since
// it reads no signal), the splitter and the shift needs no lane shuffle, and each register does
// the work of two. The work off that chain (oscillators, output mix, delay lines) stays inside the
// frame loop, where the processor runs it while the chain waits; done in passes of its own it
// would queue behind the chain.
// Two steps of that chain give back their operand where the arithmetic is in its default modes
// and the loop in range, and are then left out (shortChain):
//  - With the network off, u = (v + v) * 0.5 is v: the sum doubles v exactly short of overflow (a
//    loop in range stays far below it; v infinite or NaN comes through unchanged too) and the
//    product halves it exactly. Under DAZ a denormal v would give 0.
//  - With R-INVERT at rest, +1 or -1 (InvertAtRest), (sin * b) * invert is (sin * invert) * b: a
//    product rounded to nearest changes sign with an operand, so the invert multiplies the sine
//    off the chain. Under a directed rounding mode the two differ.
// A third needs only the default modes: with the network at rest (the tap faded in, the fade at 0)
// both taps are the same stage, and the tap fade t = from + (from - from) * 0 is `from` itself
// unless that is infinite (t is NaN) or -0 (t is +0, which the sum t + v makes alike: v, with the
// non-zero denormal guard in it, is never -0). The frame checks for infinity; the check waits for
// the chain, but nothing waits for the check: the processor runs on along the predicted branch.
template <bool InvertAtRest>
KELTO_KERNEL int32_t framesFeedbackWith(EngineState& e, const EngineLinks& links, const SubBlockControls& first,
                                        SubBlockPlanner& planner, const float* inL, const float* inR, float* outL,
                                        float* outR, bool arithmetic) {
    const bool shortChain = e.loopInRange && arithmetic;
    OscillatorRun oscillators(e, links, first.oscIncrement);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d notchCoef = _mm_set1_pd(e.hilbertCoef[kNotchCoefIndex]);
    SplitterLanes splitter(e);
    __m128d shifted = _mm_loadu_pd(e.shifted);
    __m128d delayOut = _mm_loadu_pd(e.delayOut);
    const int32_t notchActive = e.notchActive;
    int32_t notchPrevious = e.notchPrevious;
    double notchFade = e.notchFade;
    const double fadeStep = e.fadeStep;
    const int32_t ringLength = e.delayBufferLength;
    int32_t w = e.writeIndex;
    DelayLane delayL(e, 0), delayR(e, 1);

    const SubBlockControls* controls = &first;
    int32_t done = 0;
    for (;;) {
        const __m128d crossfeed = _mm_set1_pd(controls->crossfeed);
        const __m128d delayMix = _mm_set1_pd(controls->delayMix);
        const __m128d feedback = _mm_set1_pd(controls->feedback);
        const __m128d offset = _mm_set1_pd(controls->denormalOffset);
        const __m128d mix = _mm_set1_pd(controls->mix);
        const __m128d rightSine = _mm_set_pd(controls->invert, 1.0);  // the left's sine products times 1
        oscillators.setIncrements(controls->oscIncrement);

        auto frame = [&](int32_t i) __attribute__((always_inline)) {
            while (w >= ringLength) w -= ringLength;
            oscillators.step();
            const __m128d x = _mm_set_pd(finiteOrZero(inR[i]), finiteOrZero(inL[i]));
            const __m128 out = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(shifted, x), mix), x));
            outL[i] = _mm_cvtss_f32(out);
            outR[i] = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 1));

            // crossed = (other delay - own delay) * D-XFADE + own delay, per channel.
            const __m128d other = _mm_shuffle_pd(delayOut, delayOut, 1);
            const __m128d crossed = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(other, delayOut), crossfeed), delayOut);
            const __m128d blend = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(crossed, shifted), delayMix), shifted);
            const __m128d v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(blend, feedback), x), offset);

            __m128d u;
            if (notchFadeStep(notchActive, notchPrevious, notchFade, fadeStep)) {
                __m128d chain = v, from = _mm_setzero_pd(), to = _mm_setzero_pd();
                for (int s = 0; s < kNotchStages; ++s) {
                    double* state = &e.notchState[s][0][0];  // x1 L, x1 R, y1 L, y1 R
                    const __m128d y = _mm_add_pd(
                        _mm_mul_pd(_mm_sub_pd(chain, _mm_loadu_pd(state + 2)), notchCoef), _mm_loadu_pd(state));
                    _mm_storeu_pd(state, chain);
                    _mm_storeu_pd(state + 2, y);
                    chain = y;
                    if (s == notchPrevious) from = y;
                    if (s == notchActive) to = y;
                }
                if (arithmetic && notchPrevious == notchActive && lanesFinite(from)) {
                    u = _mm_mul_pd(_mm_add_pd(from, v), half);
                } else {
                    const __m128d t = _mm_add_pd(from, _mm_mul_pd(_mm_sub_pd(to, from), _mm_set1_pd(notchFade)));
                    u = _mm_mul_pd(_mm_add_pd(t, v), half);
                }
            } else {
                u = shortChain ? v : _mm_mul_pd(_mm_add_pd(v, v), half);
            }

            __m128d a, b;
            splitter.frame(u, a, b);
            if (InvertAtRest)
                shifted = shiftLanesInvertAtRest(oscillators, a, b, rightSine);
            else
                shifted = shiftLanes(oscillators, a, b, rightSine);
            double sL, sR;
            _mm_storel_pd(&sL, shifted);
            _mm_storeh_pd(&sR, shifted);
            const double dL = delayL.step(sL, w, ringLength, fadeStep);
            const double dR = delayR.step(sR, w, ringLength, fadeStep);
            delayOut = _mm_set_pd(dR, dL);
            w += 1;
        };
        // The next sub-block is planned while this one's frames run, halfway through, so that its LFO
        // work overlaps the wait for the chain.
        const int32_t n = controls->frames;
        const int32_t planAt = n / 2;
        for (int32_t i = 0; i < planAt; ++i) frame(i);
        const SubBlockControls* following = planner.next(false);
        for (int32_t i = planAt; i < n; ++i) frame(i);

        inL += n;
        inR += n;
        outL += n;
        outR += n;
        done += n;
        // The next sub-block goes on in this pass when it takes the same form with the same chain,
        // and this one has left the loop finite (else the caller clears the signal state first).
        if (!following || !lanesFinite(shifted) || !lanesFinite(delayOut)) break;
        enterSubBlock(e, *following);
        const bool nextShortChain = e.loopInRange && arithmetic;
        if (zeroFeedbackForm(e, *following) || nextShortChain != shortChain ||
            invertAtRest(*following, nextShortChain) != InvertAtRest)
            break;
        controls = following;
        planner.take();
    }
    oscillators.store(e);

    splitter.store(e);
    _mm_storeu_pd(e.shifted, shifted);
    _mm_storeu_pd(e.delayOut, delayOut);
    e.notchPrevious = notchPrevious;
    e.notchFade = notchFade;
    e.writeIndex = w;
    delayL.store(e, 0);
    delayR.store(e, 1);
    return done;
}

// The feedback form over its first sub-block (entered already) and as many of those after it as go
// on in the same pass; returns the frames it ran.
KELTO_KERNEL int32_t framesFeedback(EngineState& e, const EngineLinks& links, const SubBlockControls& first,
                                    SubBlockPlanner& planner, const float* inL, const float* inR, float* outL,
                                    float* outR) {
    const bool arithmetic = defaultArithmetic();
    if (invertAtRest(first, e.loopInRange && arithmetic))
        return framesFeedbackWith<true>(e, links, first, planner, inL, inR, outL, outR, arithmetic);
    return framesFeedbackWith<false>(e, links, first, planner, inL, inR, outL, outR, arithmetic);
}

// The zero-feedback form's work between the passes: per frame, left in lane 0 and right in lane 1.
struct ZeroFeedbackFrames {
    __m128d dry[kSubBlockFrames];          // x
    __m128d split[kSubBlockFrames];        // u = (t + v) * 0.5, the splitter's input
    __m128d shifted[kSubBlockFrames + 1];  // shifter outputs: [0] before the sub-block, [i + 1] of frame i
};

// Notch chains stage after stage over the first `frames` frames (those before the network turns
// off), then the tap fade and the average with the chain's input. v: the feedback sums x + offset.
KELTO_KERNEL void notchPass(EngineState& e, const __m128d* v, int32_t frames, const int32_t* previousAt,
                            const double* fadeAt, __m128d* split) {
    __m128d taps[kNotchStages][kSubBlockFrames];
    const __m128d k = _mm_set1_pd(e.hilbertCoef[kNotchCoefIndex]);
    const __m128d* in = v;
    for (int s = 0; s < kNotchStages; ++s) {
        double* state = &e.notchState[s][0][0];
        __m128d x1 = _mm_loadu_pd(state);
        __m128d y1 = _mm_loadu_pd(state + 2);
        for (int32_t i = 0; i < frames; ++i) {
            const __m128d x = in[i];
            y1 = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(x, y1), k), x1);
            x1 = x;
            taps[s][i] = y1;
        }
        _mm_storeu_pd(state, x1);
        _mm_storeu_pd(state + 2, y1);
        in = taps[s];
    }
    const int32_t active = e.notchActive;
    const __m128d half = _mm_set1_pd(0.5);
    for (int32_t i = 0; i < frames; ++i) {
        const __m128d from = taps[previousAt[i]][i];
        const __m128d t = _mm_add_pd(from, _mm_mul_pd(_mm_sub_pd(taps[active][i], from), _mm_set1_pd(fadeAt[i])));
        split[i] = _mm_mul_pd(_mm_add_pd(t, v[i]), half);
    }
}

// The phase splitter and the shift of the zero-feedback form, frame after frame over the sub-block.
KELTO_KERNEL void splitterPassSse2(EngineState& e, const EngineLinks& links, const SubBlockControls& c,
                                   ZeroFeedbackFrames& f) {
    const int32_t n = c.frames;
    OscillatorRun oscillators(e, links, c.oscIncrement);
    SplitterLanes splitter(e);
    const __m128d rightSine = _mm_set_pd(c.invert, 1.0);
    for (int32_t i = 0; i < n; ++i) {
        __m128d a, b;
        splitter.frame(f.split[i], a, b);
        oscillators.step();
        f.shifted[i + 1] = shiftLanes(oscillators, a, b, rightSine);
    }
    oscillators.store(e);
    splitter.store(e);
}

// The delay lines over the sub-block's shifter outputs. Without feedback nothing reads a delay
// output before the sub-block ends, so the rings are written and their fades advanced in every
// frame, but only the last frame reads them.
KELTO_KERNEL void delayPass(EngineState& e, const __m128d* shifted, int32_t n) {
    const double fadeStep = e.fadeStep;
    const int32_t ringLength = e.delayBufferLength;
    int32_t w = e.writeIndex;
    DelayLane delayL(e, 0), delayR(e, 1);
    if (delayL.target == delayL.length && delayR.target == delayR.length) {
        // No fade running (none starts inside a sub-block): the frames only write.
        for (int32_t i = 0; i < n; ++i) {
            while (w >= ringLength) w -= ringLength;
            _mm_storel_pd(delayL.ring + w, shifted[i]);
            _mm_storeh_pd(delayR.ring + w, shifted[i]);
            w += 1;
        }
        e.delayOut[0] = delayL.read(w - 1, ringLength);
        e.delayOut[1] = delayR.read(w - 1, ringLength);
        e.writeIndex = w;
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        while (w >= ringLength) w -= ringLength;
        double sL, sR;
        _mm_storel_pd(&sL, shifted[i]);
        _mm_storeh_pd(&sR, shifted[i]);
        delayL.advance(sL, w, fadeStep);
        delayR.advance(sR, w, fadeStep);
        if (i == n - 1) {
            e.delayOut[0] = delayL.read(w, ringLength);
            e.delayOut[1] = delayR.read(w, ringLength);
        }
        w += 1;
    }
    e.writeIndex = w;
    delayL.store(e, 0);
    delayR.store(e, 1);
}

// The zero-feedback form. The feedback sum is then (blend * 0 + x) + offset, which equals
// x + offset for every finite blend (a signed zero added to x leaves x, and the non-zero offset
// absorbs the sign of a zero x), so no frame waits for another's output. blend is finite while the
// loop has only run with gains in range (EngineState::loopInRange); after a stronger loop, which
// may have driven its values towards the double range, the feedback form runs until the state is
// cleared. The network's fade reads no signal, so its course over the sub-block is known first.
template <void (*SplitterPass)(EngineState&, const EngineLinks&, const SubBlockControls&, ZeroFeedbackFrames&)>
KELTO_KERNEL void framesZeroFeedback(EngineState& e, const EngineLinks& links, const SubBlockControls& c,
                                     const float* inL, const float* inR, float* outL, float* outR) {
    const int32_t n = c.frames;
    ZeroFeedbackFrames f;
    __m128d v[kSubBlockFrames];
    const __m128d offset = _mm_set1_pd(c.denormalOffset);
    const __m128d half = _mm_set1_pd(0.5);
    inputPass(inL, inR, n, f.dry);
    for (int32_t i = 0; i < n; ++i) v[i] = _mm_add_pd(f.dry[i], offset);
    int32_t networkFrames = 0;
    int32_t previousAt[kSubBlockFrames];
    double fadeAt[kSubBlockFrames];
    while (networkFrames < n && notchFadeStep(e.notchActive, e.notchPrevious, e.notchFade, e.fadeStep)) {
        previousAt[networkFrames] = e.notchPrevious;
        fadeAt[networkFrames] = e.notchFade;
        ++networkFrames;
    }
    if (networkFrames > 0) notchPass(e, v, networkFrames, previousAt, fadeAt, f.split);
    for (int32_t i = networkFrames; i < n; ++i) f.split[i] = _mm_mul_pd(_mm_add_pd(v[i], v[i]), half);
    f.shifted[0] = _mm_loadu_pd(e.shifted);
    SplitterPass(e, links, c, f);
    mixPass(c.mix, f.dry, f.shifted, outL, outR, n);
    _mm_storeu_pd(e.shifted, f.shifted[n]);
    delayPass(e, f.shifted + 1, n);
}

}  // namespace kernel
