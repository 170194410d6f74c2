#pragma once
// The waterfall windows' geometry and texts as pure functions: the layout of the plot, the
// colour-scale bar beside it with its ticks, the two trace labels with their ticks and the
// vertical caption, and the labels of the frequency waterfall's colour scale. Nothing here
// touches a widget; the windows feed in sizes and place what comes out.
#include <array>
#include <cstdint>
#include <string>

#include "views/common/PlotPlace.h"

namespace tq::waterfall {

// Window size limits (twips) and the plot's fixed place in the window (pixels).
constexpr int32_t kMinWidthTw = 3132;
constexpr int32_t kMinHeightTw = 3240;
using views::kPlotLeft;
using views::kPlotTop;
// The plot has a flat one-pixel border: its drawing area is two pixels narrower and lower.
constexpr int32_t kPlotBorder = 1;
constexpr int32_t kBarWidth = 9;                     // the colour-scale bar imgPal
constexpr int32_t kTraceLabelWidth = 33, kTraceLabelHeight = 17;
constexpr int32_t kCaptionLeft = 5;                  // picText, the vertical caption box

struct Layout {
    int32_t widthTw = 0, heightTw = 0;   // window size after the minimum-size rule
    double plotLeft = kPlotLeft, plotTop = kPlotTop;
    double plotWidth = 0, plotHeight = 0;        // outer size, border included
    int32_t PlotW = 0, PlotH = 0;                // the same rounded to whole pixels
    double barLeft = 0, barTop = kPlotTop, barHeight = 0;
    std::array<double, 5> legendY{};             // the bar's five tick rows, top to bottom
    double legendTickX1 = 0, legendTickX2 = 0;   // lndB from x1 to x2
    double traceTickX1 = 0, traceTickX2 = 0;     // lnTime from the plot's left edge leftwards
    double traceTickTop = 0, traceTickBottom = 0;
    double traceLabelLeft = 0;                   // lblTopScan and lblBottenScan
    double sxTop = 0;                            // the caption strip under the plot
    // The drawing area inside the border; the plot can be laid out when both are at least 1.
    int32_t innerWidth() const { return PlotW > 2 * kPlotBorder ? PlotW - 2 * kPlotBorder : 0; }
    int32_t innerHeight() const { return PlotH > 2 * kPlotBorder ? PlotH - 2 * kPlotBorder : 0; }
    bool usable() const { return innerWidth() > 0 && innerHeight() > 0; }
};

// The layout of a window of widthTw x heightTw twips (a minimised window keeps its size).
// The frequency waterfall's lower trace tick stands at the bar's lowest tick, the time
// waterfall's at the plot's last row (timeWaterfall).
Layout LayoutOnResize(int32_t widthTw, int32_t heightTw, bool minimized, bool timeWaterfall);

// The colour scale of the frequency waterfall: the unit caption and the five labels from the
// top of the bar down.
struct FreqLegend {
    std::string unit;                 // " dBFS", "dBc" or "%"
    std::array<std::string, 5> labels;
    bool clearsOffsetLog = false;     // dBc: Offset_Log is set to 0 before the labels are made
};
FreqLegend FreqLegendTexts(bool yLinear, bool dBFS, int32_t Offset_Log, int32_t PlotRange, float Offset_Lin);

} // namespace tq::waterfall
