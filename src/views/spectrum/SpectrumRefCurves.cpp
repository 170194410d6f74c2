/*
 * Maps a reference slot's draw lists to plot points. RefAxisPoints serves the linear and
 * logarithmic frequency axes, and RefSpanPoints serves the span view. Rows come either from a
 * linear amplitude scale or from the dB axis against the slot's top, through rowOfDb. Each early
 * return gives the points collected up to that point.
 */
#include "views/spectrum/SpectrumRefCurves.h"

#include <cmath>

#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpectrumGeometry.h"

namespace tq::spectrum {

namespace {

bool usable(double x) { return std::isfinite(x); }

// The row of a value on the dB axis against the slot's top.
int32_t rowOfDb(double v, const RefPlot& p) {
    return PixelOf((v - p.top) * p.H / -static_cast<double>(EffectivePlotRange(p.PlotRange)));
}

} // namespace

std::vector<views::IPoint> RefAxisPoints(const RefCurveInput& r, const RefPlot& p, bool logAxis, int slot) {
    std::vector<views::IPoint> pts;
    const int32_t n = r.count;
    if (n <= 0 || !r.values) return pts;
    const std::vector<float>& v = *r.values;
    // Pixels per amplitude unit on the linear amplitude axis, at the slot's own full scale.
    const float scale = static_cast<float>(double(p.H) / r.fullScale * 100.0 / p.Offset_Lin);
    // Only the linear amplitude axis uses scale, so a fullScale of 0 makes the list fail only
    // there.
    if (p.yLinear && !usable(scale)) return pts;
    auto row = [&](size_t i) {
        return p.yLinear ? PixelOf(p.H - double(v[i]) * scale) : rowOfDb(v[i], p);
    };

    if (!logAxis) {
        if (!(p.MaxFreq > 0)) return pts;
        // A slot reaching beyond MaxFreq takes the whole width. Example: 10000 Hz against 20000 Hz
        // on 800 pixels ends at column 400, and 100 points then lie 4 pixels apart.
        const int32_t endX = r.maxFreq > p.MaxFreq ? p.W : CLng(double(r.maxFreq) * p.W / p.MaxFreq);
        const float step = static_cast<float>(double(endX) / n);
        pts.reserve(size_t(n));
        for (int32_t i = 0; i < n && size_t(i) < v.size(); ++i)
            pts.push_back({PixelOf(double(step) * i), row(size_t(i))});
        return pts;
    }

    if (!r.logs || !(p.BinWidth > 0)) return pts;
    const std::vector<float>& L = *r.logs;
    // d and D are pixels per decade, measured over half the sample count and half the FFT size. A
    // is the column of the slot's bin spacing df, and B stretches the stored logs so a log of 0
    // lands on A and a log of Log10(bins) lands on endX.
    const double d = static_cast<float>(p.W / views::Log10(p.Sp_Samples / 2.0));
    const double D = p.W / views::Log10(p.FFTSize / 2.0);
    const double endX = r.maxFreq > p.MaxFreq ? p.W : CLng(d * views::Log10(double(r.maxFreq) / p.BinWidth));
    const float u = static_cast<float>(views::Log10(r.bins));
    const double A = CLng(D * views::Log10(double(r.df) / p.BinWidth));
    const float B = static_cast<float>((endX - A) / u);
    // The checks follow the computation: a zero size or bin width makes these values infinite or
    // NaN, and u is 0 for a single bin.
    if (!usable(d) || !usable(D) || !usable(A) || !usable(B) || u == 0.0f) return pts;
    const int32_t first = p.yLinear && slot == 1 ? 1 : 0;
    pts.reserve(size_t(n));
    for (int32_t i = first; i < first + n; ++i) {
        // The loop stops at the end of the shorter of the two lists.
        if (size_t(i) >= v.size() || size_t(i) >= L.size()) break;
        pts.push_back({PixelOf(A + double(B) * L[size_t(i)]), i == 0 ? p.H : row(size_t(i))});
    }
    return pts;
}

std::vector<views::IPoint> RefSpanPoints(const RefCurveInput& r, const RefPlot& p) {
    std::vector<views::IPoint> pts;
    const int32_t n = r.count;
    // At least two points are needed, because the step divides by count - 1.
    if (n <= 1 || !r.values || !(p.SpanEnd > 0)) return pts;
    const std::vector<float>& v = *r.values;
    const int32_t endX = r.maxFreq > p.SpanEnd ? p.W : CLng(double(r.maxFreq) * p.W / p.SpanEnd);
    const float step = static_cast<float>(double(endX) / (n - 1));
    // The live curve's scale, not the slot's.
    const double c = static_cast<float>(double(p.H) / p.FullScale * 100.0 / p.Offset_Lin);
    if (p.yLinear && !usable(c)) return pts;
    const float range = static_cast<float>(-EffectivePlotRange(p.PlotRange));
    pts.reserve(size_t(n));
    for (int32_t i = 0; i < n && size_t(i) < v.size(); ++i) {
        if (p.yLinear) {
            pts.push_back({PixelOf(double(step) * i), PixelOf(p.H - double(v[size_t(i)]) * c)});
        } else {
            // In single precision throughout.
            const float y = (v[size_t(i)] - static_cast<float>(p.top)) * static_cast<float>(p.H) / range;
            // The last point is set to endX itself rather than to step times its index.
            pts.push_back({i == n - 1 ? endX : PixelOf(double(step) * i), PixelOf(y)});
        }
    }
    return pts;
}

} // namespace tq::spectrum
