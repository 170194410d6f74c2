// The least-squares fit of a record's tones and the measurements taken from it.
#include "engine/ToneFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/SinusoidGram.h"
#include "platform/EoFFT.h"

namespace tq {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
// The noise is told when at least this many samples are left beyond the columns fitted.
constexpr double kLeastNoiseSamples = 16.0;
// A peak of the residual's spectrum this many times (14 dB) above the noise there is a spur.
constexpr double kSpurFactor = 25.0;
// Distances in bins of the record (its sample rate over the samples read):
constexpr double kMerge = 0.5; // harmonics folding closer than this to one another are one tone
constexpr double kOneTone = 0.25; // a harmonic folding closer than this to the fundamental is it
constexpr double kApart = 1.0; // a tone closer than this to DC or to the fundamental is not told from it
constexpr double kBeside = 2.0; // a component left this close to a fitted tone was not told from it
constexpr double kClose = 8.0; // a harmonic this close to a tone whose frequency is fitted joins its first steps
constexpr double kAtNyquist = 0.25; // a tone closer than this to Nyquist is a cosine there
constexpr double kFormBand = 0.01; // cycles per sample
constexpr int kMostSpurs = 16;
constexpr int kRounds = 3;
// Gauss-Newton steps of the spurs between two looks: one, which solves the new spurs'
// coefficients at the frequencies of their peaks and moves the older ones; the fit of the tones
// and the spurs together takes every frequency from there.
constexpr int kSearchSteps = 1;
constexpr int kJointRounds = 3; // fits of the tones and the spurs together
// A spur's frequency stays within this of where its peak was found (a small one would otherwise
// wander towards what a large tone beside it leaves).
constexpr double kDrift = 0.5;
// The residual's spectrum: its window's main lobe (bins) and furthest sidelobes (a power ratio).
constexpr int32_t kResidualLobe = 4;
constexpr double kSidelobes = 1e-8;
// A peak this far below a fitted component beside it (80 dB) is what the fit leaves of it, and
// one this far below the fundamental (120 dB) the rounding of single-precision samples.
constexpr double kLeftover = 1e-8;
constexpr double kRounding = 1e-12;
constexpr int kIterations = 10;
// A step in bins below which a frequency is found: what it leaves of its sinusoid is about 2e-6 of
// the sinusoid's amplitude (114 dB down).
constexpr double kFound = 1e-6;
// What a spur's frequency step may leave unfitted, re the amplitude of a sinusoid whose peak
// stands at the noise floor: what is left then stands well below the floor (no peak of its own)
// and adds to the noise a fraction of a bin's share.
constexpr double kHidden = 0.5;
// A far tone at least this many times the power of the smallest sinusoid whose frequency is
// fitted joins the first steps of the frequencies (one at the noise's level does not).
constexpr double kBearing = 1.0;

// One sinusoid of the model at the folded frequency x (cycles per sample, 0 .. 1/2). Above a
// quarter its columns are written (-1)^i cos and sin of 2 pi (x - 1/2) t, the same pair of
// columns turned by a constant phase, which stays well scaled at Nyquist: there the sine
// column is 0 and drops out, and the tone is a cosine.
struct Slot {
    int m = 0;           // harmonic number of a tone tied to the fundamental; 0: a frequency of its own
    double x = 0.0;
    double dx = 0.0;     // dx / d(fundamental frequency)
    bool alt = false;
    bool free = false;   // a frequency of its own, fitted
    double found = 0.0;  // where a frequency of its own was found: the fit keeps it near there
    double a = 0.0, b = 0.0;
    int kept = 2;        // columns that were not dropped
    bool even = true;    // its two columns are of like size (not near DC or Nyquist)
};

struct Fold {
    double x, sign;
};
Fold fold(double v) {
    const double f = v - std::floor(v);
    if (f > 0.5) return {1.0 - f, -1.0};
    return {f, 1.0};
}

struct Model {
    bool dc = true;
    double dcValue = 0.0;
    std::vector<Slot> slots;
    // What the noise hides: a spur's frequency step that leaves less than this amplitude of its
    // sinusoid (a step of d bins leaves about 2 d of the amplitude) counts as less than kFound.
    // 0: none.
    double quiet = 0.0;
    int columns() const { return (dc ? 1 : 0) + 2 * int(slots.size()); }
    // The frequencies of the tied tones for the fundamental at nu; a tone less than a quarter of
    // a bin (of a record of R samples) from Nyquist is taken at Nyquist, where it is a cosine.
    void tune(double nu, int32_t R) {
        for (Slot& s : slots) {
            if (s.m > 0) {
                const Fold f = fold(double(s.m) * nu);
                s.x = f.x;
                s.dx = double(s.m) * f.sign;
            }
            if ((0.5 - s.x) * R < kAtNyquist) s.x = 0.5;
            if (s.m > 1 && s.x * R < 0.25) s.x = 0.0; // on DC: DC's own column holds it
            // The columns' form changes only well away from a quarter: the coefficients found
            // belong to the form they were fitted in.
            if (s.x > 0.25 + kFormBand) s.alt = true;
            else if (s.x < 0.25 - kFormBand) s.alt = false;
        }
    }
};

// The samples to fit: y[0 .. L-1], each carrying the weight w[i] (null: none); the record
// proper is its first R samples, centred at c.
struct Data {
    const double* y = nullptr;
    const double* w = nullptr;
    int32_t L = 0, R = 0;
    double c = 0.0;
    double weight(int32_t i) const { return w ? w[i] : 1.0; }
};

// The column values of every slot at sample i, in turn: rotors advanced one sample at a time and
// set exactly every 256 samples, so that no rounding builds up.
class Columns {
public:
    Columns(const Model& m, const Data& d) : d_(d) {
        for (const Slot& s : m.slots) {
            const double f = s.x - (s.alt ? 0.5 : 0.0);
            freq_.push_back(f);
            alt_.push_back(s.alt);
            stepC_.push_back(std::cos(kTwoPi * f));
            stepS_.push_back(std::sin(kTwoPi * f));
        }
        cos_.assign(freq_.size(), 1.0);
        sin_.assign(freq_.size(), 0.0);
    }
    // Moves to sample i (called for i = 0, 1, 2, ... in order).
    void at(int32_t i) {
        const bool exact = (i & 255) == 0;
        const size_t n = freq_.size();
        if (exact)
            for (size_t s = 0; s < n; ++s) {
                const double a = kTwoPi * freq_[s] * (double(i) - d_.c);
                cos_[s] = std::cos(a);
                sin_[s] = std::sin(a);
            }
        else
            for (size_t s = 0; s < n; ++s) {
                const double c = cos_[s] * stepC_[s] - sin_[s] * stepS_[s];
                sin_[s] = sin_[s] * stepC_[s] + cos_[s] * stepS_[s];
                cos_[s] = c;
            }
        sign_ = (i & 1) ? -1.0 : 1.0;
    }
    double c(size_t s) const { return alt_[s] ? sign_ * cos_[s] : cos_[s]; }
    double s(size_t s) const { return alt_[s] ? sign_ * sin_[s] : sin_[s]; }

private:
    const Data& d_;
    std::vector<double> freq_;
    std::vector<char> alt_;
    std::vector<double> stepC_, stepS_, cos_, sin_;
    double sign_ = 1.0;
};

// Solves G x = r (G symmetric, its upper triangle given) by Cholesky, dropping each column
// that the ones before it already give (to a relative 1e-10 of its own size).
std::vector<double> solve(int p, const std::vector<double>& G, const std::vector<double>& r, std::vector<char>& kept) {
    std::vector<double> L(size_t(p) * size_t(p), 0.0), z(size_t(p), 0.0), x(size_t(p), 0.0);
    kept.assign(size_t(p), 1);
    auto g = [&](int i, int j) { return i <= j ? G[size_t(i) * p + j] : G[size_t(j) * p + i]; };
    for (int j = 0; j < p; ++j) {
        double d = g(j, j);
        for (int k = 0; k < j; ++k) d -= L[size_t(j) * p + k] * L[size_t(j) * p + k];
        if (!(g(j, j) > 0.0) || !(d > 1e-10 * g(j, j))) {
            kept[size_t(j)] = 0;
            continue;
        }
        const double ljj = std::sqrt(d);
        L[size_t(j) * p + j] = ljj;
        for (int i = j + 1; i < p; ++i) {
            double v = g(j, i);
            for (int k = 0; k < j; ++k) v -= L[size_t(i) * p + k] * L[size_t(j) * p + k];
            L[size_t(i) * p + j] = v / ljj;
        }
    }
    for (int j = 0; j < p; ++j) {
        if (!kept[size_t(j)]) continue;
        double v = r[size_t(j)];
        for (int k = 0; k < j; ++k) v -= L[size_t(j) * p + k] * z[size_t(k)];
        z[size_t(j)] = v / L[size_t(j) * p + j];
    }
    for (int j = p - 1; j >= 0; --j) {
        if (!kept[size_t(j)]) continue;
        double v = z[size_t(j)];
        for (int k = j + 1; k < p; ++k) v -= L[size_t(k) * p + j] * x[size_t(k)];
        x[size_t(j)] = v / L[size_t(j) * p + j];
    }
    return x;
}

// The normal equations by a pass over the samples, with their weights: the rows gathered in
// blocks of kBlock samples, a column after another, and each block's products summed in four
// running sums at a time, which the processor keeps apart.
void gramByBlocks(const Model& m, const Data& d, bool deriv, const std::vector<int>& own, std::vector<double>& G,
                  std::vector<double>& r) {
    const int p = int(r.size());
    std::vector<double> v(size_t(p), 0.0);
    constexpr int kBlock = 64;
    std::vector<double> X(size_t(p + 1) * kBlock, 0.0);
    int filled = 0;
    auto flush = [&] {
        for (int i = filled; i < kBlock; ++i)
            for (int a = 0; a <= p; ++a) X[size_t(a) * kBlock + i] = 0.0;
        for (int a = 0; a < p; ++a) {
            const double* xa = &X[size_t(a) * kBlock];
            for (int b = a; b <= p; ++b) {
                const double* xb = &X[size_t(b) * kBlock];
                double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
                for (int i = 0; i < kBlock; i += 4) {
                    s0 += xa[i] * xb[i];
                    s1 += xa[i + 1] * xb[i + 1];
                    s2 += xa[i + 2] * xb[i + 2];
                    s3 += xa[i + 3] * xb[i + 3];
                }
                const double sum = (s0 + s1) + (s2 + s3);
                if (b < p) G[size_t(a) * p + b] += sum;
                else r[size_t(a)] += sum;
            }
        }
        filled = 0;
    };
    Columns cols(m, d);
    for (int32_t i = 0; i < d.L; ++i) {
        cols.at(i);
        const double w = d.weight(i);
        if (w == 0.0) continue;
        const double t = kTwoPi * (double(i) - d.c);
        int j = 0;
        if (m.dc) v[size_t(j++)] = w;
        double dcol = 0.0;
        for (size_t s = 0; s < m.slots.size(); ++s) {
            const double c = cols.c(s), sn = cols.s(s);
            v[size_t(j++)] = w * c;
            v[size_t(j++)] = w * sn;
            if (deriv && m.slots[s].dx != 0.0) dcol += m.slots[s].dx * t * (m.slots[s].b * c - m.slots[s].a * sn);
        }
        if (deriv) {
            v[size_t(j++)] = w * dcol;
            for (int s : own) {
                const Slot& o = m.slots[size_t(s)];
                v[size_t(j++)] = w * t * (o.b * cols.c(size_t(s)) - o.a * cols.s(size_t(s)));
            }
        }
        for (int a = 0; a < p; ++a) X[size_t(a) * kBlock + filled] = v[size_t(a)];
        X[size_t(p) * kBlock + filled] = d.y[i];
        if (++filled == kBlock) flush();
    }
    if (filled > 0) flush();
}

// The coefficients and frequency steps of the normal equations G x = r: the model takes the
// coefficients; the steps are returned.
std::vector<double> solveStep(Model& m, int p, const std::vector<double>& G, const std::vector<double>& r, bool deriv,
                              size_t ownCount) {
    std::vector<char> kept;
    const std::vector<double> x = solve(p, G, r, kept);
    int j = 0;
    if (m.dc) m.dcValue = x[size_t(j++)];
    for (Slot& s : m.slots) {
        const double gc = G[size_t(j) * p + j], gs = G[size_t(j + 1) * p + j + 1];
        s.kept = kept[size_t(j)] + kept[size_t(j + 1)];
        s.even = std::min(gc, gs) >= 0.25 * std::max(gc, gs);
        s.a = x[size_t(j++)];
        s.b = x[size_t(j++)];
    }
    std::vector<double> steps;
    if (deriv)
        for (int k = 0; k <= int(ownCount); ++k) steps.push_back(x[size_t(j + k)]);
    return steps;
}

// The model's sinusoids (DC, then each slot: a slot near Nyquist turned by pi c, as Columns makes
// it), and its columns as sums of them: DC, the cosine and sine of each slot, and with `deriv`
// the frequencies' columns.
std::vector<Sinusoid> sinusoidsOf(const Model& m, const Data& d) {
    std::vector<Sinusoid> out{{0.0, 0.0}};
    for (const Slot& s : m.slots) out.push_back({kTwoPi * s.x, s.alt ? M_PI * d.c : 0.0});
    return out;
}
std::vector<SinusoidColumn> columnsOf(const Model& m, bool deriv, const std::vector<int>& own) {
    std::vector<SinusoidColumn> cols;
    if (m.dc) cols.push_back({SinusoidTerm{1.0, 0, false, 0}});
    for (int s = 0; s < int(m.slots.size()); ++s) {
        cols.push_back({SinusoidTerm{1.0, 0, false, s + 1}});
        cols.push_back({SinusoidTerm{1.0, 0, true, s + 1}});
    }
    if (!deriv) return cols;
    SinusoidColumn f;
    for (int s = 0; s < int(m.slots.size()); ++s) {
        const Slot& o = m.slots[size_t(s)];
        if (o.dx == 0.0) continue;
        f.push_back({kTwoPi * o.dx * o.b, 1, false, s + 1});
        f.push_back({-kTwoPi * o.dx * o.a, 1, true, s + 1});
    }
    cols.push_back(f);
    for (int k : own) {
        const Slot& o = m.slots[size_t(k)];
        cols.push_back({SinusoidTerm{kTwoPi * o.b, 1, false, k + 1}, SinusoidTerm{-kTwoPi * o.a, 1, true, k + 1}});
    }
    return cols;
}

// The sums over the samples of y and of t y (t = 2 pi (i - c)) with the cosine and the sine
// column of every slot: all that a right-hand side needs. The slots go up to kLanes at a time,
// four of them in a register, their rotors and sums kept in registers, advanced one sample at a
// time and set exactly every 256 samples (a slot near Nyquist turns by a further half cycle a
// sample, which is its (-1)^i). A register of four is one 256-bit operation where the processor
// has them (the passes are compiled for those too) and two 128-bit ones elsewhere; there is no
// fused multiply-add, so every processor gives the same sums.
typedef double Quad __attribute__((vector_size(32)));
constexpr int kQuad = 4;
constexpr size_t kLanes = 2 * kQuad;
constexpr int32_t kExactEvery = 256;
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TQ_WIDE_PASS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define TQ_WIDE_PASS
#endif
struct SlotSums {
    std::vector<double> yc, ys, tyc, tys;
};
struct Lanes {
    double f[kLanes] = {}, stepC[kLanes] = {}, stepS[kLanes] = {};
    double a[kLanes] = {}, b[kLanes] = {};
    Lanes(const Model& m, size_t first) {
        for (size_t l = 0; l < kLanes; ++l) {
            stepC[l] = 1.0;
            if (first + l >= m.slots.size()) continue;
            const Slot& s = m.slots[first + l];
            f[l] = s.x - (s.alt ? 0.5 : 0.0);
            stepC[l] = std::cos(kTwoPi * f[l]);
            stepS[l] = std::sin(kTwoPi * f[l]);
            if (s.alt) {
                stepC[l] = -stepC[l];
                stepS[l] = -stepS[l];
            }
            a[l] = s.a;
            b[l] = s.b;
        }
    }
    // Register k of the lanes' values v.
    [[gnu::always_inline]] static inline void load(const double* v, int k, Quad& q) {
        std::memcpy(&q, v + kQuad * k, sizeof q);
    }
    [[gnu::always_inline]] static inline void store(const Quad& q, double* v, int k) {
        std::memcpy(v + kQuad * k, &q, sizeof q);
    }
    // The rotors at sample i0, a multiple of 256 (an even sample: no turn of a half cycle).
    template <int V>
    [[gnu::always_inline]] inline void setAt(int32_t i0, double c, Quad* C, Quad* S) const {
        double cs[kLanes], sn[kLanes];
        for (int l = 0; l < kQuad * V; ++l) {
            cs[l] = 1.0; // a lane without a slot (or at DC) stays at 1
            sn[l] = 0.0;
            if (f[l] != 0.0) {
                const double ang = kTwoPi * f[l] * (double(i0) - c);
                cs[l] = std::cos(ang);
                sn[l] = std::sin(ang);
            }
        }
        for (int k = 0; k < V; ++k) {
            load(cs, k, C[k]);
            load(sn, k, S[k]);
        }
    }
};

// The sums of V registers of slots from slot g on (those with t y only for the frequencies'
// columns).
template <int V, bool Deriv>
[[gnu::always_inline]] inline void slotSumsOf(const Model& m, const Data& d, size_t g, SlotSums& out) {
    const Lanes ln(m, g);
    Quad C[V], S[V], sc[V], ss[V], yc[V], ys[V], tyc[V], tys[V];
    for (int k = 0; k < V; ++k) {
        Lanes::load(ln.stepC, k, sc[k]);
        Lanes::load(ln.stepS, k, ss[k]);
        yc[k] = ys[k] = tyc[k] = tys[k] = Quad{0.0, 0.0, 0.0, 0.0};
    }
    for (int32_t i0 = 0; i0 < d.L; i0 += kExactEvery) {
        ln.setAt<V>(i0, d.c, C, S);
        const int32_t i1 = std::min(d.L, i0 + kExactEvery);
        for (int32_t i = i0; i < i1; ++i) {
            const double yv = d.y[i], tv = yv * (kTwoPi * (double(i) - d.c));
            const Quad y{yv, yv, yv, yv}, ty{tv, tv, tv, tv};
            for (int k = 0; k < V; ++k) {
                yc[k] += y * C[k];
                ys[k] += y * S[k];
                if (Deriv) {
                    tyc[k] += ty * C[k];
                    tys[k] += ty * S[k];
                }
                const Quad c = C[k] * sc[k] - S[k] * ss[k];
                S[k] = S[k] * sc[k] + C[k] * ss[k];
                C[k] = c;
            }
        }
    }
    for (int k = 0; k < V; ++k) {
        Lanes::store(yc[k], out.yc.data() + g, k);
        Lanes::store(ys[k], out.ys.data() + g, k);
        Lanes::store(tyc[k], out.tyc.data() + g, k);
        Lanes::store(tys[k], out.tys.data() + g, k);
    }
}

TQ_WIDE_PASS void slotSums(const Model& m, const Data& d, bool deriv, SlotSums& out) {
    const size_t n = m.slots.size(), padded = (n + kLanes - 1) / kLanes * kLanes;
    out.yc.assign(padded, 0.0);
    out.ys.assign(padded, 0.0);
    out.tyc.assign(padded, 0.0);
    out.tys.assign(padded, 0.0);
    for (size_t g = 0; g < n; g += kLanes) {
        if (n - g <= size_t(kQuad)) deriv ? slotSumsOf<1, true>(m, d, g, out) : slotSumsOf<1, false>(m, d, g, out);
        else deriv ? slotSumsOf<2, true>(m, d, g, out) : slotSumsOf<2, false>(m, d, g, out);
    }
}

// The right-hand side of the normal equations of unweighted samples: each column's sum of
// products with the samples, from the sums of every slot.
void rightHandSide(const Model& m, const Data& d, bool deriv, const std::vector<int>& own, std::vector<double>& r) {
    SlotSums q;
    slotSums(m, d, deriv, q);
    const size_t n = m.slots.size();
    int j = 0;
    if (m.dc) {
        double dc = 0.0;
        for (int32_t i = 0; i < d.L; ++i) dc += d.y[i];
        r[size_t(j++)] = dc;
    }
    for (size_t s = 0; s < n; ++s) {
        r[size_t(j++)] = q.yc[s];
        r[size_t(j++)] = q.ys[s];
    }
    if (!deriv) return;
    double dcol = 0.0;
    for (size_t s = 0; s < n; ++s)
        if (m.slots[s].dx != 0.0) dcol += m.slots[s].dx * (m.slots[s].b * q.tyc[s] - m.slots[s].a * q.tys[s]);
    r[size_t(j++)] = dcol;
    for (int s : own) {
        const Slot& o = m.slots[size_t(s)];
        r[size_t(j++)] = o.b * q.tyc[size_t(s)] - o.a * q.tys[size_t(s)];
    }
}

// One least-squares step: the model's columns at its frequencies, and with `deriv` a column for
// each frequency fitted (the fundamental's, which its harmonics follow, and each of a tone of its
// own) at the present coefficients. The model takes the new coefficients; the frequencies' steps
// are returned (the fundamental's first), none without `deriv`.
std::vector<double> fitStep(Model& m, const Data& d, bool deriv) {
    const int base = m.columns();
    std::vector<int> own; // slots with a frequency of their own
    if (deriv)
        for (size_t s = 0; s < m.slots.size(); ++s)
            if (m.slots[s].m == 0 && m.slots[s].free) own.push_back(int(s));
    const int p = base + (deriv ? 1 + int(own.size()) : 0);
    if (p == 0) return {};
    std::vector<double> G(size_t(p) * size_t(p), 0.0), r(size_t(p), 0.0);
    if (d.w) gramByBlocks(m, d, deriv, own, G, r);
    else {
        // Unweighted sinusoids: the normal equations' matrix in closed form, and one pass over
        // the samples for the right-hand side.
        const std::vector<SinusoidColumn> cols = columnsOf(m, deriv, own);
        SinusoidGram(sinusoidsOf(m, d), d.R).productsOf(cols, G);
        rightHandSide(m, d, deriv, own, r);
    }
    return solveStep(m, p, G, r, deriv, own.size());
}
// One Gauss-Newton step of the model's frequencies: the fundamental's (nu) and those of the free
// spurs, each step at most `most`; `largest` is the largest step taken, where a spur's step counts
// only by what it leaves above the noise: it is scaled down to kFound where what it leaves is
// m.quiet. False when a step is not a number.
bool gaussNewtonStep(Model& m, const Data& d, double most, double& nu, double& largest) {
    const std::vector<double> steps = fitStep(m, d, true);
    largest = 0.0;
    for (size_t k = 0; k < steps.size(); ++k) {
        if (!std::isfinite(steps[k])) return false;
        const double step = std::clamp(steps[k], -most, most);
        if (k == 0) {
            largest = std::max(largest, std::abs(step));
            // The fundamental stays a bin from DC (nearer, its harmonics take its place) and
            // short of where a tone is taken at Nyquist (there it is a cosine, and the fit would
            // stay there). Where it ends less than half a bin from Nyquist it is not measured.
            nu = std::clamp(nu + step, kApart / d.R, 0.5 - 0.5 / d.R);
            continue;
        }
        size_t seen = 0;
        for (Slot& s : m.slots)
            if (s.m == 0 && s.free && ++seen == k) {
                const double size = 2.0 * kFound * std::hypot(s.a, s.b);
                const double counts = m.quiet > 0.0 && size < m.quiet ? size / m.quiet : 1.0;
                largest = std::max(largest, std::abs(step) * counts);
                s.x = std::clamp(s.x + step, std::max(0.0, s.found - kDrift / d.R), std::min(0.5, s.found + kDrift / d.R));
            }
    }
    m.tune(nu, d.R);
    return true;
}

// Gauss-Newton on the fundamental's frequency nu (cycles per sample) and the frequencies of the
// tones of their own, the linear part solved at every step; then the linear part at the
// frequencies found. Returns false when they run away.
bool fitModel(Model& m, const Data& d, double& nu, bool freeNu) {
    m.tune(nu, d.R);
    if (!freeNu) {
        fitStep(m, d, false);
        return true;
    }
    // The frequencies are fitted on the tones that bear on them: DC, the fundamental, the tones
    // of their own and the harmonics within kClose bins of one of them (those further away are
    // as good as orthogonal to them); then every tone at the frequencies found.
    Model g;
    g.dc = m.dc;
    g.quiet = m.quiet;
    std::vector<size_t> from;
    auto near = [&](const Slot& s) {
        for (const Slot& t : m.slots)
            if ((t.m == 1 || (t.m == 0 && t.free)) && std::abs(s.x - t.x) * d.R <= kClose) return true;
        return false;
    };
    // A tone far from a small sinusoid whose frequency is fitted still leaks into that one's
    // frequency column: one as large as the smallest of them (as fitted before) bears on it too.
    double smallest = -1.0;
    for (const Slot& t : m.slots)
        if (t.m == 0 && t.free && (smallest < 0.0 || t.a * t.a + t.b * t.b < smallest)) smallest = t.a * t.a + t.b * t.b;
    auto bears = [&](const Slot& s) { return smallest >= 0.0 && s.a * s.a + s.b * s.b >= kBearing * smallest; };
    for (size_t k = 0; k < m.slots.size(); ++k)
        if (m.slots[k].m == 1 || (m.slots[k].m == 0 && m.slots[k].free) || near(m.slots[k]) || bears(m.slots[k])) {
            g.slots.push_back(m.slots[k]);
            from.push_back(k);
        }
    // The first step takes the frequencies' columns from the coefficients: where a sinusoid whose
    // frequency is fitted has none yet, they are solved first.
    bool known = true;
    for (const Slot& s : g.slots)
        if ((s.m == 1 || (s.m == 0 && s.free)) && s.a == 0.0 && s.b == 0.0) known = false;
    if (!known) fitStep(g, d, false);
    const double start = nu;
    const double most = 0.5 / d.R;
    double lastStep = 1.0;
    // Where steps with every tone follow, these need take the frequencies only to a
    // ten-thousandth of a bin: those steps go on from there.
    const double enough = g.slots.size() < m.slots.size() ? 1e-4 : 1e-7;
    for (int it = 0; it < kIterations; ++it) {
        double largest = 0.0;
        if (!gaussNewtonStep(g, d, most, nu, largest)) return false;
        lastStep = largest;
        if (largest * d.R < enough) break;
    }
    if (!(nu > 0.0) || !(nu < 1.0) || std::abs(nu - start) * d.R > 3.0) return false;
    for (size_t k = 0; k < from.size(); ++k) {
        const Slot& t = g.slots[k];
        Slot& s = m.slots[from[k]];
        if (t.m == 0) s.x = t.x;
        s.a = t.a;
        s.b = t.b;
        s.kept = t.kept;
        s.even = t.even;
    }
    m.dcValue = g.dcValue;
    m.tune(nu, d.R);
    double last = g.slots.size() < m.slots.size() ? 1.0 : lastStep;
    // Steps with every tone: the far harmonics still pull the frequency a little (the frequency's
    // column is not quite orthogonal to theirs); two steps take it to far below the noise. They
    // stop once a step moves the frequencies by less than kFound (a spur's as it counts).
    for (int it = 0; it < 3 && g.slots.size() < m.slots.size() && last * d.R >= kFound; ++it) {
        if (!gaussNewtonStep(m, d, most, nu, last)) return false;
    }
    // The coefficients of a step that moved the frequencies by less than kFound are those at
    // the frequencies found, to far below the noise (what a step of d bins leaves of a tone is
    // about 2 d of its amplitude), and a spur's to below what the noise hides (Model::quiet).
    if (last * d.R < kFound) return true;
    fitStep(m, d, false);
    return true;
}

// The residual of the model over the data, and the power of each slot's samples over the record
// (their mean square over the first R samples, without weights).
struct Residual {
    std::vector<double> r;
    double rr = 0.0;
    std::vector<double> power;
};
// out.r may be the data's own samples (d.y == out.r.data()): each is read before it is written.
// The model is summed a sample at a time, kLanes slots a pass.
std::vector<double>& modelBuffer();
template <int V>
[[gnu::always_inline]] inline void modelOf(const Model& m, const Data& d, size_t g, double* model, double* power) {
    const Lanes ln(m, g);
    Quad C[V], S[V], sc[V], ss[V], a[V], b[V], pw[V];
    for (int k = 0; k < V; ++k) {
        Lanes::load(ln.stepC, k, sc[k]);
        Lanes::load(ln.stepS, k, ss[k]);
        Lanes::load(ln.a, k, a[k]);
        Lanes::load(ln.b, k, b[k]);
        pw[k] = Quad{0.0, 0.0, 0.0, 0.0};
    }
    for (int32_t i0 = 0; i0 < d.L; i0 += kExactEvery) {
        ln.setAt<V>(i0, d.c, C, S);
        const int32_t i1 = std::min(d.L, i0 + kExactEvery);
        for (int32_t i = i0; i < i1; ++i) {
            Quad v[V];
            for (int k = 0; k < V; ++k) {
                v[k] = a[k] * C[k] + b[k] * S[k];
                const Quad c = C[k] * sc[k] - S[k] * ss[k];
                S[k] = S[k] * sc[k] + C[k] * ss[k];
                C[k] = c;
            }
            Quad sum = v[0];
            for (int k = 1; k < V; ++k) sum += v[k];
            model[i] += (sum[0] + sum[2]) + (sum[1] + sum[3]);
            if (i < d.R)
                for (int k = 0; k < V; ++k) pw[k] += v[k] * v[k];
        }
    }
    for (int k = 0; k < V; ++k) Lanes::store(pw[k], power + g, k);
}
// The model's sinusoids summed into model[0 .. L-1], and each one's sum of squares over the
// first R samples into power (padded to whole passes).
TQ_WIDE_PASS void modelSums(const Model& m, const Data& d, double* model, double* power) {
    const size_t n = m.slots.size();
    for (size_t g = 0; g < n; g += kLanes) {
        if (n - g <= size_t(kQuad)) modelOf<1>(m, d, g, model, power);
        else modelOf<2>(m, d, g, model, power);
    }
}
void residualInto(const Model& m, const Data& d, Residual& out) {
    const size_t n = m.slots.size();
    std::vector<double>& model = modelBuffer();
    model.assign(size_t(d.L), m.dc ? m.dcValue : 0.0);
    out.power.assign((n + kLanes - 1) / kLanes * kLanes, 0.0);
    modelSums(m, d, model.data(), out.power.data());
    out.power.resize(n);
    out.r.resize(size_t(d.L));
    out.rr = 0.0;
    for (int32_t i = 0; i < d.L; ++i) {
        const double r = d.y[i] - d.weight(i) * model[size_t(i)];
        out.r[size_t(i)] = r;
        out.rr += r * r;
    }
    for (double& p : out.power) p /= double(d.R);
}

// Buffers kept between measurements, so that a measurement allocates nothing of the record's
// size (freeing such blocks and taking them again costs more than the fit's arithmetic).
struct Workspace {
    Residual res, clean, work;
    std::vector<double> x, model;
};
Workspace& workspace() {
    static thread_local Workspace w;
    return w;
}
std::vector<double>& modelBuffer() { return workspace().model; }

// The spectrum of the residual through a 4-term Blackman-Harris window (sidelobes 92 dB down),
// powers of bins 0 .. L/2.
class ResidualSpectrum {
public:
    explicit ResidualSpectrum(int32_t L) : L_(L) {
        handle_ = platform::EoFFTInit(L, platform::kFFTForward);
        w_.resize(size_t(L));
        const double d = std::max(1.0, double(L - 1));
        for (int32_t i = 0; i < L; ++i) {
            const double a = kTwoPi * double(i) / d;
            w_[size_t(i)] = float(0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a));
        }
        double sum = 0.0;
        for (float v : w_) sum += v;
        gain_ = (sum / L) * (sum / L);
        x_.resize(size_t(L));
        re_.resize(size_t(L));
        im_.resize(size_t(L));
    }
    ~ResidualSpectrum() {
        if (handle_) platform::EoFFTClose(handle_);
    }
    ResidualSpectrum(const ResidualSpectrum&) = delete;
    ResidualSpectrum& operator=(const ResidualSpectrum&) = delete;
    bool ok() const { return handle_ != 0; }
    // A sinusoid of amplitude A reads A^2/4 times this at its peak (the forward transform
    // divides by L and halves a sinusoid into its two sides).
    double gain() const { return gain_; }
    int32_t length() const { return L_; }
    const std::vector<double>& of(const std::vector<double>& r) {
        for (int32_t i = 0; i < L_; ++i) x_[size_t(i)] = float(r[size_t(i)]) * w_[size_t(i)];
        platform::EoFFTReal(handle_, x_.data(), re_.data(), im_.data());
        p_.resize(size_t(L_ / 2 + 1));
        for (int32_t k = 0; k <= L_ / 2; ++k)
            p_[size_t(k)] = double(re_[size_t(k)]) * re_[size_t(k)] + double(im_[size_t(k)]) * im_[size_t(k)];
        return p_;
    }

private:
    int32_t L_;
    int32_t handle_ = 0;
    double gain_ = 0.0;
    std::vector<float> w_, x_, re_, im_;
    std::vector<double> p_;
};

