#pragma once
// The O-scope window's geometry and texts as pure functions: the layout, the decimation of
// the trace, the readout units, the grid, the label thinning, the trace polyline, the
// amplitude search and the readout texts; the time and amplitude axes come from
// views/common/TraceAxes.
// Nothing here touches a widget; the window feeds in sizes and text widths and places what
// comes out.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Codes.h"
#include "views/common/LabelFit.h"
#include "views/common/Raster.h"
#include "views/common/AxisMaths.h"
#include "views/common/PlotPlace.h"
#include "views/common/TraceAxes.h"

namespace tq::oscope {

using views::AxisLabel;
using views::TextWidth;
using views::Tick;
// The time and amplitude axes, which the time waterfall shares.
using views::AmpAxis;
using views::CountAmpl;
using views::CountNewAmp;
using views::CountTime;
using views::TimeAxis;
using views::TimeUnit;
using views::TimeUnitChoice;

// The plot's fixed place in the window (pixels) and the scroll bar under it.
using views::kPlotLeft;
using views::kPlotTop;
using views::kScrollHeight;
// The box of the rotated vertical caption, left of the amplitude labels.
constexpr int32_t kCaptionLeft = 5;
constexpr int32_t kCaptionWidth = 17;
// The grab handle of a cursor line, standing on the plot's top edge.
constexpr int32_t kHandleSize = 16;
// Time labels stand at least this many pixels apart.
constexpr double kXLabelGap = 5;

// a / b, or 0 when b is 0 or not finite: a degenerate plot or scale draws nothing instead of
// dividing by zero.
double SafeDiv(double a, double b);

// Layout of a window whose outer size is FW x FH pixels. There is no minimum size: a plot
// without width or height is not usable and nothing is laid out or drawn in it.
struct Layout {
    int32_t FW = 0, FH = 0;
    double picLeft = kPlotLeft, picTop = kPlotTop;
    float GraphW = 0, GraphH = 0;   // plot size in pixels
    float MidY = 0;                 // row of amplitude zero
    double hsTop = 0;               // scroll bar: left and width as the plot, height 12
    double label1Top = 0;           // the time-unit caption, halfway below the plot
    bool usable() const { return GraphW >= 1 && GraphH >= 1; }
};
Layout LayoutOnResize(int32_t FW, int32_t FH);

// Samples between drawn points and pixels between them, for ZoomSamples samples across the
// plot (the whole trace when not zoomed).
struct Decimation {
    int32_t DecStep = 1;
    float XStep = 0;
};
Decimation Decimate(float GraphW, int32_t Sp_Samples, int32_t ZoomSamples);

// Units of the vertical axis: the factor from sample units to readout units and the unit text.
struct Units {
    float VoltFactor = 1;
    std::string unitText;           // "Volt" or "Bits"
};
// `volts`: the samples are volts already (waveform sheets, CSV tables; SamplesInVolts): they
// read in volts as they are, whatever the unit code. A unit code other than 1 and 2 keeps the
// previous units.
Units UnitsOf(VerticalUnit ShowVertical, bool volts, float VoltRange, float VertRange, const Units& previous);

// The grid and its labels for a laid-out plot.
struct Grid {
    std::vector<int32_t> GridY;     // 9 rows: the seven inner lines and the top edge (twice)
    std::vector<int32_t> GridX;     // 10 columns, the last on the right edge
    std::array<AxisLabel, 9> yLabels;
    std::array<AxisLabel, 11> xLabels;   // 1..9 under the ticks
    std::array<Tick, 10> ticks;          // lnLV(1..9)
    float AmpPerPix = 0;                 // amplitude per pixel row
};
Grid GridLines(const Layout& l, float AmpDiv, const std::array<std::string, 9>& yTexts,
               const std::array<std::string, 11>& xTexts, double labelHeight,
               const TextWidth& width);

// Where the vertical caption's text stands: `textLength` pixels long, centred on the plot's
// middle row, across the caption box.
views::TextBox CaptionText(const Layout& l, double textLength);

// Thins crowded time labels: all 1..9, or 2, 4, 6, 8, or 4 and 8, or 8 alone, the first of these
// whose labels stand kXLabelGap apart; 9 alone when the hidden label of time 0, which never
// moves and ends at `zeroRight`, reaches label 8 (a window too narrow for more), so that the
// axis keeps a number.
void ThinX_lab(std::array<AxisLabel, 11>& labels, double zeroRight);
// Thins crowded amplitude labels (views::ThinNine): none is drawn over another or over the
// vertical caption's text.
void ThinY_lab(std::array<AxisLabel, 9>& labels, double labelHeight, const views::TextBox& caption);

// The trace polyline. Unzoomed: every DecStep-th sample from 0 while the sample is at most
// Sp_Samples - 2, so the last sample is never drawn. Zoomed: samples ZoomFirst .. ZoomEnd - 1.
// y = MidY - sample * YPix (plus when flipped).
struct TraceInput {
    const std::vector<float>* data = nullptr;   // TimeData
    int32_t Sp_Samples = 0;
    float MidY = 0;
    float YPix = 0;
    bool flipped = false;
};
std::vector<views::IPoint> TracePoints(const TraceInput& in, int32_t DecStep, float XStep);
std::vector<views::IPoint> ZoomTracePoints(const TraceInput& in, int32_t ZoomFirst, int32_t ZoomEnd,
                                           float GraphW);
// Pixels per amplitude unit: (GraphH / 2) / VertRange, 0 for a VertRange of 0.
float YPixOf(float GraphH, float VertRange);

// The largest and smallest sample of the searched window (samples 4 .. Sp_Samples - 4), both 0
// when the trace is too short to have that window.
struct Extremes {
    float MaxAmp = 0, MinAmp = 0;
};
Extremes MaxMin(const std::vector<float>& TimeData, int32_t Sp_Samples);

// The texts of the three amplitude readouts.
struct AmpTexts {
    std::string max, min, peakPeak;
    float PeakPeak = 0;
};
AmpTexts AmpReadouts(const Extremes& e, float VoltFactor, const std::string& unitText);

// The row of readouts above the plot: the shown ones left to right from the plot's left edge,
// 10 pixels apart, with their bottoms a pixel above the cursor handles, which stand on the
// plot's top edge. A row that would pass the window's right edge (`windowWidth`) moves left
// as far as the window's left edge allows.
struct RowPlace {
    double left = 0, top = 0;
};
std::vector<RowPlace> AnalysRow(const std::vector<bool>& shown, const std::vector<double>& widths,
                                double labelHeight, double picLeft, double picTop, double windowWidth);

} // namespace tq::oscope
