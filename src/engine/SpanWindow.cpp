// The window as the span analysis sees it: its shape, its transform, a tone's leakage and the
// main lobe.
#include "engine/SpanWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/WindowFunctions.h"
#include "engine/Engine.h"
#include "platform/EoFFT.h"

namespace tq {
namespace span_detail {

std::complex<double> TransformAt(const std::vector<double>& w, double d) {
    const double N = double(w.size());
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * d / N);
    std::complex<double> z = 1.0, sum = 0.0;
    for (double v : w) {
        sum += v * z;
        z *= step;
    }
    return sum;
}

Leakage LeakageOf(const WindowShape& w, double f0, int32_t H) {
    Leakage none;
    none.f = f0;
    if (!w.weights || w.n < 2 || std::abs(int64_t(w.n) - 2 * int64_t(H)) > 1 || !(w.sum != 0.0)) return none;
    const int32_t N = w.n;
    const int64_t P = int64_t(std::floor(f0));
    const double delta = f0 - double(P);
    // Bin j of the transform of w(i) e^(2 pi i delta i / N) is the window's transform at j - delta.
    std::vector<float> re(static_cast<size_t>(N), 0.0f), im(static_cast<size_t>(N), 0.0f);
    const std::complex<double> step = std::polar(1.0, 2.0 * M_PI * delta / N);
    std::complex<double> z = 1.0;
    for (int32_t i = 0; i < N; ++i) {
        const std::complex<double> v = (*w.weights)[size_t(i)] * z;
        re[size_t(i)] = float(v.real());
        im[size_t(i)] = float(v.imag());
        z *= step;
    }
    const int32_t h = platform::EoFFTInit(N, platform::kFFTForward);
    if (h == 0) return none;
    platform::EoFFT(h, re.data(), im.data());
    platform::EoFFTClose(h);
    // The forward transform divides by N; a sine of amplitude 1 reads (sum w)^2 at its peak.
    const double scale = double(N) * double(N) / (w.sum * w.sum);
    auto at = [&](int64_t j) {
        const size_t m = size_t(((j % N) + N) % N);
        return (double(re[m]) * re[m] + double(im[m]) * im[m]) * scale;
    };
    Leakage g;
    g.f = f0;
    g.power.resize(size_t(H));
    g.beat.resize(size_t(H));
    for (int64_t k = 0; k < H; ++k) {
        const double up = at(k - P), down = at(-k - P);
        g.power[size_t(k)] = up + down;
        g.beat[size_t(k)] = 2.0 * std::sqrt(up * down);
    }
    return g;
}

const std::vector<double>& LobeTable(const WindowShape& w) {
    static std::shared_ptr<const std::vector<double>> weights;
    static std::vector<double> table;
    if (w.weights == weights) return table;
    weights = w.weights;
    table.clear();
    if (!w.weights) return table;
    const double top = std::norm(TransformAt(*w.weights, 0.0));
    if (!(top > 0.0)) return table;
    const int32_t steps = (std::min(w.lobe, kWidestLobe) + kLobeReach) * kLobeSteps;
    for (int32_t j = 0; j <= steps; ++j) table.push_back(std::norm(TransformAt(*w.weights, double(j) / kLobeSteps)) / top);
    return table;
}

} // namespace span_detail

namespace {

// How the noise powers of bins j apart go together under a window whose squares are w2 (their
// sum sum2): 1 + 2 sum over j of |sum w^2 e^(-2 pi i j n / N)|^2 / sum2^2, out to the lobe.
double spreadOf(const std::vector<double>& w2, double sum2, int32_t lobe) {
    const int32_t N = int32_t(w2.size());
    double spread = 1.0;
    for (int32_t j = 1; j <= 2 * lobe + 2 && j < N; ++j) spread += 2.0 * std::norm(span_detail::TransformAt(w2, j) / sum2);
    return spread;
}

} // namespace

WindowShape ShapeOfWindow(WindowFunction window, int32_t N) {
    static WindowShape last;
    const WindowRow& row = windowOrUniform(window);
    if (last.weights && last.window == row.window && last.n == N) return last;
    WindowShape s;
    s.window = row.window;
    s.n = N;
    s.lobe = row.lobe;
    if (N < 2) return s;
    auto w = std::make_shared<std::vector<double>>(size_t(N));
    std::vector<double> w2(static_cast<size_t>(N));
    double sum = 0.0, sum2 = 0.0;
    for (int32_t i = 0; i < N; ++i) {
        // Sample i stands at position i + 1 of the buffer the window weighs.
        const double v = double(WindowWeight(row.window, N, i + 1, 1));
        (*w)[size_t(i)] = v;
        w2[size_t(i)] = v * v;
        sum += v;
        sum2 += v * v;
    }
    if (!(sum != 0.0) || !(sum2 > 0.0)) return s;
    s.weights = std::move(w);
    s.sum = sum;
    s.enbw = double(N) * sum2 / (sum * sum);
    s.spread = spreadOf(w2, sum2, s.lobe);
    last = s;
    return s;
}

WindowShape ShapeOfPaddedWindow(WindowFunction window, int32_t read, int32_t N) {
    if (read >= N || read < 2) return ShapeOfWindow(window, N);
    static WindowShape last;
    static int32_t lastRead = 0;
    if (last.weights && last.window == windowOrUniform(window).window && last.n == N && lastRead == read) return last;
    WindowShape s = ShapeOfWindow(window, read);
    s.n = N;
    if (!s.weights) return s;
    // The window of `read` samples, then N - read zeros: the same sum and sum of squares, over
    // bins N/read times narrower.
    auto w = std::make_shared<std::vector<double>>(*s.weights);
    w->resize(size_t(N), 0.0);
    s.weights = w;
    s.lobe = int32_t(std::ceil(double(s.lobe) * double(N) / double(read)));
    s.enbw = s.enbw * double(N) / double(read);
    // The noise powers of bins j apart go together as |sum w^2 e^(-2 pi i j n / N)|^2.
    std::vector<double> w2(size_t(N), 0.0);
    double sum2 = 0.0;
    for (int32_t n = 0; n < read; ++n) {
        w2[size_t(n)] = (*w)[size_t(n)] * (*w)[size_t(n)];
        sum2 += w2[size_t(n)];
    }
    s.spread = spreadOf(w2, sum2, s.lobe);
    last = s;
    lastRead = read;
    return s;
}

} // namespace tq