// The residual spectrum of length L, made once per length.
ResidualSpectrum& residualSpectrum(int32_t L) {
    static thread_local std::unique_ptr<ResidualSpectrum> kept;
    if (!kept || kept->length() != L) kept = std::make_unique<ResidualSpectrum>(L);
    return *kept;
}

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0.0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(mid), v.end());
    return v[mid];
}

// The noise per bin of a spectrum at every bin: medians over blocks of 32 bins, each bin taking
// the median of its block's and its two neighbours' (a noise power's median is ln 2 of its mean).
std::vector<double> noiseFloor(const std::vector<double>& p) {
    constexpr size_t kBlock = 32;
    const size_t n = p.size();
    std::vector<double> out(n, 0.0);
    if (n < 2) return out;
    const size_t blocks = std::max<size_t>(1, (n - 1) / kBlock);
    std::vector<double> med(blocks);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t lo = 1 + b * kBlock, hi = b + 1 == blocks ? n : std::min(n, lo + kBlock);
        med[b] = medianOf(std::vector<double>(p.begin() + std::ptrdiff_t(lo), p.begin() + std::ptrdiff_t(hi)));
    }
    std::vector<double> level(blocks);
    for (size_t b = 0; b < blocks; ++b) {
        std::vector<double> around{med[b]};
        if (b > 0) around.push_back(med[b - 1]);
        if (b + 1 < blocks) around.push_back(med[b + 1]);
        level[b] = medianOf(around) / std::log(2.0);
    }
    for (size_t k = 0; k < n; ++k) out[k] = level[std::min(blocks - 1, k == 0 ? 0 : (k - 1) / kBlock)];
    return out;
}

