#pragma once
// What the spectrum tools compute and switch: the band filter, the whitening, the gain of the
// time samples, the autotune span and the GPR filter suggestion. The tool dialogs read their
// fields and call these; what they switch recomputes the trace on show (engine/TraceStep.h),
// which the views follow on their own. The per-trace pipeline applies what is switched on.
//
// Frequencies come as a number and the factor of its unit (UnitFactor).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/SettingsLimits.h"

namespace tq {

// 1 for "Hz", 1e3 for "kHz", 1e6 for "MHz"; 0 for any other text.
double UnitFactor(std::string_view unit);

// ---- Band filter -------------------------------------------------------------------------

// The band filter's parameter set, as the pipeline reads it from cs().sp.
struct BandFilterParams {
    float FilterHP = 0.0f, FilterLP = 0.0f;   // pass edges, Hz
    float HPEdge = 0.0f, LPEdge = 0.0f;       // stop edges, Hz
    float HPBin = 0.0f, LPBin = 0.0f;         // pass edges in bins
    int32_t HPEdgeBin = 0, LPEdgeBin = 0;     // stop edges in whole bins
    float FilterBinWidth = 0.0f;              // Hz per bin
    int32_t HPStep = 0, LPStep = 0;           // degrees per bin to whole degrees over the taper's
                                              // whole bins; 0: the taper is left out
};

enum class ToolSetup {
    Ok,
    BadLow,      // the lower (HP) value cannot be a frequency of this spectrum
    BadHigh,     // the higher (LP) value cannot
    NoSpectrum,  // no spectrum to filter (no bins, no frequency range)
    ReadFailed,  // the work file could not be read
};

// The parameter set for a pass band typed as hp and lp: an hp of 0 or below means one bin
// width; lp is clipped to maxFreq; the stop edges lie 5 % outside the pass edges; each taper
// turns through about 90 degrees. An upper edge at maxFreq is a plain high-pass, and a taper
// of no width (or of a width too small for a whole step) is left out (step 0). BadLow or
// BadHigh when a value, or its bin, is not a finite number within the range of the bins.
ToolSetup BandFilterSetup(float hp, double hpFactor, float lp, double lpFactor, float maxFreq, int32_t fftSize,
                          BandFilterParams& out);
// Apply: the parameter set into cs().sp, the held maxima restarted in Peak-hold mode, the
// spectrum reference curves hidden (RefOn 0: they and the filter are never shown together),
// the filter on and the current trace computed again, the amplitude range following it. A
// refused value changes nothing; ReadFailed: the filter is on, but the work file could not be
// read for the current trace.
ToolSetup ApplyBandFilter(float hp, double hpFactor, float lp, double lpFactor);
// Cancel: the filter off (its parameters stay) and the current trace computed again.
void BandFilterOff();

// The lowest level the range is fitted to, in dB below the top of the plot: FloordB, or while
// the band filter is on the lowest level of its pass band (the bins it zeroed are no levels of
// the spectrum). Empty when the pass band holds only zeros.
std::optional<double> ProcessedFloordB();
// The range that reaches from the top of the plot down to floorDb: 1 - Fix(floorDb), from 1 dB
// to kPlotRangeMax.
int32_t AutoscaleRange(double floorDb);
// The amplitude range follows the processed spectrum: AutoscaleRange(ProcessedFloordB()).
// A band filter or whitening applied asks for it with its recompute (Recompute, Filter),
// before the views draw the new spectrum.
void FollowProcessedRange();

// ---- Whitening ---------------------------------------------------------------------------

// Apply: the band (a low of 0 or below means one bin width; high clipped to MaxFreq) into
// WhiteLowF/WhiteHighF and FilterBinWidth, the held maxima restarted in Peak-hold mode, the
// whitening value scanned from every trace, the whitening on and the current trace
// computed again. progress(t) is called after trace t (0-based) of NoTraces is scanned.
// A refused value, or a scan that cannot read the work file (ReadFailed), changes nothing.
ToolSetup ApplyWhitening(float low, double lowFactor, float high, double highFactor,
                         const std::function<void(int32_t done)>& progress = {});
// Sets the band's bins of one transform (re/im[b] = bin b, b = 0 .. N-1) to the whitening
// value, and their mirror bins N-b to its conjugate, so that the transform stays that of a
// real trace.
void WhitenBand(float* re, float* im, int32_t N);
// Cancel: the whitening off (band and value stay) and the current trace computed again.
void WhiteningOff();

// ---- Gain --------------------------------------------------------------------------------

// The gains the dialog takes, in dB. Up to kGainMaxDb (a factor of 10^20) every sample a reader
// stores stays finite once amplified, with room for the sums drawn from it; from kGainMinDb on
// the factor is 0 in single precision, a flat trace, so nothing lower is needed.
inline constexpr double kGainMinDb = -1000, kGainMaxDb = 400;
// 10^(dB/20), computed in double; empty when dB is no number from kGainMinDb to kGainMaxDb.
// A very large negative gain gives 0.
std::optional<float> GainFactorOf(double dB);
// Apply: refused (false, nothing changed) when GainFactorOf has no factor; otherwise
// GainFactor, GainOn, GainDb set and the current trace computed again.
bool ApplyGain(double dB);
// Cancel: the gain off, GainDb 0 (GainFactor stays) and the current trace computed again.
void GainOff();

// ---- Autotune ----------------------------------------------------------------------------

// Apply: AutotuneLevel (3, 10 or 20 dB), autotune and span mode on, the current trace computed
// again (its span with it).
void ApplyAutotune(int level);
// Cancel or the command switching it off: autotune and span mode off, the trace computed again.
void AutotuneOff();

// ---- GPR filter suggestion ---------------------------------------------------------------

// The band around the peak within which the spectrum stays above PeakdB - 10, and the edges
// suggested from it. Each edge is the first bin from the peak outwards at or below that level
// (a bin of magnitude 0 lies below every level); the lower one is bin 0 when none is, the
// upper one is missing when none is. GPR_HP and GPR_LP are the edges' frequencies plus the
// offset of two bin widths (GPREdgeOffset).
struct GprBand {
    int32_t lowBin = 0, highBin = 0;
    bool highFound = false;
    float GPR_HP = 0.0f, GPR_LP = 0.0f;
    float maxFreq = 0.0f;   // the spectrum's MaxFreq; above 0 no suggestion reaches beyond it
};
GprBand GPRFilter();

// The three lines of the suggestion: "Fc =  620  Hz", "HP =   378 Hz", "LP =   902 Hz" for the
// centre of the band, a high-pass corner 10 % below its lower edge and a low-pass corner 10 %
// above its upper edge, each in Hz, kHz or MHz with one decimal at most. "N/A" in place of
// the value and unit where there is none: LP and Fc without an upper edge, all three when a
// value rounds to nothing. With band.maxFreq above 0 a frequency above it (half the sampling
// rate: the widened corners and the offset can pass it) is shown as maxFreq.
struct GprTexts {
    std::string Fc, HP, LP;
};
GprTexts GprFilterTexts(const GprBand& band);

} // namespace tq
