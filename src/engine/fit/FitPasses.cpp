// The fit's passes over the samples. The sinusoids go up to kLanes at a time (the sums of a
// right-hand side up to kSumLanes), eight of them in a register, their rotors (or recursions)
// and sums kept in registers. A register of eight is one 512-bit
// operation where the processor has them (the passes are compiled for those too), two 256-bit
// ones or four 128-bit ones elsewhere; each sinusoid's sums keep their lane, so every width
// adds in the same order.
#include "engine/fit/FitPasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/WidePass.h"

namespace tq::fit {

namespace {

typedef Lanes8 Quad;
constexpr int kQuad = 8;
constexpr size_t kLanes = 2 * kQuad;
// The sums of the slots (a right-hand side's) take up to three registers at a time: a model of 17
// to 24 slots takes one pass of three where a pass of two and one of one would take longer.
constexpr size_t kSumLanes = 3 * kQuad;
// The samples a right-hand side's recursion takes at a time (slotSumsOf), kSpans to a run of
// kExactEvery.
constexpr int32_t kSpan = 64;
constexpr int kSpans = kExactEvery / kSpan;
static_assert(kSpans * kSpan == kExactEvery, "whole spans to a run");

#define TQ_INLINE __attribute__((always_inline))

// One turn of a rotor by its step: (C, S) becomes (C sc - S ss, S sc + C ss).
template <class T>
TQ_INLINE inline void turn(T& C, T& S, const T& sc, const T& ss) {
    const T c = C * sc - S * ss;
    S = S * sc + C * ss;
    C = c;
}

// The samples 0 .. L-1 in runs of kExactEvery: set(i0) sets the rotors exactly at the first
// sample of a run, then each(i) takes sample i and turns them, and end(i1) closes the run
// before sample i1.
template <class Set, class Each, class End>
TQ_INLINE inline void inExactRuns(int32_t L, Set&& set, Each&& each, End&& end) {
    for (int32_t i0 = 0; i0 < L; i0 += kExactEvery) {
        set(i0);
        const int32_t i1 = std::min(L, i0 + kExactEvery);
        for (int32_t i = i0; i < i1; ++i) each(i);
        end(i1);
    }
}
template <class Set, class Each>
TQ_INLINE inline void inExactRuns(int32_t L, Set&& set, Each&& each) {
    inExactRuns(L, set, each, [](int32_t) TQ_INLINE {});
}

// The rotors of `count` slots (up to kSumLanes) from slot `first` on: each one's frequency and its
// step per sample (a slot above a quarter turns by a further half cycle a sample, its (-1)^i), with
// its coefficients. A lane without a slot stays at 1.
struct Lanes {
    double f[kSumLanes] = {}, stepC[kSumLanes] = {}, stepS[kSumLanes] = {};
    double a[kSumLanes] = {}, b[kSumLanes] = {};
    // The rotors at the last run's first sample, and their turn by a run.
    double runC[kSumLanes] = {}, runS[kSumLanes] = {}, runStepC[kSumLanes] = {}, runStepS[kSumLanes] = {};
    // The turn from a run's first sample to that of each of its spans of kSpan samples.
    double spanC[kSpans][kSumLanes] = {}, spanS[kSpans][kSumLanes] = {};
    Lanes(const Model& m, size_t first, size_t count) {
        for (size_t l = 0; l < kSumLanes; ++l) {
            stepC[l] = runStepC[l] = 1.0;
            for (int q = 0; q < kSpans; ++q) spanC[q][l] = 1.0;
            if (l >= count || first + l >= m.slots.size()) continue;
            const Slot& s = m.slots[first + l];
            f[l] = s.rotorFrequency();
            stepC[l] = std::cos(kTwoPi * f[l]);
            stepS[l] = std::sin(kTwoPi * f[l]);
            if (s.alt) {
                stepC[l] = -stepC[l];
                stepS[l] = -stepS[l];
            }
            runStepC[l] = std::cos(kTwoPi * f[l] * double(kExactEvery));
            runStepS[l] = std::sin(kTwoPi * f[l] * double(kExactEvery));
            for (int q = 1; q < kSpans; ++q) {
                spanC[q][l] = std::cos(kTwoPi * f[l] * double(q * kSpan));
                spanS[q][l] = std::sin(kTwoPi * f[l] * double(q * kSpan));
            }
            a[l] = s.a;
            b[l] = s.b;
        }
    }
    // The rotors of the first `count` lanes at sample i0, a multiple of kExactEvery (an even
    // sample: no turn of a half cycle), time counted from c: exact every kExactRuns runs, and
    // between those of the run before turned by a run. The runs come in order.
    TQ_INLINE inline void exactAt(int count, int32_t i0, double c, double* cs, double* sn) {
        const bool exact = i0 % (kExactRuns * kExactEvery) == 0;
        for (int l = 0; l < count; ++l) {
            if (exact) {
                runC[l] = 1.0;
                runS[l] = 0.0;
                if (f[l] != 0.0) {
                    const double ang = kTwoPi * f[l] * (double(i0) - c);
                    runC[l] = std::cos(ang);
                    runS[l] = std::sin(ang);
                }
            } else turn(runC[l], runS[l], runStepC[l], runStepS[l]);
            cs[l] = runC[l];
            sn[l] = runS[l];
        }
    }
    // Register k of the lanes' values v.
    TQ_INLINE static inline void load(const double* v, int k, Quad& q) { std::memcpy(&q, v + kQuad * k, sizeof q); }
    TQ_INLINE static inline void store(const Quad& q, double* v, int k) { std::memcpy(v + kQuad * k, &q, sizeof q); }
    // The rotors of V registers at sample i0.
    template <int V>
    TQ_INLINE inline void setAt(int32_t i0, double c, Quad* C, Quad* S) {
        double cs[kSumLanes], sn[kSumLanes];
        exactAt(kQuad * V, i0, c, cs, sn);
        for (int k = 0; k < V; ++k) {
            load(cs, k, C[k]);
            load(sn, k, S[k]);
        }
    }
    template <int V>
    TQ_INLINE inline void steps(Quad* sc, Quad* ss) const {
        for (int k = 0; k < V; ++k) {
            load(stepC, k, sc[k]);
            load(stepS, k, ss[k]);
        }
    }
};

// A register of x in every lane: x - 0 is x to the last bit (-0 too), so the subtraction goes.
#define TQ_SPLAT(x) ((x) - Quad{})

// The sums of V registers of slots from slot g on (those with t y only with `Time`), a span of
// kSpan samples at a time. A lane whose sinusoid turns by rho a sample (its step) and stands at
// e^(i th) at the span's first sample has the span's sum U = e^(i th) sum_j y_j rho^j. The sum is
// taken by the second-order recursion s_m = x_m + 2 Re(rho) s_(m-1) - s_(m-2) over the span's
// samples from its last to its first (x_m = y_(n-1-m)): it leaves sum_j y_j rho^j = s_(n-1) -
// conj(rho) s_(n-2), two operations a sample where a rotor turned and summed took six. Its
// rounding grows with the span and with 1 / sin of the step's angle (near DC and Nyquist): over
// kSpan samples it stays within a few times the rotor's. The sums with t take the same recursion
// over j y_j (j counted from the span's first sample), t0 U added.
template <int V, bool Time>
struct SpanSums {
    const Data& d;
    Lanes ln;
    Quad sc[V], ss[V], twice[V], yc[V], ys[V], tyc[V], tys[V];
    // The rotors at the first sample of the run the last span lay in.
    Quad runC[V], runS[V];
    SpanSums(const Model& m, const Data& data, size_t g) : d(data), ln(m, g, size_t(kQuad * V)) {
        ln.steps<V>(sc, ss);
        for (int k = 0; k < V; ++k) {
            twice[k] = sc[k] + sc[k];
            yc[k] = ys[k] = tyc[k] = tys[k] = runC[k] = runS[k] = Quad{};
        }
    }
    // One step of the recursion (s1 the last value, s2 the one before) taking x.
    TQ_INLINE inline void step(const Quad& x, Quad* s1, Quad* s2) const {
#pragma GCC unroll 3
        for (int k = 0; k < V; ++k) {
            const Quad s = twice[k] * s1[k] + (x - s2[k]);
            s2[k] = s1[k];
            s1[k] = s;
        }
    }
    // The rotors at the first sample of the span from sample i on: those of its run (set at the
    // run's first span, the runs in order) turned by the span's place in it.
    TQ_INLINE inline void rotorsAt(int32_t i, Quad* C, Quad* S) {
        const int q = int(i % kExactEvery) / kSpan;
        if (q == 0) ln.setAt<V>(i, d.c, runC, runS);
        for (int k = 0; k < V; ++k) {
            Quad c, s;
            Lanes::load(ln.spanC[q], k, c);
            Lanes::load(ln.spanS[q], k, s);
            C[k] = runC[k] * c - runS[k] * s;
            S[k] = runS[k] * c + runC[k] * s;
        }
    }
    // A span's recursions into the record's sums: the span starts at i0, its rotors C, S there.
    TQ_INLINE inline void close(int32_t i0, const Quad* C, const Quad* S, const Quad* s1, const Quad* s2, const Quad* q1,
                                const Quad* q2) {
        const Quad t0 = TQ_SPLAT(double(i0) - d.c);
        for (int k = 0; k < V; ++k) {
            const Quad xr = s1[k] - sc[k] * s2[k], xi = ss[k] * s2[k];
            const Quad uc = C[k] * xr - S[k] * xi, us = S[k] * xr + C[k] * xi;
            yc[k] += uc;
            ys[k] += us;
            if (Time) {
                const Quad wr = q1[k] - sc[k] * q2[k], wi = ss[k] * q2[k];
                tyc[k] += t0 * uc + (C[k] * wr - S[k] * wi);
                tys[k] += t0 * us + (S[k] * wr + C[k] * wi);
            }
        }
    }
    TQ_INLINE inline void store(SlotSums& out, size_t g) const {
        for (int k = 0; k < V; ++k) {
            Lanes::store(yc[k], out.yc.data() + g, k);
            Lanes::store(ys[k], out.ys.data() + g, k);
            Lanes::store(tyc[k], out.tyc.data() + g, k);
            Lanes::store(tys[k], out.tys.data() + g, k);
        }
    }
};

// The sums of SpanSums over the record. Each step waits on the one before, so P spans go side by
// side, each span's recursions waiting on nothing of the others'. Each span's sums are made as
// alone and added to the record's in the spans' order: the same values to the last bit whatever P.
template <int V, bool Time, int P>
TQ_INLINE inline void slotSumsOf(const Model& m, const Data& d, size_t g, SlotSums& out) {
    static_assert(kSpans % P == 0, "the spans side by side lie in one run");
    SpanSums<V, Time> sums(m, d, g);
    int32_t i0 = 0;
    for (; P > 1 && i0 + P * kSpan <= d.R; i0 += P * kSpan) {
        Quad C[P][V], S[P][V], s1[P][V], s2[P][V], q1[P][V], q2[P][V];
        for (int p = 0; p < P; ++p) {
            sums.rotorsAt(i0 + p * kSpan, C[p], S[p]);
            for (int k = 0; k < V; ++k) s1[p][k] = s2[p][k] = q1[p][k] = q2[p][k] = Quad{};
        }
        const double* y = d.y + i0;
        for (int32_t j = kSpan - 1; j >= 0; --j)
#pragma GCC unroll 4
            for (int p = 0; p < P; ++p) {
                const double v = y[p * kSpan + j];
                sums.step(TQ_SPLAT(v), s1[p], s2[p]);
                if (Time) sums.step(TQ_SPLAT(double(j) * v), q1[p], q2[p]);
            }
        for (int p = 0; p < P; ++p) sums.close(i0 + p * kSpan, C[p], S[p], s1[p], s2[p], q1[p], q2[p]);
    }
    // The spans one at a time (the last, short, or all where they do not go side by side).
    for (; i0 < d.R; i0 += kSpan) {
        Quad C[V], S[V], s1[V], s2[V], q1[V], q2[V];
        sums.rotorsAt(i0, C, S);
        for (int k = 0; k < V; ++k) s1[k] = s2[k] = q1[k] = q2[k] = Quad{};
        const int32_t n = std::min(d.R - i0, kSpan);
        const double* y = d.y + i0;
        for (int32_t j = n - 1; j >= 0; --j) {
            sums.step(TQ_SPLAT(y[j]), s1, s2);
            if (Time) sums.step(TQ_SPLAT(double(j) * y[j]), q1, q2);
        }
        sums.close(i0, C, S, s1, s2, q1, q2);
    }
    sums.store(out, g);
}

// Whether the processor's registers hold several spans' recursions side by side (slotSumsOf): 32
// registers of 512 bits do; sixteen of 256 bits would spill them on every sample.
bool spansHeld() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool held = __builtin_cpu_supports("avx512f");
    return held;
#else
    return false;
#endif
}

TQ_WIDE_PASS void slotPasses(const Model& m, const Data& d, bool time, SlotSums& out) {
    const size_t n = m.slots.size(), padded = (n + kSumLanes - 1) / kSumLanes * kSumLanes;
    out.yc.assign(padded, 0.0);
    out.ys.assign(padded, 0.0);
    out.tyc.assign(padded, 0.0);
    out.tys.assign(padded, 0.0);
    const bool held = spansHeld();
    for (size_t g = 0; g < n; g += kSumLanes) {
        const size_t left = n - g;
        if (left <= size_t(kQuad) && held) time ? slotSumsOf<1, true, kSpans>(m, d, g, out) : slotSumsOf<1, false, kSpans>(m, d, g, out);
        else if (left <= size_t(kQuad)) time ? slotSumsOf<1, true, 1>(m, d, g, out) : slotSumsOf<1, false, 1>(m, d, g, out);
        else if (left <= 2 * size_t(kQuad) && held) time ? slotSumsOf<2, true, 2>(m, d, g, out) : slotSumsOf<2, false, 2>(m, d, g, out);
        else if (left <= 2 * size_t(kQuad)) time ? slotSumsOf<2, true, 1>(m, d, g, out) : slotSumsOf<2, false, 1>(m, d, g, out);
        else if (held) time ? slotSumsOf<3, true, 2>(m, d, g, out) : slotSumsOf<3, false, 2>(m, d, g, out);
        else time ? slotSumsOf<3, true, 1>(m, d, g, out) : slotSumsOf<3, false, 1>(m, d, g, out);
    }
}

// The laneSum of each of eight registers, q[0 .. 7], side by side: lane u of `out` is
// laneSum(q[u]), the same additions in the same order (the halves of each register added, then
// the quarters, then the two that are left), the registers' lanes moved so that each addition
// takes eight at once.
TQ_INLINE inline void laneSums(const Quad* q, Quad& out) {
    Quad h[4], g[2];
    for (int p = 0; p < 4; ++p) {
        const Quad &x = q[2 * p], &y = q[2 * p + 1];
        h[p] = __builtin_shufflevector(x, y, 0, 1, 2, 3, 8, 9, 10, 11) +
               __builtin_shufflevector(x, y, 4, 5, 6, 7, 12, 13, 14, 15);
    }
    for (int p = 0; p < 2; ++p) {
        const Quad &x = h[2 * p], &y = h[2 * p + 1];
        g[p] = __builtin_shufflevector(x, y, 0, 1, 4, 5, 8, 9, 12, 13) +
               __builtin_shufflevector(x, y, 2, 3, 6, 7, 10, 11, 14, 15);
    }
    out = __builtin_shufflevector(g[0], g[1], 0, 2, 4, 6, 8, 10, 12, 14) +
          __builtin_shufflevector(g[0], g[1], 1, 3, 5, 7, 9, 11, 13, 15);
}

// The model's sinusoids of V registers from slot g on summed into model[0 .. R-1], and each
// one's sum of squares into power. Each sample's sinusoids are added in a register's lanes
// (laneSum), eight samples' side by side.
template <int V>
TQ_INLINE inline void modelOf(const Model& m, const Data& d, size_t g, double* model, double* power) {
    Lanes ln(m, g, size_t(kQuad * V));
    Quad C[V], S[V], sc[V], ss[V], a[V], b[V], pw[V];
    ln.steps<V>(sc, ss);
    for (int k = 0; k < V; ++k) {
        Lanes::load(ln.a, k, a[k]);
        Lanes::load(ln.b, k, b[k]);
        pw[k] = Quad{};
    }
    // Sample i's sinusoids: v[k] for each register, the rotors turned on.
    auto sample = [&](Quad* v) TQ_INLINE {
        for (int k = 0; k < V; ++k) {
            v[k] = a[k] * C[k] + b[k] * S[k];
            turn(C[k], S[k], sc[k], ss[k]);
            pw[k] += v[k] * v[k];
        }
    };
    // Sixteen slots at a time, in the order a pass of two registers and one of one would add them.
    auto first = [](const Quad* v, Quad& sum) TQ_INLINE {
        sum = v[0];
        for (int k = 1; k < std::min(V, 2); ++k) sum += v[k];
    };
    for (int32_t i0 = 0; i0 < d.R; i0 += kExactEvery) {
        ln.setAt<V>(i0, d.c, C, S);
        const int32_t i1 = std::min(d.R, i0 + kExactEvery);
        int32_t i = i0;
        for (; i + kQuad <= i1; i += kQuad) {
            Quad sums[kQuad], thirds[kQuad];
            for (int u = 0; u < kQuad; ++u) {
                Quad v[V];
                sample(v);
                first(v, sums[u]);
                if constexpr (V == 3) thirds[u] = v[2];
            }
            Quad at, added;
            std::memcpy(&at, model + i, sizeof at);
            laneSums(sums, added);
            at += added;
            if constexpr (V == 3) {
                laneSums(thirds, added);
                at += added;
            }
            std::memcpy(model + i, &at, sizeof at);
        }
        for (; i < i1; ++i) {
            Quad v[V];
            sample(v);
            Quad sum;
            first(v, sum);
            model[i] += laneSum(sum);
            if constexpr (V == 3) model[i] += laneSum(v[2]);
        }
    }
    for (int k = 0; k < V; ++k) Lanes::store(pw[k], power + g, k);
}

// The model's sinusoids summed into model[0 .. L-1], and each one's sum of squares over the
// first R samples into power (padded to whole passes).
TQ_WIDE_PASS void modelSums(const Model& m, const Data& d, double* model, double* power) {
    const size_t n = m.slots.size();
    // 17 to 24 slots in one pass of three registers, as the sums of a right-hand side take them.
    if (n > kLanes && n <= kSumLanes) {
        modelOf<3>(m, d, 0, model, power);
        return;
    }
    for (size_t g = 0; g < n; g += kLanes) {
        if (n - g <= size_t(kQuad)) modelOf<1>(m, d, g, model, power);
        else modelOf<2>(m, d, g, model, power);
    }
}

// The model's sinusoids of V registers from slot g on, each into a row of its own:
// out[l stride + i] takes sinusoid g + l at sample i, for the first `count` of them.
template <int V>
TQ_INLINE inline void rowsOf(const Model& m, const Data& d, size_t g, size_t count, size_t stride, double* out) {
    Lanes ln(m, g, size_t(kQuad * V));
    Quad C[V], S[V], sc[V], ss[V], a[V], b[V];
    ln.steps<V>(sc, ss);
    for (int k = 0; k < V; ++k) {
        Lanes::load(ln.a, k, a[k]);
        Lanes::load(ln.b, k, b[k]);
    }
    inExactRuns(
        d.R, [&](int32_t i0) TQ_INLINE { ln.setAt<V>(i0, d.c, C, S); },
        [&](int32_t i) TQ_INLINE {
            for (int k = 0; k < V; ++k) {
                const Quad v = a[k] * C[k] + b[k] * S[k];
                turn(C[k], S[k], sc[k], ss[k]);
                for (size_t j = 0; j < size_t(kQuad) && kQuad * k + j < count; ++j)
                    out[(kQuad * k + j) * stride + size_t(i)] = v[j];
            }
        });
}

// The sum of a column's terms from each sinusoid's values: trig[2 s] and trig[2 s + 1] its
// cosine and sine (or their sums with the samples), time[2 s] and time[2 s + 1] the same with t.
double columnOf(const SinusoidColumn& col, const double* trig, const double* time) {
    double v = 0.0;
    for (const SinusoidTerm& x : col) v += x.coef * (x.k ? time : trig)[2 * x.of + (x.sine ? 1 : 0)];
    return v;
}

} // namespace