// A tone's power: A^2/2 of the sinusoid fitted, or where one of its columns dropped out (a tone
// at Nyquist is a cosine) or the two are of unlike size, the mean square of its samples over the
// record.
double powerOf(const Slot& s, double meanSquare) {
    return s.kept == 2 && s.even ? (s.a * s.a + s.b * s.b) / 2.0 : meanSquare;
}

// A peak of a residual's spectrum: its frequency (cycles per sample) between bins, from the
// logarithms of its three bins, and its power there.
struct Peak {
    double x = 0.0, p = 0.0;
};

// The peaks of a spectrum p (bins of a transform of L samples) standing kSpurFactor times above
// the noise there, largest first. A peak within the main lobe of a larger one, or below its
// furthest sidelobes, is that one's leakage and is left for a later look.
std::vector<Peak> peaksOf(const std::vector<double>& p, const std::vector<double>& floor, int32_t L) {
    // Bins 1 .. the last (Nyquist, whose neighbour above mirrors the one below).
    const int32_t last = int32_t(p.size()) - 1;
    auto P = [&](int32_t k) { return p[size_t(k > last ? 2 * last - k : k)]; };
    std::vector<int32_t> at;
    for (int32_t k = 1; k <= last && last >= 2; ++k)
        if (P(k) > kSpurFactor * floor[size_t(k)] && P(k) >= P(k - 1) && P(k) >= P(k + 1)) at.push_back(k);
    std::sort(at.begin(), at.end(), [&](int32_t a, int32_t b) { return p[size_t(a)] > p[size_t(b)]; });
    std::vector<int32_t> kept;
    std::vector<Peak> peaks;
    for (int32_t k : at) {
        bool leak = false;
        for (int32_t j : kept) leak = leak || std::abs(j - k) <= kResidualLobe || p[size_t(k)] < kSidelobes * p[size_t(j)];
        if (leak) continue;
        kept.push_back(k);
        const double l0 = std::log(std::max(P(k - 1), 1e-300)), l1 = std::log(P(k)), l2 = std::log(std::max(P(k + 1), 1e-300));
        const double den = l0 - 2.0 * l1 + l2;
        const double delta = den < 0.0 ? std::clamp(0.5 * (l0 - l2) / den, -0.5, 0.5) : 0.0;
        peaks.push_back({std::min((double(k) + delta) / double(L), 0.5), P(k)});
    }
    return peaks;
}

