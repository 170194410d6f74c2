#pragma once
// The O-scope's tools as pure functions: the zoom band and the zoom windows it commits, the
// time axis of a zoom window, the crosshair and measurement-cursor readouts with their
// differences and slopes, the reference polylines over the whole and the zoomed window, and
// the values of the vertical scale dialog. The window feeds in sizes, times and texts and
// shows what comes out.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Codes.h"
#include "views/common/Raster.h"

namespace tq::oscope {

// ---- Zoom ----------------------------------------------------------------------------------

// One window of the zoom history: its first sample, its end sample (drawing stops before it)
// and its start and end time in the display unit, as the history lists hold them.
struct ZoomEntry {
    int32_t first = 0, end = 0;
    float startTime = 0, endTime = 0;
    bool operator==(const ZoomEntry&) const = default;
};

// Samples from the shown window's first sample to column x of a plot GraphW wide that shows
// ZoomSamples samples: nearest to (ZoomSamples / GraphW) * x.
int32_t BandSample(int32_t ZoomSamples, float GraphW, float x);

// The time under column x of a plot GraphW wide showing a window of length L (display unit)
// that starts at ZoomStart.
float TimeAt(float L, float GraphW, float x, float ZoomStart);
// A band time as the history keeps it: rounded to two decimals ("0.##") and read back.
float BandTime(float t);

// The window a band from BandStart to BandEnd (samples from the shown window's first sample
// ZoomFirst) zooms to, with the band's start and end times. Nothing for a band that does not
// reach right of where it started (a click without a drag, a drag to the left) or that keeps
// no sample of the trace once its end is held to the trace's last sample.
std::optional<ZoomEntry> CommitBand(int32_t ZoomFirst, int32_t BandStart, int32_t BandEnd,
                                    int32_t Sp_Samples, float startTime, float endTime);

// The time axis of a zoom window from startTime to endTime in `unit`: the eleven labels
// ("##0.00"), the caption ("2.5us/div"), the window's length and the time range ("25.00 us",
// the last label and the unit).
struct ZoomAxis {
    std::array<std::string, 11> labels;
    std::string caption;
    float WinSpan = 0;
    std::string TimeRange;
};
ZoomAxis ZoomAxisOf(float startTime, float endTime, const std::string& unit);

// ---- Crosshair and cursor readouts ---------------------------------------------------------

// The amplitude at row y of a plot whose zero line is row MidY: (MidY - y) * AmpPerPix,
// exactly 0 on the zero line.
float AmpAtRow(float MidY, float y, float AmpPerPix);
// The trace's value at sample position s, which may lie between two samples: interpolated
// linearly between its neighbours among data[0 .. samples-1]; before the first sample or past
// the last one, that sample. Nothing without a sample or a position.
std::optional<double> TraceValueAt(const std::vector<float>& data, int32_t samples, double s);

// What a measurement cursor reads where it crosses the trace at sample position `position`: the
// trace's value there in the units of the amplitude axis (unitsPerSample of them to a sample
// unit; opposite in sign while the trace is drawn flipped), and the row of the plot at which the
// trace stands there (YPix pixels to a sample unit from the zero row MidY), within 0 .. GraphH.
struct CursorReading {
    float amp = 0;
    int32_t row = 0;
};
std::optional<CursorReading> ReadTraceAt(const std::vector<float>& data, int32_t samples, double position,
                                         float MidY, float YPix, double unitsPerSample, bool flipped, float GraphH);

// An amplitude as the readouts write it: "0" for 0; else truncated toward zero in Bits mode
// (VerticalUnit::Bits), or with two decimals ("0.00").
std::string AmpText(float a, VerticalUnit ShowVertical);

// The crosshair's time readout: the time with up to two decimals, then the unit, with a blank
// between them (at the press) or without (while the pointer moves).
std::string CrossTimeText(float t, const std::string& unit, bool blank);
// The crosshair's amplitude readout: "Ampl: -0.25 Volt".
std::string CrossAmpText(const std::string& ampText, const std::string& unitText);

// The readout of cursor n (1 or 2): "V1 = 0.25 Volt ; t1 = 3.20 ms".
std::string CursorText(int n, const std::string& ampText, const std::string& unitText,
                       const std::string& timeText, const std::string& timeUnit);

// Which reading of the cursors writes the difference readout: a set or dropped cursor
// (KursorValue), a restore at the stored times (ReloadKursor) or a re-read after a change of
// trace or zoom (KursorUpdate). They round the slope differently.
enum class CursorPass { Value, Reload, Update };

// The difference readout from the two cursors' time and amplitude texts as shown (second
// minus first): "dV =  0.15 Volt ; dt = 1.5 ms ; dV/dt =100 Volt/sec.", the slope in
// amplitude units per second with a k, M, G or T prefix above 10^3, 10^6, 10^9, 10^12.
std::string DiffText(CursorPass pass, const std::string& time1, const std::string& time2,
                     const std::string& amp1, const std::string& amp2, const std::string& unitText,
                     const std::string& timeUnit, int16_t TimeExp);

// Where the three cursor readouts stand inside a plot GraphW wide, for their widths and their
// common height: placement A (right edges at GraphW - 10) or B (readout 2 at the plot's right
// edge, readout 1 left-aligned with it, readout 3 at GraphW - 10); tops 5, 5 + (h + 5) and
// 5 + 2 (h + 5).
struct ReadoutPlace {
    double left = 0, top = 0;
};
std::array<ReadoutPlace, 3> CursorReadoutPlaces(bool placementB, float GraphW,
                                                const std::array<double, 3>& widths, double h);

// Where a cursor goes back to at its stored time: its column (truncated) and the time it
// reads. A time outside the shown window, or a window without length, puts cursor 0 at a third
// of the plot and cursor 1 at its middle, reading the time of that column.
struct CursorColumn {
    int32_t column = 0;
    float time = 0;
};
CursorColumn ReloadColumn(int cursor, float storedTime, float ZoomStart, float WinSpan, float GraphW);

// ---- Reference curves ----------------------------------------------------------------------

// One O-scope reference slot as the store holds it.
struct RefTrace {
    int32_t Samples = 0;                       // OscSamples
    const std::vector<float>* Data = nullptr;  // OscData: sample i at index i
    float FullScale = 0;                       // the amplitude at the top edge when it was set
    double TimeSpan = 0;                       // seconds the O-scope showed when it was set
};

// The amplitude at the plot's top edge for a reference: its own full scale while the O-scope
// is at the data's full scale; otherwise scaled by the volts shown (Volt mode) or the bits
// range set (Bits mode). 0 when no scale can be had.
float RefScale(const RefTrace& r, float VertRange, float FullScale, VerticalUnit ShowVertical,
               float VoltRange, float Reference, int32_t BitsRange);

// The plot rows and columns of the reference curves.
struct RefPlot {
    float GraphW = 0, GraphH = 0, MidY = 0;
    int32_t Sp_Samples = 0;
};

// The polyline of a reference over the whole window of TimeSpan seconds: L = Samples x
// TimeSpan / the reference's time span samples across the plot, a reference that does not
// fill the window drawn over the samples it has. Nothing when the reference cannot be laid
// over the window (no time span of its own, or at most two samples across the plot).
std::optional<std::vector<views::IPoint>> CreateRefPoints(const RefTrace& r, double TimeSpan,
                                                          const RefPlot& p, float scale);

// The polyline of a reference over the zoom window ZoomT1 .. ZoomT2 (seconds); past the
// reference's end the curve runs along the zero line. Nothing (the polyline stays as it was)
// when the window starts past the reference's end.
std::optional<std::vector<views::IPoint>> ZoomRefPoints(const RefTrace& r, double ZoomT1, double ZoomT2,
                                                        const RefPlot& p, float scale);

// ---- Vertical scale ------------------------------------------------------------------------

// The vertical scale in force.
struct VertScale {
    float RefDel = 0;      // volts per division (Volt mode)
    float VoltRange = 0;   // volts over the 8 divisions
    float VertRange = 0;   // sample value at the top edge
    int32_t BitsRange = 0; // Bits mode: 4 x the bits per division
    bool operator==(const VertScale&) const = default;
};

// The value the dialog shows when it opens: the volts per division (Volt mode) or the bits per
// division, truncated (Bits mode).
std::string VertScaleText(VerticalUnit ShowVertical, float RefDel, float VertRange);

// A typed value applied: the new scale, or the message that refuses it. The value is a number
// of volts (or bits) per division above 0 and at most MaxVertScale; anything else (letters,
// nothing, 0, a scale too large to hold) is refused with "Enter value" and what is allowed. In
// Volt mode a Reference of 0 or below cannot turn volts into sample values and is refused
// with "Wrong Reference Value! ", the Reference in force and what it must be.
struct ScaleApplied {
    std::optional<VertScale> scale;
    std::string refusal;
};
ScaleApplied ApplyVertScale(const std::string& text, VerticalUnit ShowVertical, float FullScale,
                            float Reference, const VertScale& now);

// The largest scale per division taken: in bits, four of them must fit a 32-bit whole number;
// in volts, the sample value at the top edge must fit a single (rounded down to one
// significant digit). 0 when no scale can be held.
inline constexpr double kMaxBitsPerDiv = 536870911;
double MaxVertScale(VerticalUnit ShowVertical, float FullScale, float Reference);

inline constexpr const char* kMsgEnterValue = "Enter value";
inline constexpr const char* kMsgWrongReference = "Wrong Reference Value! ";
// The two refusals in full: the first line as above, the second what is allowed.
std::string VertScaleAllowed(VerticalUnit ShowVertical, float FullScale, float Reference);
std::string ReferenceRefusal(float Reference);

} // namespace tq::oscope
