// The per-bin loops of every spectrum: magnitudes, dB levels and phases, each built for the
// widest registers the processor has.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "core/CommonSettings.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"

namespace tq::engine_detail {

namespace {
const double kLn10 = std::log(10.0);
int g_width = -1; // the width in use when not the processor's own

int detectedWidth() {
    static const int width = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                                     __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw")
                                 ? 2
                                 : __builtin_cpu_supports("avx2") ? 1 : 0;
    return width;
}
} // namespace

int RegisterWidth() { return g_width >= 0 ? g_width : detectedWidth(); }

void UseRegisterWidth(int width) { g_width = width < 0 ? -1 : std::min(width, detectedWidth()); }

#define TQ_AVX512 __attribute__((target("avx512f,avx512vl,avx512dq,avx512bw")))
#define TQ_AVX2 __attribute__((target("avx2")))

namespace {

// The plain loop: squares and root in double, the result rounded to single.
void magnitudesPlain(const float* re, const float* im, int32_t b, int32_t bins, double g, float* out) {
    for (; b < bins; ++b)
        out[b] = static_cast<float>(2.0 * std::sqrt(double(re[b]) * re[b] + double(im[b]) * im[b]) / g);
}

// Several bins at a time. The sum of squares is the plain loop's (each square is exact in double
// precision); its square root comes from the processor's estimate of the reciprocal root, made
// good to better than 2^-48 by two Newton steps, and times 2/g. The plain loop's value lies
// within 2^-39 of that (its root and its division are correctly rounded): where both ends of
// that band round to the same single value, it is the plain loop's value too. The other bins (a
// band across a rounding boundary, a zero, an odd value) take the plain loop.
TQ_AVX512 void magnitudesAvx512(const float* re, const float* im, int32_t bins, double g, float* out) {
    // The zero-masked forms, whose unused lanes are zeros rather than undefined.
    const __m512d scale = _mm512_set1_pd(2.0 / g);
    const __m512d half = _mm512_set1_pd(0.5), threeHalves = _mm512_set1_pd(1.5);
    const __m512d band = _mm512_set1_pd(0x1p-39), zero = _mm512_setzero_pd();
    const __m512d huge = _mm512_set1_pd(0x1p1000);
    const __m512i absMask = _mm512_set1_epi64(0x7fffffffffffffffLL);
    int32_t b = 0;
    for (; b + 8 <= bins; b += 8) {
        const __m512d r = _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(re + b));
        const __m512d i = _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(im + b));
        const __m512d s = _mm512_add_pd(_mm512_mul_pd(r, r), _mm512_mul_pd(i, i));
        // Positive, finite sums only (NaN compares false).
        __mmask8 ok = _mm512_cmp_pd_mask(s, zero, _CMP_GT_OQ) & _mm512_cmp_pd_mask(s, huge, _CMP_LT_OQ);
        __m512d y = _mm512_maskz_rsqrt14_pd(0xFF, s);
        for (int step = 0; step < 2; ++step) {
            const __m512d t = _mm512_mul_pd(_mm512_mul_pd(s, y), y);
            y = _mm512_mul_pd(y, _mm512_fnmadd_pd(half, t, threeHalves));
        }
        const __m512d m = _mm512_mul_pd(_mm512_mul_pd(s, y), scale);
        const __m512d d = _mm512_mul_pd(_mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(m), absMask)), band);
        const __m256 lo = _mm512_maskz_cvtpd_ps(0xFF, _mm512_sub_pd(m, d));
        const __m256 hi = _mm512_maskz_cvtpd_ps(0xFF, _mm512_add_pd(m, d));
        ok &= _mm256_cmp_epi32_mask(_mm256_castps_si256(lo), _mm256_castps_si256(hi), _MM_CMPINT_EQ);
        _mm256_storeu_ps(out + b, lo);
        if (ok != 0xFF)
            for (int j = 0; j < 8; ++j)
                if (!(ok >> j & 1)) magnitudesPlain(re, im, b + j, b + j + 1, g, out);
    }
    magnitudesPlain(re, im, b, bins, g, out);
}