TQ_WIDE_PASS double sumOfProducts(const double* a, const double* b, int n) { return dotInLanes(a, b, n); }

TQ_WIDE_PASS size_t sinusoidRows(const Model& m, const Data& d, size_t first, std::vector<double>& out) {
    static_assert(kSinusoidRows == kLanes, "a row for every lane");
    const size_t count = std::min(kLanes, m.slots.size() - std::min(first, m.slots.size()));
    // Rows a power of two apart would each sample share one set of the cache's lines.
    const size_t stride = size_t(d.R) + kQuad;
    out.resize(count * stride);
    if (count <= size_t(kQuad)) rowsOf<1>(m, d, first, count, stride, out.data());
    else rowsOf<2>(m, d, first, count, stride, out.data());
    return stride;
}

namespace {

// The sum of v[0 .. n-1], in a register's lanes added in one fixed order.
TQ_WIDE_PASS double sumOf(const double* v, int32_t n) {
    Quad q{}, x;
    int32_t k = 0;
    for (; k + kQuad <= n; k += kQuad) {
        std::memcpy(&x, v + k, sizeof x);
        q += x;
    }
    for (; k < n; ++k) q[0] += v[k];
    return laneSum(q);
}

} // namespace

namespace {

// The sums kept for one record's samples (KeptSums), each slot's by its frequency and form.
struct KeptSlot {
    double x = 0.0;
    bool alt = false, time = false;
    double yc = 0.0, ys = 0.0, tyc = 0.0, tys = 0.0;
};
struct Kept {
    const double* y = nullptr;
    int32_t R = 0;
    double c = 0.0, dc = 0.0, yy = 0.0;
    bool dcMade = false, yyMade = false;
    std::vector<KeptSlot> slots, used;
    std::vector<char> taken; // per slot kept: asked for by the pass
    Model asked;
    std::vector<size_t> at; // the place in `slots` of each slot asked for
    SlotSums made;
    bool holds(const Data& d) const { return y != nullptr && y == d.y && R == d.R && c == d.c; }
};
Kept& kept() {
    static thread_local Kept k;
    return k;
}
// Beyond this many sinusoids kept the sums start again (a fit asks for far fewer).
constexpr size_t kKeptMost = 256;
// Sums kept beyond those a pass asked for: those asked for by the passes before it (the rest of a
// model whose part stepped alone, and a model that a later fit starts again from several passes
// on, as the refits after a joint fit do). A slot not kept is looked for among all of them: far
// more kept costs more in looking than its passes save.
constexpr size_t kKeptBeside = 96;

// Whether a slot's frequency column, if any, uses its sums with t.
bool timed(const Slot& s) { return s.dx != 0.0 || (s.m == 0 && s.free); }

// slotSums from the sums kept, a pass made only for the slots not kept yet.
void keptSums(const Model& m, const Data& d, bool time, SlotSums& out, Kept& k) {
    const size_t n = m.slots.size(), padded = (n + kSumLanes - 1) / kSumLanes * kSumLanes;
    if (k.slots.size() > kKeptMost) k.slots.clear();
    k.asked.slots.clear();
    k.at.assign(n, SIZE_MAX);
    bool askTime = false;
    auto holds = [&](const KeptSlot& e, const Slot& sl, bool t) { return e.x == sl.x && e.alt == sl.alt && (e.time || !t); };
    for (size_t s = 0; s < n; ++s) {
        const Slot& sl = m.slots[s];
        const bool t = time && timed(sl);
        // The slots come in the order of the last pass's, mostly: its place is looked at first.
        if (s < k.slots.size() && holds(k.slots[s], sl, t)) k.at[s] = s;
        for (size_t j = 0; j < k.slots.size() && k.at[s] == SIZE_MAX; ++j)
            if (holds(k.slots[j], sl, t)) k.at[s] = j;
        if (k.at[s] != SIZE_MAX) continue;
        k.at[s] = k.slots.size() + k.asked.slots.size();
        k.asked.slots.push_back(sl);
        askTime = askTime || t;
    }
    if (!k.asked.slots.empty()) {
        slotPasses(k.asked, d, askTime, k.made);
        for (size_t j = 0; j < k.asked.slots.size(); ++j)
            k.slots.push_back(KeptSlot{k.asked.slots[j].x, k.asked.slots[j].alt, askTime, k.made.yc[j], k.made.ys[j],
                                       k.made.tyc[j], k.made.tys[j]});
    }
    out.yc.assign(padded, 0.0);
    out.ys.assign(padded, 0.0);
    out.tyc.assign(padded, 0.0);
    out.tys.assign(padded, 0.0);
    k.used.resize(n);
    k.taken.assign(k.slots.size(), 0);
    for (size_t s = 0; s < n; ++s) {
        const KeptSlot& e = k.slots[k.at[s]];
        out.yc[s] = e.yc;
        out.ys[s] = e.ys;
        out.tyc[s] = e.tyc;
        out.tys[s] = e.tys;
        k.used[s] = e;
        k.taken[k.at[s]] = 1;
    }
    // What this pass asked for is kept first, in its order: a slot held while others step is
    // asked for by the next pass, one that stepped is not. What was kept before and not asked
    // for stays after it: a part of the model that steps alone leaves the rest where it was, and
    // the whole model asks for it again.
    const size_t most = std::min(kKeptMost, n + kKeptBeside);
    for (size_t j = 0; j < k.slots.size() && k.used.size() < most; ++j)
        if (!k.taken[j]) k.used.push_back(k.slots[j]);
    k.slots.swap(k.used);
}

} // namespace

