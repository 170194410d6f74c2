#pragma once
// Records for the tests of the tone fit's rules: a sine, its harmonics where they fold, further
// components at bins of their own, an offset and Gaussian noise from a fixed seed, with the
// figures a test engineer's textbook gives them from the components themselves. Bins are those
// of the record (its N samples, 1 Hz a bin at a rate of N).
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/Readouts.h"

namespace tq::test {

struct ToneRecipe {
    std::string what;
    int window = 7;
    int n = 4096;
    double f0 = 400.3;
    double snr = 80;                                    // dB re the fundamental; 0: no noise
    std::vector<std::pair<int, double>> harmonics = {}; // order, dBc
    std::vector<std::pair<double, double>> others = {}; // bin, dBc: spurs and sidebands
    double phase = 0.3;                                 // the fundamental's phase at sample 0
    int bits = 0;                                       // samples rounded to steps of a signed code of these bits (0: none)
};

struct ToneFigures {
    std::vector<float> trace;
    double values[kMeasureCount] = {};
};

// The six textbook figures of a record from the powers of its fundamental (Ps), its harmonics
// (Ph), its noise (Pn) and its other components (Po, noise to SNR and SINAD), and the largest
// harmonic or component.
inline void textbookFigures(double Ps, double Ph, double Pn, double Po, double largest, double* values) {
    auto dB = [](double v) { return 10 * std::log10(v); };
    const double sinad = dB(Ps / (Ph + Pn + Po));
    values[int(Measure::SNR)] = dB(Ps / (Pn + Po));
    values[int(Measure::THD)] = dB(Ph / Ps);
    values[int(Measure::SINAD)] = sinad;
    values[int(Measure::SFDR)] = dB(Ps / largest);
    values[int(Measure::ENOB)] = (sinad - 1.76) / 6.02;
    values[int(Measure::THDN)] = dB((Ph + Pn + Po) / Ps);
}

// The record's samples and its textbook figures: the fundamental's power A^2/2, each harmonic's
// and component's a^2/2, and the mean square of the noise actually added (with `bits`, of the
// rounding too). Components other than harmonics are noise to SNR and SINAD; SFDR is the
// fundamental over the largest harmonic or component.
inline ToneFigures tonesOf(const ToneRecipe& r) {
    const double A = 0.9, Ps = A * A / 2;
    const double sigma = r.snr != 0 ? std::sqrt(Ps / std::pow(10.0, r.snr / 10)) : 0.0;
    std::mt19937_64 gen(uint64_t(r.n) * 7919u + uint64_t(r.f0 * 1000) + uint64_t(r.window));
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<std::pair<double, double>> parts; // bin, amplitude
    double Ph = 0, Po = 0, largest = 0;
    for (auto [m, dbc] : r.harmonics) {
        parts.push_back({m * r.f0, A * std::pow(10.0, dbc / 20)});
        Ph += parts.back().second * parts.back().second / 2;
        largest = std::max(largest, parts.back().second * parts.back().second / 2);
    }
    for (auto [bin, dbc] : r.others) {
        parts.push_back({bin, A * std::pow(10.0, dbc / 20)});
        Po += parts.back().second * parts.back().second / 2;
        largest = std::max(largest, parts.back().second * parts.back().second / 2);
    }
    const double step = r.bits > 0 ? 1.0 / std::pow(2.0, r.bits - 1) : 0.0;
    ToneFigures f;
    f.trace.resize(size_t(r.n));
    double Pn = 0;
    for (int i = 0; i < r.n; ++i) {
        const double t = 2 * M_PI * double(i) / r.n;
        double x = A * std::sin(r.f0 * t + r.phase);
        for (size_t k = 0; k < parts.size(); ++k) x += parts[k].second * std::sin(parts[k].first * t + 1.1 * double(k + 1));
        double y = x + sigma * gauss(gen);
        if (step > 0) y = std::nearbyint(y / step) * step;
        f.trace[size_t(i)] = float(y);
        Pn += (double(f.trace[size_t(i)]) - x) * (double(f.trace[size_t(i)]) - x) / r.n;
    }
    textbookFigures(Ps, Ph, Pn, Po, largest, f.values);
    return f;
}

} // namespace tq::test
