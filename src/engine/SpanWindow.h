#pragma once
// What the span analysis knows of the window a spectrum was weighted with: its transform at any
// offset (tabulated once per window and length), the leakage a tone leaves in the bins, and its
// main lobe, with which the one tone that best explains a run of bins is found.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/SpanAnalysis.h"

namespace tq::span_detail {

// How far the window's main lobe reaches for the fits below: its half-width, at most kWidestLobe;
// the lobe is tried at kLobeGrid points a bin.
constexpr int32_t kWidestLobe = 8;
constexpr int32_t kLobeGrid = 32;

// The window's transform over its value at 0: W(d) / W(0), W(d) = sum of w(i) e^(-2 pi i d i / N),
// at any offset d in bins. It is tabulated kTableSteps points a bin over half the band (W has
// period N, and W(-d) is the conjugate of W(d)), from kTableSteps transforms of the weights, and
// read between the points by interpolation of W(d) e^(i pi d (N-1) / N), which turns slowly.
constexpr int32_t kTableSteps = 16;
// The table holds transforms in single precision: a value below kTableNoise of W(0) is their
// rounding, not the window's.
constexpr double kTableNoise = 1e-6;
class WindowTransform {
public:
    WindowTransform(const std::vector<double>& weights);
    bool known() const { return !table_.empty(); }
    int32_t n() const { return n_; }
    std::complex<double> at(double d) const;
    // |W(d) / W(0)|^2.
    double power(double d) const { return std::norm(turned(d)); }
    // The largest power at d whole bins or more from 0: how far a tone's leakage reaches.
    double beyond(int64_t d) const;
    // Whether |W(d) / W(0)|^2 stays below `least` at every offset d from lo to hi, surely (from
    // beyond() a bin short of the table points the interpolation reads, with room for what it
    // may add between them).
    bool below(double lo, double hi, double least) const;
    // power(d0 + i) into out[i] for i = 0 .. count-1, each run of offsets on one side of 0 read
    // with the same interpolation.
    void powers(double d0, int32_t count, double* out) const;
    // at(d0 + i) into out[i] for i = 0 .. count-1, likewise.
    void values(double d0, int32_t count, std::complex<double>* out) const;
    // power(j / kLobeGrid) for |j| up to (kWidestLobe + 2) kLobeGrid, from a table.
    double gridPower(int64_t j) const {
        const size_t i = size_t(std::abs(j));
        return i < lobe_.size() ? lobe_[i] : 0.0;
    }
    // The sum of gridPower(j kLobeGrid - s)^2 over j from -reach to reach, in that order, for
    // |s| up to kLobeGrid and reach up to kWidestLobe: a lobe's size over its bins at s / kLobeGrid
    // of a bin from the middle one.
    double lobeSum(int32_t reach, int32_t s) const {
        const size_t i = size_t(reach * (2 * kLobeGrid + 1) + s + kLobeGrid);
        return i < lobeSums_.size() ? lobeSums_[i] : 0.0;
    }

private:
    std::complex<double> turned(double d) const; // W(d) e^(i pi d (N-1) / N) / W(0)
    template <class Out>
    void along(double d0, int32_t count, Out&& out) const;
    // Where point j (not below 0) of the table is kept: the points one fraction of a bin past
    // each whole bin lie together, in steps of a bin, so that a run of offsets a bin apart reads
    // each of its six interpolation points from one stretch of memory.
    size_t slot(int64_t j) const { return size_t(j % kTableSteps) * size_t(bins_) + size_t(j / kTableSteps); }
    // The table at point j, of either sign.
    std::complex<double> point(int64_t j) const {
        return j < 0 ? std::conj(std::complex<double>(table_[slot(-j)])) : std::complex<double>(table_[slot(j)]);
    }
    int32_t n_ = 0;
    int64_t bins_ = 0;                       // whole bins the table holds points past
    std::vector<std::complex<float>> table_; // turned at d = j / kTableSteps, j = 0 .. N/2 steps on
    std::vector<float> beyond_;              // beyond(d) for d = 0 .. N/2
    std::vector<double> lobe_;               // gridPower
    std::vector<double> lobeSums_;           // lobeSum
};
// The transform of the window `w` describes (unknown without its weights), kept while the
// weights are the same.
std::shared_ptr<const WindowTransform> TransformOf(const WindowShape& w);

// The leakage of a tone at f bins over bins lo .. hi: the power a tone of amplitude 1 (whose top
// is 1) leaves in each bin through the window, as the sum of the powers of its two halves (at f
// and at -f), and the most by which the two halves beating together can move it. Outside
// lo .. hi it is taken as 0.
struct Leakage {
    double f = 0.0;
    int32_t lo = 0, hi = -1;
    std::vector<double> power, beat;
    double at(int64_t k) const { return k >= lo && k <= hi ? power[size_t(k - lo)] : 0.0; }
    double beatAt(int64_t k) const { return k >= lo && k <= hi ? beat[size_t(k - lo)] : 0.0; }
};
Leakage LeakageOf(const WindowTransform& t, double f, int32_t lo, int32_t hi);


// One tone found in a main lobe: its frequency in bins with its standard deviation, and its
// power at the top of its lobe.
struct Found {
    double f = 0.0;
    double sigma = 0.0;
    double top = 0.0;
};

// The main lobe of the window: the power a tone leaves d bins from it, as a part of its top, and
// the one tone that best explains a run of bin powers. Through the band filter a tone leaves in
// bin k what the window leaves there times what the filter passes of the bin (`passed`, n bins
// from bin 0; bins beyond them count whole): on a taper that moves the lobe's peak.
class Lobe {
public:
    explicit Lobe(const WindowShape& w, const double* passed = nullptr, int64_t n = 0)
        : t_(TransformOf(w)), reach_(std::min(w.lobe, kWidestLobe)), passed_(passed), n_(n) {}
    bool known() const { return t_->known(); }
    double at(double d) const { return t_->power(d); }
    // What a tone at f leaves in bin k, as a part of its top.
    double in(int64_t k, double f) const { return t_->power(double(k) - f) * gain(k); }
    // The tone within a bin of bin P whose lobe, scaled by least squares, leaves the least of
    // power(k) over the bins of the lobe around P; its frequency's deviation from what the fit
    // leaves (at least the variance(k) of the bins' noise) and how fast that grows away from it.
    // Where the best lies a whole bin from P (the tone beyond it), the lobe is looked for around
    // the next bin that way, up to `walk` bins from P; a walk whose best still lies a bin beyond
    // its last step ends on no tone of P's (the tone is farther out). None without the window's
    // weights.
    template <class Power, class Variance>
    std::optional<Found> fit(Power&& power, Variance&& variance, int32_t P, int32_t walk = 0) const {
        if (!known()) return std::nullopt;
        constexpr int32_t kGrid = kLobeGrid;
        // Each grid point reads the same few bins again: power(k) is taken once for each bin the
        // walk may reach (the lobe's bins around P, up to `walk` bins either way).
        const int32_t first = P - std::max(walk, 0) - reach_;
        std::vector<double> powers(size_t(2 * (std::max(walk, 0) + reach_) + 1));
        std::vector<char> taken(powers.size(), 0);
        auto once = [&](int32_t k) {
            const size_t i = size_t(k - first);
            if (!taken[i]) {
                powers[i] = power(k);
                taken[i] = 1;
            }
            return powers[i];
        };
        // The misfit of the lobe at f = c + s / kGrid, read at the grid's points (`rr` the sum of
        // the squares of the bins around c). Unfiltered, the lobe's own sum of squares is the same
        // at every c; through the band filter each bin's share is what the filter passes of it.
        auto misfitAt = [&](int32_t c, int32_t s, double rr) {
            double rg = 0.0, gg = 0.0;
            if (!passed_) {
                for (int32_t k = c - reach_; k <= c + reach_; ++k) rg += once(k) * t_->gridPower(int64_t(k - c) * kGrid - s);
                gg = t_->lobeSum(reach_, s);
            } else {
                for (int32_t k = c - reach_; k <= c + reach_; ++k) {
                    const double gk = t_->gridPower(int64_t(k - c) * kGrid - s) * gain(k);
                    rg += once(k) * gk;
                    gg += gk * gk;
                }
            }
            return gg > 0.0 && rg > 0.0 ? rr - rg * rg / gg : rr;
        };
        std::vector<double> err;
        int32_t best = 0, c = P, moved = 0;
        for (;;) {
            err.clear();
            best = 0;
            double rr = 0.0;
            for (int32_t k = c - reach_; k <= c + reach_; ++k) rr += once(k) * once(k);
            for (int32_t s = -kGrid; s <= kGrid; ++s) {
                err.push_back(misfitAt(c, s, rr));
                if (err.back() < err[size_t(best)]) best = int32_t(err.size()) - 1;
            }
            const int32_t dir = best == 0 ? -1 : best == 2 * kGrid ? 1 : 0;
            if (dir == 0 || moved * dir < 0 || !(err[size_t(best)] < err[size_t(kGrid)])) break;
            // Still falling towards a bin past the walk: the tone lies beyond it, not here.
            if (std::abs(moved + dir) > walk) {
                if (walk > 0) return std::nullopt;
                break;
            }
            c += dir;
            moved += dir;
        }
        return refined(once, variance, c, best, err);
    }

