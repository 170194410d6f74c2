/*
 * The O-scope's tools are pure functions turning sizes, times and texts into results. The zoom
 * path runs BandSample and TimeAt while dragging, then BandTime, CommitBand and ZoomAxisOf once a
 * band is let go. The cursor readouts run TraceValueAt, ReadTraceAt and AmpText, then CursorText
 * and DiffText. The reference curves take the scale RefScale gives, which refRow turns into rows
 * for the whole or zoomed window. The vertical scale dialog opens with VertScaleText and checks
 * typed values with ApplyVertScale against MaxVertScale.
 */
#include "views/oscope/OscopeTools.h"

#include <algorithm>
#include <cmath>

#include "core/NumText.h"
#include "views/oscope/OscopeGeometry.h"
#include "views/common/AxisMaths.h"

namespace tq::oscope {

using views::CLng;
using views::PixelOf;

// ---- Zoom ----------------------------------------------------------------------------------

int32_t BandSample(int32_t ZoomSamples, float GraphW, float x) {
    // SafeDiv makes perPixel 0 for a plot without width, so every column maps to sample 0.
    // Example: 1000 samples over 500 pixels at x = 123 gives 246.
    const float perPixel = static_cast<float>(SafeDiv(ZoomSamples, GraphW));
    return CLng(static_cast<double>(perPixel) * x);
}

float TimeAt(float L, float GraphW, float x, float ZoomStart) {
    // Example: L 10 over GraphW 500, x 250, ZoomStart 5 gives 10. A zero-width plot gives
    // ZoomStart itself.
    return static_cast<float>(SafeDiv(L, GraphW) * x + ZoomStart);
}

// The value is formatted and read back, so the stored float equals what the text shows, e.g.
// 3.14159 kept as 3.14.
float BandTime(float t) { return static_cast<float>(Val(FormatNum(t, "0.##"))); }

std::optional<ZoomEntry> CommitBand(int32_t ZoomFirst, int32_t BandStart, int32_t BandEnd,
                                    int32_t Sp_Samples, float startTime, float endTime) {
    // The width is taken in 64 bits so that extreme sample counts cannot overflow the subtraction.
    if (static_cast<int64_t>(BandEnd) - BandStart <= 0) return std::nullopt;
    // Example: ZoomFirst 100, band 20..900, Sp_Samples 950 gives first 120 and end min(1000, 949)
    // = 949.
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(ZoomFirst) + BandEnd, int64_t(Sp_Samples) - 1);
    const int64_t first = static_cast<int64_t>(ZoomFirst) + BandStart;
    // At least one sample: a band past the trace's last sample shows nothing to zoom to.
    if (first < 0 || end - first < 1) return std::nullopt;
    return ZoomEntry{static_cast<int32_t>(first), static_cast<int32_t>(end), startTime, endTime};
}

ZoomAxis ZoomAxisOf(float startTime, float endTime, const std::string& unit) {
    ZoomAxis a;
    // One tenth of the window per division. Example: 0..25 gives s = 2.5, labels "0.00" to
    // "25.00", and TimeRange built from the last label's text rather than endTime.
    const float s = (endTime - startTime) / 10;
    for (int i = 0; i <= 10; ++i) a.labels[static_cast<size_t>(i)] = FormatNum(startTime + static_cast<float>(i) * s, "##0.00");
    a.caption = NumText(Val(FormatNum(s, "0.##"))) + unit + "/" + "div";
    a.WinSpan = endTime - startTime;
    a.TimeRange = a.labels[10] + " " + unit;
    return a;
}

// ---- Crosshair and cursor readouts ---------------------------------------------------------

float AmpAtRow(float MidY, float y, float AmpPerPix) {
    // The early return keeps the zero line at 0 even when AmpPerPix is not finite, where the
    // product would give NaN.
    if (y == MidY) return 0;
    return (MidY - y) * AmpPerPix;
}

