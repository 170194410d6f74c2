// The pair beside DC in its own unknowns: DC's value, the tone's two parts, the held noise's lift
// and the tone's frequency, where the pair's least squares fit their products as if each were free.
#include "engine/SpanPasses.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace tq::span_passes {

namespace {

// Gauss-Newton stops after this many steps, or where a step takes less than this part of the
// misfit off; a step that leaves more is halved, at most kHalvings times.
constexpr int kTiedSteps = 40;
constexpr double kTiedSettled = 1e-7;
constexpr int kHalvings = 8;
// The offset, in bins, the tone's columns are differenced over for their slope in its frequency.
constexpr double kTiedDf = 1.0 / 1024;

// The unknowns: DC's value c, the tone's parts x and y, the held noise's lift n, the frequency f.
struct Tied {
    double c = 0.0, x = 0.0, y = 0.0, n = 0.0, f = 0.0;
};

// A fit of the pair's bins b in those unknowns; `columns(f, out)` gives the pair's five columns
// that move with the tone's frequency (the monomials cx, cy, x^2, xy, y^2 of movingColumns).
template <class Columns>
struct TiedFit {
    const PairBins& b;
    Columns columns;
    double lowest, highest; // where the tone may lie
    std::vector<double> at, up, down, m, mu, md, jac, r;
    Fitted step;         // the last step's fit: its spread is the unknowns'
    bool stepped = false; // (none where false)
    Reflections solved;  // the steps' reflections, their room kept from one to the next
    // The moving columns at the frequency last asked for (most steps keep the frequency).
    double lastF = NAN;
    std::vector<double> lastColumns;

    // The model at u into mm (the moving columns at u.f into cols); the misfit.
    double model(const Tied& u, std::vector<double>& cols, std::vector<double>& mm) {
        const size_t n = b.ks.size();
        if (!(u.f == lastF)) {
            columns(u.f, lastColumns);
            lastF = u.f;
        }
        cols = lastColumns;
        mm.resize(n);
        double misfit = 0.0;
        for (size_t i = 0; i < n; ++i) {
            mm[i] = u.c * u.c * b.fixed[i] + u.n * b.fixed[n + i] + u.c * u.x * cols[i] + u.c * u.y * cols[n + i] +
                    u.x * u.x * cols[2 * n + i] + u.x * u.y * cols[3 * n + i] + u.y * u.y * cols[4 * n + i];
            const double e = b.y[i] - mm[i];
            misfit += b.wt[i] * e * e;
        }
        return misfit;
    }

    // The rows of the unknowns' slopes at t (the frequency's where `moves`), and what t leaves.
    void slopes(const Tied& t, bool moves) {
        const size_t n = b.ks.size(), q = moves ? 5 : 4;
        if (moves) {
            Tied hi = t, lo = t;
            hi.f += kTiedDf;
            lo.f -= kTiedDf;
            model(hi, up, mu);
            model(lo, down, md);
        }
        jac.resize(n * q);
        r.resize(n);
        for (size_t i = 0; i < n; ++i) {
            double* row = jac.data() + i * q;
            row[0] = 2.0 * t.c * b.fixed[i] + t.x * at[i] + t.y * at[n + i];
            row[1] = t.c * at[i] + 2.0 * t.x * at[2 * n + i] + t.y * at[3 * n + i];
            row[2] = t.c * at[n + i] + t.x * at[3 * n + i] + 2.0 * t.y * at[4 * n + i];
            row[3] = b.fixed[n + i];
            if (moves) row[4] = (mu[i] - md[i]) / (2.0 * kTiedDf);
            r[i] = b.y[i] - m[i];
        }
    }

    // Gauss-Newton from t (its frequency held where `moves` is false); the misfit it leaves.
    double settle(Tied& t, bool moves, int steps) {
        double misfit = model(t, at, m);
        for (int s = 0; s <= steps; ++s) {
            slopes(t, moves);
            stepped = leastSquaresInto(solved, jac, moves ? 5 : 4, r, b.wt, {}, step);
            if (!stepped || s == steps) break;
            double scale = 1.0, next = HUGE_VAL;
            Tied u;
            for (int h = 0; h <= kHalvings; ++h, scale /= 2.0) {
                const std::vector<double>& d = step.x;
                u = {t.c + scale * d[0], t.x + scale * d[1], t.y + scale * d[2], t.n + scale * d[3], moves ? t.f + scale * d[4] : t.f};
                if (u.f < lowest || u.f > highest) continue;
                next = model(u, at, m);
                if (next <= misfit) break;
            }
            if (!(next <= misfit)) {
                model(t, at, m);
                break;
            }
            const bool settled = misfit - next <= kTiedSettled * misfit;
            t = u;
            misfit = next;
            if (settled) s = steps - 1;
        }
        return misfit;
    }
};

// The tone's parts as its own squares tell them (x^2, xy, y^2 of the free products `z`, after
// DC's top, the lift and the products with DC), turned the way its products with DC lean, and,
// where those lean no tone's way, as they tell the phase with the squares' top: whichever of the
// two leaves the less at `t`'s frequency.
template <class Fit>
Tied ownStart(Fit& fit, const Tied& t, const std::vector<double>& z) {
    Tied a = t, c = t;
    const double xx = std::max(z[4], 0.0), yy = std::max(z[6], 0.0);
    a.x = std::sqrt(xx);
    a.y = std::copysign(std::sqrt(yy), z[5]);
    if (t.c * (t.x * a.x + t.y * a.y) < 0.0) {
        a.x = -a.x;
        a.y = -a.y;
    }
    const double r = std::hypot(t.x, t.y), top = std::sqrt(xx + yy);
    if (r > 0.0) {
        c.x = t.x / r * top;
        c.y = t.y / r * top;
    }
    std::vector<double> cols, m;
    return fit.model(c, cols, m) < fit.model(a, cols, m) ? c : a;
}

} // namespace

