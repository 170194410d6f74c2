#pragma once
// How the waterfalls turn values into palette indices 0 .. 255 (255 is the top of the scale),
// as pure functions. The frequency waterfall colours the points of a spectrum draw list, the
// time waterfall the samples of a trace. Every index is clamped into 0 .. 255; a value that
// is not a number gives the index a missing value would give (0 for a spectrum point, 127,
// the colour of a zero sample, for a time sample).
#include <cstdint>
#include <span>
#include <vector>

namespace tq::waterfall {

// The colour scale of the frequency waterfall, set by its layout and redraw.
struct FreqScale {
    bool linearAmp = false;   // YLinear: amplitudes on a linear scale, else dB
    float TopdB = 0.0f;       // dB value at the top of the scale
    float DbFactor = 0.0f;    // colour steps per dB, negative: DbFactorOf(PlotRange)
    float LinFactor = 1.0f;   // amplitude at the top of the linear scale: LinFactorOf(...)
};

// 255 / (-PlotRange), divided in double precision and kept as single.
float DbFactorOf(int32_t PlotRange);
// Offset_Lin percent of FullScale, in single precision.
float LinFactorOf(float Offset_Lin, float FullScale);

// The index of one draw-list value. dB scale: 255 - (v - TopdB) * DbFactor in single
// precision, rounded (halves to even) on the linear frequency axis and truncated toward zero
// on the logarithmic one (truncate = true). Linear scale: v / LinFactor * 255, rounded in
// both layouts.
uint8_t FreqColourIndex(float v, const FreqScale& s, bool truncate);

// A row on the linear frequency axis (and of the span list): element k is the index of
// amp[k] for k = 0 .. n (values past the end of amp are left out). The current trace passes
// n = DrawCount - 1, the trace entering from below the index of its list's last point, the
// span list SpanDrawCount - 1.
std::vector<uint8_t> FreqRowLinear(std::span<const float> amp, int32_t n, const FreqScale& s);

// A row on the logarithmic frequency axis, n + 1 elements: for each point i = 1 .. n (point 0
// is not used) x = logx[i] * (n / LogBins), rounded halves to even, and every element from x
// to n takes the point's (truncated) index, so element j holds the last point whose x does
// not exceed j and the elements left of the first point stay 0. LogBins is the decimal
// logarithm of the number of bins shown; a LogBins that is not above 0 gives a row of zeros.
std::vector<uint8_t> FreqRowLog(std::span<const float> amp, std::span<const float> logx, int32_t n,
                                double LogBins, const FreqScale& s);

// The index of one time sample v (already gained), negated when the display is flipped:
// (FullScale + v) / FullScale * 127 in single precision, rounded first to four decimals and
// then to the nearest integer, halves to even. -FullScale gives 0, 0 gives 127, +FullScale
// 254. Rows drawn while scrolling and rows rebuilt from the work file both use this, so a
// rebuilt row equals the scrolled one pixel for pixel.
uint8_t TimeColourIndex(float v, float FullScale, bool flipped);

// The indices of a whole trace into out (out.size() elements, samples past the end of data
// count as 0).
void TimeRow(std::span<const float> data, float FullScale, bool flipped, std::span<uint8_t> out);

} // namespace tq::waterfall
