#pragma once
// The codes the program stores and passes around, by name. Each enumerator has the value the
// settings file SP.ini stores for it (or that the shared state has always held), so files
// written before stay readable. A value outside the named ones can still stand in a field
// read from the file; the code that reads such a field leaves alone what it does not know.
#include <cstdint>

namespace tq {

// ActiveView: the view window in front.
enum class View : int16_t {
    None = 0,
    Oscope = 1,
    Spectrum = 2,
    Phase = 3,
    FreqWaterfall = 4,
    TimeWaterfall = 5,
};

// ModeFFT: how the Spectrum window shows the traces.
enum class FftMode : int16_t {
    SingleTrace = 1,
    Stacked = 2,
    PeakHold = 3,
    Average = 4,
};

// DrSet: the frequency axis.
enum class FreqAxis : int16_t {
    Linear = 1,
    Log = 2,
};

// ShowVertical: the unit of the O-scope's vertical axis.
enum class VerticalUnit : int16_t {
    Volt = 1,   // volts, VoltRange over the 8 divisions
    Bits = 2,   // the raw sample values
};

// YScale: the Spectrum's amplitude axis as SP.ini stores it; in use it is held as YLinear.
enum class AmplitudeAxis : int16_t {
    Linear = 1,
    Decibel = 2,
};

// BscanShow: which waterfall View > Waterfall opens.
enum class WaterfallKind : int16_t {
    Frequency = 0,   // frmBscan, rows of spectra
    Time = 1,        // frmBscan_Time, rows of time samples
};

// AS_Bar: the spectrum curve.
enum class CurveStyle : int16_t {
    Line = 0,
    Bar = 1,
};

// DS_Mode: how a down-sampling step of NewDS samples becomes one.
enum class DownSampling : int16_t {
    Mean = 0,   // the mean of each group
    Pick = 1,   // the first sample of each group
};

// FFT_Window: the window function.
enum class WindowFunction : int16_t {
    Blackman = 1,
    Bartlett = 2,
    BlackmanExact = 3,
    BlackmanHarris = 4,
    FlatTop = 5,
    Gaussian = 6,
    Hann = 7,
    Hamming = 8,
    Triangular = 9,
    Uniform = 10,
};

// Fil: a kind of data file, as the settings store the import's default kind. The SEG-Y and
// SEG-2 kinds have two variants each, told apart by the import dialog's filter entry.
enum class FileKind : int16_t {
    None = 0,     // a file name of no kind
    Wav = 1,      // WAVE audio
    Sht = 2,      // oscilloscope waveform sheet
    Dzt = 3,      // GSSI radar
    Rd3 = 4,      // MALA radar
    Sgy = 5,      // seismic SEG-Y
    Radsys = 6,   // Radsys SEG-Y
    Sg2 = 7,      // seismic SEG-2
    Dt1 = 8,      // Sensors & Software radar
    Dt = 9,       // Zond radar
    Csv = 10,     // comma-separated table
    Dat = 11,     // sample list
    EraSg2 = 12,  // SPRScan ERA SEG-2
};

// The stored number of a code.
template <class E>
constexpr int16_t code(E e) {
    return static_cast<int16_t>(e);
}

} // namespace tq