TQ_AVX2 void magnitudesAvx2(const float* re, const float* im, int32_t bins, double g,
                                                    float* out) {
    const __m256d two = _mm256_set1_pd(2.0), gain = _mm256_set1_pd(g);
    int32_t b = 0;
    for (; b + 4 <= bins; b += 4) {
        const __m256d r = _mm256_cvtps_pd(_mm_loadu_ps(re + b));
        const __m256d i = _mm256_cvtps_pd(_mm_loadu_ps(im + b));
        const __m256d m = _mm256_div_pd(
            _mm256_mul_pd(two, _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(r, r), _mm256_mul_pd(i, i)))), gain);
        _mm_storeu_ps(out + b, _mm256_cvtpd_ps(m));
    }
    magnitudesPlain(re, im, b, bins, g, out);
}

void magnitudesSse2(const float* re, const float* im, int32_t bins, double g, float* out) {
    int32_t b = 0;
#if defined(__SSE2__)
    const __m128d two = _mm_set1_pd(2.0), gain = _mm_set1_pd(g);
    for (; b + 2 <= bins; b += 2) {
        const __m128d r = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, re[b + 1], re[b]));
        const __m128d i = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, im[b + 1], im[b]));
        const __m128d m = _mm_div_pd(_mm_mul_pd(two, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(r, r), _mm_mul_pd(i, i)))), gain);
        alignas(16) float f[4];
        _mm_store_ps(f, _mm_cvtpd_ps(m));
        out[b] = f[0];
        out[b + 1] = f[1];
    }
#endif
    magnitudesPlain(re, im, b, bins, g, out);
}

} // namespace

void magnitudes(const float* re, const float* im, int32_t bins, float* out) {
    const double g = double(cs().sp.WinGain);
    switch (RegisterWidth()) {
    case 2: magnitudesAvx512(re, im, bins, g, out); break;
    case 1: magnitudesAvx2(re, im, bins, g, out); break;
    default: magnitudesSse2(re, im, bins, g, out); break;
    }
}

// ---- Levels and phases ---------------------------------------------------------------
//
// Both are defined through the double-precision library logarithm and arctangent, whose
// results then are rounded to single precision. Per bin, a short polynomial gives the
// logarithm or arctangent to better than 2^-43 of its value, a register of bins at a time; the
// steps after it are monotonic, so when both ends of that error band round to the same single
// value, the library's result (within one unit in the last place of the true value) rounds to
// it too. Only a bin whose band straddles a rounding boundary, or an odd input, is computed
// again with the library call, so every value is the one the plain loop gives.

// Every helper that takes or returns a vector is always inlined into its caller, so no call
// passes one between code built for different instruction sets. The loops are written once for
// W lanes: eight where the processor has 512-bit registers, four elsewhere.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

template <int W>
struct Lanes {
    typedef double D __attribute__((vector_size(W * 8)));
    typedef long long L __attribute__((vector_size(W * 8)));
    typedef unsigned long long U __attribute__((vector_size(W * 8)));
    typedef float F __attribute__((vector_size(W * 4)));
    typedef int I __attribute__((vector_size(W * 4)));
};

constexpr double kAtanPi = 3.14159265358979;   // Atan2's constant
constexpr double kAtanHalfPi = 1.5707963267949; // Atan2's right angle
constexpr double kBand = 0x1p-39;               // the error band, relative

template <class V, class T>
[[gnu::always_inline]] inline V splat(T x) {
    V v;
    for (int i = 0; i < int(sizeof(V) / sizeof(T)); ++i) v[i] = x;
    return v;
}
template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::D vabs(const typename Lanes<W>::D& x) {
    using L = typename Lanes<W>::L;
    return (typename Lanes<W>::D)((L)x & splat<L>(0x7fffffffffffffffLL));
}
template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::D select(const typename Lanes<W>::L& m, const typename Lanes<W>::D& a,
                                                          const typename Lanes<W>::D& b) {
    return m ? a : b;
}
template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::D load(const float* p) {
    typename Lanes<W>::F f;
    std::memcpy(&f, p, sizeof f);
    return __builtin_convertvector(f, typename Lanes<W>::D);
}
template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::I bits(const typename Lanes<W>::F& f) {
    typename Lanes<W>::I i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}
