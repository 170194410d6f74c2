/*
 * Pure arithmetic behind the O-scope's layout. It covers the plot size from the frame, decimation
 * of samples to the plot width, the vertical unit, grid lines and axis labels with their thinning,
 * trace points, extremes and amplitude readouts, and the place of the analysis row. Each function
 * takes plain values and returns a struct or vector without touching widgets, so the window calls
 * them and applies the results. Divisions go through SafeDiv, so a zero or non-finite divisor
 * yields 0 instead of infinity or NaN.
 */
#include "views/oscope/OscopeGeometry.h"

#include <algorithm>
#include <cmath>

#include "core/NumText.h"

namespace tq::oscope {

using views::PixelOf;

// A quotient that is still infinite or NaN also gives 0; for example, SafeDiv(1e308, 1e-10)
// returns 0.
double SafeDiv(double a, double b) {
    if (b == 0.0 || !std::isfinite(b)) return 0.0;
    double q = a / b;
    return std::isfinite(q) ? q : 0.0;
}

Layout LayoutOnResize(int32_t FW, int32_t FH) {
    Layout l;
    l.FW = FW;
    l.FH = FH;
    l.GraphW = static_cast<float>(std::max(FW - 112, 0));
    l.GraphH = static_cast<float>(std::max(FH - 130, 0));
    l.MidY = l.GraphH / 2;
    l.hsTop = l.picTop + l.GraphH + 2;
    // For example, FH = 530 gives GraphH = 400, a = 440, b = RoundHalfEven(45) = 45, and label1Top
    // = 482.
    const double a = RoundHalfEven(l.GraphH + 40.0);
    const double b = RoundHalfEven((FH - a) / 2);
    l.label1Top = a + b - 3;
    return l;
}

Decimation Decimate(float GraphW, int32_t Sp_Samples, int32_t ZoomSamples) {
    Decimation d;
    d.XStep = static_cast<float>(SafeDiv(GraphW, ZoomSamples));
    if (!(GraphW > 0) || Sp_Samples <= 0) return d;
    if (GraphW <= Sp_Samples) {
        // A plot narrower than the samples skips samples, and XStep is recomputed so the kept
        // samples span the plot. For example, GraphW 400 and 1200 samples give DecStep 3 and XStep
        // 1.
        d.DecStep = std::max<int32_t>(1, views::CLng(Sp_Samples / static_cast<double>(GraphW)));
        d.XStep = static_cast<float>(GraphW / (Sp_Samples / static_cast<double>(d.DecStep)));
    }
    return d;
}

Units UnitsOf(VerticalUnit ShowVertical, bool volts, float VoltRange, float VertRange, const Units& previous) {
    Units u = previous;
    // The three checks run in order, so the volts flag overrides both Volt and Bits with factor 1;
    // any other ShowVertical keeps the previous units. For Volt, VoltFactor = (VoltRange / 2) /
    // VertRange.
    if (ShowVertical == VerticalUnit::Volt) {
        if (!volts) u.VoltFactor = static_cast<float>(SafeDiv(VoltRange / 2, VertRange));
        u.unitText = "Volt";
    }
    if (ShowVertical == VerticalUnit::Bits) {
        u.VoltFactor = 1;
        u.unitText = "Bits";
    }
    if (volts) {
        u.VoltFactor = 1;
        u.unitText = "Volt";
    }
    return u;
}

Grid GridLines(const Layout& l, float AmpDiv, const std::array<std::string, 9>& yTexts,
               const std::array<std::string, 11>& xTexts, double labelHeight, const TextWidth& width) {
    Grid g;
    g.GridY.assign(9, 0);
    // Of GridY's nine entries, only the first seven are set, at eighths 1 to 7 of the height.
    for (int k = 0; k <= 6; ++k) g.GridY[k] = PixelOf((k + 1) * static_cast<double>(l.GraphH) / 8);
    for (int i = 0; i <= 8; ++i) {
        AxisLabel& a = g.yLabels[i];
        a.text = yTexts[i];
        a.width = width(a.text);
        // Y labels are right-aligned 2 pixels left of the plot and centred on eighths 0 to 8.
        a.left = l.picLeft - a.width - 2;
        a.top = l.picTop + i * static_cast<double>(l.GraphH) / 8 - labelHeight / 2;
        a.shown = true;
    }
    g.GridX.assign(10, 0);
    for (int k = 0; k <= 9; ++k) g.GridX[k] = PixelOf((k + 1) * static_cast<double>(l.GraphW) / 10);
    const double y1 = l.picTop + l.GraphH + kScrollHeight;
    for (int i = 0; i <= 10; ++i) {
        AxisLabel& a = g.xLabels[i];
        a.text = xTexts[i];
        a.width = width(a.text);
        if (i == 0) a.left = 152;   // never moved, never shown; its right edge thins the others
        // Only labels 1 to 9 get a 10-pixel tick below the scroll bar and are centred under it;
        // label 10 stays hidden.
        if (i < 1 || i > 9) continue;
        const double x = i * static_cast<double>(l.GraphW) / 10 + l.picLeft;
        g.ticks[i] = {x, y1, x, y1 + 10, true};
        a.left = x - a.width / 2;
        a.top = y1 + 10 + 2;
        a.shown = true;
    }
    // Amplitude per pixel is AmpDiv over one grid spacing; for example, GraphH 400 gives lines at
    // 50 and 100, so AmpDiv / 50.
    g.AmpPerPix = static_cast<float>(SafeDiv(AmpDiv, g.GridY[1] - g.GridY[0]));
    return g;
}

views::TextBox CaptionText(const Layout& l, double textLength) {
    // The caption runs vertically: its text length is the box's height, centred on the plot's
    // middle.
    return {static_cast<double>(kCaptionLeft), l.picTop + l.GraphH / 2.0 - textLength / 2, kCaptionWidth, textLength};
}

namespace {
views::TextBox boxOf(const AxisLabel& a, double height) { return {a.left, a.top, a.width, height}; }
} // namespace

void ThinX_lab(std::array<AxisLabel, 11>& l, double zeroRight) {
    std::vector<views::TextBox> boxes;
    // Each box is one pixel high, so only the labels' horizontal extents take part.
    for (const AxisLabel& a : l) boxes.push_back(boxOf(a, 1));
    // A plot so narrow that the place of time 0 reaches label 8 keeps the last number alone.
    const std::vector<int> shown =
        zeroRight >= l[8].left ? std::vector<int>{9}
                               : views::FirstClear(boxes, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 4, 6, 8}, {4, 8}, {8}}, {},
                                                   kXLabelGap);
    for (auto& a : l) a.shown = false;
    for (int i : shown) l[static_cast<size_t>(i)].shown = true;
}

