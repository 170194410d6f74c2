// The magnitudes and dB levels of every bin, in single precision, a register of bins at a time.
//
// Both are written once (BinLevelSteps.h) over the operations of a register: sixteen lanes where
// the processor has 512-bit registers, eight where it has 256-bit ones with fused multiply-adds
// and one (plain values, std::fma) elsewhere. Every width does the same operations in the same
// order, each rounded once, so every width gives the same values. The file is built without
// contracting a product and a sum into a fused multiply-add on its own (see CMakeLists.txt): only
// the ones written here are fused.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "core/CommonSettings.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"

namespace tq::engine_detail {

namespace {

// ---- Magnitudes ----------------------------------------------------------------------------
//
// 2|X|/g = sqrt(re^2 + im^2) * (2/g), the sum of squares as fma(re, re, im*im), 2/g as the sum
// of two single values. Three roundings of single precision reach the result (the square of im
// and the sum, halved by the root; the root; the product), so it lies within 3 * 2^-24 of the
// exact value, relative. Where the larger part lies outside [2^-50, 2^62] the squares would
// lose digits or overflow: such a bin, and a NaN or an infinity, takes the formula in double
// precision. A bin of zeros gives 0.

float magnitudeDouble(float re, float im, double g) {
    return static_cast<float>(2.0 * std::sqrt(double(re) * re + double(im) * im) / g);
}

struct MagnitudeScale {
    float hi, lo;
    explicit MagnitudeScale(double g) {
        const double s = 2.0 / g;
        hi = static_cast<float>(s);
        lo = std::isfinite(s) ? static_cast<float>(s - double(hi)) : 0.0f;
    }
};

// ---- Levels --------------------------------------------------------------------------------
//
// 20 log10(q), q = m/FullScale in single precision. The quotient is the single division's: a
// quotient of singles taken in double precision and then rounded to single is that same value,
// as double precision has more than twice the digits of single plus two. A positive normal q is
// 2^e * (1 + f) with 1 + f in [sqrt(1/2), sqrt(2)), f exact; ln(1 + f) = f + f^2 P(f), P a
// polynomial of degree 8 within 3e-8 of (ln(1 + f) - f)/f^2 over that range; and the level is
// e * 20 log10(2) + ln(1 + f) * 20/ln(10), each constant as the sum of two single values (the
// first of 20 log10(2) short enough that its product with e is exact). Near 0 dB the level is
// about 8.7 f, so it keeps its relative accuracy down to 0 dB itself (q = 1 gives exactly 0). The
// result lies within 2 units in the last place of the exact level. A q of 0 gives the level of
// silence (SilenceDb); a negative, infinite, NaN or subnormal q takes the formula
// in double precision.

constexpr float kLnPoly[9] = {-0x1.3a4ffap-4f, 0x1.048f74p-3f, -0x1.0cda32p-3f, 0x1.22ea5ap-3f, -0x1.548382p-3f,
                              0x1.99a012p-3f,  -0x1.00020cp-2f, 0x1.555554p-2f, -0x1.fffffep-2f};

struct LevelConstants {
    float fs = 0.0f;
    float zero = 0.0f;   // the level of q = 0
    double fsD = 0.0, zeroD = 0.0;
    float log2Hi = 0.0f, log2Lo = 0.0f, lnHi = 0.0f, lnLo = 0.0f;
    LevelConstants() {
        fs = cs().ds.FullScale;
        fsD = double(fs);
        zeroD = SilenceDb() / 20.0;
        zero = static_cast<float>(20.0 * zeroD);
        const long double c1 = 20.0L * std::log10(2.0L), c2 = 20.0L / std::log(10.0L);
        log2Hi = static_cast<float>(std::ldexp(std::round(std::ldexp(c1, 12)), -12));   // 15 bits
        log2Lo = static_cast<float>(c1 - log2Hi);
        lnHi = static_cast<float>(c2);
        lnLo = static_cast<float>(c2 - lnHi);
    }
};

float levelDouble(float m, const LevelConstants& k) {
    const float q = static_cast<float>(double(m) / k.fsD);
    return static_cast<float>(20.0 * (q == 0.0f ? k.zeroD : Log10(double(q))));
}

} // namespace

} // namespace tq::engine_detail

