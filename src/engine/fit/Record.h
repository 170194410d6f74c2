#pragma once
// A record to measure by the fit of its tones, and what the processing on show does to it. The
// fit's rooms and its callers all read these; they read nothing of the fit.
#include <complex>
#include <cstdint>
#include <vector>

namespace tq {

// The band filter or the whitening, as each acts on the transform of the record's windowed
// samples: bin b (0 .. n/2, and its mirror) is kept times gain[b], and added[b] is added to it
// (the whitening's flat band). The readouts are those of the record so processed: the fit is made
// on the samples as read, and each component and the noise are measured as the processing leaves
// them.
struct Processing {
    std::vector<double> weights; // the window's weights over the transform's n samples (empty: none)
    std::vector<double> gain;
    std::vector<std::complex<double>> added;
    bool on() const { return !gain.empty(); }
};

// A record to measure.
struct ToneRecord {
    std::vector<double> samples; // the samples read from the file
    int32_t read = 0;       // samples that came from the file: the fit's resolution is 1/read
    int32_t n = 0;          // transform length: frequencies are given in its bins
    int32_t peakBin = 0;    // the spectrum's peak, where the fundamental is looked for
    int32_t searchFrom = 0; // the first bin of the peak search
    int32_t lobe = 1;       // the half-width of the shown window's main lobe, in bins
    Processing processing;  // off: the record as read is the one shown
};

} // namespace tq