void ThinY_lab(std::array<AxisLabel, 9>& l, double labelHeight, const views::TextBox& caption) {
    std::array<views::TextBox, 9> boxes;
    for (size_t i = 0; i < 9; ++i) boxes[i] = boxOf(l[i], labelHeight);
    const std::array<bool, 9> shown = views::ThinNine(boxes, {caption});
    for (size_t i = 0; i < 9; ++i) l[i].shown = shown[i];
}

namespace {
// An index outside the data reads as 0, which puts the point on MidY. For example, MidY 200, YPix
// 0.01 and sample 5000 give row 150, or row 250 when flipped.
int32_t rowOf(const TraceInput& in, int64_t i) {
    const auto& d = *in.data;
    const double s = i >= 0 && static_cast<size_t>(i) < d.size() ? d[static_cast<size_t>(i)] : 0.0;
    const double off = s * static_cast<double>(in.YPix);
    return PixelOf(in.flipped ? in.MidY + off : in.MidY - off);
}
} // namespace

// Samples 0 to Sp_Samples - 2 are taken DecStep apart, with the k-th point at XStep * k. For
// example, 1200 samples with step 3 give 400 points at x = 0 to 399 when XStep is 1.
std::vector<views::IPoint> TracePoints(const TraceInput& in, int32_t DecStep, float XStep) {
    std::vector<views::IPoint> pts;
    if (!in.data) return pts;
    const int64_t step = std::max<int32_t>(DecStep, 1);
    const int64_t last = static_cast<int64_t>(in.Sp_Samples) - 2;
    if (last >= 0) pts.reserve(static_cast<size_t>(last / step + 1));
    int64_t k = 0;
    for (int64_t l = 0; l <= last; l += step, ++k)
        pts.push_back({PixelOf(static_cast<double>(XStep) * k), rowOf(in, l)});
    return pts;
}

