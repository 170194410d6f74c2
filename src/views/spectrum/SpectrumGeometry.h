#pragma once
// The Spectrum window's geometry as pure functions: the layout values, the scale factors,
// the tick ladders and label texts of both axes, the label thinning, the value-to-pixel
// mapping, the curve and bar point lists and the peak readout texts. Nothing here touches a
// widget; the window feeds in sizes and text widths and places what comes out.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tq::spectrum {

// Window size limits (twips) and the plot's fixed place in the window (pixels).
constexpr int32_t kMinWidthTw = 3132;
constexpr int32_t kMinHeightTw = 3240;
constexpr int32_t kPlotLeft = 56;
constexpr int32_t kPlotTop = 40;
constexpr int32_t kScrollHeight = 12;
// The plot box has a 2-pixel border on each side: inner = outer - 4.
constexpr int32_t kPlotBorder = 2;

// Clamps a pixel coordinate into a range where every later sum stays far from overflow,
// then rounds it (halves to even). NaN counts as far below the plot.
int32_t PixelOf(double v);

// CLng: nearest, halves to even, clamped into the 32-bit range (NaN gives 0).
int32_t CLng(double v);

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

// "Hz", "kHz" or "MHz" from the peak frequency.
std::string FreqUnitOf(double PeakFreq);

// Value-to-pixel mapping inside the plot (y downwards, results rounded).
int32_t XOfLin(float XStepLin, int32_t j);
int32_t XOfLog(float XPerDecade, float logx);
int32_t YOfdB(float v, float TopdB, int32_t PlotHeight, int32_t PlotRange);
int32_t YOfPct(float v, int32_t PlotHeight, float YPerUnitPct);

// One axis label: caption, place (window pixels) and visibility; ticks likewise.
struct AxisLabel {
    std::string text;
    double left = 0, top = 0, width = 0;
    bool shown = false;
};
struct Tick {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool shown = false;
};

// Measures a caption in pixels (the window's label font).
using TextWidth = std::function<double(const std::string&)>;

// Amplitude axis.
struct YAxis {
    std::vector<AxisLabel> labels;   // index 0 .. c: top first
    std::vector<Tick> ticks;         // index 0 .. c
    std::vector<int32_t> YGrid;      // index 0 unused; 1 .. c
    float DivValue = 0;
    int32_t count = 0;               // c, the number of divisions
};
struct LinStep { float p; int32_t c; };
LinStep LinLadder(float Offset_Lin);
struct DbStep { float s; int32_t c; };
DbStep DbLadder(int32_t PlotRange);
YAxis DrawYLin(float Offset_Lin, double picLeft, double picTop, int32_t PlotHeight,
               double labelHeight, const TextWidth& width);
YAxis DrawYdB(bool dBFS, int32_t Offset_Log, int32_t PlotRange, double picLeft, double picTop,
              double picHeight, int32_t PlotHeight, double labelHeight, const TextWidth& width);

// Frequency axis.
struct XAxis {
    std::vector<AxisLabel> labels;   // lblX(0 .. 50)
    std::vector<Tick> ticks;         // lnLV(0 .. 50)
    std::vector<int32_t> XGrid;
    std::string caption;             // lblSX
    std::optional<std::string> FrUnit;
};
constexpr int kXLabels = 51;
constexpr int kYLabels = 101;

// The captions of the linear axis outside span mode (labels 0..9, caption, unit).
struct LinXTexts {
    std::string labels[10];
    std::string caption;
    std::string FrUnit;
};
LinXTexts ShowX_lab(float MaxFreq, int16_t WView);
// The captions of the span axis.
LinXTexts SpanXTexts(float SpanStart, float SpanWidth);

// Hides crowded labels of the linear axis (labels 0..10 of the given list): all of 1..9 stay
// while no two neighbours crowd, else 1, 3, 5, 7, 9 while none of those crowd, else 3 and 7
// while they do not, else none.
void ThinX_lab(std::vector<AxisLabel>& labels);

XAxis DrawXLin(bool spanMode, float MaxFreq, int16_t WView, float SpanStart, float SpanWidth,
               double picLeft, double picTop, double picHeight, int32_t PlotWidth, double hsHeight,
               const TextWidth& width);
XAxis DrawXLog(float MaxFreq, float BinWidth, int32_t Sp_Samples, double picLeft, double picTop,
               double picWidth, double picHeight, int32_t PlotWidth, const TextWidth& width);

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

// The peak readout: panel 6 text and the label above the plot.
struct PeakTexts { std::string panel, label; };
PeakTexts PeakReadout(double PeakFreq, double PeakdB, bool dBFS);

} // namespace tq::spectrum
