#include "views/waterfall/ColourIndex.h"

#include <algorithm>
#include <cmath>

#include "core/NumText.h"
#include "platform/WidePass.h"

namespace tq::waterfall {

namespace {
// Clamps first (rounding and truncation keep 0 and 255 where they are), so that no value,
// however large, reaches the integer conversion out of range.
uint8_t toIndex(double x, bool truncate) {
    if (x >= 255.0) return 255;
    if (!(x > 0.0)) return 0;
    return static_cast<uint8_t>(truncate ? Fix(x) : RoundHalfEven(x));
}
} // namespace

float DbFactorOf(int32_t PlotRange) {
    return static_cast<float>(255.0 / -static_cast<double>(PlotRange));
}

float LinFactorOf(float Offset_Lin, float FullScale) { return Offset_Lin * FullScale / 100.0f; }

uint8_t FreqColourIndex(float v, const FreqScale& s, bool truncate) {
    float x;
    if (s.linearAmp) {
        x = v / s.LinFactor * 255.0f;
        truncate = false;
    } else {
        const float d = v - s.TopdB;
        x = 255.0f - d * s.DbFactor;
    }
    if (std::isnan(x)) return 0;
    return toIndex(x, truncate);
}

std::vector<uint8_t> FreqRowLinear(std::span<const float> amp, int32_t n, const FreqScale& s) {
    const size_t count = n < 0 ? 0 : std::min(static_cast<size_t>(n) + 1, amp.size());
    std::vector<uint8_t> row(count);
    for (size_t k = 0; k < count; ++k) row[k] = FreqColourIndex(amp[k], s, false);
    return row;
}

std::vector<uint8_t> FreqRowLog(std::span<const float> amp, std::span<const float> logx, int32_t n,
                                double LogBins, const FreqScale& s) {
    if (n < 1) return std::vector<uint8_t>(1, 0);
    std::vector<uint8_t> row(static_cast<size_t>(n) + 1, 0);
    if (!(LogBins > 0.0) || !std::isfinite(LogBins)) return row;
    const double ratio = static_cast<double>(n) / LogBins;
    // Each point overwrites everything from its x to the end, so element j ends with the last
    // point whose x is at most j: note the last point starting at each x, then carry it right.
    std::vector<int32_t> lastAt(row.size(), 0);
    const size_t points = std::min({static_cast<size_t>(n) + 1, amp.size(), logx.size()});
    for (size_t i = 1; i < points; ++i) {
        const double x = RoundHalfEven(static_cast<double>(logx[i]) * ratio);
        if (!(x <= n)) continue;  // right of the row, or not a number
        lastAt[x > 0 ? static_cast<size_t>(x) : 0] = static_cast<int32_t>(i);
    }
    int32_t point = 0;
    for (size_t j = 0; j < row.size(); ++j) {
        point = std::max(point, lastAt[j]);
        if (point > 0) row[j] = FreqColourIndex(amp[static_cast<size_t>(point)], s, true);
    }
    return row;
}

uint8_t TimeColourIndex(float v, float FullScale, bool flipped) {
    if (flipped) v = -v;
    const float x = (FullScale + v) / FullScale * 127.0f;
    if (std::isnan(x)) return 127;
    if (x >= 255.0f) return 255;
    if (!(x > 0.0f)) return 0;
    return toIndex(RoundHalfEven(static_cast<double>(x) * 10000.0) / 10000.0, false);
}

namespace {
// The smallest float f whose exact f * 10000 passes `holds` (f between 0 and 1).
template <class Pred>
float firstFraction(Pred holds) {
    float f = 0.5f;
    while (!holds(static_cast<double>(f) * 10000.0)) f = std::nextafter(f, 1.0f);
    while (holds(static_cast<double>(std::nextafter(f, 0.0f)) * 10000.0)) f = std::nextafter(f, 0.0f);
    return f;
}
// Rounded to four decimals, a fraction from kHalfFrom to below kAboveHalfFrom is exactly one
// half, and one from kAboveHalfFrom on is more than a half (products with 10000 are exact in
// double; the ties of the four-decimal rounding go to the even 5000).
const float kHalfFrom = firstFraction([](double y) { return y >= 4999.5; });
const float kAboveHalfFrom = firstFraction([](double y) { return y > 5000.5; });
} // namespace

// Wider registers where the processor has them; every width gives the same indices.
TQ_WIDE_PASS
void TimeRow(std::span<const float> data, float FullScale, bool flipped, std::span<uint8_t> out) {
    // TimeColourIndex, sample after sample, without its calls, branches or divisions by 10000,
    // so that the loop runs on vector registers: a rebuild colours millions. x is clamped into
    // 0 .. 255 (the clamps give 0 and 255 as TimeColourIndex does); then with x = k + f the
    // four-decimal value rounds to k below a half, to k + 1 above it, and to the even one of the
    // two at exactly a half.
    const size_t n = std::min(data.size(), out.size());
    const float sign = flipped ? -1.0f : 1.0f;
    const float halfFrom = kHalfFrom, aboveHalfFrom = kAboveHalfFrom;
    const float* in = data.data();
    uint8_t* o = out.data();
    for (size_t k = 0; k < n; ++k) {
        const float v = sign * in[k];
        const float x = (FullScale + v) / FullScale * 127.0f;
        const float low = x > 0.0f ? x : 0.0f;   // not a number gives 0 here
        const float xc = low < 255.0f ? low : 255.0f;
        const int32_t whole = static_cast<int32_t>(xc);
        const float f = xc - static_cast<float>(whole);   // exact
        const int32_t up = f >= aboveHalfFrom ? 1 : (f >= halfFrom ? (whole & 1) : 0);
        const int32_t index = x != x ? 127 : whole + up;
        o[k] = static_cast<uint8_t>(index);
    }
    for (size_t k = n; k < out.size(); ++k) out[k] = TimeColourIndex(0.0f, FullScale, flipped);
}

} // namespace tq::waterfall
