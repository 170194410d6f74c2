#pragma once
// The Phase window's geometry and texts as pure functions: the layout, the decimation of the
// phase curve, the degree and frequency axes, the curve and reference polylines and the
// crosshair readout texts. +180 degrees lies on row 0, 0 on row HalfH, -180 on row 2·HalfH,
// over a linear frequency axis from 0 at the left edge to MaxFreq at the right edge.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Codes.h"
#include "views/common/Raster.h"
#include "views/common/AxisMaths.h"
#include "views/common/PlotPlace.h"

namespace tq::phase {

using views::AxisLabel;
using views::TextWidth;
using views::Tick;

using views::kPlotLeft;
using views::kPlotTop;
constexpr int kXLabels = 51;   // lblX(0..50), lnLV(0..50); the axis uses 1..9

// Layout of a window whose outer size is W x H pixels. The plot's size includes its border.
// A plot without width, or less than two pixels high, is not usable: nothing is drawn.
struct Layout {
    double picLeft = kPlotLeft, picTop = kPlotTop;
    double picWidth = 0, picHeight = 0;
    int32_t PlotW = 0, PlotH = 0;
    int32_t HalfH = 0;              // row of 0 degrees
    double sxTop = 0;               // top of the frequency-axis caption
    bool usable() const { return picWidth >= 0 && picHeight >= 0 && PlotW > 0 && HalfH > 0; }
};
Layout LayoutOnResize(int32_t W, int32_t H);

// Bins per curve point and pixels from one point to the next.
struct PointDecimation {
    int32_t PointStep = 1;
    float PointDx = 0;
};
PointDecimation Decimate(int32_t PhaseCount, int32_t PlotW);

// The degree labels (thinned on a low plot), the grid and the frequency axis.
struct Axis {
    float DivX = 0, DivY = 0;
    std::array<float, 10> GridX{};
    std::array<float, 9> GridY{};
    std::array<AxisLabel, 9> yLabels;
    std::vector<AxisLabel> xLabels;   // kXLabels
    std::vector<Tick> ticks;          // kXLabels
    std::string caption;              // lblSX
};
Axis DrawGrid(const Layout& l, float MaxFreq, double labelHeight, const TextWidth& width);

// The phase curve: every PointStep-th bin from bin 0 (element 1 of SpPhase).
std::vector<views::IPoint> PhasePoints(const std::vector<float>& SpPhase, int32_t PhaseCount,
                                       const PointDecimation& d, int32_t HalfH);

// A reference slot's polyline: `count` values taken at maximum frequency `refMaxFreq`, spread
// over the part of the plot that frequency covers (the whole width when it is wider). Value i
// lies at x = s·(i - 1), so element 1 (bin 0) is on the left edge. A slot without values gives
// no points.
std::vector<views::IPoint> RefPoints(const std::vector<float>& data, int32_t count, float refMaxFreq,
                                     float MaxFreq, int32_t PlotW, int32_t PlotH);

// Crosshair readouts: the frequency under column mouseX of a plot `plotWidth` wide
// (views::MouseFreqReading) with one blank between number and unit, and the phase under row
// mouseY of a plot `plotHeight` high.
std::string MouseFreq(FreqAxis axis, float MaxFreq, float BinWidth, int32_t Sp_Samples,
                      float mouseX, float plotWidth);
std::string MouseDeg(double plotHeight, float mouseY);

} // namespace tq::phase