// Lanes that hold a finite single value.
template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::I finite(const float* p) {
    using I = typename Lanes<W>::I;
    I i;
    std::memcpy(&i, p, sizeof i);
    const I e = splat<I>(0x7f800000);
    return (i & e) != e;
}
template <int W>
[[gnu::always_inline]] inline bool all(const typename Lanes<W>::I& m) {
    int a = -1;
    for (int i = 0; i < W; ++i) a &= m[i];
    return a != 0;
}

// The plain per-bin steps, the reference the fast loops must match.
float levelPlain(float m, double fs, double zero) {
    const float q = static_cast<float>(double(m) / fs);
    return static_cast<float>(20.0 * (q == 0.0f ? zero : std::log(double(q)) / kLn10));
}

double atan2Plain(double y, double x) {
    // Atan2(im, re), written out here so that the loop calls nothing but the arctangent.
    if (std::fabs(x) >= 1e-7) {
        double a = std::atan(y / x);
        if (x < 0) a = y >= 0 ? a + kAtanPi : a - kAtanPi;
        return a;
    }
    return std::fabs(y) < 1e-7 ? 0.0 : (y > 0 ? kAtanHalfPi : -kAtanHalfPi);
}

// Degrees in the pipeline's order (a / pi * 180) or the Average mode's (180 * a / pi).
template <bool AverOrder>
double degrees(double a, double pi) {
    return AverOrder ? 180.0 * a / pi : a / pi * 180.0;
}

