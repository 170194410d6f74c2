#pragma once
// The span set-up as a pure function: the centre and width typed with their units, checked
// against the spectrum's frequency range, and the span they give. Nothing is taken over until
// the whole band has passed every check, so a refused band changes nothing.
#include <cstdint>
#include <string>

namespace tq::spectrum {

// The factor of a unit text ("Hz" 1, "kHz" 10^3, "MHz" 10^6); 0 for any other text.
double UnitFactor(const std::string& unit);

struct SpanRequest {
    std::string centerText, spanText;   // the boxes as typed
    std::string centerUnit, spanUnit;   // the combo texts
    double prevCenter = 0;              // CenterFr and SpanFr before: a unit that is no unit
    float prevSpan = 0;                 // keeps them
    float MaxFreq = 0, BinWidth = 0;
};

struct SpanResult {
    bool accepted = false;
    std::string message;                // why it was refused ("" when accepted)
    bool unexpected = false;            // refused as a failure, not as a band out of range
    std::string centerShown, spanShown; // the boxes rewritten as the numbers read from them
    double CenterFr = 0;
    float SpanFr = 0;
    float SpanStart = 0, SpanEnd = 0, SpanWidth = 0;
    int32_t SpanBinStart = 0, SpanBinEnd = 0;
};

// Each box must hold one number of 0 or more as a whole (blanks around it allowed): an empty
// box, letters or a negative value are refused with what the box takes. A band is accepted when
// 0 <= centre - span/2, centre + span/2 <= MaxFreq, centre < MaxFreq, span/2 < MaxFreq, the
// span is at least one bin wide and its two edges round to different bins, the lower first.
// Every refusal says what is allowed, with the frequencies in Hz, kHz or MHz; the bin width,
// in "Wrong Span value!" and "Increase Span!" alike, always in Hz.
SpanResult CheckSpan(const SpanRequest& r);

} // namespace tq::spectrum
