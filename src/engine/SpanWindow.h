#pragma once
// What the span analysis knows of the window a spectrum was weighted with: its transform at any
// offset, the leakage a tone leaves in every bin, and its main lobe, with which the one tone that
// best explains a run of bins is found.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/SpanAnalysis.h"

namespace tq::span_detail {

// The transform of the window at d bins: sum of w(i) e^(-2 pi i d i / N).
std::complex<double> TransformAt(const std::vector<double>& w, double d);

// The leakage of a tone at f0 bins: for every bin k below H the power a tone of amplitude 1
// leaves there through the window, in the units of the bin powers, as the sum of the powers of
// its two halves (at f0 and at -f0), and the most by which the two halves beating together can
// move it. Empty when the window's weights are not those of the spectrum's transform length.
struct Leakage {
    double f = 0.0;
    std::vector<double> power, beat;
};
Leakage LeakageOf(const WindowShape& w, double f0, int32_t H);

// The window's main lobe, |W(d)|^2 / |W(0)|^2 at d = j / kLobeSteps bins from 0 out to kLobeReach
// bins past the lobe's half-width (at most kWidestLobe): kept from one analysis to the next while
// the window's weights are the same.
constexpr int32_t kLobeSteps = 32;
constexpr int32_t kLobeReach = 2;
constexpr int32_t kWidestLobe = 8;
const std::vector<double>& LobeTable(const WindowShape& w);

// One tone found in a main lobe: its frequency in bins with its standard deviation, and its
// power at the top of its lobe.
struct Found {
    double f = 0.0;
    double sigma = 0.0;
    double top = 0.0;
};

// The main lobe of the window: the power a tone leaves d bins from it, as a part of its top, and
// the one tone that best explains a run of bin powers.
class Lobe {
public:
    explicit Lobe(const WindowShape& w) : g_(LobeTable(w)), reach_(std::min(w.lobe, kWidestLobe)) {}
    bool known() const { return g_.size() >= 2; }
    double at(double d) const {
        const double x = std::abs(d) * kLobeSteps;
        const size_t j = size_t(x);
        if (j + 1 >= g_.size()) return 0.0;
        return g_[j] + (x - double(j)) * (g_[j + 1] - g_[j]);
    }
    // The tone within a bin of bin P whose lobe, scaled by least squares, leaves the least of
    // power(k) over the bins of the lobe around P; its frequency's deviation from what the fit
    // leaves (at least the variance(k) of the bins' noise) and how fast that grows away from it.
    // None without the window's weights.
    template <class Power, class Variance>
    std::optional<Found> fit(Power&& power, Variance&& variance, int32_t P) const {
        if (!known()) return std::nullopt;
        auto misfit = [&](double f, double* top) {
            double rg = 0.0, gg = 0.0, rr = 0.0;
            for (int32_t k = P - reach_; k <= P + reach_; ++k) {
                const double r = power(k), gk = at(double(k) - f);
                rg += r * gk;
                gg += gk * gk;
                rr += r * r;
            }
            if (top) *top = gg > 0.0 ? std::max(rg / gg, 0.0) : 0.0;
            return gg > 0.0 && rg > 0.0 ? rr - rg * rg / gg : rr;
        };
        int32_t best = 0;
        std::vector<double> err;
        for (int32_t s = -kLobeSteps; s <= kLobeSteps; ++s) {
            err.push_back(misfit(double(P) + double(s) / kLobeSteps, nullptr));
            if (err.back() < err[size_t(best)]) best = int32_t(err.size()) - 1;
        }
        Found found{double(P) + double(best - kLobeSteps) / kLobeSteps, 1.0, 0.0};
        // Between the grid's points: the vertex of the parabola through the best and its
        // neighbours, whose curvature tells how well the frequency is known.
        if (best > 0 && best + 1 < int32_t(err.size())) {
            const double a = err[size_t(best) - 1], b = err[size_t(best)], c = err[size_t(best) + 1];
            const double den = a - 2.0 * b + c;
            if (den > 0.0) {
                found.f += 0.5 * (a - c) / den / kLobeSteps;
                double noise = 0.0;
                for (int32_t k = P - reach_; k <= P + reach_; ++k) noise += variance(k);
                const double left = std::max(std::max(b, 0.0) / std::max(2 * reach_ - 1, 1), noise / (2 * reach_ + 1));
                found.sigma = std::sqrt(2.0 * left / (den * kLobeSteps * kLobeSteps));
            }
        }
        if (!std::isfinite(found.f) || !std::isfinite(found.sigma)) return std::nullopt;
        misfit(found.f, &found.top);
        return found;
    }

private:
    const std::vector<double>& g_;
    int32_t reach_;
};

} // namespace tq::span_detail