// Gauss-Newton steps on the frequencies of the free sinusoids of m together, their amplitudes
// solved at every step: enough to take the spurs off before the next look (the fit of the tones
// and the spurs together refines them).
void fitTogether(Model& m, const Data& d) {
    double nu = 0.25, largest = 1.0;
    for (int it = 0; it < kSearchSteps && largest * d.R >= kFound; ++it)
        if (!gaussNewtonStep(m, d, 0.5 / d.R, nu, largest)) break;
}

// What a look at a residual finds: the spurs found so far (fitted together, with DC, on the
// residual of the tones), and whether a peak was left that the fit could not tell from a fitted
// tone or from a spur.
struct SpurSearch {
    Model spurs;
    bool besideFundamental = false, besideHarmonic = false, together = false;
    bool atEdge = false; // what is left beside the fundamental lies at DC or at Nyquist: its mirror
};

// Sorts a peak: beside a tone of the model (less than kBeside from it) it is not told from that
// tone; within a bin of a spur found before it is that spur, not told from it when a fit of the
// spur left it; otherwise a spur of its own. True when it is a new spur.
bool sortPeak(const Peak& pk, const Model& tones, SpurSearch& out, int32_t R, double gain) {
    // What a fit leaves of a component, far below its level or below the record's rounding, is
    // no component of its own.
    auto level = [&](const Slot& s) { return gain * (s.a * s.a + s.b * s.b) / 4.0; };
    const double rounding = tones.slots.empty() ? 0.0 : kRounding * level(tones.slots[0]);
    if (pk.p < rounding) return false;
    auto leftover = [&](const Slot& s) { return pk.p < kLeftover * level(s); };
    for (const Slot& t : tones.slots)
        if (t.m > 0 && std::abs(pk.x - t.x) * R < kBeside) {
            if (leftover(t)) return false;
            (t.m == 1 ? out.besideFundamental : out.besideHarmonic) = true;
            if (t.m == 1 && (pk.x * R < kApart || (0.5 - pk.x) * R < 0.5)) out.atEdge = true;
            return false;
        }
    for (const Slot& s : out.spurs.slots)
        if (std::abs(pk.x - s.x) * R < kApart) {
            if (!leftover(s)) out.together = true;
            return false;
        }
    return int(out.spurs.slots.size()) < kMostSpurs;
}

