// Frequency grid, the weighting by the window functions of core/WindowFunctions and the
// coherent gain.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/Notices.h"
#include "core/WindowFunctions.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"

namespace tq {

namespace {

constexpr double kTwoPi = 6.2831852; // the angle constant of every window

int64_t clng(double x) { return static_cast<int64_t>(RoundHalfEven(x)); }

// Weights of one (window, N, samples read M, first position) kept between traces: position p
// of the buffer is multiplied by w[p - first]. The window spans the M samples read; the zero
// padding after them (positions from first + M on) is weighted 0, so it stays zero.
struct WeightTable {
    WindowFunction window{};
    int32_t n = -1;
    int32_t m = -1;
    int position0 = -1;
    int64_t count = 0;
    std::vector<float> w;
};

const std::vector<float>& weights(WindowFunction window, int32_t N, int32_t M, int position0, int64_t count) {
    static WeightTable tables[2]; // one per first position
    WeightTable& t = tables[position0 == 0 ? 0 : 1];
    if (t.window != window || t.n != N || t.m != M || t.position0 != position0 || t.count != count) {
        t.w.resize(size_t(count));
        const int32_t span = M >= 1 && M < N ? M : N;
        for (int64_t i = 0; i < count; ++i)
            t.w[size_t(i)] = i < span ? WindowWeight(window, span, position0 + i, position0) : 0.0f;
        t.window = window;
        t.n = N;
        t.m = M;
        t.position0 = position0;
        t.count = count;
    }
    return t.w;
}

// The samples of a trace of N that came from the file (the window spans them).
int32_t samplesRead(int32_t N) { return ReadSamplesOf(cs().ds, N); }

bool weighted(const WindowRow& row) { return row.formula != WeightFormula::None; }

// Multiplies buf[first .. first+count-1] by the weights of FFT_Window.
void weigh(float* buf, const WindowRow& row, int32_t N, int position0, int64_t count) {
    const std::vector<float>& w = weights(row.window, N, samplesRead(N), position0, count);
    for (int64_t i = 0; i < count; ++i) buf[i] *= w[size_t(i)];
}

} // namespace

std::string WindowName(WindowFunction window) {
    const WindowRow* r = windowFunction(window);
    return r ? r->name : "";
}
float WindowGain(WindowFunction window) {
    const WindowRow* r = windowFunction(window);
    return r ? r->gain : 0.0f;
}

float WindowWeight(WindowFunction window, int32_t N, int64_t n, int position0) {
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
    const WindowRow* row = windowFunction(window);
    if (!row) return 1.0f;
    const std::array<double, 4>& a = row->a;
    double w = 1.0;
    switch (row->formula) {
    case WeightFormula::CosineSum:
        // Only the terms a window has: a sum of fewer cosines is summed as it is written.
        w = a[0] - a[1] * c1;
        if (a[2] != 0.0) w = w + a[2] * c2;
        if (a[3] != 0.0) w = w - a[3] * c3;
        break;
    case WeightFormula::Bartlett:
        if (inFirst) w = 2.0 * double(n) / d;
        else if (inSecond) w = 2.0 * (double(N) - double(n) - 1.0) / d;
        break;
    case WeightFormula::Triangular:
        if (inFirst) w = (2.0 * double(n) - 1.0) / d;
        else if (inSecond) w = (2.0 * (double(N) - double(n)) + 1.0) / d;
        break;
    case WeightFormula::Gaussian: {
        const double half = double(N) / 2.0;
        const double x = a[0] * (double(n) - half) / half;
        w = std::exp(-0.5 * x * x);
        break;
    }
    case WeightFormula::None: break;
    }
    return static_cast<float>(w);
}

FreqGrid FreqGridOf(double SampleRate, int16_t NewDS, int32_t FFTSize) {
    const int32_t n = std::max<int32_t>(FFTSize, 0);
    const float dt = static_cast<float>(1.0 / SampleRate);
    const int64_t steps = int64_t(NewDS) * int64_t(n);
    const float T = static_cast<float>(double(dt) * double(steps));
    FreqGrid g;
    g.BinWidth = static_cast<float>(1.0 / double(T));
    g.NoBins = static_cast<int32_t>(clng(double(n) / 2.0));
    g.MaxFreq = static_cast<float>(double(g.BinWidth) * double(g.NoBins));
    return g;
}

void SetFFTRes() {
    CommonSettings& c = cs();
    Spectrum& sp = c.sp;
    const int32_t n = std::max<int32_t>(c.ds.FFTSize, 0);
    const FreqGrid g = FreqGridOf(c.ds.SampleRate, c.st.NewDS, n);
    sp.BinWidth = g.BinWidth;
    sp.NoBins = g.NoBins;
    sp.MaxFreq = g.MaxFreq;
    sp.SpMag.assign(size_t(2) * size_t(n) + 1, 0.0f);
    if (sp.ScrollBack) sp.SpMag2.assign(size_t(2) * size_t(n) + 1, 0.0f);
    sp.SpPhase.assign(size_t(n) + 1, 0.0f);
    sp.PeakHold.assign(size_t(sp.NoBins) + 1, 0.0f);
    sp.PeakBin = 0;
    sp.PeakFreq = 0.0;
}

namespace engine_detail {

const WindowRow& effectiveWindow() { return windowOrUniform(cs().st.FFT_Window); }

double spectrumGain() {
    const CommonSettings& c = cs();
    const double g = double(c.sp.WinGain);
    const int32_t N = c.ds.FFTSize;
    const int32_t M = ReadSamplesOf(c.ds, N);
    // The transform divides by N, but only M samples carry the signal.
    return M < N && N > 0 ? g * double(M) / double(N) : g;
}

void ensureWinGain() {
    Spectrum& sp = cs().sp;
    const WindowRow* row = windowFunction(cs().st.FFT_Window);
    if (!row) sp.WinGain = 1.0f;
    else if (!(sp.WinGain > 0.0f)) sp.WinGain = row->gain;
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
    const WindowRow& row = effectiveWindow();
    if (!weighted(row)) {
        copy();
        return;
    }
    weigh(buf1, row, N, 1, N);
    if (timeWindowed == 1) copy();
}

const float* windowWeights(int32_t N) {
    const WindowRow& row = effectiveWindow();
    if (N < 1 || !weighted(row)) return nullptr;
    return weights(row.window, N, samplesRead(N), 1, N).data();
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
    const WindowRow& row = effectiveWindow();
    if (n_ >= 1 && weighted(row)) w_ = weights(row.window, n_, samplesRead(n_), 1, n_);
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

void WindowBScanTime() {
    EngineBuffers& b = engineBuffers();
    const int32_t N = cs().ds.Sp_Samples;
    const WindowRow& row = engine_detail::effectiveWindow();
    if (N < 1 || !weighted(row)) return;
    if (cs().st.TimeWindowed != 1) return; // the cursor trace keeps its unweighted samples
    if (b.CursorTrace.size() < size_t(N)) b.CursorTrace.resize(size_t(N), 0.0f);
    weigh(b.CursorTrace.data(), row, N, 0, N);
}

void SetWindowGain() {
    const WindowRow& row = engine_detail::effectiveWindow();
    cs().sp.WinGain = row.gain;
    notices().WindowFunctionNamed(row.name);
}

} // namespace tq
