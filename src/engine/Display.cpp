// The display array, the peak and the floor, peak-hold and the autotune span.
#include <algorithm>
#include <cmath>

#include "core/CommonSettings.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"

namespace tq {

using namespace engine_detail;

namespace engine_detail {

float levelDb(float m) {
    float out = 0.0f;
    levelsDb(&m, &out, 1);
    return out;
}

} // namespace engine_detail

namespace {

float at(const std::vector<float>& v, int64_t i) { return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : 0.0f; }

// The level of magnitude m in dB re FullScale, in double precision; silence for a magnitude of 0.
double levelOf(float m) {
    const double q = double(m) / double(cs().ds.FullScale);
    return q == 0.0 ? SilenceDb() : 20.0 * Log10(q);
}

} // namespace

void CreatedBArray() {
    CommonSettings& c = cs();
    Spectrum& sp = c.sp;
    const int32_t bins = std::max(sp.NoBins, 0);
    if (sp.SpMag.size() < size_t(bins)) sp.SpMag.resize(size_t(bins), 0.0f);
    const bool linear = c.st.YLinear != 0;

    // 1. Peak-hold: everything after this step sees the held values.
    if (c.st.ModeFFT == FftMode::PeakHold) {
        if (sp.PeakHold.size() < size_t(bins) + 1) sp.PeakHold.resize(size_t(bins) + 1, 0.0f);
        for (int32_t b = 0; b < bins; ++b) {
            if (sp.SpMag[size_t(b)] > sp.PeakHold[size_t(b)]) sp.PeakHold[size_t(b)] = sp.SpMag[size_t(b)];
            sp.SpMag[size_t(b)] = sp.PeakHold[size_t(b)];
        }
    }

    // 2.-3. Display arrays, made anew: bins 0 .. bins-1 are written below, the last element is 0.
    auto fresh = [&](std::vector<float>& v) {
        v.resize(size_t(bins) + 1);
        v[size_t(bins)] = 0.0f;
    };
    fresh(sp.SpDisplay);
    if (sp.ScrollBack && sp.BottenScan > 0) {
        fresh(sp.SpDisplay2);
        if (sp.SpMag2.size() < size_t(bins)) sp.SpMag2.resize(size_t(bins), 0.0f);
        if (linear) std::copy(sp.SpMag2.begin(), sp.SpMag2.begin() + bins, sp.SpDisplay2.begin());
        else levelsDb(sp.SpMag2.data(), sp.SpDisplay2.data(), bins);
    }
    if (linear) std::copy(sp.SpMag.begin(), sp.SpMag.begin() + bins, sp.SpDisplay.begin());
    else levelsDb(sp.SpMag.data(), sp.SpDisplay.data(), bins);

    // 4. Peak and floor, searched on the magnitudes. The running values only ever hold single
    // values (the start values +-FullScale are singles too), so they are kept as singles.
    float peak = -c.ds.FullScale;
    float floor = c.ds.FullScale;
    // A peak kept from before (no bin took it, as with 3 bins or fewer on a dB axis) is one of
    // this spectrum's bins.
    int32_t peakBin = std::clamp(sp.PeakBin, 0, std::max(bins - 1, 0));
    int32_t floorBin = 0;
    const float* mag = sp.SpMag.data();
    if (linear) peakAndFloor(Take::AtLeast, mag, 0, bins, peak, peakBin, floor, floorBin);
    else peakAndFloor(Take::Above, mag, std::min(3, bins), bins, peak, peakBin, floor, floorBin);
    sp.PeakBin = peakBin;

    // 5. Peak and floor values.
    sp.HoldBins = bins;
    sp.PeakFreq = double(sp.BinWidth) * double(sp.PeakBin);
    sp.PeakdB = levelOf(at(sp.SpMag, sp.PeakBin));
    double floorDb = levelOf(at(sp.SpMag, floorBin)) - double(sp.TopdB);
    if (!(floorDb >= -kFloorLimit)) floorDb = -kFloorLimit; // also NaN
    if (floorDb > kFloorLimit) floorDb = kFloorLimit;
    sp.FloordB = static_cast<float>(floorDb);

    // 6.-8.
    if (sp.AutotuneOn) BandWidthSpan();
    if (sp.WhiteOn && !sp.WhiteDone) FyllWhite();
    SamToWidth();
}

bool PeakHasLevel() {
    const Spectrum& sp = cs().sp;
    const float m = at(sp.SpMag, sp.PeakBin);
    return std::isfinite(m) && m > 0.0f && std::isfinite(sp.PeakdB);
}

void BandWidthSpan() {
    CommonSettings& c = cs();
    Spectrum& sp = c.sp;
    const int32_t bins = std::max(sp.NoBins, 0);
    const bool linear = c.st.YLinear != 0;
    // The level of a bin in dB re FullScale, the same on both amplitude axes.
    auto level = [&](int32_t b) { return linear ? levelDb(at(sp.SpMag, b)) : at(sp.SpDisplay, b); };

    const float t = static_cast<float>(sp.PeakdB - double(c.st.AutotuneLevel));
    const int32_t peak = std::clamp(sp.PeakBin, 0, std::max(bins - 1, 0));
    for (int32_t b = peak; b >= 1; --b)
        if (level(b) < t) {
            sp.SpanBinStart = b;
            break;
        }
    for (int32_t b = peak; b < bins; ++b)
        if (level(b) < t) {
            sp.SpanBinEnd = b;
            break;
        }
    // Edges kept from an earlier, longer transform are brought into this one.
    const int32_t last = std::max(bins - 1, 0);
    sp.SpanBinStart = std::clamp(sp.SpanBinStart, 0, last);
    sp.SpanBinEnd = std::clamp(sp.SpanBinEnd, 0, last);
    if (sp.SpanBinStart > sp.SpanBinEnd) std::swap(sp.SpanBinStart, sp.SpanBinEnd);

    sp.SpanMode = kTrue;
    sp.SpanStart = static_cast<float>(double(sp.BinWidth) * double(sp.SpanBinStart));
    sp.SpanEnd = static_cast<float>(double(sp.BinWidth) * double(sp.SpanBinEnd));
    sp.SpanWidth = sp.SpanEnd - sp.SpanStart;
    sp.SpanDrawCount = sp.DrawCount = sp.SpanBinEnd - sp.SpanBinStart;
}

} // namespace tq