std::optional<double> TraceValueAt(const std::vector<float>& data, int32_t samples, double s) {
    // Indices are bounded by both the stated count and the vector's real size; a NaN position
    // yields nothing.
    const int64_t n = std::min<int64_t>(samples, static_cast<int64_t>(data.size()));
    if (n < 1 || !std::isfinite(s)) return std::nullopt;
    if (s <= 0) return data[0];
    if (s >= static_cast<double>(n - 1)) return data[static_cast<size_t>(n - 1)];
    // Here 0 < s < n - 1, so i + 1 is still in range. Example: s = 2.25, data[2] = 1, data[3] = 3
    // gives 1 + 2 × 0.25 = 1.5.
    const auto i = static_cast<size_t>(s);
    const double f = s - static_cast<double>(i);
    return static_cast<double>(data[i]) + (static_cast<double>(data[i + 1]) - static_cast<double>(data[i])) * f;
}

std::optional<CursorReading> ReadTraceAt(const std::vector<float>& data, int32_t samples, double position,
                                         float MidY, float YPix, double unitsPerSample, bool flipped, float GraphH) {
    const std::optional<double> v = TraceValueAt(data, samples, position);
    if (!v) return std::nullopt;
    // The sign is flipped before both the amplitude and the row, so the readout matches the drawn
    // curve.
    const double shown = flipped ? -*v : *v;
    const double up = shown * YPix;
    CursorReading r;
    r.amp = static_cast<float>(shown * unitsPerSample);
    // Example: MidY 100, YPix 50, value 0.5 gives row 75; a value of 3 would give -50 and is held
    // to 0. A negative GraphH is treated as 0.
    const double row = std::clamp(static_cast<double>(MidY) - up, 0.0, static_cast<double>(std::max(GraphH, 0.0f)));
    r.row = static_cast<int32_t>(RoundHalfEven(row));
    return r;
}

std::string AmpText(float a, VerticalUnit ShowVertical) {
    if (a == 0) return "0";
    // The clamp keeps the float within int64 before the cast. Example: 3.7 gives "3", -3.7 gives
    // "-3".
    if (ShowVertical == VerticalUnit::Bits) return NumText(static_cast<int64_t>(std::clamp(Fix(a), -9.2e18, 9.2e18)));
    return FormatNum(a, "0.00");
}

std::string CrossTimeText(float t, const std::string& unit, bool blank) {
    return FormatShown(t, "0.##") + (blank ? " " : "") + unit;
}

std::string CrossAmpText(const std::string& ampText, const std::string& unitText) {
    return "Ampl: " + ampText + " " + unitText;
}

std::string CursorText(int n, const std::string& ampText, const std::string& unitText,
                       const std::string& timeText, const std::string& timeUnit) {
    const std::string k = std::to_string(n);
    return "V" + k + " = " + ampText + " " + unitText + " ; " + "t" + k + " = " + timeText + " " + timeUnit;
}

namespace {
// x rounded to `decimals` decimals, halves to even.
double roundTo(double x, int decimals) {
    const double f = std::pow(10.0, decimals);
    return RoundHalfEven(x * f) / f;
}

// The slope's text and unit text.
std::pair<std::string, std::string> slopeText(CursorPass pass, float dV, float dt, int16_t TimeExp,
                                              const std::string& unitText) {
    if (dt == 0) return {"0", ""};
    // dt is in the display unit and 10^TimeExp turns it into seconds. Example: dV 0.15, dt 1.5,
    // TimeExp -3 gives 100.
    const double raw = static_cast<double>(dV) / (static_cast<double>(dt) * std::pow(10.0, TimeExp));
    if (!std::isfinite(raw)) return {"0", ""};
    // The restore pass keeps two decimals; the set and update passes keep one.
    double slope = roundTo(raw, pass == CursorPass::Reload ? 2 : 1);
    // A slope too small for the decimals kept is shown to two significant digits rather
    // than as 0, which would say the amplitudes are equal.
    if (slope == 0 && raw != 0) {
        // Example: raw 0.0034 has log10 -2.47, floor -3, so 4 decimals are kept, giving 0.0034.
        // The cap of 300 keeps pow(10, digits) finite for extremely small slopes.
        const int digits = 1 - static_cast<int>(std::floor(std::log10(std::fabs(raw))));
        slope = roundTo(raw, std::min(digits, 300));
    }
    std::string unit = unitText + "/sec.";
    const double m = std::fabs(slope);
    struct Prefix { double bound; const char* letter; };
    // Largest bound first, so only the first one exceeded applies. Example: 2500 becomes 2.5 with
    // " k Volt/sec.", whose leading blank joins the space DiffText adds.
    static const Prefix kPrefixes[] = {{1e12, "T"}, {1e9, "G"}, {1e6, "M"}, {1e3, "k"}};
    for (const Prefix& p : kPrefixes) {
        if (m <= p.bound) continue;
        const double scaled = slope / p.bound;
        const int decimals = pass == CursorPass::Reload && scaled < 0 ? 2 : 1;
        slope = roundTo(scaled, decimals);
        unit = std::string(" ") + p.letter + " " + unitText + "/sec.";
        break;
    }
    // A negative zero from rounding is written as 0.
    return {NumText(slope == 0 ? 0.0 : slope), unit};
}
} // namespace