// Looks at the spectrum of a residual r: the peaks standing out of the noise floor (taken at
// the first look) are sorted; new spurs join out.spurs. Returns how many joined.
int lookAt(const std::vector<double>& r, const Data& d, const Model& tones, ResidualSpectrum& spectrum,
           std::vector<double>& floor, SpurSearch& out) {
    const std::vector<double>& p = spectrum.of(r);
    if (floor.empty()) floor = noiseFloor(p);
    out.besideFundamental = out.besideHarmonic = out.together = out.atEdge = false;
    int added = 0;
    for (const Peak& pk : peaksOf(p, floor, d.L))
        if (sortPeak(pk, tones, out, d.R, spectrum.gain())) {
            Slot s;
            s.x = s.found = pk.x;
            s.free = true;
            out.spurs.slots.push_back(s);
            ++added;
        }
    return added;
}

// The spurs of the residual of the tones: in rounds, the residual's spectrum gives the peaks
// standing out of the noise, each new one joins the spurs, and all of them are fitted together
// and taken off before the next look. A peak found within a bin of a spur refines that one.
void spursOf(const Residual& tonesLeft, const Data& d, const Model& tones, ResidualSpectrum& spectrum,
             std::vector<double>& floor, SpurSearch& out) {
    out.spurs.dc = true;
    Residual& clean = workspace().clean;
    clean.r.assign(tonesLeft.r.begin(), tonesLeft.r.end());
    Data dr = d;
    dr.y = tonesLeft.r.data();
    for (int round = 0; round < kRounds; ++round) {
        if (lookAt(clean.r, d, tones, spectrum, floor, out) == 0 && round > 0) return;
        fitTogether(out.spurs, dr);
        residualInto(out.spurs, dr, clean);
    }
}

