// The survey's model of what one sinusoid's columns take of components lying close together.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace survey {

// A sinusoid a sin(2 pi f t / n + phase) of a record of n samples as seen about the record's
// middle: its bin folded into 0 .. n/2 and its complex amplitude at sample n/2 (the sinusoid is
// the imaginary part of that amplitude times e^(2 pi i f (t - n/2) / n)).
struct Phasor {
    double at = 0;
    std::complex<double> z;
};

inline Phasor phasorOf(double bin, double amp, double phase, int n) {
    double m = std::fmod(bin, double(n));
    if (m < 0) m += n;
    double at = m, ph = phase;
    // Above n/2 the samples are those of n - m with the phase mirrored: sin(2 pi (n - m) t / n + pi - phase).
    if (m > n / 2.0) {
        at = n - m;
        ph = M_PI - phase;
    }
    return {at, std::polar(amp, std::fmod(ph + M_PI * at, 2 * M_PI))};
}

// What a fit of one sinusoid near `ref` (its amplitude, phase and a step of its frequency) makes
// of the sum of `parts` over the record: their envelope about ref, e(u) = sum of z e^(2 pi i
// (at - ref) u) for u from -1/2 to 1/2. All powers are mean squares of the envelope (a sinusoid's
// power is half of one).
struct EnvelopeFit {
    double total = 0;  // all of it: the parts' powers with their beating over the record
    double mean = 0;   // what the sinusoid's columns at ref take: the envelope's mean
    double step = 0;   // the frequency step a linearised fit takes, in bins
    double moving = 0; // what a moving amplitude explains beyond the mean and the step
};

inline EnvelopeFit envelopeOf(const std::vector<Phasor>& parts, double ref) {
    constexpr int kPoints = 300;
    std::vector<std::complex<double>> e(kPoints);
    std::vector<double> u(kPoints);
    EnvelopeFit out;
    std::complex<double> c0;
    for (int k = 0; k < kPoints; ++k) {
        u[size_t(k)] = (k + 0.5) / kPoints - 0.5;
        for (const Phasor& p : parts) e[size_t(k)] += p.z * std::polar(1.0, 2 * M_PI * (p.at - ref) * u[size_t(k)]);
        c0 += e[size_t(k)] / double(kPoints);
        out.total += std::norm(e[size_t(k)]) / kPoints;
    }
    out.mean = std::norm(c0);
    // The step: the residual along i u c0, the derivative of c0 e^(i d u) in d.
    double num = 0, den = 0;
    for (int k = 0; k < kPoints; ++k) {
        const std::complex<double> s(0.0, u[size_t(k)]);
        num += std::real(std::conj(s * c0) * (e[size_t(k)] - c0));
        den += std::norm(s * c0);
    }
    out.step = den > 0 ? num / den / (2 * M_PI) : 0.0;
    // A moving amplitude: what a constant, a line and a parabola over the record take of the
    // envelope, less the mean and the step.
    std::vector<std::vector<double>> basis;
    for (int power = 0; power <= 2; ++power) {
        std::vector<double> v(kPoints);
        for (int k = 0; k < kPoints; ++k) v[size_t(k)] = std::pow(u[size_t(k)], power);
        for (const std::vector<double>& q : basis) {
            double c = 0;
            for (int k = 0; k < kPoints; ++k) c += q[size_t(k)] * v[size_t(k)];
            for (int k = 0; k < kPoints; ++k) v[size_t(k)] -= c * q[size_t(k)];
        }
        double norm = 0;
        for (double x : v) norm += x * x;
        for (double& x : v) x /= std::sqrt(norm);
        basis.push_back(v);
    }
    double taken = 0;
    for (const std::vector<double>& q : basis) {
        std::complex<double> c;
        for (int k = 0; k < kPoints; ++k) c += q[size_t(k)] * e[size_t(k)];
        taken += std::norm(c);
    }
    out.moving = std::max(0.0, (taken - out.mean * kPoints - (den > 0 ? num * num / den : 0.0)) / kPoints);
    return out;
}

} // namespace survey