KeptSums::KeptSums(const Data& d) {
    Kept& k = kept();
    k.y = d.y;
    k.R = d.R;
    k.c = d.c;
    k.dcMade = k.yyMade = false;
    k.slots.clear();
}

KeptSums::~KeptSums() {
    kept().y = nullptr;
    kept().slots.clear();
}

void slotSums(const Model& m, const Data& d, bool time, SlotSums& out) {
    Kept& k = kept();
    const bool keep = k.holds(d);
    if (keep) keptSums(m, d, time, out, k);
    else slotPasses(m, d, time, out);
    out.time = time;
    out.dc = 0.0;
    if (m.dc && keep && !k.dcMade) {
        k.dc = sumOf(d.y, d.R);
        k.dcMade = true;
    }
    if (m.dc) out.dc = keep ? k.dc : sumOf(d.y, d.R);
}

double sumOfSquares(const Data& d) {
    Kept& k = kept();
    const bool keep = k.holds(d);
    if (keep && k.yyMade) return k.yy;
    const double yy = sumOfProducts(d.y, d.y, d.R);
    if (keep) {
        k.yy = yy;
        k.yyMade = true;
    }
    return yy;
}

void rightHandSide(const Model& m, const SlotSums& q, const std::vector<SinusoidColumn>& cols, std::vector<double>& r) {
    const size_t n = m.slots.size();
    // Sinusoid 0 is DC: its cosine is 1, its sine 0. The buffers are kept from one call to the
    // next (a step of a large model would otherwise take them afresh).
    static thread_local std::vector<double> trig, time;
    trig.assign(2 * (n + 1), 0.0);
    time.assign(2 * (n + 1), 0.0);
    trig[0] = q.dc;
    for (size_t s = 0; s < n; ++s) {
        trig[2 * s + 2] = q.yc[s];
        trig[2 * s + 3] = q.ys[s];
        time[2 * s + 2] = q.tyc[s];
        time[2 * s + 3] = q.tys[s];
    }
    for (size_t a = 0; a < cols.size(); ++a) r[a] = columnOf(cols[a], trig.data(), time.data());
}