// Natural logarithm of positive finite normal doubles: x = m 2^e with m in [sqrt(1/2), sqrt(2)),
// ln m = 2 atanh(s), s = (m-1)/(m+1), |s| <= 0.1716; the series to s^15 leaves under 2^-44 of
// the value.
template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::D log(const typename Lanes<W>::D& x) {
    using D = typename Lanes<W>::D;
    using L = typename Lanes<W>::L;
    using U = typename Lanes<W>::U;
    const U b = (U)x;
    // The biased exponent as a double, exactly (2^52 + e - 2^52).
    D e = (D)(((b >> 52) & 0x7ff) | 0x4330000000000000ULL) - splat<D>(0x1p52 + 1023.0);
    D m = (D)((b & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
    const L big = m > splat<D>(1.4142135623730951);
    m = select<W>(big, m * splat<D>(0.5), m);
    e = select<W>(big, e + splat<D>(1.0), e);
    const D s = (m - splat<D>(1.0)) / (m + splat<D>(1.0));
    const D u = s * s, u2 = u * u, u4 = u2 * u2;
    constexpr double c[8] = {1.0, 1.0 / 3, 1.0 / 5, 1.0 / 7, 1.0 / 9, 1.0 / 11, 1.0 / 13, 1.0 / 15};
    // Sum of u^k / (2k+1), k = 0..7, in a shallow tree.
    const D p01 = splat<D>(c[0]) + splat<D>(c[1]) * u, p23 = splat<D>(c[2]) + splat<D>(c[3]) * u,
            p45 = splat<D>(c[4]) + splat<D>(c[5]) * u, p67 = splat<D>(c[6]) + splat<D>(c[7]) * u;
    const D p = (p01 + p23 * u2) + (p45 + p67 * u2) * u4;
    return e * splat<D>(0.6931471805599453) + splat<D>(2.0) * s * p;
}

// Arctangent of n/d for 0 <= n <= d (d > 0): the ratio is brought to |w| <= tan(pi/32) by the
// angle of the nearest of tan(j pi/16), j = 0..4, w = (n - T d)/(d + T n); the series to w^15
// leaves under 1e-17 of the value.
struct AtanTable {
    double t[5], theta[5], edge[5];
    AtanTable() {
        for (int j = 0; j <= 4; ++j) {
            t[j] = j == 4 ? 1.0 : double(std::tan((long double)j * 3.14159265358979323846L / 16));
            theta[j] = double(std::atan((long double)t[j]));
            edge[j] = j == 0 ? 0.0 : double(std::tan((2.0L * j - 1) * 3.14159265358979323846L / 32));
        }
    }
};
const AtanTable kAtan;

template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::D atanRatio(const typename Lanes<W>::D& n, const typename Lanes<W>::D& d) {
    using D = typename Lanes<W>::D;
    using L = typename Lanes<W>::L;
    D T = splat<D>(0.0), th = splat<D>(0.0);
    for (int j = 1; j <= 4; ++j) {
        const L m = n > splat<D>(kAtan.edge[j]) * d;
        T = select<W>(m, splat<D>(kAtan.t[j]), T);
        th = select<W>(m, splat<D>(kAtan.theta[j]), th);
    }
    const D w = (n - T * d) / (d + T * n);
    const D u = w * w, u2 = u * u, u4 = u2 * u2;
    constexpr double c[8] = {1.0, -1.0 / 3, 1.0 / 5, -1.0 / 7, 1.0 / 9, -1.0 / 11, 1.0 / 13, -1.0 / 15};
    const D p01 = splat<D>(c[0]) + splat<D>(c[1]) * u, p23 = splat<D>(c[2]) + splat<D>(c[3]) * u,
            p45 = splat<D>(c[4]) + splat<D>(c[5]) * u, p67 = splat<D>(c[6]) + splat<D>(c[7]) * u;
    const D p = (p01 + p23 * u2) + (p45 + p67 * u2) * u4;
    return th + w * p;
}

// The single value that every double in [mid - band, mid + band] rounds to, in lanes where
// there is one (ok), for a value mid known to lie far inside that band around the exact one.
template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::F roundBand(const typename Lanes<W>::D& mid, typename Lanes<W>::I& ok) {
    using D = typename Lanes<W>::D;
    using F = typename Lanes<W>::F;
    const D r = vabs<W>(mid) * splat<D>(kBand);
    const F lo = __builtin_convertvector(mid - r, F), hi = __builtin_convertvector(mid + r, F);
    ok = ok & (bits<W>(lo) == bits<W>(hi));
    return lo;
}

// Levels of m[0..W-1] (ok: the lanes whose value is settled).
template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::F levelBlock(const float* m, const typename Lanes<W>::D& vinv,
                                                              const typename Lanes<W>::D& scale,
                                                              typename Lanes<W>::I& ok) {
    using D = typename Lanes<W>::D;
    using F = typename Lanes<W>::F;
    using I = typename Lanes<W>::I;
    const I expMask = splat<I>(0x7f800000);
    // q = m/FullScale rounded to single: the product with the reciprocal lies within 2^-51 of the
    // correctly rounded quotient, so where both ends of a band of 2^-48 round alike, so does it.
    const D d = load<W>(m) * vinv;
    const D r = vabs<W>(d) * splat<D>(0x1p-48);
    const F q = __builtin_convertvector(d - r, F);
    const D qd = __builtin_convertvector(q, D);
    // Positive finite q only; 0 and anything odd take the plain step.
    ok = __builtin_convertvector(qd > splat<D>(0.0), I) & ((bits<W>(q) & expMask) != expMask) &
         (bits<W>(q) == bits<W>(__builtin_convertvector(d + r, F)));
    return roundBand<W>(log<W>(qd) * scale, ok);
}

// Phases in degrees of bins re/im[0..W-1] (ok: the lanes whose value is settled).
template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::F phaseBlock(const float* re, const float* im,
                                                              const typename Lanes<W>::D& toDeg,
                                                              typename Lanes<W>::I& ok) {
    using D = typename Lanes<W>::D;
    using L = typename Lanes<W>::L;
    const D tol = splat<D>(1e-7);
    const L sign = splat<L>(static_cast<long long>(0x8000000000000000ULL));
    const D x = load<W>(re), y = load<W>(im);
    const D ax = vabs<W>(x), ay = vabs<W>(y);
    // atan(y/x): the octant from |x| and |y|, the sign of the quotient from their signs.
    const L steep = ay > ax;
    D r = atanRatio<W>(select<W>(steep, ax, ay), select<W>(steep, ay, ax));
    r = select<W>(steep, splat<D>(1.5707963267948966) - r, r);
    D a = (D)((L)r | (((L)x ^ (L)y) & sign));
    const L neg = x < splat<D>(0.0);
    a = select<W>(neg, a + select<W>(y >= splat<D>(0.0), splat<D>(kAtanPi), splat<D>(-kAtanPi)), a);
    const D small = select<W>(ay < tol, splat<D>(0.0),
                              select<W>(y > splat<D>(0.0), splat<D>(kAtanHalfPi), splat<D>(-kAtanHalfPi)));
    a = select<W>(ax >= tol, a, small);
    ok = finite<W>(re) & finite<W>(im);
    return roundBand<W>(a * toDeg, ok);
}

// K blocks of W bins per step: each block is one long chain of dependent steps, and only
// independent chains side by side keep the processor busy.
template <int W, int K, class Block, class Plain>
[[gnu::always_inline]] inline void blocks(float* out, int32_t first, int32_t end, Block&& block, Plain&& plain) {
    using F = typename Lanes<W>::F;
    using I = typename Lanes<W>::I;
    int32_t k = first;
    for (; k + K * W <= end; k += K * W) {
        I ok[K];
        F v[K];
        for (int j = 0; j < K; ++j) v[j] = block(k + j * W, ok[j]);
        I settled = ok[0];
        for (int j = 0; j < K; ++j) {
            std::memcpy(out + k + j * W, &v[j], sizeof v[j]);
            settled &= ok[j];
        }
        if (!all<W>(settled))
            for (int i = 0; i < K * W; ++i)
                if (!ok[i / W][i % W]) out[k + i] = plain(k + i);
    }
    for (; k < end; ++k) out[k] = plain(k);
}

template <int W, int K>
[[gnu::always_inline]] inline void levelsLoop(const float* m, float* out, int32_t n) {
    using D = typename Lanes<W>::D;
    using I = typename Lanes<W>::I;
    const double fs = double(cs().ds.FullScale);
    const double zero = Log10(0.0);
    const D vinv = splat<D>(1.0 / fs);
    const D scale = splat<D>(20.0 / kLn10);
    blocks<W, K>(
        out, 0, n, [&](int32_t b, I& ok) __attribute__((always_inline)) { return levelBlock<W>(m + b, vinv, scale, ok); },
        [&](int32_t b) __attribute__((always_inline)) { return levelPlain(m[b], fs, zero); });
}

template <int W, int K, bool AverOrder>
[[gnu::always_inline]] inline void phasesLoop(const float* re, const float* im, float* out, int32_t n) {
    using D = typename Lanes<W>::D;
    using I = typename Lanes<W>::I;
    const double pi = Pi;
    const D toDeg = splat<D>(180.0 / pi);
    blocks<W, K>(
        out, 1, n + 1, [&](int32_t k, I& ok) __attribute__((always_inline)) { return phaseBlock<W>(re + k, im + k, toDeg, ok); },
        [&](int32_t k) __attribute__((always_inline)) { return static_cast<float>(degrees<AverOrder>(atan2Plain(im[k], re[k]), pi)); });
}

// The logarithm of a single value widened to double: x = z 2^e with z in [0.6875, 1.375), in one
// of 128 slices of that range, each with a centre c whose reciprocal is a single value. Then
// r = z/c - 1 is exact (z and 1/c have 24 significant bits each, their product is near 1),
// |r| < 2^-7 + 2^-23, and ln x = e ln 2 + ln c + ln(1+r), ln(1+r) from its series to r^7 (under
// 2^-52 of it). The two slices next to 1 have c = 1, so near x = 1 the result is the series
// alone; elsewhere |ln x| is at least 2^-8, and the rounding of the terms stays under 2^-45 of it.
struct LogTable {
    static constexpr uint64_t kOffset = 0x3fe6000000000000ULL; // 0.6875
    alignas(64) double invc[128];
    alignas(64) double logc[128];
    LogTable() {
        for (uint64_t i = 0; i < 128; ++i) {
            const double lo = std::bit_cast<double>(kOffset + (i << 45));
            const double hi = std::bit_cast<double>(kOffset + ((i + 1) << 45));
            const bool nearOne = hi == 1.0 || lo == 1.0;
            const float ic = nearOne ? 1.0f : static_cast<float>(2.0L / ((long double)lo + hi));
            invc[i] = ic;
            logc[i] = nearOne ? 0.0 : double(-std::log((long double)ic));
        }
    }
};
const LogTable kLog;

TQ_AVX512 void levels8(const float* m, float* out, int32_t n) {
    const double fs = double(cs().ds.FullScale);
    const double zero = Log10(0.0);
    const __m512d vinv = _mm512_set1_pd(1.0 / fs), scale = _mm512_set1_pd(20.0 / kLn10);
    const __m512d qBand = _mm512_set1_pd(0x1p-48), band = _mm512_set1_pd(kBand);
    const __m512d zeroD = _mm512_setzero_pd(), inf = _mm512_set1_pd(HUGE_VAL), one = _mm512_set1_pd(1.0);
    const __m512i absMask = _mm512_set1_epi64(0x7fffffffffffffffLL);
    const __m512i offset = _mm512_set1_epi64(static_cast<long long>(LogTable::kOffset));
    const __m512i expMask = _mm512_set1_epi64(static_cast<long long>(0xfffULL << 52));
    const __m512i slices = _mm512_set1_epi64(127);
    int32_t b = 0;
    for (; b + 8 <= n; b += 8) {
        // q = m/FullScale rounded to single, as in levelBlock.
        const __m512d d = _mm512_mul_pd(_mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(m + b)), vinv);
        const __m512d dr = _mm512_mul_pd(_mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(d), absMask)), qBand);
        const __m256 q = _mm512_maskz_cvtpd_ps(0xFF, _mm512_sub_pd(d, dr));
        __mmask8 ok = _mm256_cmp_epi32_mask(_mm256_castps_si256(q),
                                            _mm256_castps_si256(_mm512_maskz_cvtpd_ps(0xFF, _mm512_add_pd(d, dr))),
                                            _MM_CMPINT_EQ);
        const __m512d x = _mm512_maskz_cvtps_pd(0xFF, q);
        ok &= _mm512_cmp_pd_mask(x, zeroD, _CMP_GT_OQ) & _mm512_cmp_pd_mask(x, inf, _CMP_LT_OQ);
        const __m512i xi = _mm512_castpd_si512(x);
        const __m512i t = _mm512_sub_epi64(xi, offset);
        const __m512d e = _mm512_maskz_cvtepi64_pd(0xFF, _mm512_maskz_srai_epi64(0xFF, t, 52));
        const __m512d z = _mm512_castsi512_pd(_mm512_sub_epi64(xi, _mm512_and_si512(t, expMask)));
        const __m512i slice = _mm512_and_si512(_mm512_maskz_srli_epi64(0xFF, t, 45), slices);
        const __m512d invc = _mm512_mask_i64gather_pd(zeroD, 0xFF, slice, kLog.invc, 8);
        const __m512d logc = _mm512_mask_i64gather_pd(zeroD, 0xFF, slice, kLog.logc, 8);
        const __m512d r = _mm512_fmsub_pd(z, invc, one);
        const __m512d r2 = _mm512_mul_pd(r, r);
        const __m512d q01 = _mm512_fmadd_pd(_mm512_set1_pd(1.0 / 3), r, _mm512_set1_pd(-1.0 / 2));
        const __m512d q23 = _mm512_fmadd_pd(_mm512_set1_pd(1.0 / 5), r, _mm512_set1_pd(-1.0 / 4));
        const __m512d q45 = _mm512_fmadd_pd(_mm512_set1_pd(1.0 / 7), r, _mm512_set1_pd(-1.0 / 6));
        const __m512d poly = _mm512_fmadd_pd(_mm512_fmadd_pd(q45, r2, q23), r2, q01);
        const __m512d lg = _mm512_add_pd(_mm512_fmadd_pd(e, _mm512_set1_pd(0.6931471805599453), logc),
                                         _mm512_fmadd_pd(r2, poly, r));
        const __m512d v = _mm512_mul_pd(lg, scale);
        const __m512d vr = _mm512_mul_pd(_mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(v), absMask)), band);
        const __m256 lo = _mm512_maskz_cvtpd_ps(0xFF, _mm512_sub_pd(v, vr));
        const __m256 hi = _mm512_maskz_cvtpd_ps(0xFF, _mm512_add_pd(v, vr));
        ok &= _mm256_cmp_epi32_mask(_mm256_castps_si256(lo), _mm256_castps_si256(hi), _MM_CMPINT_EQ);
        _mm256_storeu_ps(out + b, lo);
        if (ok != 0xFF)
            for (int j = 0; j < 8; ++j)
                if (!(ok >> j & 1)) out[b + j] = levelPlain(m[b + j], fs, zero);
    }
    for (; b < n; ++b) out[b] = levelPlain(m[b], fs, zero);
}

