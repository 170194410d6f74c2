// What held maxima add to a steady tone's bins: each trace holds the tone and its own noise, and
// the largest of their sums stands above the tone by more than the noise the bins beside it hold.
#include "engine/SpanPasses.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq::span_passes {

namespace {

// The mean of the largest of t standard normal values, for t = 1 .. kMostHeld.
std::array<double, kMostHeld> largestNormals() {
    std::array<double, kMostHeld> mean{};
    constexpr double kStep = 1.0 / 256, kReach = 9.0;
    for (int t = 1; t <= kMostHeld; ++t) {
        double sum = 0.0;
        for (double x = -kReach; x < kReach; x += kStep) {
            const double density = std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI);
            const double below = 0.5 * std::erfc(-x / std::sqrt(2.0));
            sum += x * t * density * std::pow(below, t - 1) * kStep;
        }
        mean[size_t(t - 1)] = sum;
    }
    return mean;
}

} // namespace

double heldToneLift(double seen, double one, int traces) {
    static const std::array<double, kMostHeld> largest = largestNormals();
    if (traces <= 1 || !(seen > 0.0) || !(one > 0.0)) return 0.0;
    // A trace's power in the bin is the tone's p and its beating with the noise, of standard
    // deviation sqrt(2 p n) (n one trace's noise there): the largest of T traces stands that
    // times the mean c of the largest of T standard normals above p, and about n beyond, which
    // is less than the T traces' noise alone (the harmonic number times n) that the background
    // takes off the bin already. (The largest of eight traces, a tone 20 dB over one trace's
    // noise: 19 times n above the background; this gives 19.1.) What the bin holds beyond the
    // background is then p + c sqrt(2 p n) - n, solved for p.
    const double c = largest[size_t(std::min(traces, kMostHeld) - 1)], b = c * std::sqrt(2.0 * one);
    const double root = 0.5 * (-b + std::sqrt(b * b + 4.0 * (seen + one)));
    return std::clamp(seen - root * root, 0.0, seen);
}

double heldLiftUntold(double slope, double spread, double mx, double my, double middle, double floor) {
    // The lift the held traces give over the mean leakage mx, as a slope: `middle` takes half of it.
    if (!(slope > kHeldLift) || !(mx > 0.0)) return 0.0;
    const double lift = 2.0 * (my - middle) / mx;
    return slope - lift < spread ? std::abs(middle - floor) : 0.0;
}

} // namespace tq::span_passes
