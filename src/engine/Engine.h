#pragma once
// The spectrum engine. It reads the shared state (cs()) and the work file CurTempFile, and
// writes the spectrum arrays, the peak and the draw lists of cs().sp. It has no widgets and
// calls no window: it reports through notices(). Every computation ends in SpectrumComputed,
// which the open views follow on their own (a step or a recompute asked for through
// engine/TraceStep.h says what kind it was).
#include <cstdint>
#include <string>
#include <vector>

#include "core/Codes.h"

namespace tq {

// ---- FFT set-up, window functions and coherent gain -------------------------------------

// Frequency grid (BinWidth, NoBins, MaxFreq) and the sizes of SpMag, SpMag2 (only while
// ScrollBack), SpPhase and PeakHold, all made anew with zeros. The peak of the grid before
// (PeakBin, PeakFreq) is forgotten: a bin of another grid is no frequency of this one.
void SetFFTRes();
// The frequency grid that SetFFTRes makes of a sampling rate, a down-sampling step and a
// transform length (its single-precision steps), without making it.
struct FreqGrid {
    float BinWidth = 0;
    int32_t NoBins = 0;
    float MaxFreq = 0;
};
FreqGrid FreqGridOf(double SampleRate, int16_t NewDS, int32_t FFTSize);

// Weighting of the trace buffers by the window FFT_Window, with the copy for the time displays
// taken before (TimeWindowed 0) or after (TimeWindowed 1) the weighting.
void WindowTrace();      // FFTBuf positions 1..FFTSize, copy into TimeData
void WindowBScanTime();  // CursorTrace positions 0..Sp_Samples-1, in place only when TimeWindowed 1

// Coherent gain WinGain of FFT_Window and its name in status panel 7. A code of no window
// acts as Uniform (gain 1).
void SetWindowGain();

// From the window table (core/WindowFunctions.h): the name ("" for a code of no window) and
// the coherent gain (0 for a code of no window).
std::string WindowName(WindowFunction window);
float WindowGain(WindowFunction window);

// Weight of position n for a window and length N (two-part windows give 1 outside their
// parts, which leaves the sample as it is; a code of no window weighs 1). position0 is the
// number of the first sample: 1 for the trace buffers, 0 for CursorTrace.
float WindowWeight(WindowFunction window, int32_t N, int64_t n, int position0);

// ---- Per-trace pipeline ------------------------------------------------------------------

// The current trace is computed by a trace step only (engine/TraceStep.h).

// The Average-mode run of the trace computation (called by it).
bool FyllSpAver();

// Angle of the point (x, y) in radians, with the tolerance 1e-7 on x and y.
double Atan2(double y, double x);

// Base-10 logarithm with Log10(0) = -FullScale/2 (so a magnitude of 0 reads -10*FullScale dB).
// A negative x gives NaN: callers check it.
double Log10(double x);

// The level in dB re FullScale that a magnitude of 0 reads, in the display array, the peak and
// the floor: 20*Log10(0) (-10 FullScale dB) where that lies below kSilenceDb, kSilenceDb
// otherwise, so that silence lies below the bottom of every plot (the widest range under the
// highest top) whatever the full scale.
inline constexpr double kSilenceDb = -2000.0;
double SilenceDb();

// The Spectrum window's logarithm: 0 for exactly 0, otherwise the base-10 logarithm. A negative
// x gives NaN.
double Log10Window(double x);

// ---- Display array, peak, peak-hold, autotune --------------------------------------------

void CreatedBArray();
void BandWidthSpan();
// The peak of the last spectrum has a level: its magnitude is a number above 0. A silent trace
// (every magnitude 0) has none, and its peak readout says so.
bool PeakHasLevel();

// Whitening pass of the display step (while WhiteOn): the current data loaded again, windowed,
// its band set to the whitening value, transformed back into TimeData and forward again; then
// the display step once more with WhiteDone set, and the phases of the whitened spectrum.
void FyllWhite();

// ---- Draw lists --------------------------------------------------------------------------

// The spectrum's draw list for DrawPoints: the whole spectrum (GenDraw) or the span
// (GenDrawSpan).
void SamToWidth();
// The reference draw lists: the span lists on a linear axis in span mode, the whole lists
// otherwise.
void SamToWidth_Ref();
void GenDraw();
void GenDrawSpan();
// The span draw list GenDrawSpan builds, of any display array (the frequency waterfall's
// entering trace has one of its own): one point per group of bins from the span's first bin.
std::vector<float> SpanDrawList(const std::vector<float>& display);
// The reference lists of the slots shown or acted on last; notices().ReferenceListsBuilt when
// every such slot has its list.
void GenDraw_Ref();
void GenDrawSpan_Ref();

// ---- Buffers the time waterfall and the whitening share with the pipeline ---------------

// Transform buffers: position n (1..N) holds sample n before a forward transform and bin n-1
// after it; position 0 is not used. The current trace's transform without the band filter holds
// only the bins its magnitudes and phases take, 0 .. NoBins-1.
struct EngineBuffers {
    std::vector<float> FFTBuf, FFTIm;     // current trace (or Average-mode group)
    std::vector<float> FFTBuf2, FFTIm2;   // the frequency waterfall's entering trace
    std::vector<float> FFTBufT, FFTImT;   // the time waterfall's entering trace (or group)
    std::vector<float> AverSum;           // sum of an Average-mode group
    std::vector<float> CursorTrace;       // 0..Sp_Samples: trace under the time waterfall's cursor
};
EngineBuffers& engineBuffers();

// Fills FFTBuf positions 1..FFTSize (made anew, FFTIm with zeros) with the data the spectrum
// is computed from: the trace at TracePos (a negative TracePos becomes TraceBase), or in
// Average mode the mean of the current group, read and averaged as FyllSpData does. Returns
// false when the work file cannot be opened or read.
bool LoadCurrentData();
// The mean trace of the current Average-mode group (FFTSize samples), summed and divided as the
// spectrum's is, into mean; TracePos and the engine's buffers are left as they are. False when
// the work file cannot be read.
bool GroupMean(int32_t N, std::vector<float>& mean);

} // namespace tq
