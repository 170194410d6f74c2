#pragma once
// The spectrum markers as pure functions: finding the curve in a column of the plot's image,
// the column of a stored marker position, the level and row of a marker read from the data,
// and the texts of the marker list.
#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "views/spectrum/SpectrumCursor.h"

namespace tq::spectrum {

constexpr int kMaxMarkers = 20;

// The first row from 0 down to yLast (both included) of column x whose pixel has exactly the
// curve's colour; empty when there is none. Rows outside the image hold no curve.
std::optional<int32_t> CurveRow(const QImage& plot, int32_t x, int32_t yLast, QRgb curve);

// What a stored marker position means: a frequency in Hz (linear axis outside span mode), or
// the plot width divided by the marker's column (logarithmic axis, span mode).
bool PositionIsFrequency(FreqAxis DrSet, bool spanMode);
// The position stored for a marker placed at column x with the readout frequency hz.
double MarkerPosition(bool byFrequency, double hz, double x, int32_t W);
// The column of a stored position: a frequency over the `width` pixels from 0 to MaxFreq, or
// a share of the plot `width` wide. Empty when it lies beyond the frequency range shown (a
// frequency above MaxFreq, a column right of the plot). A marker placed on the left edge of a
// logarithmic or span axis stays on it.
std::optional<int32_t> MarkerColumn(double position, bool byFrequency, int32_t width, float MaxFreq);

// A marker's level and row read from the data on a dB axis.
struct MarkerLevel {
    double level = 0;   // dBFS, or dB below the peak in dBc
    int32_t y = 0;
};
struct DbScale {
    bool dBFS = true;
    double PeakdB = 0;
    int32_t Offset_Log = 0;
    int32_t PlotRange = 1;
    int32_t H = 0;
};
// Linear frequency axis: the curve's level at the frequency, that of the draw-list point that
// holds the frequency's bin (each point the largest of `binsPerPoint` bins, as the curve shows
// them), when the list has that point.
std::optional<MarkerLevel> LevelAtBin(double hz, float BinWidth, int32_t binsPerPoint,
                                      const std::vector<float>& points, const DbScale& s);
// Span view: the span list's element drawn at column x (the list spread over the plot width
// as the span renderer spreads it).
std::optional<MarkerLevel> LevelInSpan(int32_t x, const std::vector<float>& SpanDrawAmp,
                                       int32_t SpanDrawCount, int32_t W, const DbScale& s);

// ---- The marker list -----------------------------------------------------------------------

// One marker as the list keeps it.
struct MarkerEntry {
    double hz = 0;              // the readout's frequency as shown, in Hz
    std::string levelText;      // the level column's text
    int32_t x = 0, y = 0;       // where its cross stands on the plot
    bool shown = true;          // its place lies on the curve shown
};

// The unit of the list's frequency columns, from their header text ("( kHz )", "(  kHz)").
std::string ListUnit(const std::string& FrUnit);
// A frequency in the list's unit, as the shortest text of the single value.
std::string ListFreqText(double hz, const std::string& unit);
// The frequency step from the marker before: when a marker is placed "0" for the first and
// the absolute step for the others; in the rebuilt list empty for the first and the signed
// step for the others.
std::string ListDeltaText(const std::vector<MarkerEntry>& table, size_t i, const std::string& unit, bool placing);

// A column of the list shown with one number of decimal places: each text that is a number
// is written with the most decimals any of them needs (at most `maxDecimals`, rounding the
// longer ones); empty texts and any other text stay as they are.
std::vector<std::string> SameDecimals(const std::vector<std::string>& column, int maxDecimals);
// The most decimals the frequency columns and the level column show.
inline constexpr int kListFreqDecimals = 6, kListLevelDecimals = 2;

// Column titles: "Nr", "F " & FrUnit, "P" & the level unit, "dF" & FrUnit.
struct ListHeaders {
    std::string nr, f, p, df;
};
ListHeaders MarkerListHeaders(const std::string& FrUnit, bool yLinear, bool dBFS);

} // namespace tq::spectrum
