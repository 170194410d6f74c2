// What the band filter or the whitening leaves of a fitted record.
#include "engine/fit/Processed.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "engine/fit/FitPasses.h"
#include "platform/EoFFT.h"

namespace tq::fit {

namespace {

// A forward transform of n samples with buffers of its own, kept from one measurement to the next.
struct Transform {
    int32_t n = 0, handle = 0;
    std::vector<float> x, re, im;
    std::vector<double> zeros;
    Residual component;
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

    // Each sinusoid of the model alone, taken off zeros: the part of its transform's power kept.
    out.dcPart = p.gain[0] * p.gain[0];
    out.part.assign(m.slots.size(), 0.0);
    t.zeros.assign(size_t(d.R), 0.0);
    Data z = d;
    z.y = t.zeros.data();
    Model one;
    one.dc = false;
    for (size_t k = 0; k < m.slots.size(); ++k) {
        one.slots.assign(1, m.slots[k]);
        residualInto(one, z, t.component);
        transform(t.component.r.data());
        double kept = 0.0, all = 0.0;
        for (size_t b = 0; b < half; ++b) {
            const double power = sides(b, n) * std::norm(bin(b));
            kept += p.gain[b] * p.gain[b] * power;
            all += power;
        }
        if (!std::isfinite(all)) return false;
        if (all > 0.0) {
            out.part[k] = kept / all;
        } else {
            const size_t at = std::min(half - 1, size_t(std::lround(m.slots[k].x * double(n))));
            out.part[k] = p.gain[at] * p.gain[at];
        }
    }
    return true;
}

} // namespace tq::fit
