#pragma once
// The measurements of one record by a least-squares fit of its tones: DC, the fundamental with
// its frequency fitted, and harmonics 2 to 7 at multiples of that frequency, folded into the
// band where they lie above Nyquist. What the fit leaves is the record's noise and spurs; a
// spur is a peak of the spectrum of that residual standing clearly above the noise there.
// Nothing here depends on a window's leakage: the fit is made on the samples themselves.
#include <cstdint>
#include <vector>

#include "engine/Measurements.h"

namespace tq {

// A record to measure.
struct ToneRecord {
    // The samples as shown: the samples read from the file (weights empty), or samples that
    // carry the window's weights (after the band filter or the whitening, which act on the
    // weighted trace): then weights[i] is the weight sample i carries, 0 where it holds padding.
    std::vector<double> samples;
    std::vector<double> weights;
    int32_t read = 0;       // samples that came from the file: the fit's resolution is 1/read
    int32_t n = 0;          // transform length: frequencies are given in its bins
    int32_t peakBin = 0;    // the spectrum's peak, where the fundamental is looked for
    int32_t searchFrom = 0; // the first bin of the peak search
    int32_t lobe = 1;       // the half-width of the shown window's main lobe, in bins
};

// One fitted tone: its frequency in bins of the transform, its power (the mean square of its
// samples over the record, the noise's share taken off) and the standard deviation of that.
struct FittedTone {
    double bin = 0.0;
    double power = 0.0;
    double sigma = 0.0;
    bool clear() const; // known to a quarter of a dB
};

struct ToneFit {
    bool usable = false;     // a fundamental was fitted, clear of DC and Nyquist, in the search
    bool tone = false;       // it stands at least 10 dB above the noise in the window's main lobe
    bool unresolved = false; // a component the fit cannot tell from the fundamental
    bool hidden = false;     // a harmonic on DC, on the fundamental, or on a component beside it
    bool spursTogether = false; // two spurs within one main lobe of each other
    bool noiseKnown = false; // enough samples beyond the fitted columns to tell the noise
    double f0 = 0.0;         // the fundamental's frequency in bins
    double fundamental = 0.0;
    double noise = 0.0;      // noise and spurs: mean square per sample
    double harmonicPower = 0.0, harmonicSigma = 0.0; // the harmonics together
    double harmonicTotal = 0.0; // the same without clamping each at 0 (for SINAD)
    std::vector<FittedTone> harmonics, spurs;
};

ToneFit FitTones(const ToneRecord& record);
// The record of the last computed trace in the single-trace display modes: the samples read
// from the work file, or after the band filter or the whitening the trace they left (TimeData)
// with the window's weights; none in Average and Peak-hold, while a reader is at work, or
// when the work file cannot be read (false then).
bool RecordShown(ToneRecord& record);

} // namespace tq