TQ_AVX2 void levels4(const float* m, float* out, int32_t n) { levelsLoop<4, 8>(m, out, n); }
void levelsBase(const float* m, float* out, int32_t n) { levelsLoop<4, 2>(m, out, n); }

template <bool AverOrder>
TQ_AVX512 void phases8(const float* re, const float* im, float* out, int32_t n) { phasesLoop<8, 8, AverOrder>(re, im, out, n); }
template <bool AverOrder>
TQ_AVX2 void phases4(const float* re, const float* im, float* out, int32_t n) { phasesLoop<4, 8, AverOrder>(re, im, out, n); }
template <bool AverOrder>
void phasesBase(const float* re, const float* im, float* out, int32_t n) { phasesLoop<4, 2, AverOrder>(re, im, out, n); }

template <bool AverOrder>
void phases(const float* re, const float* im, float* out, int32_t n) {
    switch (RegisterWidth()) {
    case 2: phases8<AverOrder>(re, im, out, n); break;
    case 1: phases4<AverOrder>(re, im, out, n); break;
    default: phasesBase<AverOrder>(re, im, out, n); break;
    }
}

// ---- Group maxima and running searches ------------------------------------------------
//
// Both move a running value along the bins with a comparison that a noisy spectrum makes
// unpredictable, so the loops are written without branches: W groups or lanes side by side,
// one per register lane.

