// Frequency grid, the ten window functions and the coherent gain.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/Notices.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"

namespace tq {

namespace {

struct WindowInfo {
    const char* name;
    float gain;
};

// The gain of each window is its coherent gain, the mean of its weights (for the sums of
// cosines their first coefficient), so that a sine of amplitude FullScale centred on a bin
// reads 0 dB whatever the window.
constexpr WindowInfo kWindows[10] = {
    {"Blackman", 0.42f},       {"Bartlett", 0.5f},   {"Blackman-Exact", 0.42659071f}, {"Blackman-Harris", 0.35875f},
    {"Flat top", 0.2810639f},  {"Gaussian", 0.41664f}, {"Hann", 0.5f},              {"Hamming", 0.53836f},
    {"Triangular", 0.5f},      {"Uniform", 1.0f},
};

constexpr double kTwoPi = 6.2831852; // the angle constant of every window

int64_t clng(double x) { return static_cast<int64_t>(RoundHalfEven(x)); }

// Weights of one (code, N, first position) kept between traces: position p of the buffer is
// multiplied by w[p - first].
struct WeightTable {
    int code = 0;
    int32_t n = -1;
    int position0 = -1;
    int64_t count = 0;
    std::vector<float> w;
};

const std::vector<float>& weights(int code, int32_t N, int position0, int64_t count) {
    static WeightTable tables[2]; // one per first position
    WeightTable& t = tables[position0 == 0 ? 0 : 1];
    if (t.code != code || t.n != N || t.position0 != position0 || t.count != count) {
        t.w.resize(size_t(count));
        for (int64_t i = 0; i < count; ++i) t.w[size_t(i)] = WindowWeight(code, N, position0 + i, position0);
        t.code = code;
        t.n = N;
        t.position0 = position0;
        t.count = count;
    }
    return t.w;
}

bool weighted(int code) { return code >= 1 && code <= 9; }

// Multiplies buf[first .. first+count-1] by the weights of FFT_Window.
void weigh(float* buf, int code, int32_t N, int position0, int64_t count) {
    const std::vector<float>& w = weights(code, N, position0, count);
    for (int64_t i = 0; i < count; ++i) buf[i] *= w[size_t(i)];
}

} // namespace

std::string WindowName(int code) { return code >= 1 && code <= 10 ? kWindows[code - 1].name : ""; }
float WindowGain(int code) { return code >= 1 && code <= 10 ? kWindows[code - 1].gain : 0.0f; }

float WindowWeight(int code, int32_t N, int64_t n, int position0) {
    // A trace of one sample has no window (every divisor N-1 would be 0): it is left as it is.
    if (N < 2) return 1.0f;
    const double d = double(N) - 1.0;
    const double c1 = std::cos(kTwoPi * double(n) / d);
    const double c2 = std::cos(2.0 * kTwoPi * double(n) / d);
    const double c3 = std::cos(3.0 * kTwoPi * double(n) / d);
    // The two-part windows: first part position0 .. h, second part CLng(N/2 + 1) .. N.
    const int64_t h = clng(d / 2.0);
    const int64_t second = clng(double(N) / 2.0 + 1.0);
    const bool inFirst = n >= position0 && n <= h;
    const bool inSecond = n >= second && n <= N;
    double w = 1.0;
    switch (code) {
    case 1: w = 0.42 - 0.5 * c1 + 0.08 * c2; break;
    case 2:
        if (inFirst) w = 2.0 * double(n) / d;
        else if (inSecond) w = 2.0 * (double(N) - double(n) - 1.0) / d;
        break;
    case 3: w = 0.42659071 - 0.49656062 * c1 + 0.07684867 * c2; break;
    case 4: w = 0.35875 - 0.48829 * c1 + 0.14128 * c2 - 0.01168 * c3; break;
    case 5: w = 0.2810639 - 0.52089 * c1 + 0.19803 * c2; break;
    case 6: {
        const double half = double(N) / 2.0;
        const double a = 3.0 * (double(n) - half) / half;
        w = std::exp(-0.5 * a * a);
        break;
    }
    case 7: w = 0.5 * (1.0 - c1); break;
    case 8: w = 0.53836 - 0.46164 * c1; break;
    case 9:
        if (inFirst) w = (2.0 * double(n) - 1.0) / d;
        else if (inSecond) w = (2.0 * (double(N) - double(n)) + 1.0) / d;
        break;
    default: break;
    }
    return static_cast<float>(w);
}

void SetFFTRes() {
    CommonSettings& c = cs();
    Spectrum& sp = c.sp;
    const int32_t n = std::max<int32_t>(c.ds.FFTSize, 0);
    const float dt = static_cast<float>(1.0 / c.ds.SampleRate);
    const int64_t steps = int64_t(c.st.NewDS) * int64_t(n);
    const float T = static_cast<float>(double(dt) * double(steps));
    sp.BinWidth = static_cast<float>(1.0 / double(T));
    sp.NoBins = static_cast<int32_t>(clng(double(n) / 2.0));
    sp.MaxFreq = static_cast<float>(double(sp.BinWidth) * double(sp.NoBins));
    sp.SpMag.assign(size_t(2) * size_t(n) + 1, 0.0f);
    if (sp.ScrollBack) sp.SpMag2.assign(size_t(2) * size_t(n) + 1, 0.0f);
    sp.SpPhase.assign(size_t(n) + 1, 0.0f);
    sp.PeakHold.assign(size_t(sp.NoBins) + 1, 0.0f);
}

namespace engine_detail {

int effectiveWindow() {
    const int code = static_cast<int>(cs().st.FFT_Window);
    return code >= 1 && code <= 10 ? code : 10;
}

void ensureWinGain() {
    Spectrum& sp = cs().sp;
    const int code = static_cast<int>(cs().st.FFT_Window);
    if (code < 1 || code > 10) sp.WinGain = 1.0f;
    else if (!(sp.WinGain > 0.0f)) sp.WinGain = WindowGain(code);
}

void windowBuffer(float* buf1, int32_t N, std::vector<float>* timeCopy) {
    if (N < 1) return;
    const int16_t timeWindowed = cs().st.TimeWindowed;
    auto copy = [&] {
        if (!timeCopy) return;
        if (timeCopy->size() < size_t(N)) timeCopy->resize(size_t(N), 0.0f);
        std::memcpy(timeCopy->data(), buf1, sizeof(float) * size_t(N));
    };
    if (timeWindowed == 0) copy();
    const int code = effectiveWindow();
    if (!weighted(code)) {
        copy();
        return;
    }
    weigh(buf1, code, N, 1, N);
    if (timeWindowed == 1) copy();
}

const float* windowWeights(int32_t N) {
    const int code = effectiveWindow();
    if (N < 1 || !weighted(code)) return nullptr;
    return weights(code, N, 1, N).data();
}

void timeCopyOf(const float* trace, const float* w, int32_t N, std::vector<float>& timeCopy) {
    if (N < 1) return;
    const int16_t timeWindowed = cs().st.TimeWindowed;
    if (timeWindowed != 0 && w && timeWindowed != 1) return;   // no copy, as windowBuffer makes none
    if (timeCopy.size() < size_t(N)) timeCopy.resize(size_t(N), 0.0f);
    if (timeWindowed == 1 && w)
        for (int32_t i = 0; i < N; ++i) timeCopy[size_t(i)] = trace[i] * w[i];
    else
        std::memcpy(timeCopy.data(), trace, sizeof(float) * size_t(N));
}

WindowSteps::WindowSteps(int32_t N) : n_(std::max<int32_t>(N, 0)), timeWindowed_(cs().st.TimeWindowed) {
    const int code = effectiveWindow();
    if (n_ >= 1 && weighted(code)) w_ = weights(code, n_, 1, n_);
}

void WindowSteps::apply(float* buf, float* timeCopy) const {
    if (n_ < 1) return;
    auto copy = [&] {
        if (timeCopy) std::memcpy(timeCopy, buf, sizeof(float) * size_t(n_));
    };
    if (timeWindowed_ == 0) copy();
    if (w_.empty()) {
        copy();
        return;
    }
    for (int32_t i = 0; i < n_; ++i) buf[i] *= w_[size_t(i)];
    if (timeWindowed_ == 1) copy();
}

void WindowSteps::timeSamples(const float* trace, float* timeCopy) const {
    if (n_ < 1) return;
    if (timeWindowed_ == 0 || w_.empty()) std::memcpy(timeCopy, trace, sizeof(float) * size_t(n_));
    else if (timeWindowed_ == 1)
        for (int32_t i = 0; i < n_; ++i) timeCopy[i] = trace[i] * w_[size_t(i)];
}

void WindowSteps::weighed(const float* trace, float* out) const {
    if (n_ < 1) return;
    if (w_.empty()) {
        if (out != trace) std::memcpy(out, trace, sizeof(float) * size_t(n_));
    } else
        for (int32_t i = 0; i < n_; ++i) out[i] = trace[i] * w_[size_t(i)];
}

} // namespace engine_detail

void WindowTrace() {
    EngineBuffers& b = engineBuffers();
    const int32_t N = cs().ds.FFTSize;
    if (N < 1) return;
    if (b.FFTBuf.size() < size_t(N) + 1) b.FFTBuf.resize(size_t(N) + 1, 0.0f);
    engine_detail::windowBuffer(b.FFTBuf.data() + 1, N, &cs().sp.TimeData);
}

void WindowTrace2() {
    EngineBuffers& b = engineBuffers();
    const int32_t N = cs().ds.FFTSize;
    if (N < 1) return;
    if (b.FFTBuf2.size() < size_t(N) + 1) b.FFTBuf2.resize(size_t(N) + 1, 0.0f);
    engine_detail::windowBuffer(b.FFTBuf2.data() + 1, N, &cs().sp.TimeData2);
}

void WindowBScanTime() {
    EngineBuffers& b = engineBuffers();
    const int32_t N = cs().ds.Sp_Samples;
    const int code = engine_detail::effectiveWindow();
    if (N < 1 || !weighted(code)) return;
    if (cs().st.TimeWindowed != 1) return; // the cursor trace keeps its unweighted samples
    if (b.CursorTrace.size() < size_t(N)) b.CursorTrace.resize(size_t(N), 0.0f);
    weigh(b.CursorTrace.data(), code, N, 0, N);
}

void SetWindowGain() {
    const int code = engine_detail::effectiveWindow();
    cs().sp.WinGain = WindowGain(code);
    notices().WindowFunctionNamed(WindowName(code));
}

} // namespace tq
