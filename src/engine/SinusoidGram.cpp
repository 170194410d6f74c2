// Closed forms of sums of sinusoids over a record centred on its middle.
#include "engine/SinusoidGram.h"

#include <cmath>
#include <cstdlib>

namespace tq {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

struct Sums {
    double D = 0.0, E = 0.0, F = 0.0;
};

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
        const double u = d / 2.0, su = std::sin(u), cu = std::cos(u), sn = std::sin(n * u), cn = std::cos(n * u);
        k.D = sn / su;
        const double dDu = (n * cn * su - sn * cu) / (su * su);       // dD/du
        const double d2Du = (1.0 - n * n) * k.D - 2.0 * cu * dDu / su; // d2D/du2
        k.E = -dDu / 2.0;
        k.F = -d2Du / 4.0;
    }
    k.D *= sign;
    k.E *= sign;
    k.F *= sign;
    return k;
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

double SumOfSinusoid(int k, bool sine, double omega, double phi, int32_t R) {
    return fromSums(sumsAt(omega, R), k, sine, std::cos(phi), std::sin(phi));
}

SinusoidGram::SinusoidGram(std::vector<Sinusoid> sinusoids, int32_t R) : s_(std::move(sinusoids)), R_(R) {
    for (const Sinusoid& s : s_) {
        cos_.push_back(std::cos(s.phi));
        sin_.push_back(std::sin(s.phi));
    }
    cache_.resize(s_.size() * s_.size() * 2);
    known_.assign(cache_.size(), 0);
}

const SinusoidGram::Kernels& SinusoidGram::kernels(int i, int j, bool sum) {
    const size_t at = (size_t(i) * s_.size() + size_t(j)) * 2 + (sum ? 1 : 0);
    if (!known_[at]) {
        const Sums q = sumsAt(sum ? s_[size_t(i)].omega + s_[size_t(j)].omega : s_[size_t(i)].omega - s_[size_t(j)].omega, R_);
        cache_[at] = {q.D, q.E, q.F};
        known_[at] = 1;
    }
    return cache_[at];
}

// cos A cos B = (cos(A - B) + cos(A + B)) / 2, sin A sin B = (cos(A - B) - cos(A + B)) / 2,
// cos A sin B = (sin(A + B) - sin(A - B)) / 2, sin A cos B = (sin(A + B) + sin(A - B)) / 2.
double SinusoidGram::termProduct(const SinusoidTerm& x, const SinusoidTerm& y) {
    const int k = x.k + y.k;
    const size_t a = size_t(x.of), b = size_t(y.of);
    const Kernels& dk = kernels(x.of, y.of, false);
    const Kernels& sk = kernels(x.of, y.of, true);
    const Sums dq{dk.D, dk.E, dk.F}, sq{sk.D, sk.E, sk.F};
    // cos and sin of the phases' difference and sum.
    const double cd = cos_[a] * cos_[b] + sin_[a] * sin_[b], sd = sin_[a] * cos_[b] - cos_[a] * sin_[b];
    const double cs = cos_[a] * cos_[b] - sin_[a] * sin_[b], ss = sin_[a] * cos_[b] + cos_[a] * sin_[b];
    double v;
    if (!x.sine && !y.sine) v = fromSums(dq, k, false, cd, sd) + fromSums(sq, k, false, cs, ss);
    else if (x.sine && y.sine) v = fromSums(dq, k, false, cd, sd) - fromSums(sq, k, false, cs, ss);
    else if (!x.sine) v = fromSums(sq, k, true, cs, ss) - fromSums(dq, k, true, cd, sd);
    else v = fromSums(sq, k, true, cs, ss) + fromSums(dq, k, true, cd, sd);
    return x.coef * y.coef * v / 2.0;
}

double SinusoidGram::sumOfProducts(const SinusoidColumn& a, const SinusoidColumn& b) {
    double total = 0.0;
    for (const SinusoidTerm& x : a)
        for (const SinusoidTerm& y : b) total += termProduct(x, y);
    return total;
}

} // namespace tq