// The zoom window's samples spread evenly over the plot; for example, 100 samples on 400 pixels
// are 4 pixels apart.
std::vector<views::IPoint> ZoomTracePoints(const TraceInput& in, int32_t ZoomFirst, int32_t ZoomEnd,
                                           float GraphW) {
    std::vector<views::IPoint> pts;
    const int64_t count = static_cast<int64_t>(ZoomEnd) - ZoomFirst;
    if (!in.data || count <= 0) return pts;
    const float XStep = static_cast<float>(GraphW / static_cast<double>(count));
    pts.reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k)
        pts.push_back({PixelOf(static_cast<double>(XStep) * k), rowOf(in, ZoomFirst + k)});
    return pts;
}

float YPixOf(float GraphH, float VertRange) {
    // Pixels per amplitude unit: half the plot height over VertRange.
    return static_cast<float>(SafeDiv(GraphH / 2, VertRange));
}

Extremes MaxMin(const std::vector<float>& TimeData, int32_t Sp_Samples) {
    Extremes e;
    const int64_t lo = 4;
    // The window leaves out the first four samples and stops at Sp_Samples - 4 or the last sample,
    // whichever comes first; an empty window returns the default Extremes.
    const int64_t hi = std::min<int64_t>(static_cast<int64_t>(Sp_Samples) - 4,
                                         static_cast<int64_t>(TimeData.size()) - 1);
    if (lo > hi) return e;
    // The search starts from the first sample of its window, so a trace without a positive
    // sample reports its true maximum.
    e.MaxAmp = TimeData[lo];
    for (int64_t i = lo; i <= hi; ++i) e.MaxAmp = std::max(e.MaxAmp, TimeData[static_cast<size_t>(i)]);
    e.MinAmp = e.MaxAmp;
    for (int64_t i = lo; i <= hi; ++i) e.MinAmp = std::min(e.MinAmp, TimeData[static_cast<size_t>(i)]);
    return e;
}

AmpTexts AmpReadouts(const Extremes& e, float VoltFactor, const std::string& unitText) {
    AmpTexts t;
    // For example, max 1000, min -500 and factor 0.001 give a peak-to-peak of 1.5.
    t.PeakPeak = e.MaxAmp * VoltFactor - VoltFactor * e.MinAmp;
    t.max = "Max.Amp: " + FormatShown(VoltFactor * e.MaxAmp, "0.##") + " " + unitText;
    t.min = "Min.Amp: " + FormatShown(VoltFactor * e.MinAmp, "0.##") + " " + unitText;
    t.peakPeak = "Peak_Peak: " + FormatShown(t.PeakPeak, "0.##") + " " + unitText;
    return t;
}

std::vector<RowPlace> AnalysRow(const std::vector<bool>& shown, const std::vector<double>& widths,
                                double labelHeight, double picLeft, double picTop, double windowWidth) {
    std::vector<RowPlace> r(shown.size());
    // The row sits one label height above the cursor handles. Shown labels run left to right with
    // 10-pixel gaps, and hidden ones keep a default place.
    const double top = picTop - kHandleSize - 1 - labelHeight;
    double x = picLeft, right = picLeft;
    for (size_t k = 0; k < shown.size(); ++k) {
        if (!shown[k]) continue;
        const double w = k < widths.size() ? widths[k] : 0.0;
        r[k] = {x, top};
        right = x + w;
        x = RoundHalfEven(x + w + 10);
    }
    // Past the window's right edge: the row moves left, but not past the window's left edge.
    const double shift = std::min(std::max(right - (windowWidth - 2), 0.0), std::max(picLeft - 2, 0.0));
    if (shift > 0)
        for (size_t k = 0; k < shown.size(); ++k)
            if (shown[k]) r[k].left = std::floor(r[k].left - shift);
    return r;
}

} // namespace tq::oscope
