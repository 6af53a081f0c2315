// The phase splitter pass of the zero-feedback form for AVX2 and AVX-512: all four chains of a
// frame (path A left and right, path B left and right) in one 256-bit register, followed by the shift's products and
// sums. Each lane performs the SSE2 pass's operations in the same order, so the bits are the same;
// no fused multiply-add is used, and -ffp-contract=off keeps the compiler from forming one. Called
// once per sub-block (a call, not inlined: the zero-feedback form around it is generic code).
#pragma once

#include <immintrin.h>

#include "dsp/EngineKernelSse2.h"

namespace kernel {

// cosSinPair with SSE3's subtract-and-add in one instruction.
__attribute__((target("avx2"))) inline __m128d cosSinAvx2(const TrigTables& t, uint32_t p) {
    const uint32_t c = p >> 24;
    const uint32_t f = (p >> 16) & 255u;
    const __m128d coarse = _mm_loadh_pd(_mm_load_sd(&t.cosCoarse[c]), &t.sinCoarse[c]);
    const __m128d swapped = _mm_shuffle_pd(coarse, coarse, 1);
    return _mm_addsub_pd(_mm_mul_pd(coarse, _mm_loaddup_pd(&t.cosFine[f])),
                         _mm_mul_pd(swapped, _mm_loaddup_pd(&t.sinFine[f])));
}

__attribute__((target("avx2"))) inline void splitterPassAvx2(EngineState& e, const EngineLinks& links,
                                                             const SubBlockControls& c, ZeroFeedbackFrames& f) {
    const int32_t n = c.frames;
    OscillatorRun oscillators(e, links, c.oscIncrement);
    // Lanes: path A left and right, path B left and right, as hilbertState holds them.
    const __m256d rightSine = _mm256_set_pd(c.invert, 1.0, 1.0, 1.0);
    __m256d k[kHilbertStages], y[kHilbertStages];
    for (int s = 0; s < kHilbertStages; ++s) {
        const double a = e.hilbertCoef[s], b = e.hilbertCoef[kHilbertStages + s];
        k[s] = _mm256_set_pd(b, b, a, a);
        y[s] = _mm256_loadu_pd(e.hilbertState[s][1][0]);
    }
    __m256d first = _mm256_loadu_pd(e.hilbertState[0][0][0]);
    for (int32_t i = 0; i < n; ++i) {
        __m256d x = _mm256_broadcast_pd(&f.split[i]);  // uL, uR, uL, uR
        __m256d x1 = first;
        first = x;
#pragma GCC unroll 6
        for (int s = 0; s < kHilbertStages; ++s) {
            const __m256d old = y[s];
            y[s] = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(x, old), k[s]), x1);
            x1 = old;
            x = y[s];
        }
        oscillators.step();
        const __m128d left = cosSinAvx2(*links.tables, oscillators.phaseL);
        const __m128d right = cosSinAvx2(*links.tables, oscillators.phaseR);
        const __m256d trig = _mm256_set_m128d(_mm_unpackhi_pd(left, right), _mm_unpacklo_pd(left, right));
        // cos a (left, right), then sin b (left, right) times 1 and invert; the halves' sum is the shift.
        const __m256d products = _mm256_mul_pd(_mm256_mul_pd(x, trig), rightSine);
        f.shifted[i + 1] = _mm_add_pd(_mm256_castpd256_pd128(products), _mm256_extractf128_pd(products, 1));
    }
    oscillators.store(e);
    for (int s = 0; s < kHilbertStages; ++s) {
        _mm256_storeu_pd(e.hilbertState[s][0][0], s == 0 ? first : y[s - 1]);
        _mm256_storeu_pd(e.hilbertState[s][1][0], y[s]);
    }
}

}  // namespace kernel
