#pragma once
// Helpers the engine's modules share; not for use outside src/engine.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/CommonSettings.h"
#include "core/NumText.h"

namespace tq::platform {
class FFTPair;
}
namespace tq {
struct WindowRow;
struct Processing;
}

namespace tq::engine_detail {

inline int64_t clng(double x) { return static_cast<int64_t>(RoundHalfEven(x)); }

// The row of FFT_Window, Uniform's (no weighting) for a code of no window.
const WindowRow& effectiveWindow();
// WinGain is never 0 when a spectrum is computed: a code of no window gives 1, an unset gain
// the table's gain of the window.
void ensureWinGain();
// What the magnitudes divide by: WinGain, the coherent gain of the window over the samples it
// spans. A trace read short of FFTSize and zero padded has its M samples weighted by the window
// of M (the padding stays zero), and the transform of N spreads their sum over N: the gain is
// WinGain * M / N, so a tone reads the level it has in the samples read.
double spectrumGain();
// Weighs buf1[0..N-1] (the buffer's positions 1..N) by FFT_Window, with the copy into
// timeCopy (when not null) taken before or after the weighting as TimeWindowed says. Of a
// trace read short of N (DataSet::SamplesRead) the window spans the samples read, and the
// zero padding after them stays zero.
void windowBuffer(float* buf1, int32_t N, std::vector<float>* timeCopy);

// The weights of FFT_Window for buffer positions 1..N (kept between traces; valid until the
// window, N or the samples read change), or null when the window weighs nothing.
const float* windowWeights(int32_t N);
// What windowBuffer leaves in timeCopy for a buffer holding `trace`, without weighing a buffer
// (w from windowWeights).
void timeCopyOf(const float* trace, const float* w, int32_t N, std::vector<float>& timeCopy);

// windowBuffer for loops over many traces and for worker threads: FFT_Window, TimeWindowed
// and the weights of length N taken once, when it is made (on the main thread).
class WindowSteps {
public:
    explicit WindowSteps(int32_t N);
    // windowBuffer(buf, N, timeCopy), timeCopy holding N values or null.
    void apply(float* buf, float* timeCopy) const;
    // What apply leaves in timeCopy for a buffer holding `trace`, without weighing a buffer.
    void timeSamples(const float* trace, float* timeCopy) const;
    // What apply leaves in the buffer when it holds `trace`, into out.
    void weighed(const float* trace, float* out) const;

private:
    int32_t n_ = 0;
    int16_t timeWindowed_ = 0;
    std::vector<float> w_;   // empty: the window weighs nothing
};

// The registers the per-bin loops below use: 2 for 512 bits, 1 for 256 bits, 0 for the base
// instruction set; the processor's widest unless UseRegisterWidth chose a narrower one (tests
// run every width the processor has; -1 goes back to its widest). Every width gives the same
// values.
int RegisterWidth();
void UseRegisterWidth(int width);

// Band filter on one transform (re/im[b] = bin b, b = 0..N-1): zeroing below HPEdge and above
// LPEdge, then the two sine tapers. Bin b and bin N-b get the same treatment, so the filtered
// trace stays real; the tapers are clamped to the bins of this transform. The Average mode
// compares the bin frequencies in double precision, the single-trace run in single.
void bandFilterBins(float* re, float* im, int32_t N, bool compareInDouble);

// The band filter or the whitening on show (the whitening, where both are on: it starts again
// from the trace), as each acts on a bin of the windowed trace's transform: what it makes of a
// bin of 0 is what it adds, and what more it makes of a bin of 1 is its gain. The band filter
// compares the bins' frequencies in double precision where `inDouble` (as Average filters).
// Empty where neither is on.
void processingShown(Processing& p, int32_t N, bool inDouble);

// The same band filter as a fixed list of steps for one transform length and the settings as
// they stand, for loops that filter many traces: the same zeros and the same taper products in
// the same order, without comparing every bin and computing every taper again per trace.
class BandFilterSteps {
public:
    BandFilterSteps(int32_t N, bool compareInDouble);
    void apply(float* re, float* im) const;

private:
    std::vector<int64_t> zeros_;
    std::vector<std::pair<int64_t, int64_t>> zeroRuns_;   // the bins of zeros_ as runs: first, count
    std::vector<std::pair<int64_t, double>> tapers_;   // bin, factor
};

// 2*|X|/WinGain of bins re/im[0..bins-1] into out, in single precision: within 3 * 2^-24 of
// the exact value, relative (a NaN or infinite part, or a bin of parts beyond 2^62 or below
// 2^-50, takes the formula in double precision).
void magnitudes(const float* re, const float* im, int32_t bins, float* out);

// The level of a magnitude in dB re FullScale as the display array has it: 20*Log10(q),
// q = m/FullScale in single precision, the result in single precision within 2 units in its last
// place of the exact level. A q of 0 gives 20*Log10(0); a negative, infinite, NaN or subnormal q
// gives what the formula gives in double precision.
float levelDb(float m);
// levelDb of m[0..n-1] into out.
void levelsDb(const float* m, float* out, int32_t n);
// Phase in degrees, Atan2(im, re) / pi * 180 in single precision, of bins re/im[1..n] into
// out[1..n] (the pipeline's order of operations).
void phasesDeg(const float* re, const float* im, float* out, int32_t n);
// The same in the Average mode's order, 180 * Atan2(im, re) / pi.
void phasesDegAver(const float* re, const float* im, float* out, int32_t n);

// The spectrum's bin width in Hz as the tool dialogs use it, MaxFreq / (FFTSize/2).
float filterBinWidth(float maxFreq, int32_t fftSize);
// A tool dialog's Apply: in Peak-hold mode the held maxima start again (HoldBins + 1 zeros),
// the tool's flag goes on and the current trace is computed again (false when it could not be).
bool switchToolOn(Flag& on);

// Transform pairs of length n for `count` worker threads, made on the calling thread (the main
// thread) and kept for the next pass over the traces: the plans are made once.
std::vector<platform::FFTPair*> workerTransforms(int32_t n, int count);

// A forward and an inverse transform handle of one length, released together.
struct FFTHandles {
    int32_t fwd = 0, inv = 0;
    explicit FFTHandles(int32_t n);
    ~FFTHandles();
    FFTHandles(const FFTHandles&) = delete;
    FFTHandles& operator=(const FFTHandles&) = delete;
};

// Index of the largest of v[first .. first+count-1] (count >= 1, all inside v): a running
// maximum from the first that moves on every value greater than or equal to it, so a tie goes
// to the later bin and a NaN is never taken (a NaN first stays).
size_t groupMax(const float* v, size_t first, size_t count);
// groupMax of each group g = 0 .. count-1 of `step` bins from bin 0, into best[g].
void groupMaxima(const float* v, int32_t step, int32_t count, int32_t* best);

// How a running search takes a new value x over the value c it holds.
enum class Take { AtLeast, Above, Below }; // c <= x, c < x, c > x
// Two running searches in one pass. A running search over m[first .. to-1] starts at (value,
// bin) and moves to every bin that its comparison takes; it leaves the value and bin where it
// ends. A NaN is never taken. The peak's search takes by `peakTake` from bin `from`, the floor's
// by Below from bin 0.
void peakAndFloor(Take peakTake, const float* m, int32_t from, int32_t to, float& peak, int32_t& peakBin,
                  float& floor, int32_t& floorBin);

// Lowest and highest floor distance below the plot top, so that a magnitude of 0 cannot drive
// the floor (and the ranges made from it) out of any integer range.
constexpr double kFloorLimit = 1000.0;

} // namespace tq::engine_detail

namespace tq {

struct StepReport;

// Computes the current trace (at TracePos) or, in Average mode, the current group: TimeData,
// SpMag, SpPhase, the display array, the peak and the draw lists; while a waterfall scrolls
// backwards also its entering trace. Ends in SpectrumComputed with `step`. Returns false when
// the work file cannot be opened or read (no notice then); the arrays keep their sizes. Samples
// beyond the end of the work file read as 0. Only the trace step (engine/TraceStep.h) calls it.
bool FyllSpData(const StepReport& step);

} // namespace tq