void residualInto(const Model& m, const Data& d, Residual& out) {
    const size_t n = m.slots.size();
    std::vector<double>& model = workspace().model;
    model.assign(size_t(d.R), m.dc ? m.dcValue : 0.0);
    out.power.assign((n + kLanes - 1) / kLanes * kLanes, 0.0);
    modelSums(m, d, model.data(), out.power.data());
    out.power.resize(n);
    out.r.resize(size_t(d.R));
    for (int32_t i = 0; i < d.R; ++i) out.r[size_t(i)] = d.y[i] - model[size_t(i)];
    // Its sum of squares in a register's lanes: a sum in order waits on the last addition at
    // every sample.
    out.rr = sumOfProducts(out.r.data(), out.r.data(), d.R);
    for (double& p : out.power) p /= double(d.R);
}

RecordSpectrum::RecordSpectrum(const Data& d, double mean) : x_(workspace().x) {
    x_.resize(size_t(d.R));
    for (int32_t i = 0; i < d.R; ++i) {
        const double h = 0.5 - 0.5 * std::cos(kTwoPi * double(i) / std::max(1.0, double(d.R - 1)));
        x_[size_t(i)] = h * (d.y[i] - mean);
    }
}

double RecordSpectrum::at(double nu) const {
    const double sc = std::cos(kTwoPi * nu), ss = -std::sin(kTwoPi * nu);
    double zc = 1.0, zs = 0.0, re = 0.0, im = 0.0;
    inExactRuns(
        int32_t(x_.size()),
        [&](int32_t i0) {
            zc = std::cos(kTwoPi * nu * double(i0));
            zs = -std::sin(kTwoPi * nu * double(i0));
        },
        [&](int32_t i) {
            re += x_[size_t(i)] * zc;
            im += x_[size_t(i)] * zs;
            turn(zc, zs, sc, ss);
        });
    return re * re + im * im;
}

