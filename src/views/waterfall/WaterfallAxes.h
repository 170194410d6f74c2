#pragma once
// The waterfalls' axes, legend labels and readouts as pure functions. The frequency waterfall
// takes the Spectrum window's frequency axis (linear, span or logarithmic) along its own plot;
// the time waterfall takes the O-scope's time axis and amplitude labels, under its plot and
// beside its colour-scale bar. The readouts name the position of the row under the mouse, the
// frequency or time of the column under it and, on the time waterfall, the stored sample
// there. Nothing here touches a widget.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Codes.h"
#include "views/common/AxisMaths.h"
#include "views/common/TraceAxes.h"
#include "views/waterfall/WaterfallGeometry.h"

namespace tq::waterfall {

using views::AxisLabel;
using views::TextWidth;
using views::Tick;

// The frequency axis under the frequency waterfall's plot: ticks 1 .. 9 at tenths of the plot
// and their numbers (the span from SpanStart while spanMode, else tenths of MaxFreq / WView),
// thinned when crowded; or the logarithmic axis. The caption goes into the strip under it.
struct FreqAxisInput {
    bool logAxis = false, spanMode = false;
    float MaxFreq = 0, BinWidth = 0, SpanStart = 0, SpanWidth = 0;
    int16_t WView = 1;
    int32_t Sp_Samples = 0;
};
views::XAxis FreqWaterfallAxis(const Layout& l, const FreqAxisInput& in, const TextWidth& width);

// The time axis under the time waterfall's plot: ticks 0 .. 10 at tenths of the plot, numbers
// 1 .. 9 (and "0" at the left edge while nothing is crowded) centred on them, thinned as the
// frequency axis is, and the caption 2 pixels under the numbers.
struct TimeXAxis {
    views::TimeAxis time;                // the time per division, its unit and texts
    std::array<AxisLabel, 11> labels;    // lblX(0 .. 10)
    std::array<Tick, 11> ticks;          // lnLV(0 .. 10)
    double captionTop = 0;               // lblSX
};
TimeXAxis DrawTimeX(const Layout& l, int32_t Sp_Samples, double SampleRate, double labelHeight,
                    const TextWidth& width);

// The time waterfall's colour scale: nine labels from the top of the bar to its bottom (in
// volts or bits, as the O-scope's amplitude axis reads), centred on the ninths of the bar 3
// pixels right of it, thinned to every second or fourth when the bar is short, and the unit
// caption standing on the top label. Units other than 1 (Volt) and 2 (Bits) keep the texts
// of waveform sheets or none.
struct TimeLegend {
    std::string unit;                    // lblSc: "Volt", "Bits" or "" (kept as it was)
    std::array<AxisLabel, 9> labels;     // lbly(0 .. 8)
    AxisLabel unitLabel;
    float LegendDiv = 0;
    bool setsRefDel = false;             // Volt mode and waveform sheets: RefDel := LegendDiv
};
struct TimeLegendInput {
    bool volts = false;                  // SamplesInVolts
    VerticalUnit ShowVertical = VerticalUnit::Volt;
    float VoltRange = 0, VertRange = 0;
};
TimeLegend UppdateTime_w(const Layout& l, const TimeLegendInput& in, double labelHeight, const TextWidth& width);
// Legend labels of `labelHeight` on a bar `barHeight` high: all nine when each has an eighth of
// the bar, else every second with a quarter, else top, centre and bottom with a half, else top
// and bottom with the whole bar, else the top alone.
void HideY_lab(std::array<AxisLabel, 9>& labels, double barHeight, double labelHeight);

// ---- readouts ----

// "Trace :57".
std::string TraceReadout(int32_t position);

// The frequency at column x of a plot `plotWidth` wide: on the linear axis MaxFreq · x / W,
// over a span SpanStart + x / (W / (SpanEnd - SpanStart)) to one decimal, on the logarithmic
// axis from the bin width; in kHz or MHz (to one decimal) above 1,000 and 1,000,000 Hz. The
// number, two blanks and the unit.
struct FreqReadoutInput {
    bool logAxis = false, spanMode = false;
    float MaxFreq = 0, BinWidth = 0, SpanStart = 0, SpanEnd = 0;
    int32_t Sp_Samples = 0;
};
std::string FreqReadout(const FreqReadoutInput& in, float x, float plotWidth);

// The time at column x: ten divisions over the plot's width, "0.##", a blank and the unit.
std::string TimeReadout(const views::TimeUnitChoice& unit, float x, float plotWidth);

// The sample under column x of a plot `plotWidth` wide for traces of N samples: x · N / W
// rounded, at least 1 and at most N (1-based: the readout shows sample CursorSample - 1).
int32_t CursorSampleOf(float x, int32_t N, double plotWidth);
// The stored sample s in volts ("0.00", two blanks, "volt") or bits (truncated, "  bits");
// empty for a unit code other than 1 and 2.
std::string AmpReadout(float s, VerticalUnit ShowVertical, float VoltRange, float FullScale);

// Where the readouts stand, right to left above the plot from its right edge, 3 pixels apart,
// their bottoms 2 pixels above the plot: the lefts of labels of the given widths.
std::vector<double> ReadoutLefts(const Layout& l, const std::vector<double>& widths);

} // namespace tq::waterfall
