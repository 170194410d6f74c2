/*
 * Derives the time and amplitude axes of a trace as numbers and label strings. CountTime picks its
 * display unit through TimeUnit. CountAmpl and CountNewAmp fill the same nine labels: the top line
 * first, the middle line at index 4 and the bottom line at 8.
 */
#include "views/common/TraceAxes.h"

#include <algorithm>
#include <cmath>

#include "core/NumText.h"

namespace tq::views {

TimeUnitChoice TimeUnit(float TimeDivSeconds) {
    static const char* const kUnits[] = {"s", "ms", "us", "ns", "ps"};
    // Zero, negative and NaN spans stay in seconds, as does a span of a second or more.
    if (TimeDivSeconds >= 1 || !(TimeDivSeconds > 0)) return {TimeDivSeconds, "s", 0};
    float b = 0;
    int k = 1;
    for (; k <= 4; ++k) {
        // Multiplies by a thousand per step until the value reaches 1. For 5.1e-9 s that happens
        // at k = 3, giving 5.1 "ns". For 2e-13 s no step reaches 1, so k ends at 5, is cut to 4
        // and leaves 0.2 ps.
        b = static_cast<float>(static_cast<double>(TimeDivSeconds) * std::pow(10.0, 3 * k));
        if (b >= 1) break;
    }
    // Below one picosecond per division the axis stays in picoseconds.
    k = std::min(k, 4);
    return {b, kUnits[k], static_cast<int16_t>(-3 * k)};
}

TimeAxis CountTime(int32_t Sp_Samples, double SampleRate) {
    TimeAxis t;
    const bool rated = SampleRate > 0 && std::isfinite(SampleRate);
    // A rate that is not positive and finite gives a zero division; 51 samples at 1e9 per second
    // give 5.1e-9 s a division.
    const float div = rated ? static_cast<float>(Sp_Samples * (1.0 / SampleRate) / 10) : 0.0f;
    t.TimeSpan = static_cast<double>(div) * 10;
    t.unit = TimeUnit(div);
    t.TimeFactor = std::pow(10.0, t.unit.exp);
    t.WinSpan = t.unit.TimeDiv * 10;
    // The caption and TimeRange share this rounded number: "5.1ns/div" goes with "51 ns".
    const double v = Val(FormatNum(t.unit.TimeDiv, "0.#"));
    t.caption = NumText(v) + t.unit.unit + "/" + "div";
    t.TimeRange = NumText(v * 10) + " " + t.unit.unit;
    for (int i = 0; i <= 10; ++i)
        t.labels[i] = FormatNum(static_cast<float>(i) * t.unit.TimeDiv, "0.0");
    return t;
}

namespace {
std::string truncText(double v) { return NumText(static_cast<int64_t>(std::clamp(Fix(v), -9.2e18, 9.2e18))); }
} // namespace

AmpAxis CountAmpl(bool volts, VerticalUnit ShowVertical, float VoltRange, float VertRange,
                  const std::string& unitText) {
    AmpAxis a;
    auto voltLabels = [&a] {
        for (int i = 0; i <= 4; ++i) a.labels[i] = FormatNum(static_cast<float>(4 - i) * a.AmpDiv, "0.00");
        for (int j = 0; j <= 4; ++j) a.labels[4 + j] = FormatNum(-(static_cast<float>(j) * a.AmpDiv), "0.00");
    };
    if (volts) {
        a.AmpDiv = VertRange / 4;
        voltLabels();
        a.setsRefDel = true;
    } else if (ShowVertical == VerticalUnit::Volt) {
        a.AmpDiv = VoltRange / 8;
        voltLabels();
        a.setsRefDel = true;
    } else if (ShowVertical == VerticalUnit::Bits) {
        a.AmpDiv = VertRange / 4;
        // VertRange - i * AmpDiv equals (4 - i) * AmpDiv. A range of 512 gives "512", "384",
        // "256", "128", then "0" and "-128" down to "-512".
        for (int i = 0; i <= 4; ++i) a.labels[i] = truncText(VertRange - static_cast<float>(i) * a.AmpDiv);
        // Each label names the amplitude of its line, below the middle as above it.
        for (int j = 0; j <= 4; ++j) a.labels[4 + j] = truncText(-(static_cast<float>(j) * a.AmpDiv));
        a.labels[4] = '0';
    }
    // When no mode matches, AmpDiv stays 0 and the labels stay empty. The caption's number goes
    // through "##.00", except that the unit text "Bits" (not the unit code) takes the whole part,
    // as in "128 Bits /Div".
    double v = Val(FormatNum(a.AmpDiv, "##.00"));
    if (unitText == "Bits") v = Fix(a.AmpDiv);
    a.caption = NumText(v) + " " + unitText + " " + "/Div";
    return a;
}

std::optional<std::array<std::string, 9>> CountNewAmp(float RefDel, VerticalUnit ShowVertical) {
    if (ShowVertical != VerticalUnit::Volt && ShowVertical != VerticalUnit::Bits) return std::nullopt;
    std::array<std::string, 9> t;
    for (int i = 0; i <= 8; ++i) {
        // In Volt mode, RefDel 0.25 gives "1.00" down to "0.00" at index 4, then "-0.25" to
        // "-1.00".
        const float v = i <= 4 ? static_cast<float>(4 - i) * RefDel : -(RefDel * static_cast<float>(i - 4));
        t[i] = ShowVertical == VerticalUnit::Volt ? FormatNum(v, "0.00") : truncText(v);
    }
    return t;
}

} // namespace tq::views
