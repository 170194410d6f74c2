// Closed forms of sums of sinusoids over a record centred on its middle.
#include "engine/SinusoidGram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace tq {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

struct Sums {
    double D = 0.0, E = 0.0, F = 0.0;
};

// The sums from D(u) = sin(R u) / sin(u) at u = w / 2 and its derivatives, given sin and cos
// of u and of R u.
Sums sumsOfHalf(double su, double cu, double sn, double cn, double n) {
    Sums k;
    const double inverse = 1.0 / su;
    k.D = sn * inverse;
    const double dDu = (n * cn * su - sn * cu) * (inverse * inverse); // dD/du
    const double d2Du = (1.0 - n * n) * k.D - 2.0 * cu * dDu * inverse; // d2D/du2
    k.E = -dDu / 2.0;
    k.F = -d2Du / 4.0;
    return k;
}

// The sums over the record of cos(w t), t sin(w t) and t^2 cos(w t) (the sums of the odd
// products vanish: t runs symmetrically about 0). w = 2 pi m + d: the whole turns shift t by a
// phase of pi m (R - 1), a sign. From D(d) = sin(R d / 2) / sin(d / 2) and its derivatives, or
// near d = 0 from their series, where those lose their digits.
Sums sumsAt(double w, int32_t R) {
    const double m = std::nearbyint(w / kTwoPi), d = w - kTwoPi * m;
    const long long turns = std::llabs(static_cast<long long>(m)) * static_cast<long long>(R - 1);
    const double sign = (turns & 1) ? -1.0 : 1.0;
    const double n = double(R);
    Sums k;
    if (std::abs(d) * n < 1e-2) {
        const double s2 = n * (n * n - 1.0) / 12.0;                        // sum of t^2
        const double s4 = n * (n * n - 1.0) * (3.0 * n * n - 7.0) / 240.0; // sum of t^4
        k.D = n - d * d * s2 / 2.0;
        k.E = d * s2 - d * d * d * s4 / 6.0;
        k.F = s2 - d * d * s4 / 2.0;
    } else {
        const double u = d / 2.0;
        k = sumsOfHalf(std::sin(u), std::cos(u), std::sin(n * u), std::cos(n * u), n);
    }
    k.D *= sign;
    k.E *= sign;
    k.F *= sign;
    return k;
}

// Two frequencies whose sum or difference lies this many bins or more from a whole turn give
// their sums there from sines and cosines of their own halves: sin(w / 2) is then far enough
// from 0 that the angle sums lose no more digits than w's own rounding does.
constexpr double kFarBins = 2.0;

using Half = SinusoidGram::Half;
Half halfOf(double omega, int32_t R) {
    const double h = omega / 2.0;
    return {std::sin(h), std::cos(h), std::sin(double(R) * h), std::cos(double(R) * h)};
}

// The sums at w = omega_a + sign omega_b (sign 1 or -1).
Sums sumsOfPair(double oa, double ob, const Half& a, const Half& b, double sign, int32_t R) {
    const double w = oa + sign * ob, d = w - kTwoPi * std::nearbyint(w / kTwoPi);
    if (std::abs(d) * double(R) < kFarBins * kTwoPi) return sumsAt(w, R);
    const double su = a.s * b.c + sign * a.c * b.s, cu = a.c * b.c - sign * a.s * b.s;
    const double sn = a.sn * b.cn + sign * a.cn * b.sn, cn = a.cn * b.cn - sign * a.sn * b.sn;
    return sumsOfHalf(su, cu, sn, cn, double(R));
}

// The sum of t^k cos(w t + psi) (or sin) from the sums at w and cos psi, sin psi.
double fromSums(const Sums& q, int k, bool sine, double cp, double sp) {
    switch (k) {
    case 0: return q.D * (sine ? sp : cp);
    case 1: return q.E * (sine ? cp : -sp);
    default: return q.F * (sine ? sp : cp);
    }
}

} // namespace

SinusoidGram::SinusoidGram(std::vector<Sinusoid> sinusoids, int32_t R) : s_(std::move(sinusoids)), R_(R) {
    for (const Sinusoid& s : s_) {
        cos_.push_back(std::cos(s.phi));
        sin_.push_back(std::sin(s.phi));
    }
    makeHalves({});
}

// The halves of s_ over R_, those of a sinusoid of the same frequency in `was` (over the same R)
// taken from halves_, which holds them for `was`.
void SinusoidGram::makeHalves(const std::vector<Sinusoid>& was) {
    std::vector<double>& out = halvesWere_;
    out.resize(4 * s_.size());
    for (size_t i = 0; i < s_.size(); ++i) {
        size_t j = 0;
        while (j < was.size() && !(4 * j + 3 < halves_.size() && was[j].omega == s_[i].omega)) ++j;
        if (j < was.size()) std::copy(halves_.begin() + std::ptrdiff_t(4 * j), halves_.begin() + std::ptrdiff_t(4 * j + 4), out.begin() + std::ptrdiff_t(4 * i));
        else {
            const Half h = halfOf(s_[i].omega, R_);
            out[4 * i] = h.s;
            out[4 * i + 1] = h.c;
            out[4 * i + 2] = h.sn;
            out[4 * i + 3] = h.cn;
        }
    }
    halves_.swap(out);
}

