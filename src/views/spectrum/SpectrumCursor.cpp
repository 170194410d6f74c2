#include "views/spectrum/SpectrumCursor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/NumText.h"
#include "views/common/ViewRoutines.h"

namespace tq::spectrum {

bool OnPlot(double x, double y, int32_t W, int32_t H) { return x >= 0 && x <= W && y >= 0 && y <= H; }

CursorFreqValue CursorFreq(const CursorAxis& a, double x) {
    double f = 0;
    if (a.DrSet == FreqAxis::Log) {
        // Pixels per decade of the axis; an axis of no decades reads the first bin everywhere.
        const double decades = views::Log10(a.Sp_Samples / 2.0);
        const double r = decades == 0 ? 0.0 : a.W / decades;
        const float p = r == 0 ? 1.0f : static_cast<float>(std::pow(10.0, x / r));
        f = static_cast<double>(a.BinWidth) * p;
    } else if (a.spanMode) {
        const double width = static_cast<double>(a.SpanEnd) - a.SpanStart;
        const float s = width == 0 ? 0.0f : static_cast<float>(a.SW / width);
        f = a.SpanStart + (s == 0 || !std::isfinite(s) ? 0.0 : x / s);
    } else {
        f = a.SW == 0 ? 0.0 : static_cast<double>(a.MaxFreq) * x / a.SW;
    }
    // The spectrum holds nothing above MaxFreq (half the sampling rate): a column past the
    // drawing area, a span kept from a data set of a higher rate or the rounding of the
    // logarithmic axis never read beyond it.
    if (a.MaxFreq > 0.0f && std::isfinite(a.MaxFreq)) f = std::clamp(f, 0.0, static_cast<double>(a.MaxFreq));
    CursorFreqValue v;
    v.hz = f;
    v.unit = FreqUnitOf(f);
    v.value = v.unit == "MHz" ? f * 1e-6 : v.unit == "kHz" ? f * 1e-3 : f;
    return v;
}

int64_t RowLevel(const LevelAxis& a, double y) {
    double v = 0;
    if (a.SH > 0) {
        if (a.yLinear) v = a.Offset_Lin / a.SH * (a.H - y);
        else if (a.dBFS) v = a.Offset_Log - a.PlotRange / a.SH * y;
        else v = -(a.PlotRange / a.SH * y);
    }
    if (!std::isfinite(v)) return 0;
    return static_cast<int64_t>(Fix(std::clamp(v, -1e15, 1e15)));
}

std::string CursorLevelText(const LevelAxis& a, double y, bool placing) {
    return LevelReadoutText(a, RowLevel(a, y), placing);
}

std::string LevelReadoutText(const LevelAxis& a, int64_t level, bool placing) {
    const std::string n = NumText(level);
    if (a.yLinear) return n + (placing ? "%  " : " % ");
    return n + (a.dBFS ? "dBFS  " : "dBc  ");
}

std::string CursorFreqNumber(const CursorFreqValue& f) { return FormatNum(f.value, "###0.00"); }

std::string CursorFreqText(const CursorFreqValue& f) { return "F = " + CursorFreqNumber(f) + f.unit; }

std::pair<double, double> PlaceCursorReadouts(double right, double top, double width, double height,
                                              const std::vector<LabelBox>& taken, double gap) {
    // Two boxes meet when they share rows and stand closer than the gap side by side.
    auto meets = [&](const LabelBox& a, const LabelBox& b) {
        return a.top < b.top + b.height && b.top < a.top + a.height && a.left < b.left + b.width + gap &&
               b.left < a.left + a.width + gap;
    };
    for (double row = top; row >= 0; row -= height + 1) {
        double r = right;
        // Each move passes one label for good, so there are at most as many moves as labels.
        for (size_t moves = 0; moves <= taken.size() && r - width >= 0; ++moves) {
            const LabelBox here{r - width, row, width, height};
            std::optional<double> next;
            for (const LabelBox& t : taken)
                if (meets(here, t)) next = std::min(next.value_or(r), t.left - gap);
            if (!next) return {here.left, row};
            r = *next;
        }
    }
    return {std::max(right - width, 0.0), top};
}

// ---- Level line ----------------------------------------------------------------------------

float LevelRow(double LevelDb, bool dBFS, int32_t Offset_Log, int32_t PlotRange, int32_t H) {
    const double perPixel = -static_cast<double>(EffectivePlotRange(PlotRange)) / H;
    const double db = dBFS ? LevelDb - Offset_Log : LevelDb;
    return H <= 0 ? 0.0f : static_cast<float>(db / perPixel);
}

bool LevelOnPlot(float levelY, int32_t H) { return levelY >= 0 && levelY <= H; }

LevelLabels PlaceLevelLabels(double LevelDb, float levelY, double picLeft, double picTop,
                             double picWidth, double labelHeight, double windowWidth,
                             const TextWidth& width) {
    LevelLabels l;
    const std::string number = NumText(static_cast<float>(LevelDb));
    l.text = number + "dB";
    l.width = width(l.text);
    l.left = picLeft + picWidth + 2;
    l.top = levelY + picTop - labelHeight;
    if (!(l.left + l.width < windowWidth)) {
        l.text = number;
        l.width = width(l.text);
        l.unitBelow = true;
        l.unitTop = l.top + labelHeight + 2;
        l.unitLeft = l.left + l.width / 2;
    }
    return l;
}

} // namespace tq::spectrum
