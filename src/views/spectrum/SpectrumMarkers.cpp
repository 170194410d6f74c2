/*
 * Implements the marker helpers: finding the curve's colour in a plot column, converting between a
 * marker's stored position and its column, reading a marker's level from the draw list or the span
 * list, and building the marker list's texts. The functions keep no state. LevelAtBin and
 * LevelInSpan both go through levelOf, so a level read from the data lands on the row the dB axis
 * gives it.
 */
#include "views/spectrum/SpectrumMarkers.h"

#include <algorithm>
#include <cmath>

#include "core/NumText.h"
#include "views/spectrum/SpanSetup.h"

namespace tq::spectrum {

std::optional<int32_t> CurveRow(const QImage& plot, int32_t x, int32_t yLast, QRgb curve) {
    if (x < 0 || x >= plot.width()) return std::nullopt;
    // yLast is clipped to the last row, so pixel() is never asked for a row below the image, and a
    // negative yLast leaves the loop empty. Only the low 24 bits are compared, so the alpha byte
    // of either colour has no effect.
    const int32_t last = std::min<int32_t>(yLast, plot.height() - 1);
    for (int32_t y = 0; y <= last; ++y)
        if ((plot.pixel(x, y) & 0xFFFFFFu) == (curve & 0xFFFFFFu)) return y;
    return std::nullopt;
}

bool PositionIsFrequency(FreqAxis DrSet, bool spanMode) { return DrSet != FreqAxis::Log && !spanMode; }

double MarkerPosition(bool byFrequency, double hz, double x, int32_t W) {
    if (byFrequency) return hz;
    // Column 0 would divide by zero, so it stores 0, and MarkerColumn maps 0 back to column 0.
    // Example: W 800 at column 200 stores 4, and 800 / 4 gives column 200 again.
    return x == 0 ? 0.0 : W / x;
}

std::optional<int32_t> MarkerColumn(double position, bool byFrequency, int32_t width, float MaxFreq) {
    double x;
    if (byFrequency) {
        // The negated comparisons also reject NaN. Example: 5000 Hz on 1000 pixels up to 20000 Hz
        // gives column 250.
        if (!(MaxFreq > 0) || !(position >= 0) || position > MaxFreq) return std::nullopt;
        x = position * width / MaxFreq;
    } else {
        if (position == 0) return 0;
        x = width / position;
    }
    // This rejects NaN, columns right of the plot and negative shares, which give a negative
    // column.
    if (!(x >= 0) || x > width) return std::nullopt;
    return static_cast<int32_t>(RoundHalfEven(x));
}

namespace {
std::optional<MarkerLevel> levelOf(float v, const DbScale& s) {
    MarkerLevel m;
    // In dBc the level is relative to the peak and the top edge is 0 dB; in dBFS the top edge is
    // Offset_Log. The row scales the distance below the top by H over the effective range, so a
    // level one full range below the top lands on row H.
    m.level = s.dBFS ? static_cast<double>(v) : v - s.PeakdB;
    const double top = s.dBFS ? s.Offset_Log : 0;
    m.y = PixelOf((m.level - top) * s.H / -static_cast<double>(EffectivePlotRange(s.PlotRange)));
    // The row is computed first, but a level that is infinite or NaN still yields nothing.
    if (!std::isfinite(m.level)) return std::nullopt;
    return m;
}
} // namespace

std::optional<MarkerLevel> LevelAtBin(double hz, float BinWidth, int32_t binsPerPoint,
                                      const std::vector<float>& points, const DbScale& s) {
    if (!(BinWidth > 0) || !(hz >= 0) || binsPerPoint < 1) return std::nullopt;
    // The rounded bin index is divided down to the draw-list point that holds it. Example: 1000 Hz
    // at 10 Hz per bin is bin 100, and with 4 bins per point that is point 25.
    const double point = std::floor(RoundHalfEven(hz / BinWidth) / binsPerPoint);
    if (!(point < static_cast<double>(points.size()))) return std::nullopt;
    return levelOf(points[static_cast<size_t>(point)], s);
}

std::optional<MarkerLevel> LevelInSpan(int32_t x, const std::vector<float>& SpanDrawAmp,
                                       int32_t SpanDrawCount, int32_t W, const DbScale& s) {
    // The renderer spreads elements 0 .. SpanDrawCount - 1 from the left edge to the right.
    if (SpanDrawCount < 2 || W <= 0 || x < 0 || x > W) return std::nullopt;
    // Elements lie step pixels apart. Example: W 800 with 5 elements gives step 200, and column
    // 300 gives 1.5, which rounds to element 2.
    const float step = static_cast<float>(W) / static_cast<float>(SpanDrawCount - 1);
    const double i = RoundHalfEven(x / static_cast<double>(step));
    if (!(i >= 0) || i > SpanDrawCount - 1 || !(i < static_cast<double>(SpanDrawAmp.size()))) return std::nullopt;
    return levelOf(SpanDrawAmp[static_cast<size_t>(i)], s);
}

// ---- The marker list -----------------------------------------------------------------------

std::string ListUnit(const std::string& FrUnit) {
    // MHz is tested before kHz, and any other header text falls back to Hz.
    if (FrUnit.find("MHz") != std::string::npos) return "MHz";
    if (FrUnit.find("kHz") != std::string::npos) return "kHz";
    return "Hz";
}

std::string ListFreqText(double hz, const std::string& unit) {
    const double f = UnitFactor(unit);
    // A factor of 0 divides by 1 instead, leaving the value in Hz.
    return NumText(static_cast<float>(hz / (f == 0 ? 1 : f)));
}

std::string ListDeltaText(const std::vector<MarkerEntry>& table, size_t i, const std::string& unit, bool placing) {
    if (i == 0) return placing ? "0" : "";
    // In the rebuilt list the sign shows a marker lying below the one before. Example: 2000 Hz
    // after 3000 Hz, with the unit Hz, gives -1000.
    const double step = table[i].hz - table[i - 1].hz;
    return ListFreqText(placing ? std::fabs(step) : step, unit);
}

namespace {
// The decimals a number's shortest text holds ("1.25" 2, "3" 0, "1.5E-07" 8); nothing for a text
// that is no number.
std::optional<int> decimalsOf(const std::string& text) {
    if (!StrictNumber(text)) return std::nullopt;
    const size_t e = text.find_first_of("Ee");
    const std::string mantissa = text.substr(0, e);
    const size_t point = mantissa.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    // The exponent shifts the count: "1.5E-07" has 1 mantissa decimal plus 7, giving 8. A positive
    // exponent lowers the count, and max keeps it at 0 or above, so "1.5E+03" gives 0.
    if (e != std::string::npos) decimals -= static_cast<int>(Val(text.substr(e + 1)));
    return std::max(decimals, 0);
}
} // namespace

std::vector<std::string> SameDecimals(const std::vector<std::string>& column, int maxDecimals) {
    int d = 0;
    for (const std::string& t : column)
        if (const std::optional<int> n = decimalsOf(t)) d = std::max(d, *n);
    // The widest count in the column sets one pattern for every entry. Example: "1.25", "3" and
    // "0.5" all take the pattern "0.00".
    d = std::clamp(d, 0, maxDecimals);
    const std::string pattern = d == 0 ? "0" : "0." + std::string(static_cast<size_t>(d), '0');
    std::vector<std::string> out;
    out.reserve(column.size());
    for (const std::string& t : column) {
        const std::optional<double> v = StrictNumber(t);
        out.push_back(v ? FormatNum(*v, pattern) : t);
    }
    return out;
}

ListHeaders MarkerListHeaders(const std::string& FrUnit, bool yLinear, bool dBFS) {
    // The linear amplitude axis reads percent whatever dBFS says.
    const char* p = yLinear ? " (%)" : dBFS ? " (dBFS)" : " (dBc)";
    // "F " carries a space before the unit, but "dF" does not.
    return {"Nr", "F " + FrUnit, std::string("P") + p, "dF" + FrUnit};
}

} // namespace tq::spectrum
