#pragma once
// What the Spectrum window reads off its plot under the mouse and where it draws its level
// line, as pure functions: the frequency under a column on the linear, logarithmic and span
// axes, the level under a row on the percent, dBFS and dBc scales, the readout texts, and the
// row and labels of the level line.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Codes.h"
#include "views/spectrum/SpectrumGeometry.h"

namespace tq::spectrum {

// The point (x, y) lies on the plot, edges included (W and H in whole pixels).
bool OnPlot(double x, double y, int32_t W, int32_t H);

// The frequency axis as the cursor reads it. W is the plot's width in whole pixels, SW the
// width of its drawing area.
struct CursorAxis {
    FreqAxis DrSet = FreqAxis::Linear;
    bool spanMode = false;
    float MaxFreq = 0, BinWidth = 0;
    float SpanStart = 0, SpanEnd = 0;
    int32_t Sp_Samples = 0;
    int32_t W = 0;
    double SW = 0;
};

// The frequency under column x: in Hz, and in the unit it is shown in ("Hz"; "kHz" above
// 1000 Hz; "MHz" above 10^6 Hz).
struct CursorFreqValue {
    double hz = 0;
    std::string unit = "Hz";
    double value = 0;   // hz in `unit`
};
CursorFreqValue CursorFreq(const CursorAxis& a, double x);

// The amplitude axis as the cursor reads it: H is the plot's height in whole pixels, SH the
// height of its drawing area.
struct LevelAxis {
    bool yLinear = false;
    bool dBFS = true;
    float Offset_Lin = 100;
    int32_t Offset_Log = 0;
    int32_t PlotRange = 1;
    int32_t H = 0;
    double SH = 0;
};
// The level at row y, truncated toward zero: percent of full scale, dBFS or dB below the peak.
int64_t RowLevel(const LevelAxis& a, double y);
// The level readout at row y: the level followed by " % ", "dBFS  " or "dBc  "; while a
// marker is being placed the percent suffix is "%  ".
std::string CursorLevelText(const LevelAxis& a, double y, bool placing);
// The same readout of a level already known (the level a pending marker reads).
std::string LevelReadoutText(const LevelAxis& a, int64_t level, bool placing);

// The frequency readout: the number ("###0.00", as the hidden lblTime holds it) and the
// label's text "F = " & number & unit.
std::string CursorFreqNumber(const CursorFreqValue& f);
std::string CursorFreqText(const CursorFreqValue& f);

// Where the crosshair's readouts stand: side by side, `width` pixels together, the frequency's
// right edge on `right` and their top at `top` (just above the plot's right end). Labels
// already standing there (`taken`: the peak readout, the level line's value, the measurement
// readouts) are never written over or run into: the readouts move left of one they would come
// within `gap` pixels of, and up a row where the row has no room right of the window's left
// edge. Where no row has room they keep the first row, from the window's left edge at most.
// Returns the readouts' left edge and top.
struct LabelBox {
    double left = 0, top = 0, width = 0, height = 0;
};
std::pair<double, double> PlaceCursorReadouts(double right, double top, double width, double height,
                                              const std::vector<LabelBox>& taken, double gap);

// ---- Level line ----------------------------------------------------------------------------

// The row of the level line: LevelDb against the top of the scale (Offset_Log in dBFS, the
// peak at 0 dB in dBc), PlotRange dB over the plot's height H.
float LevelRow(double LevelDb, bool dBFS, int32_t Offset_Log, int32_t PlotRange, int32_t H);
// A level line lies on the plot: from its top edge down to its bottom edge.
bool LevelOnPlot(float levelY, int32_t H);

// The value label right of the plot, with its bottom on the line, and the "dB" label under it
// when "<level>dB" would reach the window's right edge (the label then shows the number alone).
struct LevelLabels {
    std::string text;
    double left = 0, top = 0, width = 0;
    bool unitBelow = false;
    double unitLeft = 0, unitTop = 0;
};
LevelLabels PlaceLevelLabels(double LevelDb, float levelY, double picLeft, double picTop,
                             double picWidth, double labelHeight, double windowWidth,
                             const TextWidth& width);

} // namespace tq::spectrum
