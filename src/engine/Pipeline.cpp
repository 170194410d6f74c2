// The per-trace spectrum pipeline and the Average mode.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "engine/SpectrumTools.h"
#include "engine/TraceStep.h"
#include "platform/EoFFT.h"

namespace tq {

using namespace engine_detail;
using platform::EoFFT;
using platform::EoFFTClose;
using platform::EoFFTInit;
using platform::EoFFTReal;
using platform::EoFFTRealWeighted;

namespace engine_detail {

namespace {
// Applies f to bin b and, for a real filter, to its mirror N-b.
template <class F>
void onBinAndMirror(int64_t b, int32_t N, F&& f) {
    f(b);
    const int64_t m = int64_t(N) - b;
    if (b >= 1 && m != b && m < N) f(m);
}
} // namespace

namespace {
// The band filter's steps in their order: zero(k) for every bin outside the band (and its
// mirror), then scale(k, s) for the bins of the high-pass taper and of the low-pass taper.
template <class Zero, class Scale>
void bandFilterWalk(int32_t N, bool compareInDouble, Zero&& zero, Scale&& scale) {
    const Spectrum& sp = cs().sp;
    const double pi = Pi;
    const int64_t top = N / 2;
    for (int64_t b = 0; b <= top; ++b) {
        bool out;
        if (compareInDouble) {
            const double f = double(b) * double(sp.FilterBinWidth);
            out = f < double(sp.HPEdge) || f > double(sp.LPEdge);
        } else {
            const float f = static_cast<float>(double(b) * double(sp.FilterBinWidth));
            out = f < sp.HPEdge || f > sp.LPEdge;
        }
        if (out) onBinAndMirror(b, N, zero);
    }
    // Each taper spans whole bins and turns through 90 degrees over them, so its gains run from
    // 0 to 1 without overshooting either: the lower one from its stop edge HPEdgeBin (0) up to
    // the first bin at or above FilterHP (1), the upper one from the last bin at or below
    // FilterLP (1) down to its stop edge LPEdgeBin (0). A taper of no width is left out, and
    // every bin of the pass band keeps its gain of 1.
    auto taper = [&](int64_t first, int64_t last, bool rising) {
        const int64_t width = last - first;
        if (width <= 0) return;
        for (int64_t b = std::max<int64_t>(first, 0); b <= std::min(last, top); ++b) {
            const double j = double(b - first);
            const double deg = rising ? 180.0 - 90.0 * j / double(width) : 90.0 - 90.0 * j / double(width);
            const double s = std::clamp(std::sin(deg * pi / 180.0), 0.0, 1.0);
            onBinAndMirror(b, N, [&](int64_t k) { scale(k, s); });
        }
    };
    auto whole = [](double bin) { return std::isfinite(bin) ? int64_t(std::clamp(bin, -9.0e15, 9.0e15)) : int64_t(0); };
    taper(sp.HPEdgeBin, whole(std::ceil(double(sp.HPBin))), true);
    taper(whole(std::floor(double(sp.LPBin))), sp.LPEdgeBin, false);
}

inline void scaleBin(float* re, float* im, int64_t k, double s) {
    re[k] = static_cast<float>(double(re[k]) * s);
    im[k] = static_cast<float>(double(im[k]) * s);
}
} // namespace

void bandFilterBins(float* re, float* im, int32_t N, bool compareInDouble) {
    bandFilterWalk(
        N, compareInDouble,
        [&](int64_t k) {
            re[k] = 0.0f;
            im[k] = 0.0f;
        },
        [&](int64_t k, double s) { scaleBin(re, im, k, s); });
}

BandFilterSteps::BandFilterSteps(int32_t N, bool compareInDouble) {
    bandFilterWalk(
        N, compareInDouble, [&](int64_t k) { zeros_.push_back(k); },
        [&](int64_t k, double s) { tapers_.emplace_back(k, s); });
    // Zeroing a bin twice or in another order changes nothing: the zeros become runs of bins.
    std::vector<int64_t> bins = zeros_;
    std::sort(bins.begin(), bins.end());
    bins.erase(std::unique(bins.begin(), bins.end()), bins.end());
    for (size_t i = 0; i < bins.size();) {
        size_t j = i + 1;
        while (j < bins.size() && bins[j] == bins[j - 1] + 1) ++j;
        zeroRuns_.emplace_back(bins[i], int64_t(j - i));
        i = j;
    }
}

void BandFilterSteps::apply(float* re, float* im) const {
    for (const auto& [first, count] : zeroRuns_) {
        std::fill(re + first, re + first + count, 0.0f);
        std::fill(im + first, im + first + count, 0.0f);
    }
    for (const auto& [k, s] : tapers_) scaleBin(re, im, k, s);
}

} // namespace engine_detail

namespace {

// Buffers of the pipeline that nobody else reads.
struct PrivateBuffers {
    std::vector<float> freqTime;      // time copy of the frequency waterfall's entering trace
    std::vector<float> trace;         // one trace of an Average-mode group
    std::vector<float> enteringSum;   // sum of the frequency waterfall's entering group
};

PrivateBuffers& priv() {
    static PrivateBuffers p;
    return p;
}

// Forward and inverse handles of one run, released when the run ends.
struct Handles {
    int32_t fwd = 0, inv = 0;
    ~Handles() {
        if (inv) EoFFTClose(inv);
        if (fwd) EoFFTClose(fwd);
    }
};

void ensureSize(std::vector<float>& v, size_t n) {
    if (v.size() < n) v.resize(n, 0.0f);
}

// A transform buffer of positions 0 .. n1-1 whose positions 1 .. n1-1 a trace read fills next
// (the read writes every one of them, zeros where the file ends): position 0 is set to 0.
void forTrace(std::vector<float>& v, size_t n1) {
    v.resize(n1);
    v[0] = 0.0f;
}

// The band filter's round trip on one transform: filter, inverse transform (its real part into
// timeOut when given), forward transform again, magnitudes of bins 0..N-1 into magOut when
// given (the mirror half reads 0, as the positive half alone carries the spectrum).
void filterTransform(float* re, float* im, int32_t N, const Handles& h, bool compareInDouble,
                     std::vector<float>* timeOut, std::vector<float>* magOut) {
    bandFilterBins(re, im, N, compareInDouble);
    EoFFT(h.inv, re, im);
    if (timeOut) {
        ensureSize(*timeOut, size_t(N));
        std::memcpy(timeOut->data(), re, sizeof(float) * size_t(N));
    }
    EoFFT(h.fwd, re, im);
    if (magOut) {
        ensureSize(*magOut, size_t(N));
        const int32_t half = N / 2 + 1;
        magnitudes(re, im, half, magOut->data());
        std::fill(magOut->begin() + half, magOut->begin() + N, 0.0f);
    }
}

// SpPhase made anew with n1 zeros, but for the elements 1 .. written that the phases of this
// run write. Phases of an earlier run still waiting are not computed.
void freshPhases(size_t n1, size_t written) {
    std::vector<float>& ph = cs().sp.SpPhase.overwrite();
    if (ph.size() != n1) {
        ph.assign(n1, 0.0f);
        return;
    }
    ph[0] = 0.0f;
    const size_t from = std::min(written + 1, n1);
    std::fill(ph.begin() + std::ptrdiff_t(from), ph.end(), 0.0f);
}

void magnitudesInto(const float* re, const float* im, int32_t bins, std::vector<float>& out) {
    ensureSize(out, size_t(std::max(bins, 0)));
    magnitudes(re, im, bins, out.data());
}

void applyGain(std::vector<float>& t) {
    const float g = cs().sp.GainFactor;
    const size_t n = std::min(t.size(), size_t(std::max(cs().ds.Sp_Samples, 0)));
    for (size_t i = 0; i < n; ++i) t[i] = g * t[i];
}

// Sums the traces first .. first+count-1 into sum[0..N-1] (t: a buffer for one trace). Returns
// how many of them the work file holds, or -1 on a read failure; lastPos (when not null) is left
// at the position of the last trace read.
int32_t sumTraces(int64_t first, int64_t count, int32_t N, std::vector<float>& sum, std::vector<float>& t,
                  int64_t* lastPos) {
    t.assign(size_t(N), 0.0f);
    int32_t present = 0;
    for (int64_t j = first; j < first + count; ++j) {
        const int64_t pos = TraceOffset(j);
        if (lastPos) *lastPos = pos;
        if (pos <= 0) continue;
        const int32_t got = workFile().readAt(pos, t.data(), N);
        if (got < 0) return -1;
        if (got == 0) continue; // past the last trace
        ++present;
        for (int32_t i = 0; i < N; ++i) sum[size_t(i)] += t[size_t(i)];
    }
    return present;
}

// The mean of the traces first .. first+count-1 into out[0..N-1]: summed in single precision into
// sum and divided by how many of them the work file holds, TracePos left at the last trace read.
// Returns that count, or -1 on a read failure.
int32_t meanOfTraces(int64_t first, int64_t count, int32_t N, std::vector<float>& sum, float* out) {
    sum.assign(std::max(sum.size(), size_t(N)), 0.0f);
    const int32_t present = sumTraces(first, count, N, sum, priv().trace, &cs().ct.TracePos);
    if (present < 0) return -1;
    const float div = float(std::max(present, 1));
    for (int32_t i = 0; i < N; ++i) out[i] = sum[size_t(i)] / div;
    return present;
}

// The mean of the AverVal traces of the current group into FFTBuf positions 1..N (AverSum
// holds their sum); the mean is taken over the traces of the group that the work file holds.
bool loadGroupMean(int32_t N) {
    const CommonSettings& c = cs();
    EngineBuffers& eb = engineBuffers();
    const size_t n1 = size_t(N) + 1;
    eb.FFTBuf.assign(n1, 0.0f);
    eb.AverSum.assign(n1, 0.0f);
    eb.FFTIm.assign(n1, 0.0f);
    const int64_t av = std::max<int16_t>(c.st.AverVal, 1);
    const int64_t first = int64_t(c.ct.CurTrace) * int64_t(c.ct.TraceStep);
    return meanOfTraces(first, av, N, eb.AverSum, eb.FFTBuf.data() + 1) >= 0;
}

} // namespace

bool GroupMean(int32_t N, std::vector<float>& mean) {
    const CommonSettings& c = cs();
    if (N < 1) return false;
    static thread_local std::vector<float> sum, trace;
    sum.assign(size_t(N), 0.0f);
    const int64_t av = std::max<int16_t>(c.st.AverVal, 1);
    const int32_t present = sumTraces(int64_t(c.ct.CurTrace) * int64_t(c.ct.TraceStep), av, N, sum, trace, nullptr);
    if (present < 0) return false;
    const float div = float(std::max(present, 1));
    mean.resize(size_t(N));
    for (int32_t i = 0; i < N; ++i) mean[size_t(i)] = sum[size_t(i)] / div;
    return true;
}

bool LoadCurrentData() {
    CommonSettings& c = cs();
    const int32_t N = c.ds.FFTSize;
    if (N < 1) return false;
    if (c.st.ModeFFT == FftMode::Average) return loadGroupMean(N);
    EngineBuffers& eb = engineBuffers();
    forTrace(eb.FFTBuf, size_t(N) + 1);
    eb.FFTIm.assign(size_t(N) + 1, 0.0f);
    if (c.ct.TracePos < 0) c.ct.TracePos = TraceOffset(0);
    return workFile().readAt(c.ct.TracePos, eb.FFTBuf.data() + 1, N) >= 0;
}

EngineBuffers& engineBuffers() {
    static EngineBuffers b;
    return b;
}

double Atan2(double y, double x) {
    constexpr double pi = 3.14159265358979;
    if (std::fabs(x) >= 1e-7) {
        double a = std::atan(y / x);
        if (x < 0) a = y >= 0 ? a + pi : a - pi;
        return a;
    }
    if (std::fabs(y) < 1e-7) return 0.0;
    return y > 0 ? 1.5707963267949 : -1.5707963267949;
}

namespace {
const double kLn10 = std::log(10.0);
}

double Log10(double x) {
    if (x == 0.0) return -double(cs().ds.FullScale / 2.0f);
    return std::log(x) / kLn10;
}

double SilenceDb() { return std::min(20.0 * Log10(0.0), kSilenceDb); }

double Log10Window(double x) {
    if (x == 0.0) return 0.0;
    return std::log(x) / kLn10;
}

namespace {
bool computeCurrentTrace();
} // namespace

bool FyllSpData(const StepReport& step) {
    if (!computeCurrentTrace()) return false;
    if (step.followRange) FollowProcessedRange();
    notices().SpectrumComputed(step);
    return true;
}

namespace {

// The frequency waterfall's entering trace (BottenTrace) read, weighed and transformed into
// FFTBuf2/FFTIm2 with the forward handle fwd. False on a read failure.
bool freqEntering(int32_t fwd, int32_t N) {
    Spectrum& sp = cs().sp;
    EngineBuffers& eb = engineBuffers();
    sp.BottenTracePos = TraceOffset(sp.BottenTrace);
    if (workFile().readAt(sp.BottenTracePos, eb.FFTBuf2.data() + 1, N) < 0) return false;
    windowBuffer(eb.FFTBuf2.data() + 1, N, &priv().freqTime);
    EoFFTReal(fwd, eb.FFTBuf2.data() + 1, eb.FFTBuf2.data() + 1, eb.FFTIm2.data() + 1);
    return true;
}

// The time waterfall's entering trace (TimeBottenTrace), or in Average its group's mean, read,
// weighed (its copy in TimeData2) and transformed into FFTBufT/FFTImT with the forward handle
// fwd. False on a read failure.
bool timeEntering(int32_t fwd, int32_t N) {
    const CommonSettings& c = cs();
    Spectrum& sp = cs().sp;
    EngineBuffers& eb = engineBuffers();
    const size_t n1 = size_t(N) + 1;
    eb.FFTBufT.assign(n1, 0.0f);
    forTrace(eb.FFTImT, n1);
    const int64_t T = sp.TimeBottenTrace;
    if (c.st.ModeFFT != FftMode::Average) {
        sp.BottenTracePos = TraceOffset(T);
        if (workFile().readAt(sp.BottenTracePos, eb.FFTBufT.data() + 1, N) < 0) return false;
    } else {
        const int64_t av = std::max<int16_t>(c.st.AverVal, 1);
        eb.AverSum.assign(n1, 0.0f);
        if (meanOfTraces(av * (T - 1), av, N, eb.AverSum, eb.FFTBufT.data() + 1) < 0) return false;
        sp.TimeBottenTrace = int32_t(T - av);
    }
    windowBuffer(eb.FFTBufT.data() + 1, N, &sp.TimeData2);
    EoFFTReal(fwd, eb.FFTBufT.data() + 1, eb.FFTBufT.data() + 1, eb.FFTImT.data() + 1);
    return true;
}

// The magnitudes of the current trace's transform and of the frequency waterfall's entering one
// (SpMag, SpMag2), through the band filter where it is on, which also filters the time
// waterfall's entering trace and leaves each filtered trace in its time copy.
void magnitudesOfTransforms(const Handles& h, int32_t N, bool freqEnter, bool timeEnter) {
    Spectrum& sp = cs().sp;
    EngineBuffers& eb = engineBuffers();
    if (sp.BoxFilterOn) {
        filterTransform(eb.FFTBuf.data() + 1, eb.FFTIm.data() + 1, N, h, false, &sp.TimeData, &sp.SpMag);
        if (timeEnter)
            filterTransform(eb.FFTBufT.data() + 1, eb.FFTImT.data() + 1, N, h, false, &sp.TimeData2, nullptr);
        if (freqEnter)
            filterTransform(eb.FFTBuf2.data() + 1, eb.FFTIm2.data() + 1, N, h, false, nullptr, &sp.SpMag2);
    } else {
        magnitudesInto(eb.FFTBuf.data() + 1, eb.FFTIm.data() + 1, sp.NoBins, sp.SpMag);
        if (freqEnter) magnitudesInto(eb.FFTBuf2.data() + 1, eb.FFTIm2.data() + 1, sp.NoBins, sp.SpMag2);
    }
}

// After the display step: the phases of the transform (but where a whitening pass in that step
// has just taken them: they are not taken twice; they are computed when something reads them),
// then the gain on the time copies.
void phasesAndGain(bool timeEnter) {
    Spectrum& sp = cs().sp;
    const EngineBuffers& eb = engineBuffers();
    if (!sp.WhiteDone) {
        const size_t phaseEnd = std::min({size_t(sp.PhaseCount) + 1, eb.FFTBuf.size(), eb.FFTIm.size()});
        if (phaseEnd > 1) sp.SpPhase.computeLater(eb.FFTBuf.data(), eb.FFTIm.data(), int32_t(phaseEnd - 1), phasesDeg);
        else if (sp.SpPhase.size() < phaseEnd) sp.SpPhase.overwrite().resize(phaseEnd, 0.0f);
    }
    if (sp.GainOn) {
        applyGain(sp.TimeData);
        if (timeEnter) applyGain(sp.TimeData2);
    }
}

bool computeCurrentTrace() {
    CommonSettings& c = cs();
    Spectrum& sp = c.sp;
    EngineBuffers& eb = engineBuffers();

    sp.WhiteDone = 0;
    if (c.ct.TracePos < 0) c.ct.TracePos = TraceOffset(0);
    const int32_t N = c.ds.FFTSize;
    if (N < 1) return false;
    ensureWinGain();
    if (c.st.ModeFFT == FftMode::Average && sp.TimeBottenTrace <= 0) {
        sp.NoBins = int32_t(clng(N / 2.0));
        return FyllSpAver();
    }

    const size_t n1 = size_t(N) + 1;
    forTrace(eb.FFTBuf, n1);
    forTrace(eb.FFTIm, n1);   // the forward transform writes positions 1 .. N
    sp.NoBins = sp.PhaseCount = int32_t(clng(N / 2.0));
    freshPhases(n1, size_t(sp.PhaseCount));
    // A run that ends early leaves the phases made anew: all zeros.
    auto fail = [&] {
        std::vector<float>& ph = sp.SpPhase.overwrite();
        std::fill(ph.begin(), ph.end(), 0.0f);
        return false;
    };
    ensureSize(sp.SpMag, 2 * size_t(N) + 1);

    // The trace is read in place where the reader holds it whole, and weighed on its way into
    // the transform below.
    const float* inPlace = workFile().viewAt(c.ct.TracePos, N);
    if (inPlace) {
        timeCopyOf(inPlace, windowWeights(N), N, sp.TimeData);
    } else {
        if (workFile().readAt(c.ct.TracePos, eb.FFTBuf.data() + 1, N) < 0) return fail();
        WindowTrace();
    }

    const bool freqEnter = sp.ScrollBack && sp.BottenScan > 0;
    const bool timeEnter = sp.TimeScrollBack && sp.TimeBottenTrace > 0;
    if (freqEnter) {
        forTrace(eb.FFTBuf2, n1);
        forTrace(eb.FFTIm2, n1);
        sp.SpMag2.assign(n1, 0.0f);
    }

    {
        // The traces are real: their transforms need no imaginary parts filled with zeros.
        Handles h;
        h.fwd = EoFFTInit(N, platform::kFFTForward);
        if (inPlace) {
            // Without the band filter only the bins the magnitudes and phases take are written.
            const int32_t bins = sp.BoxFilterOn ? N : std::min(sp.NoBins, N);
            EoFFTRealWeighted(h.fwd, inPlace, windowWeights(N), eb.FFTBuf.data() + 1, eb.FFTIm.data() + 1, bins);
        } else {
            EoFFTReal(h.fwd, eb.FFTBuf.data() + 1, eb.FFTBuf.data() + 1, eb.FFTIm.data() + 1);
        }
        if (sp.BoxFilterOn) h.inv = EoFFTInit(N, platform::kFFTInverse);   // the band filter's only

        if (freqEnter && !freqEntering(h.fwd, N)) return fail();
        if (timeEnter && !timeEntering(h.fwd, N)) return fail();

        magnitudesOfTransforms(h, N, freqEnter, timeEnter);
    }

    CreatedBArray();
    phasesAndGain(timeEnter);
    return true;
}

} // namespace

bool FyllSpAver() {
    CommonSettings& c = cs();
    Spectrum& sp = c.sp;
    EngineBuffers& eb = engineBuffers();

    const int32_t N = c.ds.FFTSize;
    if (N < 1) return false;
    ensureWinGain();
    const size_t n1 = size_t(N) + 1;
    sp.PhaseCount = int32_t(clng(N / 2.0));
    ensureSize(sp.SpMag, 2 * size_t(N) + 1);
    // The group of the scroll position: AverVal traces from CurTrace * TraceStep.
    if (!loadGroupMean(N)) return false;

    WindowTrace();

    // The frequency waterfall's entering row while it steps back: the group whose first trace
    // is BottenTrace, computed as the current group is.
    const bool freqEnter = sp.ScrollBack && sp.BottenScan > 0;
    if (freqEnter) {
        eb.FFTBuf2.assign(n1, 0.0f);
        forTrace(eb.FFTIm2, n1);
        sp.SpMag2.assign(n1, 0.0f);
        std::vector<float>& sum = priv().enteringSum;
        sum.assign(n1, 0.0f);
        const int64_t av = std::max<int16_t>(c.st.AverVal, 1);
        if (meanOfTraces(sp.BottenTrace, av, N, sum, eb.FFTBuf2.data() + 1) < 0) return false;
        sp.BottenTracePos = TraceOffset(sp.BottenTrace);
        windowBuffer(eb.FFTBuf2.data() + 1, N, &priv().freqTime);
    }
    {
        Handles h;
        h.fwd = EoFFTInit(N, platform::kFFTForward);
        EoFFTReal(h.fwd, eb.FFTBuf.data() + 1, eb.FFTBuf.data() + 1, eb.FFTIm.data() + 1);
        if (sp.BoxFilterOn) h.inv = EoFFTInit(N, platform::kFFTInverse);   // the band filter's only
        sp.NoBins = int32_t(clng(N / 2.0));
        if (freqEnter) EoFFTReal(h.fwd, eb.FFTBuf2.data() + 1, eb.FFTBuf2.data() + 1, eb.FFTIm2.data() + 1);
        if (sp.BoxFilterOn) {
            filterTransform(eb.FFTBuf.data() + 1, eb.FFTIm.data() + 1, N, h, true, &sp.TimeData, &sp.SpMag);
            if (freqEnter)
                filterTransform(eb.FFTBuf2.data() + 1, eb.FFTIm2.data() + 1, N, h, true, nullptr, &sp.SpMag2);
        } else {
            magnitudesInto(eb.FFTBuf.data() + 1, eb.FFTIm.data() + 1, sp.NoBins, sp.SpMag);
            if (freqEnter) magnitudesInto(eb.FFTBuf2.data() + 1, eb.FFTIm2.data() + 1, sp.NoBins, sp.SpMag2);
        }
    }

    freshPhases(n1, size_t(sp.PhaseCount));
    const int32_t phases = int32_t(std::min({size_t(sp.PhaseCount), eb.FFTBuf.size() - 1, eb.FFTIm.size() - 1}));
    if (phases > 0) sp.SpPhase.computeLater(eb.FFTBuf.data(), eb.FFTIm.data(), phases, phasesDegAver);

    CreatedBArray();
    // The gain comes last, as in the single-trace run: a whitened group (which CreatedBArray
    // writes into TimeData anew) is amplified too.
    if (sp.GainOn) applyGain(sp.TimeData);
    return true;
}

} // namespace tq
