// What held maxima add to a steady tone's bins: each trace holds the tone and its own noise, and
// the largest of their sums stands above the tone by more than the noise the bins beside it hold.
// And the noise level the tones' leakage stands on: in held spectra the traces' count from the
// noise bins' spread, and the level under the lift the leakage gives the held maxima.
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

double heldMean(int traces) {
    double h = 0.0;
    for (int i = 1; i <= traces; ++i) h += 1.0 / i;
    return h;
}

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

namespace {

// How many traces the held noise powers `y` are the largest of: the variance of the largest of
// T exponential powers is the sum of 1/i^2 (i <= T) times the square of one's mean, and its mean
// the harmonic number times that mean, so the ratio of the variance to the square of the mean
// falls as T grows (1 for one trace, 0.21 for eight). The count whose ratio lies nearest.
int heldTraces(const std::vector<std::pair<double, double>>& xy) {
    double s = 0.0, ss = 0.0;
    for (const auto& [x, y] : xy) {
        s += y;
        ss += y * y;
    }
    const double n = double(xy.size()), m = s / n, ratio = (ss / n - m * m) / (m * m);
    if (!(m > 0.0) || !std::isfinite(ratio)) return 1;
    double squares = 1.0, mean = heldMean(1);
    for (int t = 1; t < kMostHeld; ++t) {
        const double next = squares + 1.0 / (double(t + 1) * (t + 1)), nextMean = mean + 1.0 / (t + 1);
        const double here = squares / (mean * mean), there = next / (nextMean * nextMean);
        if (ratio >= 0.5 * (here + there)) return t;
        squares = next;
        mean = nextMean;
    }
    return kMostHeld;
}

// The half of the noise bins `xy` with the least leakage (at least kFewestNoiseBins of them).
const std::vector<std::pair<double, double>>& quietest(const std::vector<std::pair<double, double>>& xy) {
    static thread_local std::vector<std::pair<double, double>> quiet; // its room kept from one pass to the next
    quiet = xy;
    const size_t half = std::max<size_t>(quiet.size() / 2, std::min<size_t>(quiet.size(), kFewestNoiseBins));
    std::nth_element(quiet.begin(), quiet.begin() + std::ptrdiff_t(half - 1), quiet.end());
    quiet.resize(half);
    return quiet;
}

} // namespace

SpanPasses::Level SpanPasses::level(const SpectrumAnalysis& a, bool held) const {
    // The bins themselves only for the held level.
    static thread_local std::vector<std::pair<double, double>> xy; // its room kept from one pass to the next
    xy.clear();
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, syy = 0.0;
    int32_t n = 0;
    for (int64_t k = a.dc.hi + 1; k < H_; ++k) {
        if (!noiseBin(k, a)) continue;
        const double x = model(k, nullptr), y = rest(k);
        if (held) xy.push_back({x, y});
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        ++n;
    }
    if (n > 0) {
        const double mx = sx / n, my = sy / n, vxx = sxx / n - mx * mx;
        const double slope = vxx > 0.0 ? (sxy / n - mx * my) / vxx : 0.0;
        const double floor = std::max(my - std::clamp(slope, 0.0, kHeldLift) * mx, bins_.rounding());
        if (!held || n < kFewestNoiseBins) return {floor, n, floor};
        // The traces' count from the spread of the half of the noise bins with the least leakage.
        const int traces = heldTraces(quietest(xy));
        const double middle = heldLevel(xy, my, mx, floor, traces);
        if (slope < 0.0) return {floor, n, middle, traces};
        // The slope's standard deviation: what the bins leave beyond the line, over the spread of
        // the leakage among them.
        const double left = std::max(syy / n - my * my - slope * slope * vxx, 0.0);
        const double spread = vxx > 0.0 ? std::sqrt(left * w_.spread / (double(n) * vxx)) : HUGE_VAL;
        return {floor, n, floor, traces, heldLiftUntold(slope, spread, mx, my, middle, floor)};
    }
    // No noise bin: the free bins with the least leakage.
    std::vector<std::pair<double, double>> free; // leakage, what is left beyond it
    for (int64_t k = a.dc.hi + 1; k < H_; ++k) {
        if (!isFree(k) || !(bins_.passed(k) >= 1.0)) continue;
        free.push_back({model(k, nullptr) + beat(k), rest(k)});
    }
    double sum = 0.0;
    const size_t m = std::max<size_t>(free.size() / kQuietest, std::min<size_t>(free.size(), kFewestNoiseBins));
    if (m > 0) std::nth_element(free.begin(), free.begin() + std::ptrdiff_t(m - 1), free.end());
    for (size_t i = 0; i < m; ++i) sum += free[i].second;
    const double floor = std::max(m > 0 ? sum / double(m) : 0.0, bins_.rounding());
    return {floor, 0, floor};
}

double SpanPasses::heldLevel(const std::vector<std::pair<double, double>>& xy, double my, double mx, double floor, int traces) const {
    const double h = heldMean(traces);
    // A bin's leakage x lifts the largest of the traces' powers by about (h - 1) x beyond it
    // where x is small beside one trace's noise, less as it grows.
    const double one = std::max(floor / h, bins_.rounding());
    double lift = 0.0;
    for (const auto& [x, y] : xy) lift += x * (h - 1.0) / (1.0 + kLiftFade * x / one);
    return std::max(my - 0.5 * std::min(lift / double(xy.size()), kHeldLift * mx), bins_.rounding());
}

} // namespace tq::span_passes
