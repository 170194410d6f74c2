// A spur beside Nyquist: a real tone there and its image beyond Nyquist (at N - f) share the
// bins below it, their two halves beating at an angle the tone's phase fixes.
#include "engine/SpanPasses.h"

#include <array>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace tq::span_passes {

namespace {

// The angles tried a turn before the best is refined between its neighbours.
constexpr int kAngles = 16;

// The weighted sums of the products of the bins' powers y and of four columns: the two halves'
// leakage (at f and at -f) as each bin passes it (g), the real and imaginary parts of their
// product (r, i: what they beat by at angle a is g + r cos a - i sin a), and a floor of its own
// (the floor the search stood on may lie off), with that floor's column taken out of the rest.
struct HalvesSums {
    double yy = 0, yg = 0, yr = 0, yi = 0, gg = 0, rr = 0, ii = 0, gr = 0, gi = 0, ri = 0;

    HalvesSums(const std::vector<double>& y, const std::vector<double>& wt, const std::vector<double>& pass,
               const std::vector<std::complex<double>>& up, const std::vector<std::complex<double>>& down) {
        double q = 0, yq = 0, gq = 0, rq = 0, iq = 0;
        for (size_t k = 0; k < y.size(); ++k) {
            const std::complex<double> z = 2.0 * up[k] * std::conj(down[k]) * pass[k];
            const double w = wt[k], p = pass[k], g = (std::norm(up[k]) + std::norm(down[k])) * p;
            q += w * p * p;
            yq += w * y[k] * p;
            gq += w * g * p;
            rq += w * z.real() * p;
            iq += w * z.imag() * p;
            yy += w * y[k] * y[k];
            yg += w * y[k] * g;
            yr += w * y[k] * z.real();
            yi += w * y[k] * z.imag();
            gg += w * g * g;
            rr += w * z.real() * z.real();
            ii += w * z.imag() * z.imag();
            gr += w * g * z.real();
            gi += w * g * z.imag();
            ri += w * z.real() * z.imag();
        }
        if (!(q > 0.0)) return;
        yy -= yq * yq / q, yg -= yq * gq / q, yr -= yq * rq / q, yi -= yq * iq / q;
        gg -= gq * gq / q, rr -= rq * rq / q, ii -= iq * iq / q;
        gr -= gq * rq / q, gi -= gq * iq / q, ri -= rq * iq / q;
    }

    // What one top at angle a leaves (all of it where the fit takes no top).
    double misfit(double a) const { return misfit(std::cos(a), std::sin(a)); }
    double misfit(double c, double s) const {
        const double ym = yg + c * yr - s * yi;
        const double mm = gg + c * c * rr + s * s * ii + 2.0 * (c * gr - s * gi - c * s * ri);
        return ym > 0.0 && mm > 0.0 ? yy - ym * ym / mm : yy;
    }

    // The least over the angles: the best of kAngles, refined at the vertex of the parabola
    // through it and its neighbours.
    double least() const {
        constexpr double kStep = 2.0 * M_PI / kAngles;
        static const std::array<std::pair<double, double>, kAngles> turns = [] {
            std::array<std::pair<double, double>, kAngles> t{};
            for (int j = 0; j < kAngles; ++j) t[size_t(j)] = {std::cos(j * kStep), std::sin(j * kStep)};
            return t;
        }();
        double e[kAngles];
        int best = 0;
        for (int j = 0; j < kAngles; ++j) {
            e[j] = misfit(turns[size_t(j)].first, turns[size_t(j)].second);
            if (e[j] < e[best]) best = j;
        }
        const double a = e[(best + kAngles - 1) % kAngles], b = e[best], c = e[(best + 1) % kAngles];
        const double den = a - 2.0 * b + c;
        if (!(den > 0.0)) return b;
        return std::min(b, misfit((best + 0.5 * (a - c) / den) * kStep));
    }
};

} // namespace

