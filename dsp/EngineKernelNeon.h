// The fast loop's kernels for 64-bit ARM: the SSE2 operations that EngineKernelSse2.h is written
// in, each given by the NEON instruction that computes the same lanes, so that the kernels compile
// unchanged with two doubles per register and keep the SSE2 form's operations in its order. The
// lane arithmetic (add, subtract, multiply, conversion) is IEEE double and single precision on both
// instruction sets, rounded in the mode the thread runs in; no fused multiply-add is used, and
// -ffp-contract=off keeps the compiler from fusing the separate products and sums.
#pragma once

#if !defined(__aarch64__)
#error "EngineKernelNeon.h is the aarch64 form of the SSE2 kernels"
#endif

#include <arm_neon.h>

#include <cstdint>

namespace kernel {

// The register types, by the names the kernels use: two doubles, four floats, four 32-bit integers,
// and the two floats of a half register that the output stores address.
using __m128d = float64x2_t;
using __m128 = float32x4_t;
using __m128i = int32x4_t;
using __m64 = float32x2_t;

#define KELTO_NEON inline __attribute__((always_inline))

// Double lanes.
KELTO_NEON __m128d _mm_add_pd(__m128d a, __m128d b) { return vaddq_f64(a, b); }
KELTO_NEON __m128d _mm_sub_pd(__m128d a, __m128d b) { return vsubq_f64(a, b); }
KELTO_NEON __m128d _mm_mul_pd(__m128d a, __m128d b) { return vmulq_f64(a, b); }
KELTO_NEON __m128d _mm_setzero_pd() { return vdupq_n_f64(0.0); }
KELTO_NEON __m128d _mm_set1_pd(double x) { return vdupq_n_f64(x); }
KELTO_NEON __m128d _mm_set_pd(double high, double low) { return vsetq_lane_f64(high, vdupq_n_f64(low), 1); }
KELTO_NEON __m128d _mm_loadu_pd(const double* p) { return vld1q_f64(p); }
KELTO_NEON __m128d _mm_load1_pd(const double* p) { return vld1q_dup_f64(p); }
KELTO_NEON __m128d _mm_load_sd(const double* p) { return vsetq_lane_f64(*p, vdupq_n_f64(0.0), 0); }
KELTO_NEON __m128d _mm_loadh_pd(__m128d a, const double* p) { return vld1q_lane_f64(p, a, 1); }
KELTO_NEON void _mm_storeu_pd(double* p, __m128d a) { vst1q_f64(p, a); }
KELTO_NEON void _mm_storel_pd(double* p, __m128d a) { vst1q_lane_f64(p, a, 0); }
KELTO_NEON void _mm_storeh_pd(double* p, __m128d a) { vst1q_lane_f64(p, a, 1); }
// Lane 0 of a, lane 1 of b, each picked by one bit of the selector (a constant at every call).
KELTO_NEON __m128d _mm_shuffle_pd(__m128d a, __m128d b, int select) {
    const double low = (select & 1) ? vgetq_lane_f64(a, 1) : vgetq_lane_f64(a, 0);
    const double high = (select & 2) ? vgetq_lane_f64(b, 1) : vgetq_lane_f64(b, 0);
    return vsetq_lane_f64(high, vdupq_n_f64(low), 1);
}
KELTO_NEON __m128d _mm_move_sd(__m128d a, __m128d b) { return vcopyq_laneq_f64(a, 0, b, 0); }
KELTO_NEON __m128d _mm_unpacklo_pd(__m128d a, __m128d b) { return vzip1q_f64(a, b); }
KELTO_NEON __m128d _mm_unpackhi_pd(__m128d a, __m128d b) { return vzip2q_f64(a, b); }
KELTO_NEON __m128d _mm_andnot_pd(__m128d a, __m128d b) {
    return vreinterpretq_f64_u64(vbicq_u64(vreinterpretq_u64_f64(b), vreinterpretq_u64_f64(a)));
}
// All ones where a < b; false for a NaN, as the SSE2 ordered compare.
KELTO_NEON __m128d _mm_cmplt_pd(__m128d a, __m128d b) { return vreinterpretq_f64_u64(vcltq_f64(a, b)); }
// The two sign bits: lane 0 in bit 0, lane 1 in bit 1.
KELTO_NEON int _mm_movemask_pd(__m128d a) {
    const uint64x2_t bits = vshrq_n_u64(vreinterpretq_u64_f64(a), 63);
    return static_cast<int>(vgetq_lane_u64(bits, 0) | (vgetq_lane_u64(bits, 1) << 1));
}

// Float lanes and the conversions between the widths.
KELTO_NEON __m128 _mm_loadu_ps(const float* p) { return vld1q_f32(p); }
// The two doubles rounded to float in lanes 0 and 1, lanes 2 and 3 zero.
KELTO_NEON __m128 _mm_cvtpd_ps(__m128d a) { return vcombine_f32(vcvt_f32_f64(a), vdup_n_f32(0.0f)); }
KELTO_NEON __m128d _mm_cvtps_pd(__m128 a) { return vcvt_f64_f32(vget_low_f32(a)); }
KELTO_NEON float _mm_cvtss_f32(__m128 a) { return vgetq_lane_f32(a, 0); }
KELTO_NEON __m128 _mm_unpacklo_ps(__m128 a, __m128 b) { return vzip1q_f32(a, b); }
KELTO_NEON __m128 _mm_unpackhi_ps(__m128 a, __m128 b) { return vzip2q_f32(a, b); }
KELTO_NEON __m128 _mm_movehl_ps(__m128 a, __m128 b) { return vcombine_f32(vget_high_f32(b), vget_high_f32(a)); }
// Lanes 0 and 1 from a, 2 and 3 from b, each picked by two bits of the selector (a constant).
KELTO_NEON __m128 _mm_shuffle_ps(__m128 a, __m128 b, int select) {
    float x[4], y[4];
    vst1q_f32(x, a);
    vst1q_f32(y, b);
    const float lanes[4] = {x[select & 3], x[(select >> 2) & 3], y[(select >> 4) & 3], y[(select >> 6) & 3]};
    return vld1q_f32(lanes);
}
KELTO_NEON void _mm_storel_pi(__m64* p, __m128 a) { vst1_f32(reinterpret_cast<float*>(p), vget_low_f32(a)); }
KELTO_NEON void _mm_storeh_pi(__m64* p, __m128 a) { vst1_f32(reinterpret_cast<float*>(p), vget_high_f32(a)); }
KELTO_NEON __m128 _mm_andnot_ps(__m128 a, __m128 b) {
    return vreinterpretq_f32_s32(vbicq_s32(vreinterpretq_s32_f32(b), vreinterpretq_s32_f32(a)));
}

// Integer lanes, for the input's exponent test.
KELTO_NEON __m128i _mm_set1_epi32(int32_t x) { return vdupq_n_s32(x); }
KELTO_NEON __m128i _mm_and_si128(__m128i a, __m128i b) { return vandq_s32(a, b); }
KELTO_NEON __m128i _mm_cmpeq_epi32(__m128i a, __m128i b) { return vreinterpretq_s32_u32(vceqq_s32(a, b)); }
KELTO_NEON __m128i _mm_castps_si128(__m128 a) { return vreinterpretq_s32_f32(a); }
KELTO_NEON __m128 _mm_castsi128_ps(__m128i a) { return vreinterpretq_f32_s32(a); }

// The thread's arithmetic modes in the SSE2 control word's bits, which the kernels test: FPCR's
// rounding mode (bits 22-23: nearest, up, down, toward zero) as the word's rounding field (bits
// 13-14: nearest, down, up, toward zero). FPCR.FZ flushes denormal inputs as well as results, so it
// reads as flush-to-zero and denormals-are-zero; FPCR.FIZ (where the processor has it) flushes
// inputs only, denormals-are-zero.
KELTO_NEON unsigned _mm_getcsr() {
    uint64_t fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    constexpr unsigned kRounding[4] = {0x0000u, 0x4000u, 0x2000u, 0x6000u};
    unsigned word = kRounding[(fpcr >> 22) & 3u];
    if (fpcr & (1u << 24)) word |= 0x8000u | 0x0040u;
    if (fpcr & 1u) word |= 0x0040u;
    return word;
}

#undef KELTO_NEON

}  // namespace kernel