bool SpanPasses::tiedDcPair(const Known& host, const PairBins& b, Placed& p, bool there) const {
    const size_t n = b.ks.size();
    if (n <= 7 || b.fixedCount != 2) return false;
    auto columns = [&](double f, std::vector<double>& out) { movingColumns(host, b, f, 0, out); };
    // The tone stays where the search looked: beyond DC by a quarter of a bin, its main lobe
    // inside the bins.
    TiedFit<decltype(columns)> fit{b, columns, host.f + 0.25, double(b.ks.back() - L_), {}, {}, {}, {}, {}, {}, {}, {}, {}, false, {}, NAN, {}};
    // From the products fitted freely at p.f and at each quarter bin, the tone's parts there with
    // its frequency held; the frequency then moves from the best of them. With the frequency held
    // the tone's own unknowns leave no less than the free products: the starts are settled from
    // the one the free products explain best on, until one leaves less than the next start's free
    // fit.
    std::vector<double> tries = {p.f}, cols;
    for (double f = fit.lowest; f <= fit.highest && !there; f += 0.25) tries.push_back(f);
    // Two starts at each: the tone's parts as its products with DC tell them (far the better
    // known where DC is large), and as its own squares tell them, where its products with DC
    // are no tone's (larger than DC's top and the tone's allow) or DC is all but nothing.
    struct Start {
        double free;
        Tied byDc, own;
    };
    std::vector<Start> starts;
    Fitted products; // the free products' fit at each try
    for (double f : tries) {
        columns(f, cols);
        if (!freeFitInto(b, cols, 5, products) || !(products.x[0] > 0.0)) continue;
        Start st{products.misfit, {}, {}};
        Tied& t = st.byDc;
        t.c = std::sqrt(products.x[0]);
        t.n = products.x[1];
        t.x = products.x[2] / t.c;
        t.y = products.x[3] / t.c;
        t.f = f;
        st.own = ownStart(fit, t, products.x);
        starts.push_back(st);
    }
    std::stable_sort(starts.begin(), starts.end(), [](const Start& u, const Start& v) { return u.free < v.free; });
    // From each kind of start, the best settled with the frequency held, then with it free: the
    // one that leaves the least. From one place, only the better of the two kinds moves on.
    Tied from[2];
    double held[2] = {HUGE_VAL, HUGE_VAL};
    for (size_t own = 0; own < 2; ++own)
        for (const Start& st : starts) {
            if (!(st.free < held[own])) break;
            Tied t = own ? st.own : st.byDc;
            const double misfit = fit.settle(t, false, kTiedSteps / 4);
            if (misfit < held[own]) {
                held[own] = misfit;
                from[own] = t;
            }
        }
    if (there) held[held[0] <= held[1] ? 1 : 0] = HUGE_VAL;
    std::optional<Tied> best;
    double least = HUGE_VAL, variance = NAN;
    for (size_t own = 0; own < 2; ++own) {
        if (!(held[own] < HUGE_VAL)) continue;
        const double misfit = fit.settle(from[own], true, kTiedSteps);
        if (!fit.stepped || !(misfit < least)) continue;
        const Tied& t = from[own];
        const double v = fit.step.varianceOf({0.0, 2.0 * t.x, 2.0 * t.y, 0.0, 0.0});
        if (!std::isfinite(v) || !std::isfinite(misfit)) continue;
        least = misfit;
        best = t;
        variance = v;
    }
    if (!best) return false;
    p.f = best->f;
    p.a2 = best->x * best->x + best->y * best->y;
    p.sigma = std::sqrt(variance);
    p.host = best->c * best->c;
    p.misfit = least;
    return true;
}

} // namespace tq::span_passes
