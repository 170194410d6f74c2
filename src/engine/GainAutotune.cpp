// The gain of the time samples and the autotune span: what their dialogs switch.
#include <cfloat>
#include <cmath>

#include "core/CommonSettings.h"
#include "engine/Engine.h"
#include "engine/SpectrumTools.h"
#include "engine/TraceStep.h"

namespace tq {

std::optional<float> GainFactorOf(double dB) {
    // The negated range test also rejects NaN, since every comparison with NaN is false.
    if (!(dB >= kGainMinDb && dB <= kGainMaxDb)) return std::nullopt;
    // Converts decibels to an amplitude factor: 20 dB gives 10^(20/20) = 10, and -6 dB gives about
    // 0.501.
    const double factor = std::pow(10.0, dB / 20.0);
    if (!std::isfinite(factor) || factor > double(FLT_MAX)) return std::nullopt;
    return static_cast<float>(factor);
}

bool ApplyGain(double dB) {
    const std::optional<float> factor = GainFactorOf(dB);
    // An invalid dB leaves the gain settings unchanged and skips the recompute.
    if (!factor) return false;
    Spectrum& sp = cs().sp;
    sp.GainFactor = *factor;
    sp.GainOn = kTrue;
    sp.GainDb = static_cast<float>(dB);
    Recompute(StepKind::Gain);
    return true;
}

void GainOff() {
    // GainFactor keeps its last value; GainOn alone decides whether it is applied.
    Spectrum& sp = cs().sp;
    sp.GainOn = kFalse;
    sp.GainDb = 0.0f;
    Recompute(StepKind::Gain);
}

void ApplyAutotune(int level) {
    CommonSettings& c = cs();
    c.st.AutotuneLevel = static_cast<float>(level);
    c.sp.AutotuneOn = kTrue;
    c.sp.SpanMode = kTrue;
    // Both flags are set before the recompute, so the Span step sees autotune on.
    Recompute(StepKind::Span);
}

void AutotuneOff() {
    Spectrum& sp = cs().sp;
    sp.AutotuneOn = kFalse;
    sp.SpanMode = kFalse;
    Recompute(StepKind::Span);
}

} // namespace tq