void SinusoidGram::reset(const std::vector<Sinusoid>& sinusoids, int32_t R) {
    // Where each new sinusoid was among the filled ones (SIZE_MAX: nowhere).
    const size_t n = sinusoids.size(), oldWidth = 4 * s_.size();
    std::vector<size_t>& from = from_;
    from.assign(n, SIZE_MAX);
    bool any = false;
    size_t last = 0;
    auto was = [&](size_t j, size_t i) { return j < s_.size() && j < filled_.size() && filled_[j] && s_[j] == sinusoids[i]; };
    for (size_t i = 0; i < n && R == R_; ++i) {
        // Mostly in the same place as before: that is looked at first.
        if (was(i, i)) from[i] = i;
        for (size_t j = 0; j < s_.size() && from[i] == SIZE_MAX; ++j)
            if (was(j, i)) from[i] = j;
        // A pair's products are made from its first sinusoid and its second: a sinusoid kept
        // before one that came before it is made again, so that each pair's values are those a
        // gram made afresh gives.
        if (from[i] != SIZE_MAX && any && from[i] < last) from[i] = SIZE_MAX;
        if (from[i] != SIZE_MAX) last = from[i];
        any = any || from[i] != SIZE_MAX;
    }
    // Where each kept sinusoid keeps its place among as many as before, its products are where
    // they were (a step that moves some sinusoids keeps the others so): nothing moves.
    bool inPlace = n == s_.size() && basis_.size() == 16 * n * n;
    for (size_t i = 0; i < n && inPlace; ++i) inPlace = from[i] == SIZE_MAX || from[i] == i;
    filled_.assign(n, 0);
    if (any && inPlace)
        for (size_t i = 0; i < n; ++i) filled_[i] = from[i] != SIZE_MAX;
    else if (any) {
        // Their products moved to their new places.
        // (The products of a sinusoid not made yet are not read.)
        was_.swap(basis_);
        basis_.resize(16 * n * n);
        const size_t width = 4 * n;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n && from[i] != SIZE_MAX; ++j) {
                if (from[j] == SIZE_MAX) continue;
                for (size_t e = 0; e < 4; ++e)
                    for (size_t f = 0; f < 4; ++f)
                        basis_[(4 * i + e) * width + 4 * j + f] = was_[(4 * from[i] + e) * oldWidth + 4 * from[j] + f];
            }
        for (size_t i = 0; i < n; ++i) filled_[i] = from[i] != SIZE_MAX;
    }
    before_.clear();
    if (R == R_) before_.swap(s_);
    s_.assign(sinusoids.begin(), sinusoids.end());
    R_ = R;
    makeHalves(before_);
    cos_.clear();
    sin_.clear();
    for (const Sinusoid& s : s_) {
        cos_.push_back(std::cos(s.phi));
        sin_.push_back(std::sin(s.phi));
    }
    made_.assign(filled_.begin(), filled_.end());
}

namespace {

// A term's place among the basis terms: four a sinusoid, t^k cos and t^k sin for k 0 and 1.
size_t basisOf(const SinusoidTerm& t) { return size_t(t.of) * 4 + size_t(t.k) * 2 + (t.sine ? 1 : 0); }

} // namespace