template <int W>
[[gnu::always_inline]] inline void groupMaximaLoop(const float* v, int32_t step, int32_t count, int32_t* best) {
    using F = typename Lanes<W>::F;
    using I = typename Lanes<W>::I;
    int32_t g = 0;
    for (; g + W <= count; g += W) {
        I at;
        F top;
        for (int j = 0; j < W; ++j) {
            at[j] = (g + j) * step;
            top[j] = v[at[j]];
        }
        I bin = at;
        for (int32_t k = 1; k < step; ++k) {
            at += 1;
            F x;
            for (int j = 0; j < W; ++j) x[j] = v[at[j]];
            const I take = x >= top;
            top = take ? x : top;
            bin = take ? at : bin;
        }
        std::memcpy(best + g, &bin, sizeof bin);
    }
    for (; g < count; ++g) best[g] = int32_t(groupMax(v, size_t(g) * size_t(step), size_t(step)));
}

template <Take T, class V>
[[gnu::always_inline]] inline auto takes(const V& c, const V& x) {
    if constexpr (T == Take::AtLeast) return c <= x;
    else if constexpr (T == Take::Above) return c < x;
    else return c > x;
}

// Lane j sees every W-th bin, in order; the lanes' results then give what one search over all
// bins gives, for ties and NaNs alike.
template <int W, Take T>
[[gnu::always_inline]] inline void searchLoop(const float* m, int32_t from, int32_t to, float& value, int32_t& bin) {
    using F = typename Lanes<W>::F;
    using I = typename Lanes<W>::I;
    F lv = splat<F>(value);
    I li = splat<I>(-1); // the start
    I at;
    for (int j = 0; j < W; ++j) at[j] = from + j;
    int32_t b = from;
    for (; b + W <= to; b += W) {
        F x;
        std::memcpy(&x, m + b, sizeof x);
        const I take = takes<T>(lv, x);
        lv = take ? x : lv;
        li = take ? at : li;
        at += W;
    }
    // The lanes that moved hold no NaN. Taken in bin order, they would end at their largest
    // value (smallest for Below): at its last bin for AtLeast, at its first for the strict
    // comparisons, and only when the comparison takes it over the start.
    int pick = -1;
    for (int j = 0; j < W; ++j) {
        if (li[j] < 0) continue;
        if (pick < 0) {
            pick = j;
            continue;
        }
        const float a = lv[pick], x = lv[j];
        const bool better = T == Take::Below ? x < a : x > a;
        const bool later = li[j] > li[pick];
        if (better || (x == a && (T == Take::AtLeast ? later : !later))) pick = j;
    }
    if (pick >= 0 && takes<T>(value, float(lv[pick]))) {
        value = lv[pick];
        bin = li[pick];
    }
    for (; b < to; ++b)
        if (takes<T>(value, m[b])) {
            value = m[b];
            bin = b;
        }
}

