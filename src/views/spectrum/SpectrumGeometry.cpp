/*
 * Turns window sizes, scale settings and amplitude lists into plot coordinates: the layout after a
 * resize, the scale factors, the two amplitude axes with their labels and ticks, the line points
 * and bar segments for the full, span and stacked curves, and the peak readout texts. The window
 * calls LayoutOnResize first, then ComputeScales with the new plot size and draw count, and passes
 * the factors back in through CurveInput or SpanInput. Values become pixels through PixelOf with y
 * growing downwards, so the top of a scale lands on row 0. No function here keeps state between
 * calls.
 */
#include "views/spectrum/SpectrumGeometry.h"

#include <algorithm>
#include <cmath>

#include "core/NumText.h"
#include "views/common/ViewRoutines.h"

namespace tq::spectrum {

using views::Log10;

// A minimized window keeps the size it is given; otherwise each side is raised to its minimum.
// Twips become pixels at 15 per pixel, less fixed margins: a width of 9000 twips gives picWidth
// 600 - 112 = 488, PlotWidth 488 and DrawPoints 244, one point for every two pixels.
Layout LayoutOnResize(int32_t widthTw, int32_t heightTw, bool minimized) {
    Layout l;
    if (!minimized) {
        if (widthTw <= kMinWidthTw) widthTw = kMinWidthTw;
        if (heightTw <= kMinHeightTw) heightTw = kMinHeightTw;
    }
    l.widthTw = widthTw;
    l.heightTw = heightTw;
    l.picWidth = widthTw / 15.0 - 112;
    l.picHeight = heightTw / 15.0 - 130;
    l.DrawPoints = CLng(l.picWidth / 2);
    l.hsLeft = l.picLeft;
    l.hsWidth = l.picWidth;
    // The scroll bar sits 2 pixels under the plot box, and the axis caption sits 40 pixels under
    // it.
    l.hsTop = l.picTop + l.picHeight + 2;
    l.PlotHeight = CLng(l.picHeight);
    l.PlotWidth = CLng(l.picWidth);
    l.sxTop = l.picTop + l.picHeight + 40;
    return l;
}

int32_t EffectivePlotRange(int32_t PlotRange) { return PlotRange < 1 ? 1 : PlotRange; }

Scales ComputeScales(double innerWidth, double outerWidth, int32_t PlotWidth, int32_t PlotHeight,
                     int32_t DrawCount, float FullScale, int32_t PlotRange, float Offset_Lin,
                     int32_t FFTSize) {
    // A zero or non-finite divisor gives 0, so an empty draw list or a zero full scale yields a
    // factor of 0 rather than infinity.
    auto div = [](double a, double b) { return b == 0.0 || !std::isfinite(b) ? 0.0 : a / b; };
    Scales s;
    // LogBins holds Log10 of the rounded half FFT size, and XPerDecade spreads the plot width over
    // it; RefXPerDecade spreads the outer width over the unrounded value instead.
    s.LogBins = Log10(CLng(FFTSize / 2.0));
    s.XStepLin = static_cast<float>(div(innerWidth, DrawCount));
    s.YPerUnit = static_cast<float>(div(PlotHeight, FullScale));
    s.XPerDecade = static_cast<float>(div(PlotWidth, s.LogBins));
    // YPerdB is negative, so higher levels move up the plot; the range is first raised to at least
    // 1.
    s.YPerdB = static_cast<float>(PlotHeight / -static_cast<double>(EffectivePlotRange(PlotRange)));
    s.YPerUnitPct = static_cast<float>(div(static_cast<double>(s.YPerUnit) * 100.0, Offset_Lin));
    s.RefXPerDecade = div(outerWidth, Log10(FFTSize / 2.0));
    return s;
}

// Only on the first resize, and only while the peak lies above the scale top, does the top become
// the peak plus 2 dB. A NaN peak fails the comparison, and a value that ToInt32 rejects also
// leaves the offset unchanged.
std::optional<int32_t> RaisedOffsetLog(bool firstResize, int32_t Offset_Log, double PeakdB) {
    if (!firstResize || !(Offset_Log < PeakdB)) return std::nullopt;
    auto v = ToInt32(PeakdB + 2);
    if (!v) return std::nullopt;
    return v;
}

int32_t XOfLin(float XStepLin, int32_t j) { return PixelOf(static_cast<double>(XStepLin) * j); }
int32_t XOfLog(float XPerDecade, float logx) {
    return PixelOf(static_cast<double>(XPerDecade) * logx);
}
// TopdB maps to row 0 and TopdB - range to the bottom row: with a range of 100 and a height of
// 400, a value 25 dB under the top gives -25 * 400 / -100 = row 100.
int32_t YOfdB(float v, float TopdB, int32_t PlotHeight, int32_t PlotRange) {
    return PixelOf((static_cast<double>(v) - TopdB) * PlotHeight /
                   -static_cast<double>(EffectivePlotRange(PlotRange)));
}
// 0 percent lies on row PlotHeight, and each percent moves the row up by YPerUnitPct.
int32_t YOfPct(float v, int32_t PlotHeight, float YPerUnitPct) {
    return PixelOf(PlotHeight - static_cast<double>(v) * YPerUnitPct);
}

// ---- amplitude axis ----

namespace {
// Decides whether a linear-scale label is written plainly or with two decimals.
bool isWhole(float q) { return std::isfinite(q) && q == std::trunc(q); }

// The label array holds 101 labels: the divisions are capped there.
int32_t capDivisions(int32_t c) { return std::clamp(c, 0, kYLabels - 1); }

// Each label is centred vertically on y and right-aligned 2 pixels left of the plot; its tick runs
// 2 pixels outward from the plot edge, one row below y.
void placeY(YAxis& ax, int i, const std::string& text, double y, double picLeft,
            double labelHeight, const TextWidth& width) {
    AxisLabel& l = ax.labels[i];
    l.text = text;
    l.width = width(text);
    l.top = y - labelHeight / 2;
    l.left = picLeft - l.width - 2;
    Tick& t = ax.ticks[i];
    t.x1 = picLeft;
    t.x2 = picLeft - 2;
    t.y1 = t.y2 = y + 1;
}

// An axis of c divisions whose top label (index 0) reads `top`, placed and shown at the
// plot's top edge.
void startY(YAxis& ax, int32_t c, const std::string& top, double picLeft, double picTop,
            double labelHeight, const TextWidth& width) {
    ax.count = c;
    ax.labels.resize(c + 1);
    ax.ticks.resize(c + 1);
    ax.YGrid.assign(c + 1, 0);
    placeY(ax, 0, top, picTop, picLeft, labelHeight, width);
    ax.labels[0].shown = ax.ticks[0].shown = true;
}
} // namespace

YAxis DrawYLin(float Offset_Lin, double picLeft, double picTop, int32_t PlotHeight,
               double labelHeight, const TextWidth& width) {
    YAxis ax;
    // Counts how many labels fit down the plot, allowing each label its height plus 2 pixels.
    int32_t maxLabels = static_cast<int32_t>(Fix(PlotHeight / (labelHeight + 2)));
    LinStep st = LinLadder(Offset_Lin);
    int32_t c = capDivisions(st.c);
    // A ladder of no divisions gives dy 0, so nothing divides by zero and the loop below does
    // nothing.
    float dy = c == 0 ? 0.0f : static_cast<float>(PlotHeight) / c;
    ax.DivValue = dy;
    startY(ax, c, NumText(Offset_Lin), picLeft, picTop, labelHeight, width);
    for (int i = 1; i <= c; ++i) {
        ax.YGrid[i] = PixelOf(static_cast<double>(i) * dy);
        float v = Offset_Lin - static_cast<float>(i) * st.p;
        std::string text = isWhole(v) ? NumText(v) : FormatNum(v, "##0.00");
        placeY(ax, i, text, i * static_cast<double>(dy) + picTop, picLeft, labelHeight, width);
    }
    // When the divisions meet or pass the count that fits, only every e-th label from the top is
    // shown. For example, c 40 and maxLabels 10 give e 4 and show labels 0, 4, ..., 36. When not
    // even one label fits, only the top label from startY stays.
    if (maxLabels >= 1 && c >= maxLabels) {
        int32_t e = std::max(1, CLng(static_cast<double>(c) / maxLabels));
        for (int k = 0; k <= c - e; k += e) ax.labels[k].shown = ax.ticks[k].shown = true;
    } else if (maxLabels >= 1) {
        for (int i = 1; i <= c; ++i) ax.labels[i].shown = ax.ticks[i].shown = true;
    }
    return ax;
}

// The top label reads Offset_Log on the dBFS scale and 0 otherwise. Each division spans st.s dB,
// so 10 dB steps over a range of 100 on 400 pixels are 40 pixels apart.
YAxis DrawYdB(bool dBFS, int32_t Offset_Log, int32_t PlotRange, double picLeft, double picTop,
              double picHeight, int32_t PlotHeight, double labelHeight, const TextWidth& width) {
    YAxis ax;
    int32_t top = dBFS ? Offset_Log : 0;
    int32_t range = EffectivePlotRange(PlotRange);
    DbStep st = DbLadder(range);
    int32_t c = capDivisions(st.c);
    float dy = static_cast<float>(static_cast<double>(st.s) * PlotHeight / range);
    ax.DivValue = st.s;
    startY(ax, c, NumText(top), picLeft, picTop, labelHeight, width);
    for (int i = 1; i <= c; ++i) {
        ax.YGrid[i] = PixelOf(static_cast<double>(i) * dy);
        float v = static_cast<float>(top) - st.s * static_cast<float>(i);
        double y = i * static_cast<double>(dy) + picTop;
        placeY(ax, i, NumText(v), y, picLeft, labelHeight, width);
        // A label shows only while its tick row is above the plot box's bottom edge, so a division
        // whose row reaches that edge keeps its grid line but loses its label.
        bool shown = picTop + picHeight > ax.ticks[i].y1;
        ax.labels[i].shown = ax.ticks[i].shown = shown;
    }
    return ax;
}

std::string YCaption(bool yLinear, bool dBFS, float divValue) {
    if (yLinear) return "Percent Full Scale (%)";
    return NumText(divValue) + (dBFS ? " dBFS/Div" : " dBc/Div");
}

// ---- curves ----

int32_t CurveInput::y(float v) const {
    return yLinear ? YOfPct(v, PlotHeight, YPerUnitPct) : YOfdB(v, TopdB, PlotHeight, PlotRange);
}

int32_t CurveInput::x(int32_t j) const {
    if (logAxis) {
        // On the log axis, a missing DrawLogX or an index past its end is placed at log value 0.
        float lx = logx && j >= 0 && static_cast<size_t>(j) < logx->size() ? (*logx)[j] : 0.0f;
        return XOfLog(XPerDecade, lx);
    }
    return XOfLin(XStepLin, j);
}

namespace {
// How many points of the list may be read: DrawCount + 1 at most, and no more than held.
int32_t available(const CurveInput& in) {
    // On the log axis, DrawLogX must hold the point as well; with no amplitude list the count is
    // 0.
    int64_t n = in.amp ? static_cast<int64_t>(in.amp->size()) : 0;
    if (in.logAxis) n = std::min<int64_t>(n, in.logx ? static_cast<int64_t>(in.logx->size()) : 0);
    return static_cast<int32_t>(std::min<int64_t>(n, static_cast<int64_t>(in.DrawCount) + 1));
}

struct FPt { double x, y; };

// A chain of segments from (px, py) through the points.
std::vector<Seg> chain(double px, double py, const std::vector<FPt>& pts) {
    std::vector<Seg> segs;
    segs.reserve(pts.size());
    for (const FPt& p : pts) {
        // Each segment runs from the previous point to this one, so n points give n segments, the
        // first starting at the start point.
        segs.push_back({PixelOf(px), PixelOf(py), PixelOf(p.x), PixelOf(p.y)});
        px = p.x, py = p.y;
    }
    return segs;
}

// Bars from (px, py): each step draws the bar of the point before it, centred on that point
// and as wide as the distance to the next one.
std::vector<Seg> barsFrom(double px, double py, const std::vector<FPt>& pts, int32_t plotHeight) {
    std::vector<Seg> segs;
    segs.reserve(pts.size() * 3);
    for (const FPt& p : pts) {
        // h is half the step, rounded through float. With px 10 and p.x 20, the bar of the point
        // at 10 spans columns 5 to 15 at that point's row, and its sides reach down to plotHeight.
        double h = static_cast<float>((p.x - px) / 2);
        int32_t l = PixelOf(px - h), r = PixelOf(p.x - h), y = PixelOf(py);
        segs.push_back({l, y, l, plotHeight});
        segs.push_back({l, y, r, y});
        segs.push_back({r, y, r, plotHeight});
        px = p.x, py = p.y;
    }
    return segs;
}
} // namespace

std::vector<Pt> LinePoints(const CurveInput& in) {
    std::vector<Pt> pts;
    // At most DrawCount points are taken, even when available allows one more.
    int32_t n = std::min(available(in), in.DrawCount);
    if (n <= 0) return pts;
    pts.reserve(n);
    for (int32_t j = 0; j < n; ++j) pts.push_back({in.x(j), in.y((*in.amp)[j])});
    return pts;
}

std::vector<Seg> BarSegments(const CurveInput& in) {
    int32_t n = available(in);  // points 0 .. n - 1 may be read
    // Bars need a following point for their width, so fewer than two points give none.
    if (n < 2 || in.DrawCount < 1) return {};
    // last may reach DrawCount because available allows DrawCount + 1 points. For example,
    // DrawCount 5 with 10 values gives points 1 .. 5, which yields five bars: the start point's
    // and those of points 1 .. 4.
    int32_t last = std::min(in.DrawCount, n - 1);
    std::vector<FPt> pts;
    pts.reserve(static_cast<size_t>(last));
    for (int32_t k = 1; k <= last; ++k) {
        // On the linear axis a bar's place is the single-precision product, not rounded.
        double x = in.logAxis ? in.x(k) : static_cast<double>(in.XStepLin * static_cast<float>(k));
        pts.push_back({x, static_cast<double>(in.y((*in.amp)[k]))});
    }
    // The first bar, drawn from x 0, sits on the bottom row on the percent scale and at point 1's
    // row on the dB scale.
    double py = in.yLinear ? in.PlotHeight : in.y((*in.amp)[1]);
    return barsFrom(0, py, pts, in.PlotHeight);
}

namespace {
double spanY(const SpanInput& in, float v) {
    // Span rows stay unrounded, and the percent scale uses LinScale instead of YPerUnitPct.
    if (in.yLinear) return in.PlotHeight - static_cast<double>(v) * in.LinScale;
    return (static_cast<double>(v) - in.TopdB) * in.PlotHeight /
           -static_cast<double>(EffectivePlotRange(in.PlotRange));
}

// Elements first .. last of the span list; the element SpanDrawCount - 1 lies on the right
// edge when `lastOnEdge`. Empty when the list has two elements (no step to spread by).
std::vector<FPt> spanRun(const SpanInput& in, int32_t first, int32_t last, bool lastOnEdge) {
    std::vector<FPt> pts;
    // A count of 1 leaves no step to spread by, so it gives no points.
    if (!in.amp || in.SpanDrawCount == 1) return pts;
    float step = static_cast<float>(in.PlotWidth) / static_cast<float>(in.SpanDrawCount - 1);
    // A list shorter than the count cuts the run at its end.
    last = std::min<int32_t>(last, static_cast<int32_t>(in.amp->size()) - 1);
    for (int32_t i = std::max(first, 0); i <= last; ++i) {
        // On the edge, the element takes PlotWidth exactly, so float rounding of step * i cannot
        // leave it short of the right edge.
        double x = lastOnEdge && i == in.SpanDrawCount - 1 ? static_cast<double>(in.PlotWidth)
                                                           : static_cast<double>(step * static_cast<float>(i));
        pts.push_back({x, spanY(in, (*in.amp)[i])});
    }
    return pts;
}

double curveY(const CurveInput& in, float v) {
    // Works like CurveInput::y but stays unrounded, so stacked segments round only once, in chain
    // or barsFrom.
    if (in.yLinear) return in.PlotHeight - static_cast<double>(v) * in.YPerUnitPct;
    return (static_cast<double>(v) - in.TopdB) * in.PlotHeight /
           -static_cast<double>(EffectivePlotRange(in.PlotRange));
}
} // namespace

std::vector<Pt> SpanLinePoints(const SpanInput& in) {
    std::vector<Pt> r;
    for (const FPt& p : spanRun(in, 0, in.SpanDrawCount - 1, true))
        r.push_back({PixelOf(p.x), PixelOf(p.y)});
    return r;
}

std::vector<Seg> SpanBarSegments(const SpanInput& in) {
    // On the dB scale the run goes one element further, to SpanDrawCount when the list holds it,
    // with no edge snap, so the last bar drawn is element SpanDrawCount - 1's; on the percent
    // scale the bars stop one element earlier.
    std::vector<FPt> pts = in.yLinear ? spanRun(in, 0, in.SpanDrawCount - 1, true)
                                      : spanRun(in, 0, in.SpanDrawCount, false);
    return barsFrom(0, in.PlotHeight, pts, in.PlotHeight);
}

std::vector<Seg> StackedSegments(const CurveInput& in, bool bars) {
    const int32_t n = available(in);  // points 0 .. n - 1 may be read
    auto run = [&](int32_t first, int32_t last) {
        std::vector<FPt> pts;
        last = std::min(last, n - 1);
        for (int32_t k = std::max(first, 0); k <= last; ++k) {
            double x = in.logAxis ? in.x(k) : static_cast<double>(in.XStepLin * static_cast<float>(k));
            pts.push_back({x, curveY(in, (*in.amp)[k])});
        }
        return pts;
    };
    double py = in.PlotHeight;
    // The start row is point 1's level only on the log axis with a dB scale; otherwise the run
    // starts at the bottom row.
    if (in.logAxis && !in.yLinear && n > 1) py = curveY(in, (*in.amp)[1]);
    if (bars) return barsFrom(0, py, run(1, in.DrawCount), in.PlotHeight);
    // With DrawCount 100, the chain covers points 0 .. 98 on the linear axis with the percent
    // scale and points 0 .. 99 elsewhere.
    int32_t last = !in.logAxis && in.yLinear ? in.DrawCount - 2 : in.DrawCount - 1;
    return chain(0, py, run(0, last));
}

std::vector<Seg> StackedSpanSegments(const SpanInput& in, bool bars) {
    std::vector<FPt> pts = spanRun(in, 0, in.SpanDrawCount - 1, true);
    return bars ? barsFrom(0, in.PlotHeight, pts, in.PlotHeight) : chain(0, in.PlotHeight, pts);
}

// A frequency above 1 MHz or 1 kHz is scaled to that unit, so 2500000 Hz becomes 2.5 with the unit
// MHz. The value is then rounded to two decimals through text and read back as a float.
PeakTexts PeakReadout(double PeakFreq, double PeakdB, bool dBFS, bool hasLevel) {
    if (!hasLevel) return {"Peak: N/A", "Peak: N/A"};
    double v = PeakFreq;
    std::string unit = "Hz";
    if (PeakFreq > 1000000) v = PeakFreq * 0.000001, unit = "MHz";
    else if (PeakFreq > 1000) v = PeakFreq * 0.001, unit = "kHz";
    float b = static_cast<float>(Val(FormatNum(v, "###0.00")));
    std::string freq = NumText(b) + unit;
    PeakTexts t;
    // Only the dBFS panel carries the peak level, with one decimal; the dBc panel always reads 0
    // dBc, and the label above the plot carries the frequency alone.
    t.panel = dBFS ? "Peak: " + FormatNum(PeakdB, "##0.0") + " dBFS " + freq : "Peak: 0 dBc " + freq;
    t.label = "Peak: " + freq;
    return t;
}

} // namespace tq::spectrum