// Each width's steps in a region built for its instruction set.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512dq,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512dq,avx512bw")
#endif
namespace tq::engine_detail {
namespace {
namespace lanes16 {
// The zero-masked forms where there are any: their unused lanes are zeros rather than undefined.
struct V {
    static constexpr int W = 16;
    using F = __m512;
    using I = __m512i;
    using M = __mmask16;
    static F load(const float* p) { return _mm512_loadu_ps(p); }
    static void store(float* p, F v) { _mm512_storeu_ps(p, v); }
    static F set(float x) { return _mm512_set1_ps(x); }
    static I seti(int32_t x) { return _mm512_set1_epi32(x); }
    static F add(F a, F b) { return _mm512_add_ps(a, b); }
    static F sub(F a, F b) { return _mm512_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm512_mul_ps(a, b); }
    static F div(F a, F b) { return _mm512_div_ps(a, b); }
    static F fma(F a, F b, F c) { return _mm512_fmadd_ps(a, b, c); }
    static F sqrt(F a) { return _mm512_maskz_sqrt_ps(0xFFFF, a); }
    static F max(F a, F b) { return _mm512_maskz_max_ps(0xFFFF, a, b); }
    static F abs(F a) { return _mm512_abs_ps(a); }
    static I bits(F a) { return _mm512_castps_si512(a); }
    static F fromBits(I a) { return _mm512_castsi512_ps(a); }
    static I addi(I a, I b) { return _mm512_add_epi32(a, b); }
    static I subi(I a, I b) { return _mm512_sub_epi32(a, b); }
    static I andi(I a, I b) { return _mm512_and_si512(a, b); }
    static I shiftRight23(I a) { return _mm512_maskz_srai_epi32(0xFFFF, a, 23); }
    static F toFloat(I a) { return _mm512_maskz_cvtepi32_ps(0xFFFF, a); }
    static M ge(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
    static M le(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
    static M eq(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_EQ_OQ); }
    static M both(M a, M b) { return a & b; }
    static M either(M a, M b) { return a | b; }
    static F pick(M m, F yes, F no) { return _mm512_mask_blend_ps(m, no, yes); }
    static unsigned lanes(M m) { return m; }
};
#include "engine/BinLevelSteps.h"
} // namespace lanes16
} // namespace
} // namespace tq::engine_detail
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif
namespace tq::engine_detail {
namespace {
namespace lanes8 {
struct V {
    static constexpr int W = 8;
    using F = __m256;
    using I = __m256i;
    using M = __m256;
    static F load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, F v) { _mm256_storeu_ps(p, v); }
    static F set(float x) { return _mm256_set1_ps(x); }
    static I seti(int32_t x) { return _mm256_set1_epi32(x); }
    static F add(F a, F b) { return _mm256_add_ps(a, b); }
    static F sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F div(F a, F b) { return _mm256_div_ps(a, b); }
    static F fma(F a, F b, F c) { return _mm256_fmadd_ps(a, b, c); }
    static F sqrt(F a) { return _mm256_sqrt_ps(a); }
    static F max(F a, F b) { return _mm256_max_ps(a, b); }
    static F abs(F a) { return _mm256_and_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff))); }
    static I bits(F a) { return _mm256_castps_si256(a); }
    static F fromBits(I a) { return _mm256_castsi256_ps(a); }
    static I addi(I a, I b) { return _mm256_add_epi32(a, b); }
    static I subi(I a, I b) { return _mm256_sub_epi32(a, b); }
    static I andi(I a, I b) { return _mm256_and_si256(a, b); }
    static I shiftRight23(I a) { return _mm256_srai_epi32(a, 23); }
    static F toFloat(I a) { return _mm256_cvtepi32_ps(a); }
    static M ge(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static M le(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static M eq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    static M both(M a, M b) { return _mm256_and_ps(a, b); }
    static M either(M a, M b) { return _mm256_or_ps(a, b); }
    static F pick(M m, F yes, F no) { return _mm256_blendv_ps(no, yes, m); }
    static unsigned lanes(M m) { return unsigned(_mm256_movemask_ps(m)); }
};
#include "engine/BinLevelSteps.h"
} // namespace lanes8
} // namespace
} // namespace tq::engine_detail
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace tq::engine_detail {
namespace {
namespace lanes1 {
// One lane: the same steps on plain values (max and abs as the instructions above take them).
struct V {
    static constexpr int W = 1;
    using F = float;
    using I = int32_t;
    using M = bool;
    static F load(const float* p) { return *p; }
    static void store(float* p, F v) { *p = v; }
    static F set(float x) { return x; }
    static I seti(int32_t x) { return x; }
    static F add(F a, F b) { return a + b; }
    static F sub(F a, F b) { return a - b; }
    static F mul(F a, F b) { return a * b; }
    static F div(F a, F b) { return a / b; }
    static F fma(F a, F b, F c) { return std::fma(a, b, c); }
    static F sqrt(F a) { return std::sqrt(a); }
    static F max(F a, F b) { return a > b ? a : b; }
    static F abs(F a) { return std::fabs(a); }
    static I bits(F a) { return std::bit_cast<I>(a); }
    static F fromBits(I a) { return std::bit_cast<F>(a); }
    static I addi(I a, I b) { return int32_t(uint32_t(a) + uint32_t(b)); }
    static I subi(I a, I b) { return int32_t(uint32_t(a) - uint32_t(b)); }
    static I andi(I a, I b) { return a & b; }
    static I shiftRight23(I a) { return a >> 23; }
    static F toFloat(I a) { return float(a); }
    static M ge(F a, F b) { return a >= b; }
    static M le(F a, F b) { return a <= b; }
    static M eq(F a, F b) { return a == b; }
    static M both(M a, M b) { return a && b; }
    static M either(M a, M b) { return a || b; }
    static F pick(M m, F yes, F no) { return m ? yes : no; }
    static unsigned lanes(M m) { return m ? 1u : 0u; }
};
#include "engine/BinLevelSteps.h"
} // namespace lanes1
} // namespace

void magnitudes(const float* re, const float* im, int32_t bins, float* out) {
    const double g = spectrumGain();
    switch (RegisterWidth()) {
    case 2: lanes16::magnitudes(re, im, bins, g, out); break;
    case 1: lanes8::magnitudes(re, im, bins, g, out); break;
    default: lanes1::magnitudes(re, im, bins, g, out); break;
    }
}

void levelsDb(const float* m, float* out, int32_t n) {
    switch (RegisterWidth()) {
    case 2: lanes16::levels(m, out, n); break;
    case 1: lanes8::levels(m, out, n); break;
    default: lanes1::levels(m, out, n); break;
    }
}

} // namespace tq::engine_detail
