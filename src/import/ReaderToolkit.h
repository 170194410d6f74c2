#pragma once
// What every reader shares: the power-of-two fit of the trace length, down-sampling, the
// byte-text helpers of the binary headers, the full-scale rule, the failure roads and the
// import progress window with its Stop button.
#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Codes.h"
#include "import/LoadResult.h"
#include "platform/MessageTitle.h"

namespace tq::import {

// The trace length for x samples: with padding the smallest power of two 2..65536 not below
// x, else the largest not above x. Empty when none qualifies (each reader has its own rule).
std::optional<int32_t> Pow2Fit(double x, bool padZero);

// The longest FFT length the Options offer, and the longest trace a data set holds.
inline constexpr int32_t kLongestTraceLength = 65536;

// The trace length for traces of x samples, as the readers with a power-of-two fit take it; when
// no power of two fits, the refusal that says why (a trace longer than the longest FFT length
// with padding, fewer than 2 samples with truncation). No read falls back on a length in force.
struct TraceFit {
    int32_t N = 0;            // 0: refused
    std::string refusal;      // the message when refused
    bool ok() const { return N > 0; }
};
TraceFit FitTraceLength(double x, bool padZero);

// A file shorter than its header says, in words: what the header counts and what the file holds
// ("This file is shorter than its header says: its data chunk counts 65536 bytes of samples, the
// file holds 1956 of them."). A read that still gives a data set adds what it read (TracesRead)
// and keeps the words in DataSet::ShortFile: they are said once the data set is on show, and File
// Info shows them. A read that gives none takes them as the second line of its refusal.
std::string ShorterThanHeader(const std::string& counts, const std::string& holds);
// What was read of a file cut short: traces of `samples` samples each, the last of them with only
// its first `lastFromFile` from the file (the rest 0) when that is fewer.
std::string TracesRead(int64_t traces, int64_t samples, int64_t lastFromFile);
// A count of things in words: "1 trace", "5 traces".
std::string CountOf(int64_t n, const std::string& thing);
// What a file cut short holds of the traces its header counts: "the file holds 4 of them", "... 3
// of them whole and part of one more", "... only part of the first", "... none of them".
std::string TracesHeld(int64_t traces, bool lastInPart);

// Down-sampling of R raw samples by D: complete groups of D only (floor(R/D) outputs).
// Mean with sum and quotient in double precision (the result in the samples' own precision):
std::vector<float> DownSampleMean(const float* r, size_t R, int D);
std::vector<double> DownSampleMean(const double* r, size_t R, int D);
// Mean with the sum rounded to single precision after every addition, divided in single:
std::vector<float> DownSampleMeanSingle(const float* r, size_t R, int D);
// The first sample of every group:
std::vector<float> DownSamplePick(const float* r, size_t R, int D);
std::vector<double> DownSamplePick(const double* r, size_t R, int D);
// Dispatch on DS_Mode. D <= 1 or a mode of no name returns the input unchanged.
std::vector<float> DownSample(const float* r, size_t R, int D, DownSampling mode, bool singleMean = false);
// The same for samples read as doubles (text lists), the mean in double precision.
std::vector<double> DownSample(const double* r, size_t R, int D, DownSampling mode);

// Two upper-case hexadecimal digits ("00", "0A", "FF").
std::string ByteToHex(uint8_t b);
// The unsigned value of the text's last eight hex digits ("&H" prefix allowed), rounded to
// single precision; empty for a text that is not hexadecimal.
std::optional<float> HexToNum(std::string_view text);
// An n-byte (1..4) field read through hexadecimal text: its unsigned value in the given byte
// order, as single precision.
float HexField(const uint8_t* bytes, int n, bool littleEndian);
// The byte's hex text without leading zeros compared with the expected digits.
bool ByteHexTest(uint8_t b, std::string_view digits);

// The largest sample magnitude a work file holds: beyond it (no instrument gives such a value)
// a sample is nonsense, as NaN and infinity are, and is read as 0; the spectrum of samples up
// to it stays finite at every trace length.
inline constexpr float kMaxSample = 1e30f;
inline bool UsableSample(float x) { return std::fabs(x) <= kMaxSample; }

// A sampling rate that a file can hold: from 1 µHz to 100 THz. A header giving any other rate
// (0, negative, not a number, 1e41 Hz) is damaged: its file is refused with "File corrupted!".
inline constexpr double kMinSampleRate = 1e-6;
inline constexpr double kMaxSampleRate = 1e14;
inline bool PossibleSampleRate(double hz) { return hz >= kMinSampleRate && hz <= kMaxSampleRate; }

// A full scale that a file can have: every level is a sample over it in dB, so one that is not
// a normal single-precision number (below about 1.2e-38 a value keeps no precision: a full scale
// of 1e-42 put every sample some 800 dB above 0 dBFS), or that lies beyond the largest sample a
// work file holds, makes every level absurd. A header giving one is damaged ("File corrupted!").
inline bool PossibleFullScale(float fs) {
    return std::isfinite(fs) && fs >= std::numeric_limits<float>::min() && fs <= kMaxSample;
}

// A value stored into a single-precision field; empty when it does not fit (beyond the
// largest single, or not finite): the reader then refuses its file as for an overflow.
std::optional<float> ToSingle(double x);

// FullScale from the running maximum (>= 0) and minimum (<= 0) of the written samples.
float FullScaleRule(float maximum, float minimum);

// The FullScale a data set gets: every dB value divides by it, so a full scale that would be 0
// (data whose every magnitude is below 1, all-zero data, a stored 0) is 1. Every reader and the
// own-file open store their full scale through this.
inline float UsableFullScale(float fullScale) { return fullScale == 0.0f ? 1.0f : fullScale; }

struct FullScaleTracker {
    float max = 0.0f;
    float min = 0.0f;
    // Samples that are not usable (NaN, infinite, beyond kMaxSample) are not counted: the
    // work file holds them as 0.
    void add(const float* v, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (v[i] > max && v[i] <= kMaxSample) max = v[i];
            if (v[i] < min && v[i] >= -kMaxSample) min = v[i];
        }
    }
    // The full-scale rule over the samples seen, 0 becoming 1.
    float fullScale() const { return UsableFullScale(FullScaleRule(max, min)); }
};

using platform::kMsgTitle;                          // "Tolmarquesta® VELD"

struct StopRequest;

// The import progress window for one reader run: loads the window (bar 0..noTraces, Stop sets
// the read's stop request) and unloads it when destroyed, so it is closed on every road. While
// it lives a reader is at work (ReaderBusy); the import road keeps that set for the whole read.
class ImportProgress {
public:
    ImportProgress(StopRequest& stop, int noTraces, const std::string& caption = "Import file");
    ~ImportProgress();
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    // Call at the top of each trace: yields to the message loop (on the first trace and then
    // every 20 ms, give or take the few ms of the coarse clock read at each trace, or on every
    // trace when yieldEveryTrace is set), and returns false when Stop has been pressed;
    // otherwise shows the trace index on the bar.
    bool nextTrace(int index);

    // Tests set this to yield on every trace, so a scripted Stop lands on a known trace.
    static bool yieldEveryTrace;

private:
    StopRequest& stop_;
    std::chrono::nanoseconds lastYield_{};
    bool first_ = true;
    int16_t wasBusy_ = 0;
};

} // namespace tq::import
