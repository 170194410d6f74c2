#pragma once
// The axes of a trace drawn over time, as pure functions: the time axis with its automatic
// unit and the amplitude axis in volts or bits. The O-scope draws them around its plot, the
// time waterfall under its plot and beside its colour-scale bar. Nothing here touches a
// widget.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Codes.h"

namespace tq::views {

// The display unit of a time per division in seconds.
struct TimeUnitChoice {
    float TimeDiv = 0;              // in the display unit
    std::string unit;               // "s", "ms", "us", "ns" or "ps"
    int16_t exp = 0;                // 0, -3, -6, -9, -12
};
TimeUnitChoice TimeUnit(float TimeDivSeconds);

// The time axis of the whole trace.
struct TimeAxis {
    TimeUnitChoice unit;
    double TimeFactor = 1;          // seconds per display unit
    double TimeSpan = 0;            // seconds: ten divisions
    float WinSpan = 0;              // display units: ten divisions
    std::string caption;            // Label1, "5.1ns/div"
    std::string TimeRange;          // "51 ns"
    std::array<std::string, 11> labels;   // lblX(0..10)
};
TimeAxis CountTime(int32_t Sp_Samples, double SampleRate);

// The amplitude axis: per division, the nine labels from the top and the vertical caption.
struct AmpAxis {
    float AmpDiv = 0;
    bool setsRefDel = false;        // Volt mode (and waveform sheets) store AmpDiv in RefDel
    std::array<std::string, 9> labels;
    std::string caption;            // "1 Volt /Div"
};
// Samples in volts (`volts`) show the volts of the range drawn, VertRange at the top edge, in
// either unit: VertRange / 4 a division, labelled as in Volt mode.
AmpAxis CountAmpl(bool volts, VerticalUnit ShowVertical, float VoltRange, float VertRange,
                  const std::string& unitText);
// The nine labels from the stored amplitude per division alone; none for a unit code other
// than 1 and 2.
std::optional<std::array<std::string, 9>> CountNewAmp(float RefDel, VerticalUnit ShowVertical);

} // namespace tq::views
