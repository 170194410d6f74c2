#include "views/waterfall/ColourIndex.h"

#include <algorithm>
#include <cmath>

#include "core/NumText.h"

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
// The nearest integer of 0 <= y < 2^51, halves to even: adding 2^52 leaves no fraction, and the
// sum rounds to nearest even exactly as RoundHalfEven does (both follow the rounding mode,
// which the program never changes).
inline double roundSmall(double y) { return (y + 4503599627370496.0) - 4503599627370496.0; }
} // namespace

void TimeRow(std::span<const float> data, float FullScale, bool flipped, std::span<uint8_t> out) {
    // TimeColourIndex, sample after sample, without its calls: a rebuild colours millions.
    const size_t n = std::min(data.size(), out.size());
    for (size_t k = 0; k < n; ++k) {
        const float v = flipped ? -data[k] : data[k];
        const float x = (FullScale + v) / FullScale * 127.0f;
        uint8_t index;
        if (std::isnan(x)) index = 127;
        else if (x >= 255.0f) index = 255;
        else if (!(x > 0.0f)) index = 0;
        else {
            const double q = roundSmall(static_cast<double>(x) * 10000.0) / 10000.0;
            index = q >= 255.0 ? 255 : static_cast<uint8_t>(roundSmall(q));
        }
        out[k] = index;
    }
    for (size_t k = n; k < out.size(); ++k) out[k] = TimeColourIndex(0.0f, FullScale, flipped);
}

} // namespace tq::waterfall