template <int W>
[[gnu::always_inline]] inline void searchAny(Take t, const float* m, int32_t from, int32_t to, float& value,
                                             int32_t& bin) {
    switch (t) {
    case Take::AtLeast: searchLoop<W, Take::AtLeast>(m, from, to, value, bin); break;
    case Take::Above: searchLoop<W, Take::Above>(m, from, to, value, bin); break;
    case Take::Below: searchLoop<W, Take::Below>(m, from, to, value, bin); break;
    }
}

// Sixteen groups side by side, each lane's bins gathered at the group's stride (the masked
// forms, whose unused lanes are zeros rather than undefined).
TQ_AVX512 void groupMaxima16(const float* v, int32_t step, int32_t count, int32_t* best) {
    const __m512i stride = _mm512_mullo_epi32(
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), _mm512_set1_epi32(step));
    const __m512i one = _mm512_set1_epi32(1);
    int32_t g = 0;
    for (; g + 16 <= count; g += 16) {
        __m512i at = _mm512_add_epi32(_mm512_set1_epi32(g * step), stride);
        __m512 top = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), 0xFFFF, at, v, 4);
        __m512i bin = at;
        for (int32_t k = 1; k < step; ++k) {
            at = _mm512_add_epi32(at, one);
            const __m512 x = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), 0xFFFF, at, v, 4);
            // x >= top: a tie goes to the later bin, a NaN is never taken.
            const __mmask16 take = _mm512_cmp_ps_mask(x, top, _CMP_GE_OQ);
            top = _mm512_mask_blend_ps(take, top, x);
            bin = _mm512_mask_blend_epi32(take, bin, at);
        }
        _mm512_storeu_si512(best + g, bin);
    }
    for (; g < count; ++g) best[g] = int32_t(groupMax(v, size_t(g) * size_t(step), size_t(step)));
}
TQ_AVX2 void groupMaxima8(const float* v, int32_t step, int32_t count, int32_t* best) {
    groupMaximaLoop<8>(v, step, count, best);
}
TQ_AVX512 void search16(Take t, const float* m, int32_t from, int32_t to, float& value, int32_t& bin) {
    searchAny<16>(t, m, from, to, value, bin);
}
TQ_AVX2 void search8(Take t, const float* m, int32_t from, int32_t to, float& value, int32_t& bin) {
    searchAny<8>(t, m, from, to, value, bin);
}
void search4(Take t, const float* m, int32_t from, int32_t to, float& value, int32_t& bin) {
    searchAny<4>(t, m, from, to, value, bin);
}

} // namespace

