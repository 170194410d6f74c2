// The per-bin loops of every spectrum: magnitudes, dB levels and phases.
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
} // namespace

namespace {

// The plain loop: squares and root in double, the result rounded to single.
void magnitudesPlain(const float* re, const float* im, int32_t b, int32_t bins, double g, float* out) {
    for (; b < bins; ++b)
        out[b] = static_cast<float>(2.0 * std::sqrt(double(re[b]) * re[b] + double(im[b]) * im[b]) / g);
}

// The same operations several bins at a time (the square root of a sum of squares needs none of
// the library's error handling, which keeps the compiler from doing this itself). Every step is
// one correctly rounded operation per bin, so the values are those of the plain loop.
__attribute__((target("avx2"))) void magnitudesAvx2(const float* re, const float* im, int32_t bins, double g,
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
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const double g = double(cs().sp.WinGain);
    if (avx2) magnitudesAvx2(re, im, bins, g, out);
    else magnitudesSse2(re, im, bins, g, out);
}

// ---- Levels and phases ---------------------------------------------------------------
//
// Both are defined through the double-precision library logarithm and arctangent, whose
// results then are rounded to single precision. Per bin, a short polynomial gives the
// logarithm or arctangent to far better than 2^-40 of its value, four bins at a time; the
// steps after it are monotonic, so when both ends of that error band round to the same single
// value, the library's result (within one unit in the last place of the true value) rounds to
// it too. Only a bin whose band straddles a rounding boundary, or an odd input, is computed
// again with the library call, so every value is the one the plain loop gives.

// Every helper that takes or returns a vector is always inlined into its caller, so no call
// passes one between code built for different instruction sets.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef long long v4l __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));
typedef int v4i __attribute__((vector_size(16)));

constexpr double kAtanPi = 3.14159265358979;   // Atan2's constant
constexpr double kAtanHalfPi = 1.5707963267949; // Atan2's right angle
constexpr double kBand = 0x1p-39;               // the error band, relative

[[gnu::always_inline]] inline v4d splat(double x) { return v4d{x, x, x, x}; }
[[gnu::always_inline]] inline v4l splatl(long long x) { return v4l{x, x, x, x}; }
[[gnu::always_inline]] inline v4d vabs(v4d x) { return (v4d)((v4l)x & splatl(0x7fffffffffffffffLL)); }
[[gnu::always_inline]] inline v4d select(v4l m, v4d a, v4d b) { return (v4d)((m & (v4l)a) | (~m & (v4l)b)); }
[[gnu::always_inline]] inline v4d load4(const float* p) {
    v4f f;
    std::memcpy(&f, p, sizeof f);
    return __builtin_convertvector(f, v4d);
}
// Lanes that hold a finite single value.
[[gnu::always_inline]] inline v4i finite4(const float* p) {
    v4i i;
    std::memcpy(&i, p, sizeof i);
    const v4i e{0x7f800000, 0x7f800000, 0x7f800000, 0x7f800000};
    return (i & e) != e;
}
[[gnu::always_inline]] inline v4i bits4(v4f f) {
    v4i i;
    std::memcpy(&i, &f, sizeof i);
    return i;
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
// ln m = 2 atanh(s), s = (m-1)/(m+1), |s| <= 0.1716; the series to s^19 leaves under 1e-17.
[[gnu::always_inline]] inline v4d log4(v4d x) {
    typedef unsigned long long v4u __attribute__((vector_size(32)));
    const v4u bits = (v4u)x;
    // The biased exponent as a double, exactly (2^52 + e - 2^52).
    v4d e = (v4d)(((bits >> 52) & 0x7ff) | 0x4330000000000000ULL) - splat(0x1p52 + 1023.0);
    v4d m = (v4d)((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
    const v4l big = m > splat(1.4142135623730951);
    m = select(big, m * splat(0.5), m);
    e = select(big, e + splat(1.0), e);
    const v4d s = (m - splat(1.0)) / (m + splat(1.0));
    const v4d u = s * s, u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
    constexpr double c[10] = {1.0, 1.0 / 3, 1.0 / 5, 1.0 / 7, 1.0 / 9, 1.0 / 11, 1.0 / 13, 1.0 / 15, 1.0 / 17, 1.0 / 19};
    // Sum of u^k / (2k+1), k = 0..9, in a shallow tree.
    const v4d p01 = splat(c[0]) + splat(c[1]) * u, p23 = splat(c[2]) + splat(c[3]) * u,
              p45 = splat(c[4]) + splat(c[5]) * u, p67 = splat(c[6]) + splat(c[7]) * u,
              p89 = splat(c[8]) + splat(c[9]) * u;
    const v4d p = (p01 + p23 * u2) + (p45 + p67 * u2) * u4 + p89 * u8;
    return e * splat(0.6931471805599453) + splat(2.0) * s * p;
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

[[gnu::always_inline]] inline v4d atanRatio4(v4d n, v4d d) {
    v4d T = splat(0.0), th = splat(0.0);
    for (int j = 1; j <= 4; ++j) {
        const v4l m = n > splat(kAtan.edge[j]) * d;
        T = select(m, splat(kAtan.t[j]), T);
        th = select(m, splat(kAtan.theta[j]), th);
    }
    const v4d w = (n - T * d) / (d + T * n);
    const v4d u = w * w, u2 = u * u, u4 = u2 * u2;
    constexpr double c[8] = {1.0, -1.0 / 3, 1.0 / 5, -1.0 / 7, 1.0 / 9, -1.0 / 11, 1.0 / 13, -1.0 / 15};
    const v4d p01 = splat(c[0]) + splat(c[1]) * u, p23 = splat(c[2]) + splat(c[3]) * u,
              p45 = splat(c[4]) + splat(c[5]) * u, p67 = splat(c[6]) + splat(c[7]) * u;
    const v4d p = (p01 + p23 * u2) + (p45 + p67 * u2) * u4;
    return th + w * p;
}

// The single value that every double in [mid - band, mid + band] rounds to, in lanes where
// there is one (ok), for a value mid known to lie far inside that band around the exact one.
[[gnu::always_inline]] inline v4f roundBand(v4d mid, v4i& ok) {
    const v4d r = vabs(mid) * splat(kBand);
    const v4f lo = __builtin_convertvector(mid - r, v4f), hi = __builtin_convertvector(mid + r, v4f);
    ok = ok & (bits4(lo) == bits4(hi));
    return lo;
}

[[gnu::always_inline]] inline bool all4(v4i m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }

} // namespace

namespace {

// Levels of m[0..3] (ok: the lanes whose value is settled).
[[gnu::always_inline]] inline v4f levelBlock(const float* m, v4d vfs, v4d scale, v4i& ok) {
    const v4i expMask{0x7f800000, 0x7f800000, 0x7f800000, 0x7f800000};
    const v4f q = __builtin_convertvector(load4(m) / vfs, v4f);
    const v4d qd = __builtin_convertvector(q, v4d);
    // Positive finite q only; 0 and anything odd take the plain step.
    ok = __builtin_convertvector(qd > splat(0.0), v4i) & ((bits4(q) & expMask) != expMask);
    return roundBand(log4(qd) * scale, ok);
}

// Phases in degrees of bins re/im[0..3] (ok: the lanes whose value is settled).
[[gnu::always_inline]] inline v4f phaseBlock(const float* re, const float* im, v4d toDeg, v4i& ok) {
    const v4d tol = splat(1e-7);
    const v4l sign = splatl(static_cast<long long>(0x8000000000000000ULL));
    const v4d x = load4(re), y = load4(im);
    const v4d ax = vabs(x), ay = vabs(y);
    // atan(y/x): the octant from |x| and |y|, the sign of the quotient from their signs.
    const v4l steep = ay > ax;
    v4d r = atanRatio4(select(steep, ax, ay), select(steep, ay, ax));
    r = select(steep, splat(1.5707963267948966) - r, r);
    v4d a = (v4d)((v4l)r | (((v4l)x ^ (v4l)y) & sign));
    const v4l neg = x < splat(0.0);
    a = select(neg, a + select(y >= splat(0.0), splat(kAtanPi), splat(-kAtanPi)), a);
    const v4d small = select(ay < tol, splat(0.0), select(y > splat(0.0), splat(kAtanHalfPi), splat(-kAtanHalfPi)));
    a = select(ax >= tol, a, small);
    ok = finite4(re) & finite4(im);
    return roundBand(a * toDeg, ok);
}

} // namespace

// Eight bins per step, as two independent blocks of four, so that the two dependency chains
// overlap.
__attribute__((target_clones("avx2", "default")))
void levelsDb(const float* m, float* out, int32_t n) {
    const double fs = double(cs().ds.FullScale);
    const double zero = Log10(0.0);
    const v4d vfs = splat(fs);
    const v4d scale = splat(20.0 / kLn10);
    int32_t b = 0;
    for (; b + 8 <= n; b += 8) {
        v4i ok0, ok1;
        const v4f v0 = levelBlock(m + b, vfs, scale, ok0);
        const v4f v1 = levelBlock(m + b + 4, vfs, scale, ok1);
        std::memcpy(out + b, &v0, sizeof v0);
        std::memcpy(out + b + 4, &v1, sizeof v1);
        if (!all4(ok0 & ok1))
            for (int i = 0; i < 8; ++i)
                if (!(i < 4 ? ok0[i] : ok1[i - 4])) out[b + i] = levelPlain(m[b + i], fs, zero);
    }
    for (; b < n; ++b) out[b] = levelPlain(m[b], fs, zero);
}

template <bool AverOrder>
[[gnu::always_inline]] static inline void phasesDegT(const float* re, const float* im, float* out, int32_t n) {
    const double pi = Pi;
    const v4d toDeg = splat(180.0 / pi);
    int32_t k = 1;
    for (; k + 8 <= n + 1; k += 8) {
        v4i ok0, ok1;
        const v4f v0 = phaseBlock(re + k, im + k, toDeg, ok0);
        const v4f v1 = phaseBlock(re + k + 4, im + k + 4, toDeg, ok1);
        std::memcpy(out + k, &v0, sizeof v0);
        std::memcpy(out + k + 4, &v1, sizeof v1);
        if (!all4(ok0 & ok1))
            for (int i = 0; i < 8; ++i)
                if (!(i < 4 ? ok0[i] : ok1[i - 4]))
                    out[k + i] = static_cast<float>(degrees<AverOrder>(atan2Plain(im[k + i], re[k + i]), pi));
    }
    for (; k <= n; ++k) out[k] = static_cast<float>(degrees<AverOrder>(atan2Plain(im[k], re[k]), pi));
}

__attribute__((target_clones("avx2", "default")))
void phasesDeg(const float* re, const float* im, float* out, int32_t n) { phasesDegT<false>(re, im, out, n); }

__attribute__((target_clones("avx2", "default")))
void phasesDegAver(const float* re, const float* im, float* out, int32_t n) { phasesDegT<true>(re, im, out, n); }

} // namespace tq::engine_detail