// The record's own spectrum, weighted by a Hann window of its own unless it carries weights, its
// mean taken off: its power at any frequency (cycles per sample).
class RecordSpectrum {
public:
    RecordSpectrum(const Data& d, double mean) : x_(workspace().x) {
        x_.resize(size_t(d.L));
        for (int32_t i = 0; i < d.L; ++i) {
            const double h = d.w ? 1.0 : 0.5 - 0.5 * std::cos(kTwoPi * double(i) / std::max(1.0, double(d.L - 1)));
            x_[size_t(i)] = h * (d.y[i] - mean * d.weight(i));
        }
    }
    double at(double nu) const {
        const double sc = std::cos(kTwoPi * nu), ss = -std::sin(kTwoPi * nu);
        double zc = 1.0, zs = 0.0, re = 0.0, im = 0.0;
        for (size_t i = 0; i < x_.size(); ++i) {
            if ((i & 255) == 0) {
                zc = std::cos(kTwoPi * nu * double(i));
                zs = -std::sin(kTwoPi * nu * double(i));
            }
            re += x_[i] * zc;
            im += x_[i] * zs;
            const double c = zc * sc - zs * ss;
            zs = zs * sc + zc * ss;
            zc = c;
        }
        return re * re + im * im;
    }

private:
    std::vector<double>& x_;
};

