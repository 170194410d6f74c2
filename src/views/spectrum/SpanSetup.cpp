#include "views/spectrum/SpanSetup.h"

#include <cmath>
#include <optional>
#include <string>

#include "core/NumText.h"

namespace tq::spectrum {

double UnitFactor(const std::string& unit) {
    if (unit == "Hz") return 1;
    if (unit == "kHz") return 1e3;
    if (unit == "MHz") return 1e6;
    return 0;
}

namespace {
constexpr const char* kDecreaseCenter = "Decrease Center Frequency!";
constexpr const char* kDecreaseSpan = "Decrease Span or Increase Center Frequency!";
constexpr const char* kIncreaseSpan = "Increase Span!";
constexpr const char* kUnexpected = "Unexpected error.";
constexpr const char* kWrongCenter = "Wrong Center Frequency (Fo)!";
constexpr const char* kWrongSpan = "Wrong Span value!";

// A frequency in the unit the Spectrum window would give it ("10.24 kHz", "500 Hz").
std::string freqText(double hz) {
    if (hz > 1e6) return NumText(static_cast<float>(hz * 1e-6)) + " MHz";
    if (hz > 1e3) return NumText(static_cast<float>(hz * 1e-3)) + " kHz";
    return NumText(static_cast<float>(hz)) + " Hz";
}
} // namespace

SpanResult CheckSpan(const SpanRequest& r) {
    SpanResult s;
    auto refuse = [&s](const std::string& why) {
        s.message = why;
        return s;
    };
    // Each box holds one number of 0 or more as a whole; a box that does not is refused with
    // what it takes, and shows what was typed.
    const std::optional<double> center = StrictNumber(r.centerText);
    const std::optional<double> span = StrictNumber(r.spanText);
    s.centerShown = center ? NumText(*center) : r.centerText;
    s.spanShown = span ? NumText(*span) : r.spanText;
    const std::string top = freqText(r.MaxFreq);
    if (!center || !(*center >= 0))
        return refuse(std::string(kWrongCenter) + "\nFo is a frequency from 0 to below " + top + ".");
    // The bin width is given in Hz in every message that names it.
    const std::string bin = NumText(r.BinWidth) + " Hz";
    if (!span || !(*span >= 0))
        return refuse(std::string(kWrongSpan) + "\nThe span is a frequency of at least one bin: " + bin + ".");
    const double cf = UnitFactor(r.centerUnit), sf = UnitFactor(r.spanUnit);
    s.CenterFr = cf == 0 ? r.prevCenter : *center * cf;
    s.SpanFr = sf == 0 ? r.prevSpan : static_cast<float>(*span * sf);
    const float half = s.SpanFr / 2;
    s.SpanStart = static_cast<float>(s.CenterFr - half);
    s.SpanEnd = static_cast<float>(s.CenterFr + half);
    const float centre = static_cast<float>(s.CenterFr);
    if (!std::isfinite(centre) || !std::isfinite(half) || !(centre < r.MaxFreq))
        return refuse(std::string(kDecreaseCenter) + "\nFo must be below " + top + ".");
    if (!(half < r.MaxFreq) || s.SpanEnd > r.MaxFreq || s.SpanStart < 0)
        return refuse(std::string(kDecreaseSpan) + "\nThe band Fo - Span/2 to Fo + Span/2 must lie from 0 to " + top +
                      ".");
    // A spectrum without bins has no band to narrow to: the set-up fails as a whole.
    if (!(r.BinWidth > 0) || !std::isfinite(r.BinWidth)) {
        s.unexpected = true;
        return refuse(kUnexpected);
    }
    // A band narrower than one bin has no bins of its own to show.
    const std::string increase =
        std::string(kIncreaseSpan) + "\nThe span must be at least one bin wide: " + bin + ".";
    if (!(s.SpanFr >= r.BinWidth)) return refuse(increase);
    const double b0 = RoundHalfEven(static_cast<double>(s.SpanStart / r.BinWidth));
    const double b1 = RoundHalfEven(static_cast<double>(s.SpanEnd / r.BinWidth));
    if (!(b1 - b0 > 0) || b1 > 2147483647.0) return refuse(increase);
    s.SpanBinStart = static_cast<int32_t>(b0);
    s.SpanBinEnd = static_cast<int32_t>(b1);
    s.SpanWidth = s.SpanEnd - s.SpanStart;
    s.accepted = true;
    return s;
}

} // namespace tq::spectrum