std::string DiffText(CursorPass pass, const std::string& time1, const std::string& time2,
                     const std::string& amp1, const std::string& amp2, const std::string& unitText,
                     const std::string& timeUnit, int16_t TimeExp) {
    // The differences of the numbers shown, to two decimals (and never a negative zero).
    auto diff = [](const std::string& a, const std::string& b) {
        // The differences use the numbers as the texts show them, not the raw cursor values, so
        // the readout agrees with the cursor readouts.
        const float d = static_cast<float>(roundTo(static_cast<float>(Val(b)) - static_cast<float>(Val(a)), 2));
        return d == 0 ? 0.0f : d;
    };
    const float dt = diff(time1, time2);
    const float dV = diff(amp1, amp2);
    const auto [slope, slopeUnit] = slopeText(pass, dV, dt, TimeExp, unitText);
    return "dV =" + std::string("  ") + NumText(dV) + " " + unitText + " ; " + "dt = " + NumText(dt) + " " +
           timeUnit + " ; " + "dV/dt =" + slope + " " + slopeUnit;
}

std::array<ReadoutPlace, 3> CursorReadoutPlaces(bool placementB, float GraphW,
                                                const std::array<double, 3>& widths, double h) {
    std::array<ReadoutPlace, 3> p;
    // Example with h = 12: tops 5, 22 and 39, each readout ending 10 pixels left of the plot's
    // right edge.
    for (size_t i = 0; i < 3; ++i) {
        p[i].top = 5 + static_cast<double>(i) * (h + 5);
        p[i].left = GraphW - 10 - widths[i];
    }
    if (placementB) {
        // Example: GraphW 600 with widths 100 and 120 gives readout 2 at left 480 and readout 1 at
        // 480 as well.
        p[1].left = GraphW - widths[1];
        p[0].left = p[1].left;
    }
    return p;
}

CursorColumn ReloadColumn(int cursor, float storedTime, float ZoomStart, float WinSpan, float GraphW) {
    if (WinSpan > 0 && std::isfinite(WinSpan)) {
        // Example: stored time 3, ZoomStart 2, WinSpan 10, GraphW 500 gives column 50, which keeps
        // the stored time.
        const double x = (static_cast<double>(storedTime) - ZoomStart) * GraphW / WinSpan;
        const double col = Fix(x);
        if (std::isfinite(x) && col <= GraphW && col >= 0) return {static_cast<int32_t>(col), storedTime};
    }
    const float x = cursor == 0 ? GraphW / 3 : GraphW / 2;
    // The time is that of the untruncated column; a window of length 0 reads ZoomStart.
    return {static_cast<int32_t>(Fix(x)), static_cast<float>(ZoomStart + SafeDiv(static_cast<double>(x) * WinSpan, GraphW))};
}

// ---- Reference curves ----------------------------------------------------------------------

float RefScale(const RefTrace& r, float VertRange, float FullScale, VerticalUnit ShowVertical,
               float VoltRange, float Reference, int32_t BitsRange) {
    if (VertRange == FullScale) return r.FullScale;
    if (ShowVertical == VerticalUnit::Volt) return static_cast<float>(SafeDiv(VoltRange * r.FullScale, Reference));
    if (ShowVertical == VerticalUnit::Bits) return static_cast<float>(BitsRange);
    // A unit code other than Volt and Bits gives 0, which refRow turns into a flat line on the
    // zero row; a Reference of 0 in Volt mode does the same through SafeDiv.
    return 0;
}