// Where the fit starts: the largest of the record's spectrum within a bin and a half of the peak
// bin, on a grid of half a bin, between grid points from the logarithms of three. The grid stays
// inside the band: within half a bin of Nyquist (or a bin of DC) a tone and its mirror add, and
// their sum peaks at the band's edge, where no fit can start. `beyond` tells that the largest lay
// there; `largerBelow` that a component below the peak search (bins under `searchNu`) is larger.
struct Start {
    double nu = 0.0;
    bool beyond = false, largerBelow = false;
};
Start startOf(const Data& d, double peakNu, double mean, double searchNu) {
    constexpr int kGrid = 3;
    const RecordSpectrum spectrum(d, mean);
    const double stepNu = 0.5 / double(d.R), lowest = kApart / double(d.R), highest = 0.5 - stepNu;
    std::vector<double> grid(2 * kGrid + 1), p(2 * kGrid + 1);
    Start out;
    int best = kGrid;
    for (int j = 0; j <= 2 * kGrid; ++j) {
        const double at = peakNu + (j - kGrid) * stepNu;
        grid[size_t(j)] = std::clamp(at, lowest, highest);
        p[size_t(j)] = spectrum.at(grid[size_t(j)]);
        if (p[size_t(j)] > p[size_t(best)]) best = j;
        if (at != grid[size_t(j)] && spectrum.at(std::clamp(at, 0.0, 0.5)) > p[size_t(best)]) out.beyond = true;
    }
    out.nu = grid[size_t(best)];
    const bool inner = best > 0 && best < 2 * kGrid && grid[size_t(best - 1)] < out.nu && out.nu < grid[size_t(best + 1)];
    if (inner && p[size_t(best)] > 0.0) {
        const double l0 = std::log(std::max(p[size_t(best - 1)], 1e-300)), l1 = std::log(p[size_t(best)]),
                     l2 = std::log(std::max(p[size_t(best + 1)], 1e-300));
        const double den = l0 - 2.0 * l1 + l2;
        if (den < 0.0) out.nu += std::clamp(0.5 * (l0 - l2) / den, -0.5, 0.5) * stepNu;
    }
    out.nu = std::clamp(out.nu, lowest, highest);
    for (double nu = stepNu; nu < searchNu - stepNu / 2; nu += stepNu)
        out.largerBelow = out.largerBelow || spectrum.at(nu) > p[size_t(best)];
    return out;
}

// The tones of the model: the fundamental at nu and harmonics 2 to 7 where they fold to. Harmonics
// folding onto one another are one tone; one less than a bin from DC or from the fundamental is
// fitted beside it (out of the noise) but its power is not told; one folding onto the
// fundamental itself is the fundamental.
struct ToneModel {
    Model m;
    bool hidden = false; // a harmonic less than a bin from DC or from the fundamental
    std::vector<char> counted; // per slot: a harmonic whose power is told
};
ToneModel tonesAt(double nu, int32_t R) {
    ToneModel t;
    t.m.slots.push_back(Slot{1});
    t.counted.push_back(0);
    const double x1 = fold(nu).x;
    std::vector<double> taken;
    for (int h = 2; h <= 7; ++h) {
        const double x = fold(double(h) * nu).x;
        const bool beside = x * R < kApart || std::abs(x - x1) * R < kApart;
        t.hidden = t.hidden || beside;
        if (std::abs(x - x1) * R < kOneTone) continue;
        bool merged = false;
        for (double u : taken) merged = merged || std::abs(x - u) * R < kMerge;
        if (merged) continue;
        taken.push_back(x);
        t.m.slots.push_back(Slot{h});
        t.counted.push_back(beside ? 0 : 1);
    }
    return t;
}

// The sums a fit of the record needs: the samples to fit, the noise's worth in samples, the
// weights' squares and the mean.
struct Prepared {
    Data d;
    double Reff = 0.0, w2 = 0.0, mean = 0.0;
};
bool prepare(const ToneRecord& rec, Prepared& pr) {
    const int32_t R = std::min<int32_t>(rec.read > 0 ? rec.read : int32_t(rec.samples.size()), int32_t(rec.samples.size()));
    const bool weighted = !rec.weights.empty();
    if (R < 16 || rec.n < 2 || (weighted && rec.weights.size() < rec.samples.size())) return false;
    Data& d = pr.d;
    d.y = rec.samples.data();
    d.w = weighted ? rec.weights.data() : nullptr;
    d.L = weighted ? int32_t(rec.samples.size()) : R;
    d.R = R;
    d.c = (double(R) - 1.0) / 2.0;
    double yy = 0.0, sw = 0.0, w4 = 0.0;
    for (int32_t i = 0; i < d.L; ++i) {
        if (!std::isfinite(d.y[i])) return false;
        const double w = d.weight(i);
        yy += d.y[i] * d.y[i];
        sw += w * d.y[i];
        pr.w2 += w * w;
        w4 += w * w * w * w;
    }
    if (!(yy > 0.0) || !(pr.w2 > 0.0)) return false;
    pr.Reff = pr.w2 * pr.w2 / w4;
    pr.mean = sw / pr.w2;
    return true;
}

// What the noise hides of a spur's frequency step (Model::quiet): kHidden of the amplitude of a
// sinusoid whose peak stands at the lowest noise floor of the residual's spectrum (one of
// amplitude A reads A^2/4 times the gain there).
double quietOf(const std::vector<double>& floor, double gain) {
    if (floor.size() < 2 || !(gain > 0.0)) return 0.0;
    const double lowest = *std::min_element(floor.begin() + 1, floor.end());
    return kHidden * std::sqrt(4.0 * std::max(lowest, 0.0) / gain);
}

// The tones and the spurs, to be fitted together, every frequency free.
Model withSpurs(const Model& tones, const Model& spurs) {
    Model all = tones;
    for (Slot s : spurs.slots) {
        s.free = true;
        all.slots.push_back(s);
    }
    return all;
}

// Two spurs that the fit took to less than a bin from each other are one: the smaller goes, and
// the next fit refines the other. True when one went.
bool mergeSpurs(Model& spurs, int32_t R) {
    auto size = [](const Slot& s) { return s.a * s.a + s.b * s.b; };
    for (size_t i = 0; i < spurs.slots.size(); ++i)
        for (size_t j = i + 1; j < spurs.slots.size(); ++j)
            if (std::abs(spurs.slots[i].x - spurs.slots[j].x) * R < kApart) {
                spurs.slots.erase(spurs.slots.begin() + std::ptrdiff_t(size(spurs.slots[i]) < size(spurs.slots[j]) ? i : j));
                return true;
            }
    return false;
}

// The record's tones and spurs, fitted: the model (its tones first), what it leaves, and what the
// last look at that found.
struct RecordFit {
    Start start;
    ToneModel tones;
    Model all;
    SpurSearch search;
};

