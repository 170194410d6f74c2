/*
 * Works out the waterfall windows' layout from a window size in twips, and the five texts of the
 * frequency waterfall's colour scale. LayoutOnResize derives every place from one plot size, so
 * the bar, tick rows and labels move with the plot. FreqLegendTexts does not use the layout.
 */
#include "views/waterfall/WaterfallGeometry.h"

#include <cmath>

#include "core/NumText.h"
#include "views/common/AxisMaths.h"

namespace tq::waterfall {

Layout LayoutOnResize(int32_t widthTw, int32_t heightTw, bool minimized, bool timeWaterfall) {
    Layout l;
    if (!minimized) {
        if (widthTw <= kMinWidthTw) widthTw = kMinWidthTw;
        if (heightTw <= kMinHeightTw) heightTw = kMinHeightTw;
    }
    l.widthTw = widthTw;
    l.heightTw = heightTw;
    // Twips become pixels at 15 per pixel, less 130: 12300 twips gives 820 − 130 = 690.
    l.plotWidth = widthTw / 15.0 - 130;
    l.plotHeight = heightTw / 15.0 - 130;
    l.PlotW = views::CLng(l.plotWidth);
    l.PlotH = views::CLng(l.plotHeight);
    l.barLeft = l.plotLeft + l.plotWidth + 2;
    l.barHeight = l.plotHeight;
    const double half = l.barHeight / 2, quarter = half / 2;
    l.legendY = {l.barTop, l.barTop + quarter, l.barTop + half, 0, l.barHeight + l.barTop - 1};
    // This is set after the list because it needs the bottom row: it stands a quarter of the bar
    // above it.
    l.legendY[3] = l.legendY[4] - quarter;
    l.legendTickX1 = l.barLeft + kBarWidth;
    l.legendTickX2 = l.barLeft + kBarWidth + 5;
    l.traceTickX1 = l.plotLeft;
    l.traceTickX2 = l.plotLeft - 8;
    l.traceTickTop = l.plotTop;
    l.traceTickBottom = timeWaterfall ? l.plotTop + l.plotHeight - 1 : l.legendY[4];
    l.traceLabelLeft = l.plotLeft - 10 - kTraceLabelWidth;
    l.sxTop = l.plotTop + l.plotHeight + 40;
    return l;
}

namespace {
// -Fix(x) as whole-number text (never "-0").
std::string negFix(double x) { return NumText(-static_cast<int64_t>(Fix(x))); }
} // namespace

FreqLegend FreqLegendTexts(bool yLinear, bool dBFS, int32_t Offset_Log, int32_t PlotRange, float Offset_Lin) {
    FreqLegend g;
    if (yLinear) {
        g.unit = '%';
        // The lower labels are three quarters, a half and a quarter of Offset_Lin, cut toward
        // zero.
        g.labels = {NumText(Offset_Lin), NumText(static_cast<int64_t>(Fix(Offset_Lin * 3.0 / 4))),
                    NumText(static_cast<int64_t>(Fix(Offset_Lin / 2.0))),
                    NumText(static_cast<int64_t>(Fix(Offset_Lin / 4.0))), "0"};
        return g;
    }
    g.unit = dBFS ? " dBFS" : "dBc";
    if (!dBFS) {
        g.clearsOffsetLog = true;
        Offset_Log = 0;
    }
    // With dBFS, Offset_Log 0 and PlotRange 120, the labels are "0", "-30", "-60", "-90" and
    // "-120".
    const double ol = Offset_Log, pr = PlotRange;
    g.labels = {NumText(Offset_Log), negFix(pr / 4 - ol), negFix(pr / 2 - ol), negFix(pr * 3 / 4 - ol),
                NumText(int64_t(Offset_Log) - PlotRange)};
    return g;
}

} // namespace tq::waterfall