void levelsDb(const float* m, float* out, int32_t n) {
    switch (RegisterWidth()) {
    case 2: levels8(m, out, n); break;
    case 1: levels4(m, out, n); break;
    default: levelsBase(m, out, n); break;
    }
}

void phasesDeg(const float* re, const float* im, float* out, int32_t n) { phases<false>(re, im, out, n); }

void phasesDegAver(const float* re, const float* im, float* out, int32_t n) { phases<true>(re, im, out, n); }

size_t groupMax(const float* v, size_t first, size_t count) {
    // Written with masks rather than a branch: on a noisy spectrum the comparison is
    // unpredictable.
    size_t best = first;
    float top = v[first];
    uint32_t topBits = std::bit_cast<uint32_t>(top);
    for (size_t i = first + 1; i < first + count; ++i) {
        const size_t take = size_t(0) - size_t(v[i] >= top);
        best = (best & ~take) | (i & take);
        topBits = (topBits & ~uint32_t(take)) | (std::bit_cast<uint32_t>(v[i]) & uint32_t(take));
        top = std::bit_cast<float>(topBits);
    }
    return best;
}

void groupMaxima(const float* v, int32_t step, int32_t count, int32_t* best) {
    switch (RegisterWidth()) {
    case 2: groupMaxima16(v, step, count, best); break;
    case 1: groupMaxima8(v, step, count, best); break;
    default:
        for (int32_t g = 0; g < count; ++g) best[g] = int32_t(groupMax(v, size_t(g) * size_t(step), size_t(step)));
        break;
    }
}

void runningSearch(Take take, const float* m, int32_t from, int32_t to, float& value, int32_t& bin) {
    switch (RegisterWidth()) {
    case 2: search16(take, m, from, to, value, bin); break;
    case 1: search8(take, m, from, to, value, bin); break;
    default: search4(take, m, from, to, value, bin); break;
    }
}

} // namespace tq::engine_detail
