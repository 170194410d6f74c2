// What a tone inside the fundamental's main lobe leaves in the held bins once the fundamental's
// top, frequency and held lift have been fitted to them: the least such tone the bins show.
#include "engine/SpanPasses.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace tq::span_passes {

namespace {

// Weighted inner product over the lobe's bins.
double dot(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& w) {
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i) s += w[i] * a[i] * b[i];
    return s;
}

// The columns made orthonormal under the weights, in place (Gram-Schmidt).
void orthogonalise(std::vector<std::vector<double>>& basis, const std::vector<double>& w) {
    for (size_t j = 0; j < basis.size(); ++j) {
        for (size_t i = 0; i < j; ++i) {
            const double c = dot(basis[j], basis[i], w);
            for (size_t k = 0; k < basis[j].size(); ++k) basis[j][k] -= c * basis[i][k];
        }
        const double n = std::sqrt(dot(basis[j], basis[j], w));
        for (double& x : basis[j]) x = n > 0.0 ? x / n : 0.0;
    }
}

// v less its weighted least-squares fit on the orthonormal columns.
std::vector<double> residual(std::vector<double> v, const std::vector<std::vector<double>>& basis, const std::vector<double>& w) {
    for (const std::vector<double>& b : basis) {
        const double c = dot(v, b, w);
        for (size_t k = 0; k < v.size(); ++k) v[k] -= c * b[k];
    }
    return v;
}

} // namespace

double SpanPasses::lobeBeat(const Known& t) const {
    // A tone placed in or beside the lobe leaves its own misfit there, which no one tone tells.
    if (!tr_->known() || !t.inModel() || !(t.a2 > 0.0) || crowded(t)) return 0.0;
    const int32_t c = int32_t(std::nearbyint(t.f));
    std::vector<int64_t> ks;
    std::vector<double> e, w;
    // The columns the fundamental's own fit moves: its top, its frequency, and its held lift
    // (the largest of the held traces' beating with the noise, as the root of its leakage).
    std::vector<std::vector<double>> basis(3);
    for (int64_t k = std::max(c - 2 * L_ - 1, 0); k <= std::min(c + 2 * L_ + 1, H_ - 1); ++k) {
        if (bins_.owner(k) != t.owner || byHidden(k) || !(bins_.passed(k) > 0.0)) continue;
        const double g = gp(t, k);
        // The held lift is a column of the fit, so not a slack here.
        const double spread = std::sqrt(variance(k, bg_)) + kShapeError * bins_.p(k) + modelError(k, &t) + beat(k) + beatsOthers(k, t);
        if (!(spread > 0.0)) return 0.0;
        ks.push_back(k);
        e.push_back(bins_.p(k) - bg_ * bins_.passed(k) - model(k, nullptr));
        w.push_back(1.0 / (spread * spread));
        basis[0].push_back(g);
        basis[1].push_back((tr_->power(double(k) - t.f - kRatioStep) - tr_->power(double(k) - t.f + kRatioStep)) * bins_.passed(k));
        basis[2].push_back(std::sqrt(std::max(g, 0.0)));
    }
    if (ks.size() <= basis.size() + 1) return 0.0;
    orthogonalise(basis, w);
    const std::vector<double> r = residual(e, basis, w);
    // What is left over the bins, each over its spread, is a chi-square of as many degrees as
    // bins beyond the columns: its point kDeviations standard deviations out (Wilson-Hilferty).
    const double dof = double(ks.size() - basis.size()), h = 2.0 / (9.0 * dof);
    const double left = dot(r, r, w), bound = dof * std::pow(1.0 - h + kDeviations * std::sqrt(h), 3.0);
    if (!(left > bound)) return 0.0;
    // A tone at offset d with top s leaves s g_d(k) in bin k and beats with the fundamental by
    // b sqrt(g(k) g_d(k)), |b| at most 2 sqrt(a2 s), one phase over the whole main lobe. Its
    // least top is the least s on a grid for which some such b brings what is left within the
    // bound, at the offset that needs least; the grid's step below it, so never more than it.
    // A tone beyond the main lobe, whose bins these reach, that leaves it as well is what the
    // spur search is for: then nothing need lie inside.
    double least = HUGE_VAL;
    bool outside = false;
    const double reach = double(2 * L_ + 1);
    std::vector<double> q(ks.size()), v(ks.size());
    for (double d = -reach; d <= reach; d += kLobeBeatStep) {
        const bool in = std::abs(d) <= double(L_);
        const double angle = std::numbers::pi * d * double(tr_->n() - 1) / double(tr_->n());
        const std::complex<double> turn(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < ks.size(); ++i) {
            v[i] = std::max(tr_->power(double(ks[i]) - t.f - d), 0.0) * bins_.passed(ks[i]);
            // W(x) W*(x - d) turns by pi d (N-1)/N whatever x: the rest is the two lobes' real
            // shapes, each sign, so the beating changes sign across a null of either.
            const std::complex<double> z = tr_->at(double(ks[i]) - t.f) * std::conj(tr_->at(double(ks[i]) - t.f - d)) * turn;
            q[i] = z.real() * bins_.passed(ks[i]);
        }
        const std::vector<double> u = residual(q, basis, w), o = residual(v, basis, w);
        const double uu = dot(u, u, w), ru = dot(r, u, w), ou = dot(o, u, w), oo = dot(o, o, w), ro = dot(r, o, w);
        if (!(uu > 0.0)) continue;
        for (double s = t.a2 * kLobeBeatLeast; s < (in ? std::min(least, t.a2) : t.a2); s *= kLobeBeatGrid) {
            const double most = 2.0 * std::sqrt(t.a2 * s), b = std::clamp((ru - s * ou) / uu, -most, most);
            // What is left: |r - s o - b u|^2.
            const double rest = left - 2.0 * s * ro - 2.0 * b * ru + s * s * oo + 2.0 * s * b * ou + b * b * uu;
            if (rest <= bound) {
                if (in) least = std::min(least, s / kLobeBeatGrid);
                else outside = true;
                break;
            }
        }
    }
    return std::isfinite(least) && !outside ? least * enbw_ : 0.0;
}

} // namespace tq::span_passes