    // How many standard deviations the lobe's bins around the tone `found` place it away from f:
    // the root of how much further from explained one lobe at f leaves them than one at the
    // found frequency (each scaled by least squares), each bin over its variance, and over what
    // the found lobe leaves them per unknown left where that is more than their variances
    // expect (the lobe is then not all they hold). Where the misfit is a parabola in the
    // frequency this is the distance over Found::sigma; where it is not (a tone on a bin of a
    // window whose neighbours grow only as the square of its offset), the bins still tell what
    // the parabola's curvature at its vertex does not. A bin whose variance is 0 tells nothing.
    template <class Power, class Variance>
    double deviationsTo(Power&& power, Variance&& variance, const Found& found, double f) const {
        const int32_t c = int32_t(std::nearbyint(found.f));
        auto misfit = [&](double at) {
            double rg = 0.0, gg = 0.0, rr = 0.0;
            for (int32_t k = c - reach_; k <= c + reach_; ++k) {
                const double v = variance(k);
                if (!(v > 0.0)) continue;
                const double r = power(k), g = in(k, at);
                rg += r * g / v;
                gg += g * g / v;
                rr += r * r / v;
            }
            return gg > 0.0 && rg > 0.0 ? rr - rg * rg / gg : rr;
        };
        const double least = misfit(found.f), left = std::max(least / std::max(2 * reach_ - 1, 1), 1.0);
        return std::sqrt(std::max(misfit(f) - least, 0.0) / left);
    }

private:
    // The tone at the best of the grid's points around bin c: between them, the vertex of the
    // parabola through the best and its neighbours, whose curvature tells how well the frequency
    // is known.
    template <class Power, class Variance>
    std::optional<Found> refined(Power&& power, Variance&& variance, int32_t c, int32_t best, const std::vector<double>& err) const {
        constexpr int32_t kGrid = kLobeGrid;
        Found found{double(c) + double(best - kGrid) / kGrid, 1.0, 0.0};
        if (best > 0 && best + 1 < int32_t(err.size())) {
            const double a = err[size_t(best) - 1], b = err[size_t(best)], e = err[size_t(best) + 1];
            const double den = a - 2.0 * b + e;
            if (den > 0.0) {
                found.f += 0.5 * (a - e) / den / kGrid;
                double noise = 0.0;
                for (int32_t k = c - reach_; k <= c + reach_; ++k) noise += variance(k);
                const double left = std::max(std::max(b, 0.0) / std::max(2 * reach_ - 1, 1), noise / (2 * reach_ + 1));
                found.sigma = std::sqrt(2.0 * left / (den * kGrid * kGrid));
            }
        }
        if (!std::isfinite(found.f) || !std::isfinite(found.sigma)) return std::nullopt;
        double rg = 0.0, gg = 0.0;
        for (int32_t k = c - reach_; k <= c + reach_; ++k) {
            const double gk = in(k, found.f);
            rg += power(k) * gk;
            gg += gk * gk;
        }
        found.top = gg > 0.0 ? std::max(rg / gg, 0.0) : 0.0;
        return found;
    }

    double gain(int64_t k) const { return passed_ && k >= 0 && k < n_ ? passed_[k] : 1.0; }

    std::shared_ptr<const WindowTransform> t_;
    int32_t reach_;
    const double* passed_;
    int64_t n_;
};

} // namespace tq::span_detail