// cos A cos B = (cos(A - B) + cos(A + B)) / 2, sin A sin B = (cos(A - B) - cos(A + B)) / 2,
// cos A sin B = (sin(A + B) - sin(A - B)) / 2, sin A cos B = (sin(A + B) + sin(A - B)) / 2;
// with A = omega_i t + phi_i and B = omega_j t + phi_j, A - B and A + B are sinusoids of
// frequencies omega_i -/+ omega_j and phases phi_i -/+ phi_j.
void SinusoidGram::makeBasis() {
    const size_t n = s_.size(), width = 4 * n;
    std::vector<Half>& half = half_;
    half.clear();
    for (size_t i = 0; i < n; ++i) half.push_back({halves_[4 * i], halves_[4 * i + 1], halves_[4 * i + 2], halves_[4 * i + 3]});
    basis_.resize(width * width);
    filled_.resize(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!made_[i]) continue;
        for (size_t j = i; j < n; ++j) {
            if (!made_[j] || (filled_[i] && filled_[j])) continue;
            const Sums dq = sumsOfPair(s_[i].omega, s_[j].omega, half[i], half[j], -1.0, R_),
                       sq = sumsOfPair(s_[i].omega, s_[j].omega, half[i], half[j], 1.0, R_);
            // cos and sin of the phases' difference and sum.
            const double cd = cos_[i] * cos_[j] + sin_[i] * sin_[j], sd = sin_[i] * cos_[j] - cos_[i] * sin_[j];
            const double cs = cos_[i] * cos_[j] - sin_[i] * sin_[j], ss = sin_[i] * cos_[j] + cos_[i] * sin_[j];
            // The sums of t^k times the cosine and the sine of the difference and of the sum,
            // for k 0 to 2, made once for the sixteen products.
            double dc[3], ds[3], sc[3], sn[3];
            for (int k = 0; k < 3; ++k) {
                dc[k] = fromSums(dq, k, false, cd, sd);
                ds[k] = fromSums(dq, k, true, cd, sd);
                sc[k] = fromSums(sq, k, false, cs, ss);
                sn[k] = fromSums(sq, k, true, cs, ss);
            }
            for (size_t e = 0; e < 4; ++e)
                for (size_t f = 0; f < 4; ++f) {
                    const int k = int(e / 2 + f / 2);
                    const bool xs = e % 2 == 1, ys = f % 2 == 1;
                    double v;
                    if (!xs && !ys) v = dc[k] + sc[k];
                    else if (xs && ys) v = dc[k] - sc[k];
                    else if (!xs) v = sn[k] - ds[k];
                    else v = sn[k] + ds[k];
                    basis_[(4 * i + e) * width + 4 * j + f] = basis_[(4 * j + f) * width + 4 * i + e] = v / 2.0;
                }
        }
    }
    filled_.assign(made_.begin(), made_.end());
}

void SinusoidGram::forget() {
    s_.clear();
    halves_.clear();
    filled_.clear();
    made_.clear();
}

void SinusoidGram::productsOf(const std::vector<SinusoidColumn>& cols, std::vector<double>& G) {
    const size_t n = s_.size(), width = 4 * n, p = cols.size();
    // The products of every term of the sinusoids the columns use, made once for all the calls
    // that use no others.
    bool made = made_.size() == n;
    made_.resize(n, 0);
    for (const SinusoidColumn& c : cols)
        for (const SinusoidTerm& t : c) {
            made = made && made_[size_t(t.of)];
            made_[size_t(t.of)] = 1;
        }
    if (!made) makeBasis();
    // Each column's terms as their coefficients and places among the basis terms.
    std::vector<size_t>& first = first_;
    std::vector<std::pair<double, size_t>>& terms = terms_;
    first.assign(p + 1, 0);
    terms.clear();
    for (size_t a = 0; a < p; ++a) {
        for (const SinusoidTerm& x : cols[a]) terms.push_back({x.coef, basisOf(x)});
        first[a + 1] = terms.size();
    }
    // A column of several terms has its sums with every basis term made once: with[t] = sum over
    // its terms y of coef_y B[t][y], in the order of its terms, as each of its products takes it
    // (B is symmetric: they are read along the terms' rows).
    with_.resize(p * width);
    for (size_t b = 0; b < p; ++b) {
        if (first[b + 1] - first[b] < 2) continue;
        double* w = &with_[b * width];
        std::fill(w, w + width, 0.0);
        for (size_t y = first[b]; y < first[b + 1]; ++y) {
            const double c = terms[y].first, *row = &basis_[terms[y].second * width];
            for (size_t t = 0; t < width; ++t) w[t] += c * row[t];
        }
    }
    for (size_t a = 0; a < p; ++a) {
        const size_t xa = first[a], xb = first[a + 1];
        if (xb - xa == 1) {
            // A column of one term: its products are read along its basis row.
            const double ca = terms[xa].first;
            const double* row = &basis_[terms[xa].second * width];
            for (size_t b = a; b < p; ++b) {
                const size_t y = first[b];
                double v;
                if (first[b + 1] - y == 1) v = 0.0 + terms[y].first * row[terms[y].second];
                else if (first[b + 1] > y) v = with_[b * width + terms[xa].second];
                else v = 0.0;
                G[a * p + b] = 0.0 + ca * v;
            }
            continue;
        }
        for (size_t b = a; b < p; ++b) {
            double total = 0.0;
            if (first[b + 1] - first[b] == 1) {
                const double cb = terms[first[b]].first;
                const size_t tb = terms[first[b]].second;
                for (size_t x = xa; x < xb; ++x) total += terms[x].first * (0.0 + cb * basis_[terms[x].second * width + tb]);
            } else if (first[b + 1] > first[b]) {
                const double* w = &with_[b * width];
                for (size_t x = xa; x < xb; ++x) total += terms[x].first * w[terms[x].second];
            }
            G[a * p + b] = total;
        }
    }
}

} // namespace tq
