// The per-bin loops of every spectrum (phases, group maxima and running searches), each built
// for the widest registers the processor has; the register width in use. The magnitudes and dB
// levels are in BinLevels.cpp.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <climits>
#include <immintrin.h>

#include "core/CommonSettings.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"

namespace tq::engine_detail {

namespace {
int g_width = -1; // the width in use when not the processor's own

int detectedWidth() {
    static const int width = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                                     __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw")
                                 ? 2
                                 : __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? 1 : 0;
    return width;
}
} // namespace

int RegisterWidth() { return g_width >= 0 ? g_width : detectedWidth(); }

void UseRegisterWidth(int width) { g_width = width < 0 ? -1 : std::min(width, detectedWidth()); }

#define TQ_AVX512 __attribute__((target("avx512f,avx512vl,avx512dq,avx512bw")))
#define TQ_AVX2 __attribute__((target("avx2")))

// ---- Phases ---------------------------------------------------------------------------
//
// Defined through the double-precision library arctangent, whose result then is rounded to
// single precision. Per bin, a short polynomial gives the arctangent to better than 2^-43 of
// its value, a register of bins at a time; the steps after it are monotonic, so when both ends
// of that error band round to the same single value, the library's result (within one unit in
// the last place of the true value) rounds to it too. Only a bin whose band straddles a
// rounding boundary, or an odd input, is computed again with the library call, so every value
// is the one the plain loop gives.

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

// The plain per-bin step, the reference the fast loops must match.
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

// The smallest (Low) or largest of sixteen lanes in every lane, by swapping halves, quarters,
// pairs and neighbours (the zero-masked forms, whose unused lanes are zeros rather than
// undefined).
template <bool Low>
TQ_AVX512 inline __m512 pick16(__m512 a, __m512 b) {
    return Low ? _mm512_maskz_min_ps(0xFFFF, a, b) : _mm512_maskz_max_ps(0xFFFF, a, b);
}
template <bool Low>
TQ_AVX512 inline __m512i pick16(__m512i a, __m512i b) {
    return Low ? _mm512_maskz_min_epi32(0xFFFF, a, b) : _mm512_maskz_max_epi32(0xFFFF, a, b);
}
template <bool Low>
TQ_AVX512 inline __m512 across16(__m512 x) {
    x = pick16<Low>(x, _mm512_maskz_shuffle_f32x4(0xFFFF, x, x, _MM_SHUFFLE(1, 0, 3, 2)));
    x = pick16<Low>(x, _mm512_maskz_shuffle_f32x4(0xFFFF, x, x, _MM_SHUFFLE(2, 3, 0, 1)));
    x = pick16<Low>(x, _mm512_maskz_permute_ps(0xFFFF, x, _MM_SHUFFLE(1, 0, 3, 2)));
    return pick16<Low>(x, _mm512_maskz_permute_ps(0xFFFF, x, _MM_SHUFFLE(2, 3, 0, 1)));
}
template <bool Low>
TQ_AVX512 inline __m512i across16(__m512i x) {
    x = pick16<Low>(x, _mm512_maskz_shuffle_i32x4(0xFFFF, x, x, _MM_SHUFFLE(1, 0, 3, 2)));
    x = pick16<Low>(x, _mm512_maskz_shuffle_i32x4(0xFFFF, x, x, _MM_SHUFFLE(2, 3, 0, 1)));
    x = pick16<Low>(x, _mm512_maskz_shuffle_epi32(0xFFFF, x, _MM_PERM_BADC));
    return pick16<Low>(x, _mm512_maskz_shuffle_epi32(0xFFFF, x, _MM_PERM_CDAB));
}

// LaneSearch::settle of sixteen lanes (values lv, bins li, -1 where a lane never moved), without
// a branch per lane.
template <Take T>
TQ_AVX512 void settle16(const float* lv, const int32_t* li, const float* m, float& value, int32_t& bin) {
    constexpr bool low = T == Take::Below;
    const __m512 v = _mm512_loadu_ps(lv);
    const __m512i at = _mm512_loadu_si512(li);
    const __mmask16 moved = _mm512_cmp_epi32_mask(at, _mm512_setzero_si512(), _MM_CMPINT_NLT);
    if (!moved) return;
    const __m512 far = _mm512_set1_ps(low ? HUGE_VALF : -HUGE_VALF);
    const float best = _mm512_cvtss_f32(across16<low>(_mm512_mask_blend_ps(moved, far, v)));
    // Of the lanes at the best value, the last bin for AtLeast, the first for the strict ones.
    constexpr bool first = T != Take::AtLeast;
    const __mmask16 ties = moved & _mm512_cmp_ps_mask(v, _mm512_set1_ps(best), _CMP_EQ_OQ);
    const __m512i none = _mm512_set1_epi32(first ? INT32_MAX : -1);
    const int32_t b = _mm512_cvtsi512_si32(across16<first>(_mm512_mask_blend_epi32(ties, none, at)));
    if (takes<T>(value, best)) {
        bin = b;
        value = m[b]; // the bin's own zero where +0 and -0 tie
    }
}

// Lane j of a running search sees every W-th bin from its first, in order.
template <int W, Take T>
struct LaneSearch {
    using F = typename Lanes<W>::F;
    using I = typename Lanes<W>::I;
    F lv;
    I li; // the bin each lane moved to last, -1 where it never moved
    [[gnu::always_inline]] explicit LaneSearch(float value) : lv(splat<F>(value)), li(splat<I>(-1)) {}
    [[gnu::always_inline]] void step(const F& x, const I& at) {
        const I take = takes<T>(lv, x);
        lv = take ? x : lv;
        li = take ? at : li;
    }
    // Where one search over all those bins of m in order, from (value, bin), ends. The lanes that
    // moved hold no NaN. Taken in bin order, they would end at their largest value (smallest for
    // Below): at its last bin for AtLeast, at its first for the strict comparisons, and only when
    // the comparison takes it over the start.
    [[gnu::always_inline]] void settle(const float* m, float& value, int32_t& bin) const {
        if constexpr (W == 16) {
            settle16<T>(reinterpret_cast<const float*>(&lv), reinterpret_cast<const int32_t*>(&li), m, value, bin);
        } else {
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
        }
    }
};

template <Take T>
[[gnu::always_inline]] inline void takeIf(float x, int32_t b, float& value, int32_t& bin) {
    if (takes<T>(value, x)) {
        value = x;
        bin = b;
    }
}

// The peak's search (P) over m[from .. to-1] and the floor's (Below) over m[0 .. to-1] in one
// pass: the floor's bins before the peak's first one by one, then both side by side.
template <int W, Take P>
[[gnu::always_inline]] inline void peakFloorLoop(const float* m, int32_t from, int32_t to, float& peak,
                                                 int32_t& peakBin, float& floor, int32_t& floorBin) {
    using F = typename Lanes<W>::F;
    using I = typename Lanes<W>::I;
    for (int32_t b = 0; b < std::min(from, to); ++b) takeIf<Take::Below>(m[b], b, floor, floorBin);
    LaneSearch<W, P> p(peak);
    LaneSearch<W, Take::Below> f(floor);
    I at;
    for (int j = 0; j < W; ++j) at[j] = from + j;
    int32_t b = from;
    for (; b + W <= to; b += W) {
        F x;
        std::memcpy(&x, m + b, sizeof x);
        p.step(x, at);
        f.step(x, at);
        at += W;
    }
    p.settle(m, peak, peakBin);
    f.settle(m, floor, floorBin);
    for (; b < to; ++b) {
        takeIf<P>(m[b], b, peak, peakBin);
        takeIf<Take::Below>(m[b], b, floor, floorBin);
    }
}

template <int W>
[[gnu::always_inline]] inline void peakFloorAny(Take t, const float* m, int32_t from, int32_t to, float& peak,
                                                int32_t& peakBin, float& floor, int32_t& floorBin) {
    switch (t) {
    case Take::AtLeast: peakFloorLoop<W, Take::AtLeast>(m, from, to, peak, peakBin, floor, floorBin); break;
    case Take::Above: peakFloorLoop<W, Take::Above>(m, from, to, peak, peakBin, floor, floorBin); break;
    case Take::Below: peakFloorLoop<W, Take::Below>(m, from, to, peak, peakBin, floor, floorBin); break;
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
TQ_AVX512 void peakFloor16(Take t, const float* m, int32_t from, int32_t to, float& peak, int32_t& peakBin,
                           float& floor, int32_t& floorBin) {
    peakFloorAny<16>(t, m, from, to, peak, peakBin, floor, floorBin);
}
TQ_AVX2 void peakFloor8(Take t, const float* m, int32_t from, int32_t to, float& peak, int32_t& peakBin, float& floor,
                        int32_t& floorBin) {
    peakFloorAny<8>(t, m, from, to, peak, peakBin, floor, floorBin);
}
void peakFloor4(Take t, const float* m, int32_t from, int32_t to, float& peak, int32_t& peakBin, float& floor,
                int32_t& floorBin) {
    peakFloorAny<4>(t, m, from, to, peak, peakBin, floor, floorBin);
}

} // namespace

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

void peakAndFloor(Take peakTake, const float* m, int32_t from, int32_t to, float& peak, int32_t& peakBin,
                  float& floor, int32_t& floorBin) {
    switch (RegisterWidth()) {
    case 2: peakFloor16(peakTake, m, from, to, peak, peakBin, floor, floorBin); break;
    case 1: peakFloor8(peakTake, m, from, to, peak, peakBin, floor, floorBin); break;
    default: peakFloor4(peakTake, m, from, to, peak, peakBin, floor, floorBin); break;
    }
}

} // namespace tq::engine_detail
