#include "views/spectrum/SpanSetup.h"

#include <cmath>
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
} // namespace

SpanResult CheckSpan(const SpanRequest& r) {
    SpanResult s;
    const double center = Val(r.centerText);
    const double span = Val(r.spanText);
    s.centerShown = NumText(center);
    s.spanShown = NumText(span);
    const double cf = UnitFactor(r.centerUnit), sf = UnitFactor(r.spanUnit);
    s.CenterFr = cf == 0 ? r.prevCenter : center * cf;
    s.SpanFr = sf == 0 ? r.prevSpan : static_cast<float>(span * sf);
    const float half = s.SpanFr / 2;
    s.SpanStart = static_cast<float>(s.CenterFr - half);
    s.SpanEnd = static_cast<float>(s.CenterFr + half);
    auto refuse = [&s](const char* why) {
        s.message = why;
        return s;
    };
    const float centre = static_cast<float>(s.CenterFr);
    if (!std::isfinite(centre) || !std::isfinite(half) || !(centre < r.MaxFreq)) return refuse(kDecreaseCenter);
    if (!(half < r.MaxFreq) || s.SpanEnd > r.MaxFreq || s.SpanStart < 0) return refuse(kDecreaseSpan);
    // A spectrum without bins has no band to narrow to: the set-up fails as a whole.
    if (!(r.BinWidth > 0) || !std::isfinite(r.BinWidth)) {
        s.unexpected = true;
        return refuse(kUnexpected);
    }
    // A band narrower than one bin has no bins of its own to show.
    const std::string increase =
        std::string(kIncreaseSpan) + "\nThe span must be at least one bin wide: " + NumText(double(r.BinWidth)) + " Hz.";
    if (!(s.SpanFr >= r.BinWidth)) return refuse(increase.c_str());
    const double b0 = RoundHalfEven(static_cast<double>(s.SpanStart / r.BinWidth));
    const double b1 = RoundHalfEven(static_cast<double>(s.SpanEnd / r.BinWidth));
    if (!(b1 - b0 > 0) || b1 > 2147483647.0) return refuse(increase.c_str());
    s.SpanBinStart = static_cast<int32_t>(b0);
    s.SpanBinEnd = static_cast<int32_t>(b1);
    s.SpanWidth = s.SpanEnd - s.SpanStart;
    s.accepted = true;
    return s;
}

} // namespace tq::spectrum
