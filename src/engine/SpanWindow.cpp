// The window as the span analysis sees it: its shape, its transform, a tone's leakage and the
// main lobe.
#include "engine/SpanWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/WindowFunctions.h"
#include "engine/Engine.h"
#include "platform/EoFFT.h"

namespace tq {
namespace span_detail {

namespace {

// The real and imaginary parts of a value, side by side.
typedef double Pair __attribute__((vector_size(16)));

// The weights of quintic interpolation at t (0 <= t < 1) between points -2 .. 3.
std::array<double, 6> quintic(double t) {
    std::array<double, 6> l{};
    for (int m = -2; m <= 3; ++m) {
        double v = 1.0;
        for (int j = -2; j <= 3; ++j)
            if (j != m) v *= (t - j) / double(m - j);
        l[size_t(m + 2)] = v;
    }
    return l;
}

// d reduced into the half band around 0 (-n/2 to n/2), as std::remainder(d, n) gives it: within
// that band it is d itself, exactly, and most offsets asked for lie there.
double aroundZero(double d, double n) { return std::abs(d) <= 0.5 * n ? d : std::remainder(d, n); }

} // namespace

WindowTransform::WindowTransform(const std::vector<double>& weights) {
    const int32_t N = int32_t(weights.size());
    double top = 0.0;
    for (double v : weights) top += v;
    if (N < 2 || !std::isfinite(top) || !(top != 0.0)) return;
    const int32_t h = platform::EoFFTInit(N, platform::kFFTForward);
    if (h == 0) return;
    n_ = N;
    const int64_t points = int64_t(N / 2 + 1) * kTableSteps + 4;
    bins_ = (points + kTableSteps - 1) / kTableSteps;
    table_.assign(size_t(bins_ * kTableSteps), {});
    std::vector<float> re(static_cast<size_t>(N)), im(static_cast<size_t>(N));
    for (int32_t s = 0; s < kTableSteps; ++s) {
        // Bin j of the transform of w(i) e^(-2 pi i delta i / N) is W(j + delta) / N.
        const double delta = double(s) / kTableSteps;
        for (int32_t i = 0; i < N; ++i) {
            const std::complex<double> v = std::polar(weights[size_t(i)], -2.0 * M_PI * delta * double(i) / N);
            re[size_t(i)] = float(v.real());
            im[size_t(i)] = float(v.imag());
        }
        platform::EoFFT(h, re.data(), im.data());
        for (int64_t j = 0; j * kTableSteps + s < points; ++j) {
            const size_t m = size_t(j % N);
            const double d = double(j) + delta;
            const std::complex<double> w = std::complex<double>(re[m], im[m]) * double(N) / top;
            table_[slot(j * kTableSteps + s)] = std::complex<float>(w * std::polar(1.0, M_PI * d * double(N - 1) / N));
        }
    }
    platform::EoFFTClose(h);
    // The largest power at or beyond each whole bin, a little above the grid's (whose points
    // may miss a sidelobe's top by a few hundredths of it).
    lobe_.resize(size_t((kWidestLobe + 2) * kLobeGrid + 1));
    for (size_t j = 0; j < lobe_.size(); ++j) lobe_[j] = power(double(j) / kLobeGrid);
    lobeSums_.resize(size_t((kWidestLobe + 1) * (2 * kLobeGrid + 1)));
    for (int32_t reach = 0; reach <= kWidestLobe; ++reach)
        for (int32_t s = -kLobeGrid; s <= kLobeGrid; ++s) {
            double gg = 0.0;
            for (int32_t j = -reach; j <= reach; ++j) {
                const double g = gridPower(int64_t(j) * kLobeGrid - s);
                gg += g * g;
            }
            lobeSums_[size_t(reach * (2 * kLobeGrid + 1) + s + kLobeGrid)] = gg;
        }
    beyond_.assign(size_t(N / 2 + 1), 0.0f);
    float most = 0.0f;
    for (int64_t j = int64_t(N / 2) * kTableSteps; j >= 0; --j) {
        most = std::max(most, std::norm(table_[slot(j)]) * 1.05f);
        if (j % kTableSteps == 0) beyond_[size_t(j / kTableSteps)] = most;
    }
}

std::complex<double> WindowTransform::turned(double d) const {
    if (!known() || !std::isfinite(d)) return 0.0;
    // W has period N (turned changes its sign with it, which no power sees); W(-d) is the
    // conjugate of W(d).
    double r = aroundZero(d, double(n_));
    const bool conjugate = r < 0.0;
    r = std::abs(r);
    const double x = r * kTableSteps;
    const int64_t j = int64_t(x);
    const std::array<double, 6> l = quintic(x - double(j));
    std::complex<double> v = 0.0;
    for (int m = -2; m <= 3; ++m) v += l[size_t(m + 2)] * point(j + m);
    return conjugate ? std::conj(v) : v;
}

// Calls out(i, v) with turned(d0 + i) for i = 0 .. count-1 in runs of offsets on one side of 0
// (and of Nyquist), each read with the same interpolation, and the offset reduced into the half
// band around 0.
template <class Out>
void WindowTransform::along(double d0, int32_t count, Out&& out) const {
    const double half = n_ / 2.0;
    for (int32_t i = 0; i < count;) {
        // |r| grows by a bin a step where r is not below 0, and falls where it is, with the same
        // fraction of a bin.
        const double r = aroundZero(d0 + i, double(n_));
        const int dir = r >= 0.0 ? 1 : -1;
        const int32_t run = std::max<int32_t>(
            1, int32_t(std::min<int64_t>(count - i, dir > 0 ? int64_t(std::floor(half - r)) + 1 : int64_t(std::ceil(-r)))));
        const double x = std::abs(r) * kTableSteps;
        int64_t j = int64_t(x);
        const std::array<double, 6> l = quintic(x - double(j));
        // Where each of the six points of the first step stands (while they lie at 0 or
        // beyond); each moves a whole bin, one place in its stretch, a step.
        std::array<const std::complex<float>*, 6> at{};
        int32_t q0 = -1; // the step `at` stands at
        for (int32_t q = 0; q < run; ++q, j += dir * kTableSteps) {
            std::complex<double> v = 0.0;
            if (j >= 2) {
                if (q0 < 0) {
                    for (size_t m = 0; m < 6; ++m) at[m] = table_.data() + slot(j - 2 + int64_t(m));
                    q0 = q;
                }
                // Every point read at d of one sign: the table as it stands, the real and the
                // imaginary part of each in one pair of lanes (each lane its sum in turn).
                const std::ptrdiff_t o = std::ptrdiff_t(dir) * (q - q0);
                Pair s = {0.0, 0.0};
                for (size_t m = 0; m < 6; ++m) s += l[m] * Pair{double(at[m][o].real()), double(at[m][o].imag())};
                v = {s[0], s[1]};
            } else {
                for (int m = -2; m <= 3; ++m) v += l[size_t(m + 2)] * point(j + m);
            }
            out(i + q, r + q, dir > 0 ? v : std::conj(v));
        }
        i += run;
    }
}

void WindowTransform::powers(double d0, int32_t count, double* out) const {
    if (!known() || !std::isfinite(d0)) {
        std::fill(out, out + std::max(count, 0), 0.0);
        return;
    }
    along(d0, count, [&](int32_t i, double, std::complex<double> v) { out[i] = std::norm(v); });
}

void WindowTransform::values(double d0, int32_t count, std::complex<double>* out) const {
    if (!known() || !std::isfinite(d0)) {
        std::fill(out, out + std::max(count, 0), std::complex<double>(0.0));
        return;
    }
    // W(r) = turned(r) e^(-i pi r (N-1) / N), the phase turning by a constant step along a run
    // (set anew wherever r does not follow on).
    const double turn = -M_PI * double(n_ - 1) / n_;
    const std::complex<double> step = std::polar(1.0, turn);
    std::complex<double> phase = 1.0;
    double next = std::nan("");
    // The products of finite values as std::complex forms them, without its care for infinities.
    auto times = [](std::complex<double> a, std::complex<double> b) {
        return std::complex<double>(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
    };
    along(d0, count, [&](int32_t i, double r, std::complex<double> v) {
        if (r != next) phase = std::polar(1.0, turn * r);
        out[i] = times(v, phase);
        phase = times(phase, step);
        next = r + 1.0;
    });
}

std::complex<double> WindowTransform::at(double d) const {
    if (!known() || !std::isfinite(d)) return 0.0;
    const double r = aroundZero(d, double(n_));
    return turned(r) * std::polar(1.0, -M_PI * r * double(n_ - 1) / n_);
}

bool WindowTransform::below(double lo, double hi, double least) const {
    if (!known() || !std::isfinite(lo) || !std::isfinite(hi) || hi < lo) return false;
    // The nearest the offsets come to a multiple of N (W's period): at one end, unless one lies
    // between them.
    const double N = double(n_);
    if (std::floor(lo / N) != std::floor(hi / N)) return false;
    const double nearest = std::min(std::abs(aroundZero(lo, N)), std::abs(aroundZero(hi, N)));
    // The six points read for an offset lie from two sixteenths of a bin below it on; the
    // interpolation's weights add up to less than twice the largest in size.
    const int64_t whole = int64_t(std::floor(nearest)) - 2;
    return whole >= 0 && 4.0 * beyond(whole) < least;
}

double WindowTransform::beyond(int64_t d) const {
    if (!known()) return 0.0;
    return d >= int64_t(beyond_.size()) ? double(beyond_.back()) : double(beyond_[size_t(std::max<int64_t>(d, 0))]);
}

std::shared_ptr<const WindowTransform> TransformOf(const WindowShape& w) {
    static std::shared_ptr<const std::vector<double>> weights;
    static std::shared_ptr<const WindowTransform> last = std::make_shared<WindowTransform>(std::vector<double>{});
    if (w.weights == weights) return last;
    weights = w.weights;
    last = std::make_shared<WindowTransform>(w.weights ? *w.weights : std::vector<double>{});
    return last;
}

Leakage LeakageOf(const WindowTransform& t, double f, int32_t lo, int32_t hi) {
    Leakage g;
    g.f = f;
    if (!t.known() || hi < lo) return g;
    g.lo = lo;
    g.hi = hi;
    const size_t count = size_t(hi - lo + 1);
    static thread_local std::vector<double> down; // its room kept from one tone to the next
    down.resize(count);
    g.power.resize(count);
    g.beat.resize(count);
    t.powers(double(lo) - f, int32_t(count), g.power.data());
    t.powers(double(lo) + f, int32_t(count), down.data());
    for (size_t i = 0; i < count; ++i) {
        g.beat[i] = 2.0 * std::sqrt(g.power[i] * down[i]);
        g.power[i] += down[i];
    }
    return g;
}

} // namespace span_detail

namespace {

// How the noise powers of bins j apart go together under a window whose squares are w2 (their
// sum sum2): 1 + 2 sum over j of |sum w^2 e^(-2 pi i j n / N)|^2 / sum2^2, out to the lobe. Once
// per window and length.
double spreadOf(const std::vector<double>& w2, double sum2, int32_t lobe) {
    const int32_t N = int32_t(w2.size());
    double spread = 1.0;
    for (int32_t j = 1; j <= 2 * lobe + 2 && j < N; ++j) {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * j / N);
        std::complex<double> z = 1.0, sum = 0.0;
        for (double v : w2) {
            sum += v * z;
            z *= step;
        }
        spread += 2.0 * std::norm(sum / sum2);
    }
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