namespace {
int32_t refRow(const RefTrace& r, int64_t i, const RefPlot& p, float scale) {
    const float perUnit = static_cast<float>(SafeDiv(p.GraphH / 2, scale));
    const auto& d = *r.Data;
    // An index outside the stored samples reads as 0, on the zero row.
    const float s = i >= 0 && static_cast<size_t>(i) < d.size() ? d[static_cast<size_t>(i)] : 0.0f;
    return PixelOf(static_cast<double>(p.MidY) - static_cast<double>(perUnit) * s);
}
} // namespace

std::optional<std::vector<views::IPoint>> CreateRefPoints(const RefTrace& r, double TimeSpan,
                                                          const RefPlot& p, float scale) {
    if (!r.Data || r.Samples <= 0 || !(r.TimeSpan > 0) || !std::isfinite(r.TimeSpan)) return std::nullopt;
    // Example: 1000 samples set over 0.02 s, shown over 0.01 s, gives L = 500 samples across the
    // plot.
    const double L = RoundHalfEven(r.Samples * TimeSpan / r.TimeSpan);
    if (!(L > 2)) return std::nullopt;
    // A reference that fills the window ends where it ends; one longer than the window runs
    // past the right edge, drawn over the samples it has.
    int64_t n = L >= r.Samples ? int64_t(r.Samples) - 1 : std::min<int64_t>(p.Sp_Samples, r.Samples);
    // The count is also held to the vector's real size, so refRow never reads past it.
    n = std::min<int64_t>(n, static_cast<int64_t>(r.Data->size()));
    std::vector<views::IPoint> pts;
    pts.reserve(static_cast<size_t>(std::max<int64_t>(n, 0)));
    for (int64_t i = 0; i < n; ++i)
        pts.push_back({PixelOf(static_cast<double>(i) * p.GraphW / L), refRow(r, i, p, scale)});
    return pts;
}

std::optional<std::vector<views::IPoint>> ZoomRefPoints(const RefTrace& r, double ZoomT1, double ZoomT2,
                                                        const RefPlot& p, float scale) {
    if (!r.Data || !(r.TimeSpan > 0) || !std::isfinite(r.TimeSpan)) return std::nullopt;
    // Example: 1000 samples over 0.02 s with a window of 0.005..0.01 s gives first 250, g 500, e
    // 500 and m = 250 samples across.
    const double first = RoundHalfEven(r.Samples * ZoomT1 / r.TimeSpan);
    if (!std::isfinite(first) || first >= r.Samples) return std::nullopt;
    const float g = static_cast<float>(r.Samples * ZoomT2 / r.TimeSpan);
    if (!std::isfinite(g)) return std::nullopt;
    const double whole = std::trunc(g);
    // Rounds the end half up.
    const double e = g - whole < 0.5 ? whole : whole + 1;
    const double m = e - first;
    std::vector<views::IPoint> pts;
    // A window without length gives an empty polyline, not nothing, so the old curve is replaced
    // by none.
    if (!(m > 0)) return pts;
    const float step = static_cast<float>(p.GraphW / m);
    auto column = [&](double u) { return PixelOf(u * step); };
    // Samples the reference has, then the zero line to the window's end: a straight run
    // along one row, drawn the same with its two ends alone.
    const double dataEnd = std::min(e, std::max(first, static_cast<double>(r.Samples) - 1));
    const auto s = static_cast<int64_t>(first);
    for (int64_t i = s; i < static_cast<int64_t>(dataEnd); ++i)
        pts.push_back({column(static_cast<double>(i - s)), refRow(r, i, p, scale)});
    if (dataEnd < e) {
        const int32_t zero = PixelOf(p.MidY);
        pts.push_back({column(dataEnd - first), zero});
        if (e - 1 > dataEnd) pts.push_back({column(m - 1), zero});
    }
    return pts;
}

// ---- Vertical scale ------------------------------------------------------------------------

