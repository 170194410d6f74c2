#pragma once
// The axis maths the view windows share, as pure functions: the clamped pixel and whole-number
// conversions, the axis labels and tick marks as values, the amplitude tick ladders, the
// frequency axis (linear, span and logarithmic) with its label texts and thinning, and the
// frequency under the mouse. Nothing here touches a widget; a window feeds in sizes and text
// widths and places what comes out.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Codes.h"

namespace tq::views {

// Clamps a pixel coordinate into a range where every later sum stays far from overflow,
// then rounds it (halves to even). NaN counts as far below the plot.
int32_t PixelOf(double v);

// CLng: nearest, halves to even, clamped into the 32-bit range (NaN gives 0).
int32_t CLng(double v);

// "Hz", "kHz" or "MHz" from the peak frequency.
std::string FreqUnitOf(double PeakFreq);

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

// The amplitude axis' tick ladders: the step p and the count c of divisions of a percent
// scale topped at Offset_Lin, and the step s and count c of a dB scale spanning PlotRange.
struct LinStep { float p; int32_t c; };
LinStep LinLadder(float Offset_Lin);
struct DbStep { float s; int32_t c; };
DbStep DbLadder(int32_t PlotRange);

// Frequency axis.
struct XAxis {
    std::vector<AxisLabel> labels;   // lblX(0 .. 50)
    std::vector<Tick> ticks;         // lnLV(0 .. 50)
    std::vector<int32_t> XGrid;
    std::string caption;             // lblSX
    std::optional<std::string> FrUnit;
};
constexpr int kXLabels = 51;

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
// while they do not, else 5 alone: however narrow the plot, one number stays on the axis.
void ThinX_lab(std::vector<AxisLabel>& labels);

XAxis DrawXLin(bool spanMode, float MaxFreq, int16_t WView, float SpanStart, float SpanWidth,
               double picLeft, double picTop, double picHeight, int32_t PlotWidth, double hsHeight,
               const TextWidth& width);
XAxis DrawXLog(float MaxFreq, float BinWidth, int32_t Sp_Samples, double picLeft, double picTop,
               double picWidth, double picHeight, int32_t PlotWidth, const TextWidth& width);

// The frequency under column mouseX of a plot `plotWidth` wide, as a number in its unit ("Hz",
// "kHz" or "MHz"): in Hz as computed on the linear axis, to one decimal on the logarithmic
// one, and to one decimal in kHz or MHz above 1,000 and 1,000,000 Hz. The Phase window's
// crosshair and the frequency waterfall's readout show it.
struct FreqReading {
    double value = 0;
    std::string unit;
};
FreqReading MouseFreqReading(FreqAxis axis, float MaxFreq, float BinWidth, int32_t Sp_Samples, float mouseX,
                             float plotWidth);

} // namespace tq::views
