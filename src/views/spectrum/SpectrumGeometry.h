#pragma once
// The Spectrum window's geometry as pure functions: the layout values, the scale factors,
// the amplitude axis, the value-to-pixel mapping, the curve and bar point lists and the peak
// readout texts. The frequency axis and the tick ladders are the views' shared axis maths.
// Nothing here touches a widget; the window feeds in sizes and text widths and places what
// comes out.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "views/common/AxisMaths.h"
#include "views/common/PlotPlace.h"

namespace tq::spectrum {

using views::AxisLabel;
using views::CLng;
using views::DbLadder;
using views::DbStep;
using views::DrawXLin;
using views::DrawXLog;
using views::FreqUnitOf;
using views::kXLabels;
using views::LinLadder;
using views::LinStep;
using views::LinXTexts;
using views::PixelOf;
using views::ShowX_lab;
using views::SpanXTexts;
using views::TextWidth;
using views::ThinX_lab;
using views::Tick;
using views::XAxis;

// Window size limits (twips) and the plot's fixed place in the window (pixels).
constexpr int32_t kMinWidthTw = 3132;
constexpr int32_t kMinHeightTw = 3240;
using views::kPlotLeft;
using views::kPlotTop;
using views::kScrollHeight;
// The plot box has a 2-pixel border on each side: inner = outer - 4.
constexpr int32_t kPlotBorder = 2;

// Layout on resize.
struct Layout {
    int32_t widthTw = 0, heightTw = 0;  // window size after the minimum-size rule
    double picLeft = kPlotLeft, picTop = kPlotTop;
    double picWidth = 0, picHeight = 0; // outer size of the plot box in pixels
    int32_t PlotWidth = 0, PlotHeight = 0;
    int32_t DrawPoints = 0;
    double hsLeft = 0, hsTop = 0, hsWidth = 0, hsHeight = kScrollHeight;
    double sxTop = 0;                   // top of the frequency-axis caption
    // The plot can be laid out: both sides leave a drawing area of at least one pixel.
    bool usable() const { return PlotWidth > 2 * kPlotBorder && PlotHeight > 2 * kPlotBorder; }
    int32_t innerWidth() const { return PlotWidth > 2 * kPlotBorder ? PlotWidth - 2 * kPlotBorder : 0; }
    int32_t innerHeight() const { return PlotHeight > 2 * kPlotBorder ? PlotHeight - 2 * kPlotBorder : 0; }
};
Layout LayoutOnResize(int32_t widthTw, int32_t heightTw, bool minimized);

// Scale factors set after a new draw list. A zero divisor gives a factor of 0.
struct Scales {
    float XStepLin = 0, YPerUnit = 0, YPerUnitPct = 0, XPerDecade = 0, YPerdB = 0;
    double RefXPerDecade = 0;
    double LogBins = 0;
};
Scales ComputeScales(double innerWidth, double outerWidth, int32_t PlotWidth, int32_t PlotHeight,
                     int32_t DrawCount, float FullScale, int32_t PlotRange, float Offset_Lin,
                     int32_t FFTSize);

// The plot range that the dB scale divides by: at least 1.
int32_t EffectivePlotRange(int32_t PlotRange);

// First layout after a load: the raised top of the dBFS scale, or empty when unchanged.
std::optional<int32_t> RaisedOffsetLog(bool firstResize, int32_t Offset_Log, double PeakdB);

// Value-to-pixel mapping inside the plot (y downwards, results rounded).
int32_t XOfLin(float XStepLin, int32_t j);
int32_t XOfLog(float XPerDecade, float logx);
int32_t YOfdB(float v, float TopdB, int32_t PlotHeight, int32_t PlotRange);
int32_t YOfPct(float v, int32_t PlotHeight, float YPerUnitPct);

// Amplitude axis.
struct YAxis {
    std::vector<AxisLabel> labels;   // index 0 .. c: top first
    std::vector<Tick> ticks;         // index 0 .. c
    std::vector<int32_t> YGrid;      // index 0 unused; 1 .. c
    float DivValue = 0;
    int32_t count = 0;               // c, the number of divisions
};
YAxis DrawYLin(float Offset_Lin, double picLeft, double picTop, int32_t PlotHeight,
               double labelHeight, const TextWidth& width);
YAxis DrawYdB(bool dBFS, int32_t Offset_Log, int32_t PlotRange, double picLeft, double picTop,
              double picHeight, int32_t PlotHeight, double labelHeight, const TextWidth& width);

constexpr int kYLabels = 101;

// The amplitude-axis caption.
std::string YCaption(bool yLinear, bool dBFS, float divValue);

// Curve point lists.
struct Pt { int32_t x, y; };
struct CurveInput {
    const std::vector<float>* amp = nullptr;   // DrawAmp
    const std::vector<float>* logx = nullptr;  // DrawLogX
    int32_t DrawCount = 0;
    bool logAxis = false;
    bool yLinear = false;
    float XStepLin = 0, XPerDecade = 0, YPerUnitPct = 0;
    float TopdB = 0;
    int32_t PlotHeight = 0, PlotRange = 1;
    int32_t y(float v) const;
    int32_t x(int32_t j) const;
};
// The line curve: points 0 .. DrawCount - 1 (fewer when the list is shorter).
std::vector<Pt> LinePoints(const CurveInput& in);
// The bars: three segments per point, as (x1, y1, x2, y2).
struct Seg { int32_t x1, y1, x2, y2; };
std::vector<Seg> BarSegments(const CurveInput& in);

// Span view: the span draw list spread evenly over the plot width, the first element on the
// left edge and the last drawn one on the right edge. Empty for a list of two elements.
struct SpanInput {
    const std::vector<float>* amp = nullptr;   // SpanDrawAmp
    int32_t SpanDrawCount = 0;
    bool yLinear = false;
    float LinScale = 0, TopdB = 0;
    int32_t PlotWidth = 0, PlotHeight = 0, PlotRange = 1;
};
std::vector<Pt> SpanLinePoints(const SpanInput& in);
std::vector<Seg> SpanBarSegments(const SpanInput& in);

// Stacked renderers: the curve as a chain of single segments (or bars) from the renderer's
// start point; nothing is stored and nothing erased.
std::vector<Seg> StackedSegments(const CurveInput& in, bool bars);
std::vector<Seg> StackedSpanSegments(const SpanInput& in, bool bars);

// The peak readout: panel 6 text and the label above the plot. A spectrum whose peak has no
// level (a silent trace) has no peak to read: both say "Peak: N/A".
struct PeakTexts { std::string panel, label; };
PeakTexts PeakReadout(double PeakFreq, double PeakdB, bool dBFS, bool hasLevel = true);

} // namespace tq::spectrum