namespace {

// u = (i - c) / R; where R is a power of two, times 1 / R is the same to the last bit.
struct UOf {
    explicit UOf(const Data& d) : c(d.c), R(double(d.R)), inverse(1.0 / double(d.R)), twos((d.R & (d.R - 1)) == 0) {}
    double operator()(int32_t i) const { return twos ? (double(i) - c) * inverse : (double(i) - c) / R; }
    double c, R, inverse;
    bool twos;
};

} // namespace

namespace {

// The columns' products of envelopeSums, from the moments of u over the record, a cosine's and a
// sine's square taken as half each and their product as none: well inside the band (two bins or
// more from DC and Nyquist) what that leaves out is a few percent of them.
void envelopeGram(const Data& d, std::array<double, 36>& G) {
    G.fill(0.0);
    // The moments depend on the length and the centre alone: made once for them.
    struct Moments {
        int32_t R = -1;
        double c = 0.0, m[5] = {};
    };
    static thread_local Moments made;
    if (made.R != d.R || made.c != d.c) {
        made = Moments{d.R, d.c, {}};
        const UOf uOf(d);
        for (int32_t i = 0; i < d.R; ++i) {
            const double u = uOf(i), u2 = u * u;
            made.m[0] += 1.0;
            made.m[2] += u2;
            made.m[4] += u2 * u2;
        }
    }
    const double* m = made.m;
    // Columns 0 c, 1 s, 2 u c, 3 u s, 4 u^2 c, 5 u^2 s: the product of u^j and u^k columns of one
    // kind is half the moment of u^(j+k).
    const int power[6] = {0, 0, 1, 1, 2, 2};
    for (int j = 0; j < 6; ++j)
        for (int k = j; k < 6; ++k)
            if (j % 2 == k % 2 && (power[j] + power[k]) % 2 == 0) G[size_t(j * 6 + k)] = m[power[j] + power[k]] / 2.0;
}

// The right-hand sides of kEnvelopes sinusoids side by side, one lane each (a lane without one
// turns at frequency 0): each lane's sums are those of its sinusoid alone.
typedef double Four __attribute__((vector_size(32)));
static_assert(kEnvelopes == 4, "a lane of Four for each sinusoid");
TQ_WIDE_PASS void envelopeLanes(const double* xs, const Data& d, const double* r, double out[6][kEnvelopes]) {
    Four sc = {}, ss = {}, C = {}, S = {}, b[6] = {};
    for (size_t l = 0; l < kEnvelopes; ++l) {
        sc[l] = std::cos(kTwoPi * xs[l]);
        ss[l] = std::sin(kTwoPi * xs[l]);
    }
    const UOf uOf(d);
    inExactRuns(
        d.R,
        [&](int32_t i0) {
            for (size_t l = 0; l < kEnvelopes; ++l) {
                C[l] = std::cos(kTwoPi * xs[l] * (double(i0) - d.c));
                S[l] = std::sin(kTwoPi * xs[l] * (double(i0) - d.c));
            }
        },
        [&](int32_t i) {
            const double u = uOf(i), ry = r[i];
            const Four rc = ry * C, rs = ry * S;
            b[0] += rc;
            b[1] += rs;
            b[2] += u * rc;
            b[3] += u * rs;
            b[4] += u * u * rc;
            b[5] += u * u * rs;
            turn(C, S, sc, ss);
        });
    for (int j = 0; j < 6; ++j)
        for (size_t l = 0; l < kEnvelopes; ++l) out[j][l] = b[j][l];
}

} // namespace

void envelopeSums(const double* xs, size_t count, const Data& d, const std::vector<double>& r, EnvelopeSums* out) {
    for (size_t first = 0; first < count; first += kEnvelopes) {
        double x[kEnvelopes] = {}, b[6][kEnvelopes];
        const size_t n = std::min(kEnvelopes, count - first);
        std::copy(xs + first, xs + first + n, x);
        envelopeLanes(x, d, r.data(), b);
        for (size_t l = 0; l < n; ++l) {
            envelopeGram(d, out[first + l].G);
            for (int j = 0; j < 6; ++j) out[first + l].b[size_t(j)] = b[j][l];
        }
    }
}

void envelopeSums(double x, const Data& d, const std::vector<double>& r, EnvelopeSums& out) { envelopeSums(&x, 1, d, r, &out); }

Workspace& workspace() {
    static thread_local Workspace w;
    return w;
}

} // namespace tq::fit