// The passes of the fit: the fundamental's start, the tones, the spurs found in the residual of
// the tones, then the tones and the spurs fitted together; what that fit leaves is looked at once
// more, for spurs left beside a tone or another spur (and for new ones, fitted as well). False
// when the fit runs away.
bool fitRecord(const Prepared& pr, const ToneRecord& rec, RecordFit& f) {
    const Data& d = pr.d;
    f.start = startOf(d, double(rec.peakBin) / double(rec.n), pr.mean, double(rec.searchFrom) / double(rec.n));
    double nu = f.start.nu;
    ResidualSpectrum& spectrum = residualSpectrum(d.L);
    if (!spectrum.ok()) return false;
    f.tones = tonesAt(nu, d.R);
    const double start = nu;
    if (!fitModel(f.tones.m, d, nu, true)) {
        // The frequency ran away (a larger component the tones do not hold pulls it): the tones
        // at the start, and the spurs' search tells what that component is.
        nu = start;
        f.tones = tonesAt(nu, d.R);
        fitModel(f.tones.m, d, nu, false);
    }
    Residual& res = workspace().res;
    residualInto(f.tones.m, d, res);
    std::vector<double> floor;
    spursOf(res, d, f.tones.m, spectrum, floor, f.search);
    const size_t toneSlots = f.tones.m.slots.size();
    f.all = f.tones.m;
    bool refit = !f.search.spurs.slots.empty();
    const double quiet = refit ? quietOf(floor, spectrum.gain()) : 0.0; // the floor of the first look
    for (int round = 0; round < kJointRounds && refit; ++round) {
        f.all = withSpurs(f.tones.m, f.search.spurs);
        f.all.quiet = quiet;
        const double before = nu;
        if (!fitModel(f.all, d, nu, true)) {
            // The frequencies ran away: the amplitudes at those the searches found.
            nu = before;
            f.all = withSpurs(f.tones.m, f.search.spurs);
            for (Slot& s : f.all.slots) s.free = false;
            fitModel(f.all, d, nu, false);
        }
        residualInto(f.all, d, res);
        for (size_t k = toneSlots; k < f.all.slots.size(); ++k) f.search.spurs.slots[k - toneSlots] = f.all.slots[k];
        const bool merged = mergeSpurs(f.search.spurs, d.R);
        const size_t found = f.search.spurs.slots.size();
        lookAt(res.r, d, f.all, spectrum, floor, f.search);
        refit = merged || f.search.spurs.slots.size() > found;
    }
    return true;
}

// The powers of the fit: each tone's A^2/2 less the noise that falls into its columns; the noise
// per sample from what the fit leaves over the samples beyond its columns and frequencies; the
// spurs counted in the noise as fitted.
// `nb` takes the background's power in the two columns of a tone.
ReadoutPowers powersOf(const RecordFit& f, const Prepared& pr, std::vector<double>& spurBins, double N, double& nb) {
    const Residual& res = workspace().res;
    const size_t toneSlots = f.tones.m.slots.size();
    const size_t spurCount = f.all.slots.size() - toneSlots;
    const double dof = pr.Reff - double(f.all.columns() + 2 + int(spurCount));
    const double background = std::max(res.rr, 0.0) / (pr.w2 * std::max(dof, 1.0) / pr.Reff);
    nb = 2.0 * background / pr.Reff;
    auto powerAt = [&](size_t k) {
        const Slot& s = f.all.slots[k];
        const double noise = double(s.kept) * background / pr.Reff;
        Power t;
        t.power = powerOf(s, res.power[k]) - noise;
        t.sigma = std::sqrt(2.0 * std::max(t.power, 0.0) * noise + noise * noise);
        return t;
    };
    ReadoutPowers out;
    out.fundamental = powerAt(0);
    out.fundamental.power = std::max(out.fundamental.power, 0.0);
    out.noise = background;
    for (size_t k = 1; k < f.all.slots.size(); ++k) {
        const Power t = powerAt(k);
        if (k >= toneSlots) {
            out.spurs.push_back(t);
            spurBins.push_back(f.all.slots[k].x * N);
            out.noise += t.power;
        } else if (f.tones.counted[k]) {
            out.harmonics.push_back(t);
            out.harmonicSum += t.power;
        }
    }
    if (dof < kLeastNoiseSamples) out.deny(kNoise, NotTold::NoiseUntold);
    return out;
}

// The rules of the fit, in the order they are told: the fundamental in the band, the largest
// tone of the peak search, standing out of the noise, told from what lies beside it; its
// harmonics told from DC, from it and from the spurs; the spurs told apart.
void reasonsOf(const RecordFit& f, const ToneRecord& rec, int32_t R, const std::vector<double>& spurBins, double nb,
               ReadoutPowers& out) {
    const double x1 = f.all.slots[0].x, N = double(rec.n), f0 = x1 * N;
    // The fundamental lies in the band; where the record's largest lay at its edge, a fit that
    // leaves a component beside the tones could not tell the fundamental from its mirror.
    const bool mirrored = f.start.beyond && (f.search.besideFundamental || f.search.besideHarmonic);
    if (!(x1 * R > kApart + 1e-6 && (0.5 - x1) * R > 0.5 + 1e-6) || f.search.atEdge || mirrored)
        out.denyAll(NotTold::AtEdge);
    bool largest = f0 >= double(rec.searchFrom) - 0.5 && !f.start.largerBelow;
    for (size_t k = 0; k < out.spurs.size(); ++k)
        if (spurBins[k] < double(rec.searchFrom) && out.spurs[k].power >= out.fundamental.power) largest = false;
    if (!largest) out.denyAll(NotTold::NotLargest);
    if (!(out.fundamental.power > 0.0) ||
        out.fundamental.power < kToneMargin * double(2 * std::max(rec.lobe, 1) + 1) * nb)
        out.denyAll(NotTold::NoTone);
    if (f.search.besideFundamental) out.denyAll(NotTold::Unresolved);
    if (f.tones.hidden || f.search.besideHarmonic) out.deny(kDistortion, NotTold::HarmonicHidden);
    bool together = f.search.together;
    for (size_t i = 0; i < out.spurs.size(); ++i)
        for (size_t j = i + 1; j < out.spurs.size(); ++j) {
            const double a = out.spurs[i].power, b = out.spurs[j].power;
            if (std::abs(spurBins[i] - spurBins[j]) / N * R < kApart && std::min(a, b) >= kLeftover * std::max(a, b))
                together = true;
        }
    if (together) out.deny({Measure::SFDR}, NotTold::SpursTogether);
}

} // namespace

ReadoutPowers FitTones(const ToneRecord& rec) {
    Prepared pr;
    RecordFit f;
    if (!prepare(rec, pr) || !fitRecord(pr, rec, f)) {
        ReadoutPowers none;
        none.denyAll(NotTold::NoTone);
        return none;
    }
    std::vector<double> spurBins;
    double nb = 0.0;
    ReadoutPowers out = powersOf(f, pr, spurBins, double(rec.n), nb);
    reasonsOf(f, rec, pr.d.R, spurBins, nb, out);
    return out;
}

} // namespace tq
