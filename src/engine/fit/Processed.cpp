// What the band filter or the whitening leaves of a fitted record.
#include "engine/fit/Processed.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>

#include "engine/fit/FitPasses.h"
#include "platform/EoFFT.h"

namespace tq::fit {

namespace {

// A forward transform of n samples with buffers of its own, kept from one measurement to the next.
struct Transform {
    int32_t n = 0, handle = 0;
    std::vector<float> x, re, im;
    std::vector<double> rows;
    ~Transform() {
        if (handle) platform::EoFFTClose(handle);
    }
};

Transform& transformOf(int32_t n) {
    static thread_local Transform t;
    if (t.n != n) {
        if (t.handle) platform::EoFFTClose(t.handle);
        t.handle = platform::EoFFTInit(n, platform::kFFTForward);
        t.n = n;
        t.x.assign(size_t(n), 0.0f);
        t.re.assign(size_t(n), 0.0f);
        t.im.assign(size_t(n), 0.0f);
    }
    return t;
}

// Bin b of the half 0 .. n/2 stands for itself and its mirror, but for DC and Nyquist.
double sides(size_t b, int32_t n) { return b == 0 || 2 * b == size_t(n) ? 1.0 : 2.0; }

// The window's leakage over a transform of n samples: tail[D] bounds the part of a windowed
// sinusoid's transform power that lies more than D bins from its frequency, wherever it lies
// between bins. It comes from the window's transform four times as fine, at the four offsets
// between bins that gives (the largest of them, doubled), made once for a window and a length
// (the last few are kept).
constexpr int kFine = 4;
struct WindowTail {
    std::vector<double> weights, tail;
    int32_t n = 0, R = 0;
};

const std::vector<double>& tailOf(const std::vector<double>& weights, int32_t R, int32_t n) {
    constexpr size_t kKept = 4;
    static thread_local std::array<WindowTail, kKept> made;
    static thread_local size_t next = 0;
    for (const WindowTail& k : made)
        if (k.n == n && k.R == R && k.weights == weights) return k.tail;
    WindowTail& l = made[next];
    next = (next + 1) % kKept;
    l.n = n;
    l.R = R;
    l.weights = weights;
    l.tail.clear();
    const int32_t fine = kFine * n;
    const int32_t handle = platform::EoFFTInit(fine, platform::kFFTForward);
    if (!handle) return l.tail;
    const size_t length = static_cast<size_t>(fine);
    std::vector<float> x(length, 0.0f), re(length), im(length);
    for (int32_t i = 0; i < R; ++i) x[size_t(i)] = float(weights.empty() ? 1.0 : weights[size_t(i)]);
    platform::EoFFTReal(handle, x.data(), re.data(), im.data());
    platform::EoFFTClose(handle);
    // Point j of the fine transform lies j / kFine bins from the sinusoid (j above half: that
    // less the whole transform). Offset p takes the points j = p mod kFine; each point's power
    // counts in the tails of the whole distances below its own.
    const size_t half = size_t(n / 2) + 1;
    std::vector<double> beyond(size_t(kFine) * (half + 1), 0.0), total(kFine, 0.0);
    for (int32_t j = 0; j < fine; ++j) {
        const double power = double(re[size_t(j)]) * re[size_t(j)] + double(im[size_t(j)]) * im[size_t(j)];
        const double delta = std::abs(double(j < fine / 2 ? j : j - fine) / kFine);
        const int p = j % kFine;
        total[size_t(p)] += power;
        // Counted for every D below delta: added at ceil(delta) - 1 and summed downwards.
        const double at = std::ceil(delta) - 1.0;
        if (at >= 0.0) beyond[size_t(p) * (half + 1) + std::min(half, size_t(at))] += power;
    }
    l.tail.assign(half, 0.0);
    for (int p = 0; p < kFine; ++p) {
        double sum = 0.0;
        for (size_t D = half + 1; D-- > 0;) {
            sum += beyond[size_t(p) * (half + 1) + D];
            if (D < half && total[size_t(p)] > 0.0) l.tail[D] = std::max(l.tail[D], 2.0 * sum / total[size_t(p)]);
        }
    }
    return l.tail;
}

// A sinusoid's part is the gain at its bin, squared, where the gain is the same over all bins
// but those that hold at most this part of what it keeps (a millionth: its power told to 5e-6
// dB) or of the noise (a ten-thousandth: forty such sinusoids leave the noise within 0.02 dB).
constexpr double kOwnLeak = 1e-6;
constexpr double kNoiseLeak = 1e-4;

// Near DC or Nyquist a sinusoid and its mirror share bins, and its windowed power is more or
// less than A^2/2 as their phases fall: by up to this share of it (0.004 dB), the part is the
// gain's square; by more, the sinusoid is transformed. Beyond kMirrorBins from either edge the
// share is less than a percent with every window (0.04 dB), and it is not summed.
constexpr double kMirrorShare = 1e-3;
constexpr double kMirrorBins = 16.0;

// The most by which a sinusoid at x cycles per sample and its mirror change its windowed power,
// over that power: the weights' squares transformed at twice its distance from the edge.
double mirrorShare(double x, int32_t R, const std::vector<double>& weights, double w2) {
    const double edge = std::min(x, 0.5 - x);
    if (!(edge * double(R) < kMirrorBins)) return 0.0;
    const double step = 4.0 * M_PI * x;
    double re = 0.0, im = 0.0;
    for (int32_t i = 0; i < R; ++i) {
        const double v = weights.empty() ? 1.0 : weights[size_t(i)] * weights[size_t(i)];
        re += v * std::cos(step * i);
        im += v * std::sin(step * i);
    }
    return std::hypot(re, im) / w2;
}

} // namespace

bool leftOf(const Model& m, const Data& d, const std::vector<double>& r, const Processing& p, int32_t n, Left& out) {
    const size_t half = size_t(n / 2) + 1;
    if (n < 2 || d.R > n || r.size() < size_t(d.R) || p.gain.size() != half || p.added.size() != half ||
        (!p.weights.empty() && p.weights.size() != size_t(n)))
        return false;
    Transform& t = transformOf(n);
    if (!t.handle) return false;
    auto weight = [&](int32_t i) { return p.weights.empty() ? 1.0 : p.weights[size_t(i)]; };
    double w2 = 0.0;
    for (int32_t i = 0; i < d.R; ++i) w2 += weight(i) * weight(i);
    if (!(w2 > 0.0)) return false;
    // The transform of the samples v[0 .. R-1] weighted, the padding beyond them zeros.
    auto transform = [&](const double* v) {
        for (int32_t i = 0; i < d.R; ++i) t.x[size_t(i)] = float(weight(i) * v[i]);
        std::fill(t.x.begin() + d.R, t.x.end(), 0.0f);
        platform::EoFFTReal(t.handle, t.x.data(), t.re.data(), t.im.data());
    };
    auto bin = [&](size_t b) { return std::complex<double>(t.re[b], t.im[b]); };

    // The residual processed, with what the processing adds. The forward transform divides by
    // n, so the samples' sum of squares is n times that of the transform's bins.
    transform(r.data());
    double e = 0.0;
    for (size_t b = 0; b < half; ++b) e += sides(b, n) * std::norm(p.gain[b] * bin(b) + p.added[b]);
    out.residual = e * double(n) / w2;
    if (!std::isfinite(out.residual)) return false;

    // Each sinusoid of the model alone: the part of its transform's power kept. Where the gain
    // is the same over the bins that hold all but a negligible part of it, that is the gain's
    // square; elsewhere the sinusoid is transformed.
    out.dcPart = p.gain[0] * p.gain[0];
    out.part.assign(m.slots.size(), 0.0);
    out.kept.assign(m.slots.size(), 0.0);
    const std::vector<double>& tail = tailOf(p.weights, d.R, n);
    // The runs of bins of one gain: each bin's run starts at first[b] and ends at last[b].
    std::vector<size_t> first(half), last(half);
    auto same = [&](size_t a, size_t b) { return p.gain[a] * p.gain[a] == p.gain[b] * p.gain[b]; };
    for (size_t b = 0; b < half; ++b) first[b] = b > 0 && same(b, b - 1) ? first[b - 1] : b;
    for (size_t b = half; b-- > 0;) last[b] = b + 1 < half && same(b, b + 1) ? last[b + 1] : b;
    // The sinusoids to transform, and the slot each one is.
    Model transformed;
    transformed.dc = false;
    std::vector<size_t> slotOf;
    for (size_t k = 0; k < m.slots.size(); ++k) {
        const Slot& s = m.slots[k];
        const double f = s.x * double(n);
        if (!(f >= 0.0 && f <= double(n))) return false;
        const size_t at = std::min(half - 1, size_t(std::lround(f)));
        // The nearest bin of another gain: none below a run from DC nor above one to Nyquist
        // (their mirrors hold the run's own gain).
        double apart = HUGE_VAL;
        if (first[at] > 0) apart = f - (double(first[at]) - 1.0);
        if (last[at] + 1 < half) apart = std::min(apart, double(last[at]) + 1.0 - f);
        const double D = std::floor(apart - 1e-9);
        const double leak = D >= double(half) ? 0.0 : D < 0.0 || tail.empty() ? 1.0 : tail[size_t(D)];
        out.part[k] = out.kept[k] = p.gain[at] * p.gain[at];
        const bool mirrored = mirrorShare(s.x, d.R, p.weights, w2) > kMirrorShare;
        if (mirrored || (leak > kOwnLeak * out.part[k] && leak * s.size() / 2.0 > kNoiseLeak * out.residual)) {
            transformed.slots.push_back(s);
            slotOf.push_back(k);
        }
    }
    size_t stride = 0;
    for (size_t j = 0; j < slotOf.size(); ++j) {
        if (j % kSinusoidRows == 0) stride = sinusoidRows(transformed, d, j, t.rows);
        transform(t.rows.data() + (j % kSinusoidRows) * stride);
        double kept = 0.0, square = 0.0;
        for (size_t b = 0; b < half; ++b) {
            const double power = sides(b, n) * std::norm(bin(b)), g2 = p.gain[b] * p.gain[b];
            kept += g2 * power;
            square += g2 * g2 * power;
        }
        if (!std::isfinite(kept) || !std::isfinite(square)) return false;
        // What the processing keeps of the sinusoid's windowed power, over its A^2/2.
        const double own = transformed.slots[j].size() / 2.0 * w2 / double(n);
        if (own > 0.0) out.part[slotOf[j]] = kept / own;
        out.kept[slotOf[j]] = kept > 0.0 ? square / kept : 0.0;
    }
    return true;
}

} // namespace tq::fit
