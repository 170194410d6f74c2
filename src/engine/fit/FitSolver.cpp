// The fit's solver: Cholesky and Gauss-Newton.
#include "engine/fit/FitSolver.h"

#include <algorithm>
#include <cmath>

#include "engine/fit/FitPasses.h"
#include "engine/fit/FitRules.h"
#include "platform/WidePass.h"

namespace tq::fit {

namespace {

constexpr int kIterations = 10;
// Gauss-Newton steps stop where a step is kStalled of the one before or more, after kSureSteps.
constexpr int kSureSteps = 3;
constexpr double kStalled = 1.0;
// A harmonic this close (bins) to a tone whose frequency is fitted joins its first steps.
constexpr double kClose = 8.0;
// A far tone at least this many times the power of the smallest sinusoid whose frequency is
// fitted joins the first steps of the frequencies (one at the noise's level does not).
constexpr double kBearing = 1.0;
// The first steps take the tones that bear on the frequencies alone only where those are at
// most this part of the model's sinusoids.
constexpr double kPartAtMost = 2.0 / 3.0;
// Steps that no longer shrink end at the best frequencies they passed (those that left the
// least of the samples) where the frequencies they came to left more than kWorse times the noise
// per sample beyond that: between frequencies within their own spread of the best, the noise
// alone makes a difference of about one.
constexpr double kWorse = 9.0;
// A column that the ones before it give to this part of its own size is dropped.
constexpr double kDependent = 1e-10;
// A step that moves every frequency by less than this part of its standard deviation (the
// noise's, as the last solve's residual gives it) leaves them where the record lets them be
// known: further steps would move no readout by more than the noise does. A step cut short at an
// edge does not count so: near an edge of the band the fundamental is as uncertain as it is near
// its mirror, and steps that take it on to that edge tell it is not measured.
constexpr double kWithinNoise = 0.25;
// A step of the fundamental's frequency less than this part of its standard deviation is not
// taken.
constexpr double kNegligible = 1e-3;

// The diagonal of the inverse of the kept part of G's first p columns, from its Cholesky factor
// L (rows `stride` apart), from column `first` on (those before are 0): each kept column's
// coefficient has the noise per sample times this for its variance.
std::vector<double> inverseDiagonal(int p, const std::vector<double>& L, const std::vector<char>& kept, int stride,
                                    int first = 0) {
    constexpr int kSide = 4; // columns of L^-1 made side by side
    std::vector<double> out(size_t(p), 0.0), y(size_t(kSide) * size_t(p), 0.0);
    for (int i0 = first; i0 < p; i0 += kSide) {
        // Columns i0 .. i0 + 3 of L^-1: L y = e_i, forward over the kept rows from i (a column's
        // entries above i are 0, and take nothing off the rows below).
        const int count = std::min(kSide, p - i0);
        double sum[kSide] = {};
        std::fill(y.begin(), y.end(), 0.0);
        for (int k = i0; k < p; ++k) {
            if (!kept[size_t(k)]) continue;
            const double* lk = &L[size_t(k) * stride];
            double v[kSide];
            for (int c = 0; c < kSide; ++c) v[c] = k == i0 + c ? 1.0 : 0.0;
            for (int j = i0; j < k; ++j)
                for (int c = 0; c < kSide; ++c) v[c] -= lk[j] * y[size_t(c) * p + j];
            for (int c = 0; c < count; ++c) {
                if (k < i0 + c || !kept[size_t(i0 + c)]) continue;
                const double yk = v[c] / lk[k];
                y[size_t(c) * p + k] = yk;
                sum[c] += yk * yk;
            }
        }
        for (int c = 0; c < count; ++c) out[size_t(i0 + c)] = kept[size_t(i0 + c)] ? sum[c] : 0.0;
    }
    return out;
}

// The Cholesky factor L of G (symmetric, its upper triangle given), dropping each column that
// the ones before it already give (kept: 0). With `lead` > 0, L and kept hold on entry the factor
// of G's first `lead` columns (rows `lead` apart): a column's entries come from the columns
// before it alone, so those stand, and the rows below them take their entries in those columns
// by the same arithmetic as a factor made afresh.
TQ_WIDE_PASS void factor(int p, const std::vector<double>& G, std::vector<double>& L, std::vector<char>& kept, int lead = 0) {
    if (lead > 0) {
        thread_local std::vector<double> was;
        was.swap(L);
        L.assign(size_t(p) * size_t(p), 0.0);
        for (int i = 0; i < lead; ++i) std::copy_n(&was[size_t(i) * lead], i + 1, &L[size_t(i) * p]);
        kept.resize(size_t(p));
        std::fill(kept.begin() + lead, kept.end(), 1);
        for (int i = lead; i < p; ++i)
            for (int j = 0; j < lead; ++j) {
                if (!kept[size_t(j)]) continue;
                const double inverse = 1.0 / L[size_t(j) * p + j];
                L[size_t(i) * p + j] = (G[size_t(j) * p + i] - dotInLanes(&L[size_t(i) * p], &L[size_t(j) * p], j)) * inverse;
            }
    } else {
        L.assign(size_t(p) * size_t(p), 0.0);
        kept.assign(size_t(p), 1);
    }
    for (int j = lead; j < p; ++j) {
        const double* lj = &L[size_t(j) * p];
        const double gjj = G[size_t(j) * p + j], d = gjj - dotInLanes(lj, lj, j);
        if (!(gjj > 0.0) || !(d > kDependent * gjj)) {
            kept[size_t(j)] = 0;
            continue;
        }
        const double ljj = std::sqrt(d), inverse = 1.0 / ljj;
        L[size_t(j) * p + j] = ljj;
        int i = j + 1;
        for (; i + 4 <= p; i += 4) {
            const double* rows[4] = {&L[size_t(i) * p], &L[size_t(i + 1) * p], &L[size_t(i + 2) * p], &L[size_t(i + 3) * p]};
            double dots[4];
            dotsInLanes(rows, lj, j, dots);
            for (int r = 0; r < 4; ++r) L[size_t(i + r) * p + j] = (G[size_t(j) * p + i + r] - dots[r]) * inverse;
        }
        for (; i < p; ++i)
            L[size_t(i) * p + j] = (G[size_t(j) * p + i] - dotInLanes(&L[size_t(i) * p], lj, j)) * inverse;
    }
}

// What the normal equations are made of at the model's present frequencies: the closed-form
// products of its sinusoids and the sums of one pass over the samples. They serve every solve at
// those frequencies. Their buffers, and the solve's, are kept from one step to the next (taking
// blocks of these sizes again at every step costs more than a small model's arithmetic).
struct Makings {
    SinusoidGram gram;
    SlotSums sums;
    std::vector<SinusoidColumn> cols;
    std::vector<double> G, r, L, z, x;
    std::vector<char> kept;
    // L is the factor of the normal equations of `cols` at the gram's sinusoids over R samples.
    bool factored = false;
    // Where the last solve at the present makings had the coefficients' columns alone, how many:
    // a solve with the frequencies' columns after them takes its factor on from there.
    int plain = 0;
    int32_t R = 0;
    std::vector<SinusoidColumn> variances; // the columns whose variances are asked for
    void makeAt(const Model& m, const Data& d, bool time) {
        plain = 0;
        gram.reset(sinusoidsOf(m, d), d.R);
        slotSums(m, d, time, sums);
        R = d.R;
    }
};
Makings& makings() {
    static thread_local Makings k;
    return k;
}

// Solves G x = r (G symmetric, its upper triangle given) by Cholesky, dropping each column
// that the ones before it already give: k.x takes x, k.kept the columns kept. With `lead`, k.L
// holds the factor of G's first `lead` columns.
void solve(int p, Makings& k, int lead = 0) {
    const std::vector<double>& G = k.G;
    std::vector<double>&L = k.L, &z = k.z, &x = k.x;
    z.assign(size_t(p), 0.0);
    x.assign(size_t(p), 0.0);
    factor(p, G, L, k.kept, lead);
    k.factored = true;
    for (int j = 0; j < p; ++j) {
        if (!k.kept[size_t(j)]) continue;
        z[size_t(j)] = (k.r[size_t(j)] - sumOfProducts(&L[size_t(j) * p], z.data(), j)) / L[size_t(j) * p + j];
    }
    for (int j = p - 1; j >= 0; --j) {
        if (!k.kept[size_t(j)]) continue;
        double v = z[size_t(j)];
        for (int i = j + 1; i < p; ++i) v -= L[size_t(i) * p + j] * x[size_t(i)];
        x[size_t(j)] = v / L[size_t(j) * p + j];
    }
}

// The coefficients and frequency steps of the normal equations in k: the model takes the
// coefficients; the steps are returned.
std::vector<double> solveStep(Model& m, int p, Makings& k, bool deriv, size_t ownCount, int lead) {
    solve(p, k, lead);
    const std::vector<double>&G = k.G, &x = k.x;
    int j = 0;
    if (m.dc) m.dcValue = x[size_t(j++)];
    for (Slot& s : m.slots) {
        const double gc = G[size_t(j) * p + j], gs = G[size_t(j + 1) * p + j + 1];
        s.kept = k.kept[size_t(j)] + k.kept[size_t(j + 1)];
        s.even = std::min(gc, gs) >= 0.25 * std::max(gc, gs);
        s.a = x[size_t(j++)];
        s.b = x[size_t(j++)];
    }
    std::vector<double> steps;
    if (deriv)
        for (int i = 0; i <= int(ownCount); ++i) steps.push_back(x[size_t(j + i)]);
    return steps;
}

bool hasTermsInTime(const std::vector<SinusoidColumn>& cols) {
    for (const SinusoidColumn& c : cols)
        for (const SinusoidTerm& t : c)
            if (t.k == 1) return true;
    return false;
}

// fitStep with the slots whose frequencies are fitted given; with `made` the normal equations'
// makings are those at the model's present frequencies already. With `timeToo` the pass over the
// samples makes the sums with t as well, which a step from these frequencies will ask for.
std::vector<double> stepWith(Model& m, const Data& d, bool deriv, const std::vector<int>& own, bool made = false,
                             bool timeToo = false) {
    Makings& k = makings();
    // The coefficients' columns come first, and at the same makings they are the same: the last
    // solve's factor of them stands.
    const int lead = made && deriv && k.factored && k.plain == m.columns() ? k.plain : 0;
    k.factored = false;
    k.plain = 0;
    columnsOf(m, deriv, own, k.cols);
    const int p = int(k.cols.size());
    if (p == 0) return {};
    k.G.assign(size_t(p) * size_t(p), 0.0);
    k.r.assign(size_t(p), 0.0);
    // The normal equations' matrix in closed form, and one pass over the samples for the
    // right-hand side.
    if (!made) k.makeAt(m, d, timeToo || hasTermsInTime(k.cols));
    k.gram.productsOf(k.cols, k.G);
    rightHandSide(m, k.sums, k.cols, k.r);
    std::vector<double> steps = solveStep(m, p, k, deriv, own.size(), lead);
    if (!deriv) k.plain = p;
    return steps;
}

// Where the fit may take a spur's frequency.
struct Reach {
    double lo, hi;
};
Reach reachOf(const Slot& s, int32_t R) {
    const double r = (s.reach > 0.0 ? s.reach : kDrift) / R;
    return {std::max(0.0, s.found - r), std::min(0.5, s.found + r)};
}

// The standard deviations of the frequencies (cycles per sample) by the last solve, whose last
// `steps` columns are the frequencies' (the fundamental's first), the noise per sample being what
// the columns leave of the samples' squares (yy); none where that is not known. A column dropped
// from the solve has none (-1).
std::vector<double> frequencySds(double yy, int steps, int32_t R) {
    const Makings& k = makings();
    const int p = int(k.cols.size()), first = p - steps;
    if (first < 0 || R <= p) return {};
    double zz = 0.0; // what the columns take of the samples' squares
    for (int j = 0; j < p; ++j)
        if (k.kept[size_t(j)]) zz += k.z[size_t(j)] * k.z[size_t(j)];
    const double var = (yy - zz) / double(R - p);
    if (!(var > 0.0)) return {};
    const std::vector<double> v = inverseDiagonal(p, k.L, k.kept, p, first);
    std::vector<double> out(size_t(steps), -1.0);
    for (int i = 0; i < steps; ++i)
        if (k.kept[size_t(first + i)]) out[size_t(i)] = std::sqrt(var * v[size_t(first + i)]);
    return out;
}

// Whether the moves of the frequencies are all within kWithinNoise of their standard deviations
// (sds, as frequencySds gives them).
bool withinNoise(const std::vector<double>& moved, const std::vector<double>& sds) {
    if (sds.size() != moved.size()) return false;
    for (size_t i = 0; i < moved.size(); ++i)
        if (sds[i] >= 0.0 && !(moved[i] <= kWithinNoise * sds[i])) return false;
    return true;
}

// What the model's columns leave of the samples' squares (yy) at its present frequencies, by
// the last solve, whose last `steps` columns are the frequencies' (the columns before them give
// the same sums alone).
double leftOver(double yy, int steps) {
    const Makings& k = makings();
    const int first = int(k.cols.size()) - steps;
    double zz = 0.0;
    for (int j = 0; j < first; ++j)
        if (k.kept[size_t(j)]) zz += k.z[size_t(j)] * k.z[size_t(j)];
    return yy - zz;
}

// gaussNewtonStep; with `solveFirst` the coefficients are solved at the present frequencies
// first (the frequencies' columns are made from them), from the same pass over the samples.
// With yy (the sum of the samples' squares) > 0, `settled` tells whether the step moved every
// frequency by less than the noise lets it be known (withinNoise), `fundamentalMoved` takes
// the fundamental's move and `left` what the model left of yy before the step (leftOver).
bool newtonStep(Model& m, const Data& d, double most, double& nu, double& largest, bool solveFirst, double yy = 0.0,
                bool* settled = nullptr, double* fundamentalMoved = nullptr, double* left = nullptr) {
    if (solveFirst) {
        makings().makeAt(m, d, true);
        stepWith(m, d, false, {}, true);
    }
    const std::vector<int> own = m.own();
    const std::vector<double> steps = stepWith(m, d, true, own, solveFirst);
    if (left) *left = leftOver(yy, int(steps.size()));
    const std::vector<double> sds = yy > 0.0 ? frequencySds(yy, int(steps.size()), d.R) : std::vector<double>{};
    // A step of the fundamental far below what the record lets it be known is not taken: it
    // would move no readout, and the tones tied to it keep their frequencies (and what was
    // made of them).
    const double negligible = sds.empty() ? 0.0 : kNegligible * sds[0];
    largest = 0.0;
    std::vector<double> moved(steps.size(), 0.0);
    if (fundamentalMoved) *fundamentalMoved = 0.0;
    bool held = false; // a step cut short at an edge, or at `most`
    for (size_t k = 0; k < steps.size(); ++k) {
        if (!std::isfinite(steps[k])) return false;
        const double step = std::clamp(steps[k], -most, most);
        // A step counts by how far it moves a frequency: one held at the edge of its reach has
        // arrived where the fit may take it.
        if (k == 0) {
            // The fundamental stays within the band's edges (nearer DC its harmonics take its
            // place; nearer Nyquist it would be taken there, as a cosine, and the fit would stay
            // there). Where it ends at an edge it is not measured.
            const double before = nu;
            if (std::abs(steps[k]) < negligible) continue;
            nu = std::clamp(nu + step, (kDcEdge - kEdgeReach) / d.R, 0.5 - (kNyquistEdge - kEdgeReach) / d.R);
            moved[k] = std::abs(nu - before);
            held = held || nu != before + steps[k];
            if (fundamentalMoved) *fundamentalMoved = moved[k];
            largest = std::max(largest, moved[k]);
            continue;
        }
        Slot& s = m.slots[size_t(own[k - 1])];
        // A step of d bins leaves about 2 d of the amplitude unfitted.
        const double size = 2.0 * kFound * std::sqrt(s.size());
        const double counts = m.quiet > 0.0 && size < m.quiet ? size / m.quiet : 1.0;
        const Reach r = reachOf(s, d.R);
        const double before = s.x;
        s.x = std::clamp(s.x + step, r.lo, r.hi);
        moved[k] = std::abs(s.x - before);
        held = held || s.x != before + steps[k];
        largest = std::max(largest, moved[k] * counts);
    }
    // Where a step was cut short, the frequencies are on their way to where the fit may take them
    // (the fundamental to an edge of the band, a spur to the edge of its reach): that tells.
    if (settled) *settled = yy > 0.0 && !held && withinNoise(moved, sds);
    m.tune(nu, d.R);
    return true;
}

} // namespace

void startAfresh() {
    Makings& k = makings();
    k.gram.forget();
    k.factored = false;
    k.plain = 0;
}

void columnVariances(Model& m, const Data& d) {
    Makings& k = makings();
    std::vector<SinusoidColumn>& cols = k.variances;
    columnsOf(m, false, {}, cols);
    const int p = int(cols.size());
    // Where the last solve was made at these sinusoids and began with these columns, the first p
    // columns of its factor are this one's (a column's entries there come from the ones before it
    // alone).
    const int last = int(k.cols.size());
    bool same = k.factored && last >= p && k.R == d.R && k.gram.sinusoids() == sinusoidsOf(m, d);
    for (int c = 0; same && c < p; ++c) same = k.cols[size_t(c)] == cols[size_t(c)];
    if (!same) {
        k.plain = 0;
        k.G.assign(size_t(p) * size_t(p), 0.0);
        k.gram.reset(sinusoidsOf(m, d), d.R);
        k.gram.productsOf(cols, k.G);
        factor(p, k.G, k.L, k.kept);
        k.cols = cols;
        k.R = d.R;
        k.factored = true;
    }
    const std::vector<double> v = inverseDiagonal(p, k.L, k.kept, same ? last : p);
    int j = m.dc ? 1 : 0;
    for (Slot& s : m.slots) {
        s.vc = v[size_t(j++)];
        s.vs = v[size_t(j++)];
    }
}

bool atDriftEdge(const Slot& s, int32_t R) {
    const Reach r = reachOf(s, R);
    return (s.x - r.lo) * R < kFound || (r.hi - s.x) * R < kFound;
}

std::vector<double> fitStep(Model& m, const Data& d, bool deriv) {
    return stepWith(m, d, deriv, deriv ? m.own() : std::vector<int>{});
}

bool gaussNewtonStep(Model& m, const Data& d, double most, double& nu, double& largest) {
    return newtonStep(m, d, most, nu, largest, false);
}

namespace {

// A sinusoid whose frequency the steps fit (the fundamental, or a sinusoid of its own set free),
// and one of those with no coefficients yet (a spur the last look found).
bool frequencyFitted(const Slot& s) { return s.m == 1 || (s.m == 0 && s.free); }
bool unsolved(const Slot& s) { return frequencyFitted(s) && s.a == 0.0 && s.b == 0.0; }

// The part of m whose steps take the frequencies: DC, the fundamental, the tones of their own and
// the harmonics within kClose bins of one of them (those further away are as good as orthogonal
// to them), and a far tone as large as the smallest sinusoid whose frequency is fitted (as fitted
// before), which still leaks into that one's frequency column. `from` takes each slot's place in
// m. A part that holds most of the sinusoids costs a step about as much as all of them and
// leaves steps with every tone to follow: then it is every tone.
Model bearingPart(const Model& m, const Data& d, std::vector<size_t>& from) {
    Model g;
    g.dc = m.dc;
    g.quiet = m.quiet;
    from.clear();
    auto near = [&](const Slot& s) {
        for (const Slot& t : m.slots)
            if (frequencyFitted(t) && std::abs(s.x - t.x) * d.R <= kClose) return true;
        return false;
    };
    double smallest = -1.0;
    for (const Slot& t : m.slots)
        if (t.m == 0 && t.free && (smallest < 0.0 || t.size() < smallest)) smallest = t.size();
    auto bears = [&](const Slot& s) { return smallest >= 0.0 && s.size() >= kBearing * smallest; };
    for (size_t k = 0; k < m.slots.size(); ++k)
        if (frequencyFitted(m.slots[k]) || near(m.slots[k]) || bears(m.slots[k])) {
            g.slots.push_back(m.slots[k]);
            from.push_back(k);
        }
    if (double(g.slots.size()) > kPartAtMost * double(m.slots.size())) {
        g.slots = m.slots;
        from.resize(m.slots.size());
        for (size_t k = 0; k < from.size(); ++k) from[k] = k;
    }
    return g;
}

// The part's coefficients and frequencies back into m, tuned to the fundamental nu.
void takeBack(Model& m, const Model& g, const std::vector<size_t>& from, double nu, int32_t R) {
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
    m.tune(nu, R);
}

// The first step takes the frequencies' columns from the coefficients: where a sinusoid whose
// frequency is fitted has none yet (a spur the last look found), they are solved first, over
// every tone, so that the part that bears on the frequencies is judged by what each holds (a
// sinusoid of no size would make every tone bear on it).
void solveNewcomers(Model& m, const Data& d) {
    if (!std::any_of(m.slots.begin(), m.slots.end(), unsolved)) return;
    // The sums with t of a new spur are made with the rest of its sums: the steps from here ask
    // for them.
    const bool spur = std::any_of(m.slots.begin(), m.slots.end(), [](const Slot& s) { return s.m == 0 && unsolved(s); });
    stepWith(m, d, false, {}, false, spur);
}

} // namespace

bool fitModel(Model& m, const Data& d, double& nu, bool freeNu) {
    m.tune(nu, d.R);
    // The linear part alone, here and after the steps, comes before a look at what the model
    // leaves; where that look adds a sinusoid or finds a harmonic off its place, steps follow
    // from these frequencies.
    if (!freeNu) {
        stepWith(m, d, false, {}, false, true);
        return true;
    }
    // The frequencies are fitted on the tones that bear on them, then every tone at the
    // frequencies found.
    solveNewcomers(m, d);
    std::vector<size_t> from;
    Model g = bearingPart(m, d, from);
    const bool known = std::none_of(g.slots.begin(), g.slots.end(), unsolved);
    const double start = nu;
    const double most = 0.5 / d.R;
    double lastStep = 1.0;
    // Where steps with every tone follow, these need take the frequencies only to a
    // ten-thousandth of a bin: those steps go on from there. Steps with every tone stop once the
    // frequencies are found.
    const double enough = g.slots.size() < m.slots.size() ? 1e-4 : kFound;
    const double yy = sumOfSquares(d);
    // The frequencies that left the least of the samples so far, and what they left.
    Model best = g, was;
    double bestNu = nu, bestLeft = HUGE_VAL;
    for (int it = 0; it < kIterations; ++it) {
        double largest = 0.0;
        bool settled = false;
        double fundamentalMoved = 0.0, left = HUGE_VAL;
        was = g;
        const double wasNu = nu;
        if (!newtonStep(g, d, most, nu, largest, it == 0 && !known, yy, &settled, &fundamentalMoved, &left)) return false;
        if (left < bestLeft) {
            bestLeft = left;
            best = was;
            bestNu = wasNu;
        }
        // Steps that no longer shrink (kStalled of the one before or more) go back and forth
        // about where the record puts the frequencies, as near as its components let them be
        // told: the linear part at the frequencies reached takes it from there. Where those
        // steps took them clearly further from the record than the best frequencies they passed
        // (two sinusoids of the model taking one component between them can swing far), the
        // linear part starts from the best.
        const bool stalled = it >= kSureSteps && largest >= kStalled * lastStep;
        lastStep = largest;
        if (stalled && left - bestLeft > kWorse * left / std::max(1.0, double(d.R - g.columns()))) {
            g = best;
            nu = bestNu;
            lastStep = 1.0; // the coefficients are solved at them again
        }
        if (largest * d.R < enough || stalled || settled) break;
    }
    if (!(nu > 0.0) || !(nu < 1.0) || std::abs(nu - start) * d.R > 3.0) return false;
    takeBack(m, g, from, nu, d.R);
    double last = g.slots.size() < m.slots.size() ? 1.0 : lastStep;
    // Steps with every tone: the far harmonics still pull the frequency a little (the frequency's
    // column is not quite orthogonal to theirs); two steps take it to far below the noise. They
    // stop once a step moves the frequencies by less than kFound (a spur's as it counts), or the
    // fundamental's so and every spur's within the noise (the harmonics' places are read from the
    // fundamental's frequency these steps leave, to tell a harmonic from a spur beside it).
    bool settled = false;
    double fundamentalMoved = 0.0;
    for (int it = 0; it < 3 && g.slots.size() < m.slots.size() && last * d.R >= kFound && !settled; ++it) {
        if (!newtonStep(m, d, most, nu, last, false, yy, &settled, &fundamentalMoved)) return false;
        settled = settled && fundamentalMoved * d.R < kFound;
    }
    // The coefficients of a step that moved the frequencies by less than kFound are those at
    // the frequencies found, to far below the noise (what a step of d bins leaves of a tone is
    // about 2 d of its amplitude), and a spur's to below what the noise hides (Model::quiet).
    if (last * d.R < kFound) return true;
    stepWith(m, d, false, {}, false, true);
    return true;
}

} // namespace tq::fit
