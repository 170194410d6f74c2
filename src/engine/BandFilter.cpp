// The band filter's parameter set from the pass band typed in its dialog.
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/TraceGeometry.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "engine/SpectrumTools.h"
#include "engine/TraceStep.h"

namespace tq {

namespace engine_detail {

float filterBinWidth(float maxFreq, int32_t fftSize) {
    return static_cast<float>(double(maxFreq) / (double(fftSize) / 2.0));
}

bool switchToolOn(Flag& on) {
    Spectrum& sp = cs().sp;
    if (cs().st.ModeFFT == FftMode::PeakHold) ClearPeakHold(size_t(std::max(sp.HoldBins, 0)) + 1);
    on = kTrue;
    return Recompute(StepKind::Filter, true);
}

} // namespace engine_detail

using namespace engine_detail;

namespace {

// A bin number the pipeline can round or truncate into a 32-bit bin.
bool binFits(float b) { return std::isfinite(b) && std::fabs(double(b)) < 2147483648.0; }

// Degrees per bin, to whole degrees, that turn a taper of this many bins through 90 degrees; 0
// (the taper left out) for a width of 0 or below.
int32_t taperStep(double width) {
    if (!(width > 0.0)) return 0;
    const double step = RoundHalfEven(90.0 / width);
    return step < 2147483648.0 ? int32_t(step) : 0;
}

bool usableFactor(double f) { return std::isfinite(f) && f > 0.0; }

} // namespace

double UnitFactor(std::string_view unit) {
    if (unit == "Hz") return 1.0;
    if (unit == "kHz") return 1e3;
    if (unit == "MHz") return 1e6;
    return 0.0;
}

ToolSetup BandFilterSetup(float hp, double hpFactor, float lp, double lpFactor, float maxFreq, int32_t fftSize,
                          BandFilterParams& out) {
    const float binWidth = filterBinWidth(maxFreq, fftSize);
    if (fftSize < 2 || !std::isfinite(maxFreq) || !(maxFreq > 0.0f) || !std::isfinite(binWidth) ||
        !(binWidth > 0.0f))
        return ToolSetup::NoSpectrum;
    if (!usableFactor(hpFactor)) return ToolSetup::BadLow;
    if (!usableFactor(lpFactor)) return ToolSetup::BadHigh;

    BandFilterParams p;
    p.FilterBinWidth = binWidth;
    p.FilterHP = hp > 0.0f ? static_cast<float>(double(hp) * hpFactor) : binWidth;
    p.FilterLP = static_cast<float>(double(lp) * lpFactor);
    if (p.FilterLP > maxFreq) p.FilterLP = maxFreq;

    const float hpEdge = p.FilterHP / 1.05f;
    p.HPEdge = hpEdge > 0.0f ? hpEdge : 1.0f;
    const float lpEdge = p.FilterLP * 1.05f;
    p.LPEdge = lpEdge < maxFreq ? lpEdge : maxFreq;

    p.HPBin = p.FilterHP / binWidth;
    p.LPBin = p.FilterLP / binWidth;
    const float hpEdgeBin = p.HPEdge / binWidth;
    const float lpEdgeBin = p.LPEdge / binWidth;
    if (!std::isfinite(p.FilterHP) || !binFits(p.HPBin) || !binFits(hpEdgeBin)) return ToolSetup::BadLow;
    if (!std::isfinite(p.FilterLP) || !binFits(p.LPBin) || !binFits(lpEdgeBin)) return ToolSetup::BadHigh;
    p.HPEdgeBin = int32_t(Fix(hpEdgeBin));
    p.LPEdgeBin = int32_t(Fix(lpEdgeBin));

    // Each taper turns through 90 degrees over the whole bins it spans: from the stop edge up to
    // the first bin of the pass band, and from the last bin of the pass band to the stop edge.
    // An upper edge at maxFreq has no upper taper (a plain high-pass).
    p.HPStep = taperStep(std::ceil(double(p.HPBin)) - double(p.HPEdgeBin));
    p.LPStep = taperStep(double(p.LPEdgeBin) - std::floor(double(p.LPBin)));
    out = p;
    return ToolSetup::Ok;
}

ToolSetup ApplyBandFilter(float hp, double hpFactor, float lp, double lpFactor) {
    CommonSettings& c = cs();
    Spectrum& sp = c.sp;
    BandFilterParams p;
    const ToolSetup r = BandFilterSetup(hp, hpFactor, lp, lpFactor, sp.MaxFreq, c.ds.FFTSize, p);
    if (r != ToolSetup::Ok) return r;
    sp.FilterHP = p.FilterHP;
    sp.FilterLP = p.FilterLP;
    sp.HPEdge = p.HPEdge;
    sp.LPEdge = p.LPEdge;
    sp.FilterBinWidth = p.FilterBinWidth;
    sp.HPBin = p.HPBin;
    sp.LPBin = p.LPBin;
    sp.HPEdgeBin = p.HPEdgeBin;
    sp.LPEdgeBin = p.LPEdgeBin;
    sp.HPStep = p.HPStep;
    sp.LPStep = p.LPStep;
    // The filter and the spectrum reference curves are never shown together.
    sp.RefOn = kFalse;
    return switchToolOn(sp.BoxFilterOn) ? ToolSetup::Ok : ToolSetup::ReadFailed;
}

std::optional<double> ProcessedFloordB() {
    const CommonSettings& c = cs();
    const Spectrum& sp = c.sp;
    if (sp.BoxFilterOn != kTrue) return sp.FloordB;
    const int32_t last = std::min<int32_t>(sp.NoBins, static_cast<int32_t>(sp.SpMag.size()) - 1);
    if (last < 0 || !(c.ds.FullScale > 0)) return std::nullopt;
    auto bin = [last](double b) {
        return static_cast<int32_t>(std::clamp(std::isfinite(b) ? b : 0.0, 0.0, double(last)));
    };
    // The pass band: the bins from HP up to LP (the one nearest HP when no whole bin lies
    // between them). The bins the filter zeroed, or tapered towards zero, are not its levels.
    int32_t lo = bin(std::ceil(double(sp.HPBin))), hi = bin(std::floor(double(sp.LPBin)));
    if (lo > hi) lo = hi = bin(RoundHalfEven(double(sp.HPBin)));
    float lowest = 0.0f;
    bool any = false;
    for (int32_t b = lo; b <= hi; ++b) {
        const float m = sp.SpMag[size_t(b)];
        if (!(m > 0.0f)) continue;
        if (!any || m < lowest) lowest = m;
        any = true;
    }
    if (!any) return std::nullopt;
    const double floorDb = 20.0 * Log10(double(lowest) / double(c.ds.FullScale)) - double(sp.TopdB);
    return std::clamp(floorDb, -kFloorLimit, kFloorLimit);
}

int32_t AutoscaleRange(double floorDb) {
    // Never below 1 dB: a range of 0 is one that the Options refuse, and it would be saved.
    return static_cast<int32_t>(std::clamp(1.0 - Fix(floorDb), 1.0, double(kPlotRangeMax)));
}

void FollowProcessedRange() {
    // A pass band that holds nothing but zeros leaves the range as it was.
    if (const std::optional<double> floorDb = ProcessedFloordB()) cs().st.PlotRange = AutoscaleRange(*floorDb);
}

void BandFilterOff() {
    cs().sp.BoxFilterOn = kFalse;
    Recompute(StepKind::Filter);
}

} // namespace tq