std::string VertScaleText(VerticalUnit ShowVertical, float RefDel, float VertRange) {
    if (ShowVertical == VerticalUnit::Volt) return NumText(RefDel);
    // Bits mode shows VertRange / 4 as the bits per division. Example: VertRange 1000 gives "250".
    if (ShowVertical == VerticalUnit::Bits) return NumText(static_cast<int64_t>(std::clamp(Fix(VertRange / 4), -9.2e18, 9.2e18)));
    return "";
}

double MaxVertScale(VerticalUnit ShowVertical, float FullScale, float Reference) {
    // 536870911 × 4 = 2147483644, the largest multiple of four within the 32-bit range.
    if (ShowVertical == VerticalUnit::Bits) return kMaxBitsPerDiv;
    // Volts: the eight divisions in volts and the sample value at the top edge, FullScale x
    // volts / Reference, must both stay numbers a single can hold. The limit is rounded down
    // to one significant digit so that the number the message gives is itself taken.
    const double fs = std::max(1.0, std::fabs(static_cast<double>(FullScale)));
    // Taking FullScale at least 1 and Reference at most 1 can only lower the limit. The 3.4e38 is
    // near the largest single, and the limit is divided over 8 divisions.
    const double ref = std::min(1.0, static_cast<double>(Reference));
    const double top = 3.4e38 * ref / fs / 8;
    if (!(top > 0) || !std::isfinite(top)) return 0;
    const double unit = std::pow(10.0, std::floor(std::log10(top)));
    // Example: FullScale 32768, Reference 1 gives top ≈ 1.297e33, rounded down to 1e33.
    return std::floor(top / unit) * unit;
}

std::string VertScaleAllowed(VerticalUnit ShowVertical, float FullScale, float Reference) {
    const char* unit = ShowVertical == VerticalUnit::Bits ? "bits" : "volts";
    const double top = MaxVertScale(ShowVertical, FullScale, Reference);
    return std::string(kMsgEnterValue) + "\nThe scale is a number of " + unit + " per division, above 0 and at most " +
           NumText(top) + ".";
}

std::string ReferenceRefusal(float Reference) {
    return std::string(kMsgWrongReference) +
           "\nVolts per division need the Reference of the Options' Oscilloscope group, the volts over the "
           "whole height, a number above 0; it is " +
           NumText(Reference) + ".";
}

ScaleApplied ApplyVertScale(const std::string& text, VerticalUnit ShowVertical, float FullScale,
                            float Reference, const VertScale& now) {
    // In Volt mode the Reference is checked before the typed text, since no volts can be converted
    // without it.
    if (ShowVertical == VerticalUnit::Volt && (!(Reference > 0) || !std::isfinite(Reference)))
        return {std::nullopt, ReferenceRefusal(Reference)};
    const std::string refused = VertScaleAllowed(ShowVertical, FullScale, Reference);
    const std::optional<double> v = StrictNumber(text);
    if (!v || !(*v > 0) || *v > MaxVertScale(ShowVertical, FullScale, Reference)) return {std::nullopt, refused};
    // The copy starts from the scale in force, so fields the mode does not set, such as RefDel,
    // keep their present values.
    VertScale s = now;
    if (ShowVertical == VerticalUnit::Bits) {
        // Example: 250 bits per division gives BitsRange and VertRange 1000.
        const float range = static_cast<float>(*v * 4);
        const std::optional<int32_t> bits = ToInt32(*v * 4);
        if (!bits || !std::isfinite(range)) return {std::nullopt, refused};
        s.BitsRange = *bits;
        s.VertRange = range;
    } else if (ShowVertical == VerticalUnit::Volt) {
        // Example: 0.5 V per division gives 4 V over the height; with FullScale 32768 and
        // Reference 8, VertRange is 16384.
        const float volts = static_cast<float>(*v * 8);
        const float range = FullScale * volts / Reference;
        if (!std::isfinite(volts) || !std::isfinite(range)) return {std::nullopt, refused};
        s.VoltRange = volts;
        s.VertRange = range;
    }
    // An empty refusal marks success. A unit code other than Volt and Bits returns the present
    // scale unchanged.
    return {s, ""};
}

} // namespace tq::oscope