bool SpanPasses::placeBesideImage(Known& c, int32_t k, int32_t low, double fl) const {
    const double edge = double(tr_->n()) / 2.0;
    if (!tr_->known() || double(k + L_ + 1) < edge) return false;
    // The bins below the peak over twice the main lobe and two, those no known tone but a spur
    // holds (another spur's lobe there is in the model).
    std::vector<int64_t> ks;
    std::vector<double> y, wt, pass;
    for (int64_t j = std::max<int64_t>(low + 1, k - 2 * L_ - 2); j < H_; ++j) {
        const double v = variance(j, fl);
        if (!(isFree(j) || bins_.owner(j) >= kSpur) || !(v > 0.0)) continue;
        ks.push_back(j);
        y.push_back(rest(j) - fl * bins_.passed(j));
        wt.push_back(1.0 / v);
        pass.push_back(bins_.passed(j));
    }
    // Four unknowns (the top, the floor, the frequency and the angle), and one bin to judge them.
    if (ks.size() < 5) return false;
    const int64_t first = ks.front(), count = ks.back() - first + 1;
    std::vector<std::complex<double>> up(static_cast<size_t>(count)), down(static_cast<size_t>(count)), u(ks.size()),
        d(ks.size());
    auto misfitAt = [&](double f) {
        tr_->values(double(first) - f, int32_t(count), up.data());
        tr_->values(double(first) + f, int32_t(count), down.data());
        for (size_t i = 0; i < ks.size(); ++i) {
            u[i] = up[size_t(ks[i] - first)];
            d[i] = down[size_t(ks[i] - first)];
        }
        return HalvesSums(y, wt, pass, u, d).least();
    };
    // From a bin below the peak to Nyquist in eighths of a bin, then on either side of the best
    // in steps half as long each time, to a 512th of a bin.
    const double from = double(k) - 1.0;
    double best = c.f, least = HUGE_VAL;
    auto tryAt = [&](double f) {
        if (f < from || f > edge) return;
        const double m = misfitAt(f);
        if (m < least) {
            least = m;
            best = f;
        }
    };
    for (double f = from; f < edge + 0.0625; f += 0.125) tryAt(std::min(f, edge));
    if (!(least < HUGE_VAL)) return false;
    for (double step = 0.0625; step >= 1.0 / 512.0; step /= 2.0) {
        const double at = best;
        tryAt(at - step);
        tryAt(at + step);
    }
    c.f = best;
    return true;
}

bool SpanPasses::halvesExplain(const Known& t) const {
    if (!tr_->known() || t.span.bins() == 0) return false;
    const int32_t first = t.span.lo, count = t.span.bins();
    std::vector<std::complex<double>> up(static_cast<size_t>(count)), down(static_cast<size_t>(count));
    tr_->values(double(first) - t.f, count, up.data());
    tr_->values(double(first) + t.f, count, down.data());
    auto rest = [&](int64_t k) { return bins_.p(k) - floor_ * bins_.passed(k) - model(k, &t); };
    // The two halves at angle a over bin k: their leakage as each passes it and their beating.
    auto halves = [&](int32_t i, double c, double s) {
        const int64_t k = first + i;
        const std::complex<double> u = up[size_t(i)], d = down[size_t(i)];
        const std::complex<double> z = 2.0 * u * std::conj(d);
        return (std::norm(u) + std::norm(d) + c * z.real() - s * z.imag()) * bins_.passed(k);
    };
    // As a harmonic's lobe at its place does (spursBeside), over the bins the harmonic owns.
    auto owns = [&](int64_t k) { return bins_.owner(k) == t.owner; };
    int32_t owned = 0;
    for (int32_t i = 0; i < count; ++i) owned += owns(first + i) ? 1 : 0;
    if (owned == 0) return false;
    double least = HUGE_VAL;
    for (int j = 0; j < 4 * kAngles; ++j) {
        const double c = std::cos(j * M_PI / (2 * kAngles)), s = std::sin(j * M_PI / (2 * kAngles));
        auto shape = [&](int64_t k) { return halves(int32_t(k - first), c, s); };
        double top = 0.0;
        least = std::min(least, beyondShape(t, owns, rest, shape, least, top));
    }
    return least <= double(owned);
}

} // namespace tq::span_passes
