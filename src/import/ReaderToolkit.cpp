/*
 * Gives the readers their shared pieces: the power-of-two fit of a trace length with its refusal
 * text, the wording of a file cut short, down-sampling over whole groups, hexadecimal reading of
 * header bytes, the full-scale rule and the read's progress window. Every down-sampling variant
 * runs on one group loop, perGroup. ImportProgress links the window's Stop to the read's
 * StopRequest while it lives. A reader calls nextTrace before each trace to let the window update
 * and to learn whether to go on.
 */
#include "import/ReaderToolkit.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/Notices.h"
#include "import/FileIO.h"
#include "import/Reading.h"
#include "platform/ProgressWindow.h"
#include "platform/Ui.h"

namespace tq::import {

// The powers 2^1..2^16 are tried upward with padding and downward without, and the first hit wins:
// x = 1000 gives 1024 or 512, while x = 70000 with padding or x = 1.5 without gives none.
std::optional<int32_t> Pow2Fit(double x, bool padZero) {
    if (padZero) {
        for (int k = 1; k <= 16; ++k)
            if (std::ldexp(1.0, k) >= x) return int32_t{1} << k;
    } else {
        for (int k = 16; k >= 1; --k)
            if (x >= std::ldexp(1.0, k)) return int32_t{1} << k;
    }
    return std::nullopt;
}

std::string ShorterThanHeader(const std::string& counts, const std::string& holds) {
    return "This file is shorter than its header says: " + counts + ", " + holds + ".";
}

std::string CountOf(int64_t n, const std::string& thing) { return NumText(n) + " " + thing + (n == 1 ? "" : "s"); }

// For example, traces = 4 with a part last trace gives "the file holds 3 of them whole and part of
// one more".
std::string TracesHeld(int64_t traces, bool lastInPart) {
    if (traces <= 0) return "the file holds none of them";
    if (!lastInPart) return "the file holds " + NumText(traces) + " of them";
    if (traces == 1) return "the file holds only part of the first";
    return "the file holds " + NumText(traces - 1) + " of them whole and part of one more";
}

// For example, 3 traces of 512 with lastFromFile 200 end in "the last of them with only its first
// 200 from the file and the rest 0."
std::string TracesRead(int64_t traces, int64_t samples, int64_t lastFromFile) {
    std::string t = "Read: " + CountOf(traces, "trace") + " of " + NumText(samples) + " samples";
    if (lastFromFile >= samples) return t + ".";
    if (traces == 1) return t + ", the first " + NumText(lastFromFile) + " from the file and the rest 0.";
    return t + ", the last of them with only its first " + NumText(lastFromFile) + " from the file and the rest 0.";
}

TraceFit FitTraceLength(double x, bool padZero) {
    TraceFit f;
    if (auto n = Pow2Fit(x, padZero)) {
        f.N = *n;
        return f;
    }
    // A padded fit fails for x above 65536 and a truncated one for x below 2; the count shows
    // whole samples, so 1.9 samples is worded "1 sample".
    const std::string count = NumText(std::floor(x));
    if (x > kLongestTraceLength) {
        f.refusal = "Too many samples/trace!\nA trace of this file holds " + count +
                    " samples; the longest FFT length is " + NumText(int64_t{kLongestTraceLength}) +
                    " samples. With Power of two set to Truncate (Options, General) its first " +
                    NumText(int64_t{kLongestTraceLength}) + " samples are read.";
    } else {
        f.refusal = "Too few samples/trace!\nA trace of this file holds " + count +
                    (x >= 1 && x < 2 ? " sample" : " samples") + "; a spectrum needs at least 2.";
    }
    return f;
}

namespace {

// floor(R/D) outputs, output i made by `of` from the group r[iD] .. r[iD + D - 1].
template <class T, class F>
std::vector<T> perGroup(const T* r, size_t R, int D, F&& of) {
    std::vector<T> out;
    if (D < 1) return out;
    // Integer division drops the incomplete tail: R = 10 and D = 3 give 3 outputs, and r[9] is
    // never read.
    out.resize(R / static_cast<size_t>(D));
    for (size_t i = 0; i < out.size(); ++i) out[i] = of(r + i * static_cast<size_t>(D));
    return out;
}

template <class T>
std::vector<T> meanOfGroups(const T* r, size_t R, int D) {
    return perGroup(r, R, D, [D](const T* g) {
        // The running sum stays in double even for float samples; only the quotient goes back to
        // T.
        double s = 0.0;
        for (int j = 0; j < D; ++j) s += g[j];
        return static_cast<T>(s / D);
    });
}

template <class T>
std::vector<T> firstOfGroups(const T* r, size_t R, int D) {
    return perGroup(r, R, D, [](const T* g) { return g[0]; });
}

} // namespace

std::vector<float> DownSampleMean(const float* r, size_t R, int D) { return meanOfGroups(r, R, D); }
std::vector<double> DownSampleMean(const double* r, size_t R, int D) { return meanOfGroups(r, R, D); }

std::vector<float> DownSampleMeanSingle(const float* r, size_t R, int D) {
    return perGroup(r, R, D, [D](const float* g) {
        float s = 0.0f;
        // The sum is rounded to float after each addition, so a long group can differ from
        // DownSampleMean in the last bits.
        for (int j = 0; j < D; ++j) s = static_cast<float>(s + g[j]);
        return s / static_cast<float>(D);
    });
}

std::vector<float> DownSamplePick(const float* r, size_t R, int D) { return firstOfGroups(r, R, D); }
std::vector<double> DownSamplePick(const double* r, size_t R, int D) { return firstOfGroups(r, R, D); }

std::vector<float> DownSample(const float* r, size_t R, int D, DownSampling mode, bool singleMean) {
    // Only a step above 1 down-samples; otherwise all R samples are copied.
    if (D > 1 && mode == DownSampling::Mean)
        return singleMean ? DownSampleMeanSingle(r, R, D) : DownSampleMean(r, R, D);
    if (D > 1 && mode == DownSampling::Pick) return DownSamplePick(r, R, D);
    return std::vector<float>(r, r + R);
}

std::vector<double> DownSample(const double* r, size_t R, int D, DownSampling mode) {
    if (D > 1 && mode == DownSampling::Mean) return DownSampleMean(r, R, D);
    if (D > 1 && mode == DownSampling::Pick) return DownSamplePick(r, R, D);
    return std::vector<double>(r, r + R);
}

std::string ByteToHex(uint8_t b) {
    static const char* digits = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

std::optional<float> HexToNum(std::string_view text) {
    std::string s(text);
    if (s.size() >= 2 && (s[0] == '&') && (s[1] == 'H' || s[1] == 'h')) s.erase(0, 2);
    // Padding with seven zeros and keeping the last eight characters widens a short text and keeps
    // only the low eight digits of a long one: "1F" becomes "0000001F".
    std::string t = "0000000" + s;
    t = t.substr(t.size() - 8);
    uint64_t v = 0;
    for (char c : t) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return std::nullopt;
        v = v * 16 + static_cast<uint64_t>(d);
    }
    // Eight hex digits fit easily in the uint64_t, but a value above 2^24 can round when it
    // becomes a float.
    return static_cast<float>(static_cast<double>(v));
}

float HexField(const uint8_t* bytes, int n, bool littleEndian) {
    std::string joined;
    // Little-endian bytes are joined last first so the text reads most significant digit first:
    // bytes 34 12 with n = 2 give "1234", which is 4660.
    for (int i = 0; i < n; ++i) joined += ByteToHex(bytes[littleEndian ? n - 1 - i : i]);
    return HexToNum(joined).value_or(0.0f);
}

bool ByteHexTest(uint8_t b, std::string_view digits) {
    std::string t = ByteToHex(b);
    // Only one leading zero is stripped, so 0x0A compares as "A" and 0x00 as "0".
    if (t[0] == '0') t.erase(0, 1);
    return t == ToUpper(digits);
}

std::optional<float> ToSingle(double x) {
    // The negated form also refuses NaN, for which every comparison is false.
    if (!(std::fabs(x) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
    return static_cast<float>(x);
}

float FullScaleRule(float maximum, float minimum) {
    float negMin = -minimum;
    // For example, maximum 1200.7 and minimum -3000.2 give 3000, and any result of 33000 or more
    // becomes 32767.
    float fs = negMin > maximum ? std::trunc(negMin) : std::trunc(maximum);
    if (fs >= 33000.0f) fs = 32767.0f;
    return fs;
}

bool ImportProgress::yieldEveryTrace = false;

ImportProgress::ImportProgress(StopRequest& stop, int noTraces, const std::string& caption) : stop_(stop) {
    auto& w = platform::progressWindow();
    w.onStop = [&stop] { stop.requested = true; };
    if (!w.isLoaded()) w.load(caption, noTraces);
    // The previous ReaderBusy value is kept so the destructor restores it rather than clearing it.
    wasBusy_ = cs().ws.ReaderBusy;
    cs().ws.ReaderBusy = kTrue;
}

ImportProgress::~ImportProgress() {
    auto& w = platform::progressWindow();
    w.unload();
    // Cleared so the window keeps no callback into this read's stop request.
    w.onStop = nullptr;
    cs().ws.ReaderBusy = wasBusy_;
}

namespace {
// The clock read at every trace: the system's coarse monotonic clock where it has one (a few ns
// a read against some tens for the precise clock; its steps of a few ms are nothing against the
// 20 ms between yields).
std::chrono::nanoseconds traceClock() {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) == 0)
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
#endif
    return std::chrono::steady_clock::now().time_since_epoch();
}
} // namespace

bool ImportProgress::nextTrace(int index) {
    // The first call always yields so the bar shows at once; after that the 20 ms are counted from
    // the end of the last yield.
    if (first_ || yieldEveryTrace || traceClock() - lastYield_ >= std::chrono::milliseconds(20)) {
        first_ = false;
        platform::progressWindow().setValue(index);
        platform::DoEvents();
        lastYield_ = traceClock();
    }
    // A Stop handled during this call's DoEvents ends the read at this same trace.
    return !stop_.requested;
}

} // namespace tq::import
