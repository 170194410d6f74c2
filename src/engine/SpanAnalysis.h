#pragma once
// The analysis of the spans of a magnitude spectrum that shows no single record (held maxima):
// the powers of a test engineer's textbook taken from the bins. It reads only the spectrum and
// the window's shape given to it, and fills the readout layer (engine/Readouts.h).
//
// The power of a tone (the fundamental, a harmonic, a spur) is taken from the bins of its span,
// less the noise expected in them and the other tones' leakage, over the part of its own leakage
// (from the window's transform) that falls in them. A span starts as the window's main lobe and
// widens while its skirt stands clearly above the noise floor, over bins that the known tones'
// leakage explains: a bin clearly above it is another tone's. Harmonics count where they fold
// into the band. The noise is the mean power per bin of the bins outside the spans of DC, the
// fundamental, its harmonics and the spurs where the tones' leakage is small beside it, taken
// over the whole band above DC's span; a band the whitening flattens (bins of one and the same
// magnitude) is noise at its own level.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/Codes.h"
#include "engine/Readouts.h"

namespace tq {

// What the measurements need to know of the window a spectrum was weighted with.
struct WindowShape {
    WindowFunction window = WindowFunction::Uniform;   // the window (FFT_Window)
    int32_t n = 0;       // the transform length
    int32_t lobe = 1;    // half-width of the main lobe in bins (to its first zero)
    double enbw = 1.0;   // equivalent noise bandwidth in bins: N * sum w^2 / (sum w)^2
    double spread = 1.0; // how far the noise powers of neighbouring bins go together: the
                         // variance of a sum of noise bins is spread times that of as many
                         // independent ones
    std::shared_ptr<const std::vector<double>> weights; // sample i is weighted by weights[i]
    double sum = 0.0;    // the sum of the weights
};
// The shape of a window for transforms of N samples, from its weights and its row of the
// window table (Uniform's for a code of no window).
WindowShape ShapeOfWindow(WindowFunction window, int32_t N);
// The shape of a window over the first `read` samples of a transform of N, its weights padded
// with zeros to N, its main lobe and equivalent noise bandwidth in bins of N.
// ShapeOfWindow(window, N) itself for a trace read whole (read N or more).
WindowShape ShapeOfPaddedWindow(WindowFunction window, int32_t read, int32_t N);

// Bins lo .. hi.
struct Span {
    int32_t lo = 0, hi = -1;
    int32_t bins() const { return hi >= lo ? hi - lo + 1 : 0; }
    bool has(int64_t k) const { return k >= lo && k <= hi; }
};

// One tone: its span, its power (bin-power units, before the division by the window's
// equivalent noise bandwidth; never below 0) and the standard deviation of that power.
struct Tone {
    Span span;
    double power = 0.0;
    double sigma = 0.0;
    double model = 0.0; // the part of sigma from what is not known of other tones' leakage
    double beating = 0.0; // a spur of the noise: the most its beating with the tones' leakage
                          // may move its power
};

// The spans, the floor and the powers of one spectrum.
struct SpectrumAnalysis {
    // The fundamental's main lobe lies clear of DC's and of the end of the spectrum: without
    // that nothing is measured.
    bool usable = false;
    // The fundamental stands clearly above the noise in its span: without that nothing is
    // measured either.
    bool tone = false;
    // A harmonic folds onto the main lobe of the fundamental or of DC: what counts the
    // harmonics cannot be told.
    bool hidden = false;
    // A tone stands in a harmonic's main lobe too near the harmonic's position to be a spur beside
    // it and too far to be the harmonic: whether it counts as the one or the other cannot be told.
    bool besideHarmonic = false;
    // The most (bin-power units, as Tone::power) that the main lobe of such a harmonic holds,
    // the harmonic and the tones beside it together; HUGE_VAL where a harmonic hidden in another
    // tone's lobe leaves that unknown.
    double besideHeld = 0.0;
    // A harmonic lies off its position by no more than what the fundamental's main lobe holds
    // beyond it may pull the fundamental's frequency (times the harmonic's order): its position
    // is not known, so neither is whether a tone stands beside it; what its main lobe holds,
    // as besideHeld.
    bool pulledOff = false;
    double pulledHeld = 0.0;
    // The least power (bin-power units, as Tone::power) of what the main lobes hold beyond the
    // tones found in them: of the fundamental's (no fit tells it from the fundamental), of DC's,
    // and of a harmonic's (no fit tells it from the harmonic).
    double unresolved = 0.0, nearDC = 0.0, offHarmonic = 0.0;
    // The most (bin-power units, as Tone::power) that the peaks standing out of the noise beyond
    // the spurs the search holds may hold, together and the largest, and the least that tones
    // plainly placed beside the fundamental, but found by no search, hold: that is counted nowhere.
    double spursLeft = 0.0, spurLeftMost = 0.0;
    // The most power (bin-power units, as Tone::power) of a spur whose main lobe holds more
    // than one tone: what the largest of them holds is not known.
    double together = 0.0;
    // The most power (bin-power units) of harmonics folding onto one another's main lobes, which
    // count as one tone, where their lobes fitted at their positions do not tell that one of them
    // holds it within kClear: what the largest of them holds is not known.
    double merged = 0.0;
    Span dc, fundamental;
    double f0 = 0.0;                 // the fundamental's frequency in (fractional) bins
    std::vector<Tone> harmonics;     // harmonics 2 .. 7 where they fold into the band
    std::vector<Tone> spurs;         // other tones standing out of the noise
    double floor = 0.0;              // mean noise power per bin, spurs included
    double rounding = 0.0;           // what the transform's rounding leaves in a bin
    double background = 0.0;         // the same without the spurs: what the tones stand on
    double heldNoise = 0.0;          // the same as the noise readouts take it (see `level`)
    double heldUnsure = 0.0;         // how far that may lie off where the noise bins do not
                                     // tell the held traces' lift over the leakage
    double most = 0.0;               // the most the floor may be where no bin tells it
    int32_t noiseBins = 0;           // bins the floor was taken from
    int32_t bandBins = 0;            // bins above DC's span up to Nyquist that the band filter
                                     // passes whole
    double bandShare = 0.0;          // the same bins, each as much as the filter passes of it
    double whitened = 0.0;           // what the whitened band holds (bin-power units)
    int32_t whitenedBins = 0;        // and its bins
    double fundamentalPower = 0.0;   // bin-power units, as Tone::power
};

// The analysis of the magnitudes mag of bins 0 .. holdBins-1 (a longer array is read no
// further, a shorter one reads 0 beyond its end) with the fundamental at peakBin. passed: the
// part of each bin's power the band filter passes (empty: no filter): the noise is looked for in
// the bins it passes whole, and taken over the band as the filter shapes it. whitened: the bins
// the whitening set (an empty span: none); where it is not given, the runs of bins of one
// magnitude are taken for them.
SpectrumAnalysis AnalyseSpectrum(const std::vector<float>& mag, int32_t holdBins, int32_t peakBin,
                                 const WindowShape& window, const std::vector<double>& passed = {},
                                 const std::optional<Span>& whitened = std::nullopt);

// The powers of an analysis of the spans, and the rules that leave readouts untold.
ReadoutPowers PowersOfSpans(const SpectrumAnalysis& a, const WindowShape& window);

// All six for a magnitude spectrum. thdDb 1 gives THD and THD+N in dB, 0 in percent (any other
// code: no value).
MeasureValues CalcAn(const std::vector<float>& mag, int32_t holdBins, int32_t peakBin, const WindowShape& window,
                     int16_t thdDb);

} // namespace tq
