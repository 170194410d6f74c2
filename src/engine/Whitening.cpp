// Whitening: one band of every computed spectrum set to the strongest component of that band
// in the whole data set, and the trace transformed back.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "core/NumText.h"
#include "core/Parallel.h"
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

namespace engine_detail {

FFTHandles::FFTHandles(int32_t n)
    : fwd(EoFFTInit(n, platform::kFFTForward)), inv(EoFFTInit(n, platform::kFFTInverse)) {}

FFTHandles::~FFTHandles() {
    if (inv) EoFFTClose(inv);
    if (fwd) EoFFTClose(fwd);
}

} // namespace engine_detail

namespace {

struct BandBins {
    int32_t low = 0, high = -1;
};

// The band's bins: each edge over the bin width, rounded (halves to even), kept within
// -1 .. N/2 + 1 so that a band beyond the spectrum stays as empty or as full as it is.
BandBins bandBins(float lowF, float highF, float binWidth, int32_t N) {
    const double top = double(N / 2) + 1.0;
    auto bin = [&](float f) {
        const double b = RoundHalfEven(double(f / binWidth));
        if (std::isnan(b)) return int32_t(-1);
        return int32_t(std::clamp(b, -1.0, top));
    };
    return {bin(lowF), bin(highF)};
}

// The bins of the band that lie in the positive half of a transform of length N.
std::pair<int64_t, int64_t> bandRange(int32_t low, int32_t high, int32_t N) {
    return {std::max<int64_t>(low, 0), std::min<int64_t>(high, N / 2)};
}

// A thread of the whitening scan reads the work file in blocks of about this size.
constexpr int64_t kScanBlockBytes = int64_t(256) << 10;

// The transform value with the largest positive real part in the band over every windowed
// trace of the work file; (0, 0) when none is above 0. Empty when the file cannot be read.
// The traces are spread over the machine's cores in contiguous ranges; each range keeps the
// first of its largest values, and the ranges are taken in order, so the value is the one a
// scan of every trace in order finds (lower trace, then lower bin, on ties).
std::optional<std::pair<float, float>> scanWhite(BandBins band, const std::function<void(int32_t)>& progress) {
    const CommonSettings& c = cs();
    const int32_t N = c.ds.FFTSize;
    if (N < 1) return std::make_pair(0.0f, 0.0f);
    const int32_t traces = std::max(c.ds.NoTraces, 0);
    // Plain names, as a lambda below takes them.
    const std::pair<int64_t, int64_t> range = bandRange(band.low, band.high, N);
    const int64_t first = range.first, last = range.second;
    const int64_t S = std::max(c.ds.Sp_Samples, 0);
    const WindowSteps window(N);
    // A thread takes enough samples to be worth it.
    const int64_t least = std::max<int64_t>(1, (int64_t(1) << 16) / std::max<int64_t>(S, 1));
    const int parts = PartsFor(traces, least);
    const std::vector<platform::FFTPair*> ffts = workerTransforms(N, parts);

    struct Found {
        float re = 0.0f, im = 0.0f;
        bool ok = true;
    };
    std::vector<Found> found(static_cast<size_t>(parts));
    std::atomic<int32_t> scanned{0};
    int32_t reported = -1;
    RunInParts(0, int64_t(traces) - 1, least, [&](int part, int64_t a, int64_t b) {
        // Each part reads its traces in blocks of its own, each byte once.
        WorkFileReader reader(WorkFileReader::ReadAhead::Off);
        platform::FFTPair& fft = *ffts[size_t(part)];
        std::vector<float> re(static_cast<size_t>(N)), im(static_cast<size_t>(N)), block;
        const int64_t perBlock = std::max<int64_t>(1, kScanBlockBytes / 4 / std::max<int64_t>(S, 1));
        int64_t blockFirst = a, blockLast = a - 1;
        Found& f = found[size_t(part)];
        for (int64_t t = a; t <= b; ++t) {
            if (t > blockLast) {
                // Traces t .. blockLast, and the samples of the last one's transform past its end.
                blockFirst = t;
                blockLast = std::min(b, t + perBlock - 1);
                block.resize(size_t((blockLast - blockFirst) * S + N));
                if (reader.readSamples(TraceOffset(t) - 1, block.data(), int64_t(block.size())) < 0) {
                    f.ok = false;
                    return;
                }
            }
            window.weighed(block.data() + (t - blockFirst) * S, re.data());
            fft.forwardReal(re.data(), re.data(), im.data());
            for (int64_t k = first; k <= last; ++k)
                if (re[size_t(k)] > f.re) {
                    f.re = re[size_t(k)];
                    f.im = im[size_t(k)];
                }
            const int32_t done = scanned.fetch_add(1) + 1;
            if (part == 0 && progress) progress(reported = done - 1);
        }
    });
    float best = 0.0f, bestIm = 0.0f;
    for (const Found& f : found) {
        if (!f.ok) return std::nullopt;
        if (f.re > best) {
            best = f.re;
            bestIm = f.im;
        }
    }
    if (progress && traces > 0 && reported != traces - 1) progress(traces - 1);
    return std::make_pair(best, bestIm);
}

void ensureSize(std::vector<float>& v, size_t n) {
    if (v.size() < n) v.resize(n, 0.0f);
}

// Magnitudes of bins 0 .. N/2 into mag[0 .. N-1]; the mirror half reads 0, as the positive
// half alone carries the spectrum.
void halfMagnitudes(const float* re, const float* im, int32_t N, std::vector<float>& mag) {
    ensureSize(mag, size_t(N));
    const int32_t half = N / 2 + 1;
    magnitudes(re, im, std::min(half, N), mag.data());
    std::fill(mag.begin() + std::min(half, N), mag.begin() + N, 0.0f);
}

// The whitening of the data FyllWhite has loaded into FFTBuf (windowed): the band set to the
// whitening value, the magnitudes, the whitened trace into TimeData, and the entering traces
// of a waterfall scrolled backwards; then the display step and the phases of the whitened
// spectrum.
void WhiteFFT() {
    CommonSettings& c = cs();
    Spectrum& sp = c.sp;
    EngineBuffers& eb = engineBuffers();
    const int32_t N = c.ds.FFTSize;
    if (N < 1) return;
    const size_t n1 = size_t(N) + 1;
    ensureSize(eb.FFTBuf, n1);
    eb.FFTIm.resize(n1);
    eb.FFTIm[0] = 0.0f;
    float* re = eb.FFTBuf.data() + 1;
    float* im = eb.FFTIm.data() + 1;
    {
        // The loaded data are real: the transform needs no imaginary parts filled with zeros.
        FFTHandles h(N);
        platform::EoFFTReal(h.fwd, re, re, im);
        WhitenBand(re, im, N);
        halfMagnitudes(re, im, N, sp.SpMag);
        EoFFT(h.inv, re, im);
        ensureSize(sp.TimeData, size_t(N));
        std::copy(re, re + N, sp.TimeData.begin());
        EoFFT(h.fwd, re, im);

        // The entering traces the pipeline prepared for this run.
        if (sp.ScrollBack) {
            if (sp.BottenScan > 0 && eb.FFTBuf2.size() >= n1 && eb.FFTIm2.size() >= n1) {
                WhitenBand(eb.FFTBuf2.data() + 1, eb.FFTIm2.data() + 1, N);
                halfMagnitudes(eb.FFTBuf2.data() + 1, eb.FFTIm2.data() + 1, N, sp.SpMag2);
            }
            if (sp.TimeScrollBack && sp.TimeBottenTrace > 0 && eb.FFTBufT.size() >= n1 && eb.FFTImT.size() >= n1) {
                float* reT = eb.FFTBufT.data() + 1;
                WhitenBand(reT, eb.FFTImT.data() + 1, N);
                EoFFT(h.inv, reT, eb.FFTImT.data() + 1);
                ensureSize(sp.TimeData2, size_t(N));
                std::copy(reT, reT + N, sp.TimeData2.begin());
            }
        }
    }
    sp.WhiteDone = kTrue;
    CreatedBArray();
    const size_t phaseEnd = std::min({size_t(std::max(sp.PhaseCount, 0)) + 1, eb.FFTBuf.size(), eb.FFTIm.size()});
    if (phaseEnd > 1) sp.SpPhase.computeLater(eb.FFTBuf.data(), eb.FFTIm.data(), int32_t(phaseEnd - 1), phasesDeg);
    else if (sp.SpPhase.size() < phaseEnd) sp.SpPhase.edit().resize(phaseEnd, 0.0f);
}

} // namespace

void WhitenBand(float* re, float* im, int32_t N) {
    const Spectrum& sp = cs().sp;
    const auto [first, last] = bandRange(sp.WhiteLowBin, sp.WhiteHighBin, N);
    for (int64_t b = first; b <= last; ++b) {
        re[b] = sp.WhiteRe;
        im[b] = sp.WhiteIm;
        const int64_t m = int64_t(N) - b;
        if (b >= 1 && m != b && m < N) {
            re[m] = sp.WhiteRe;
            im[m] = -sp.WhiteIm;
        }
    }
}

ToolSetup ApplyWhitening(float low, double lowFactor, float high, double highFactor,
                         const std::function<void(int32_t done)>& progress) {
    CommonSettings& c = cs();
    Spectrum& sp = c.sp;
    const int32_t N = c.ds.FFTSize;
    const float binWidth = filterBinWidth(sp.MaxFreq, N);
    if (N < 2 || !std::isfinite(sp.MaxFreq) || !(sp.MaxFreq > 0.0f) || !std::isfinite(binWidth) ||
        !(binWidth > 0.0f))
        return ToolSetup::NoSpectrum;
    const float lowF = low > 0.0f ? static_cast<float>(double(low) * lowFactor) : binWidth;
    float highF = static_cast<float>(double(high) * highFactor);
    if (highF > sp.MaxFreq) highF = sp.MaxFreq;
    if (!std::isfinite(lowFactor) || !(lowFactor > 0.0) || !std::isfinite(lowF)) return ToolSetup::BadLow;
    if (!std::isfinite(highFactor) || !(highFactor > 0.0) || !std::isfinite(highF)) return ToolSetup::BadHigh;

    const BandBins band = bandBins(lowF, highF, binWidth, N);
    const auto value = scanWhite(band, progress);
    if (!value) return ToolSetup::ReadFailed;
    sp.FilterBinWidth = binWidth;
    sp.WhiteLowF = lowF;
    sp.WhiteHighF = highF;
    sp.WhiteLowBin = band.low;
    sp.WhiteHighBin = band.high;
    sp.WhiteRe = value->first;
    sp.WhiteIm = value->second;
    return switchToolOn(sp.WhiteOn) ? ToolSetup::Ok : ToolSetup::ReadFailed;
}

void WhiteningOff() {
    cs().sp.WhiteOn = kFalse;
    Recompute(StepKind::Filter);
}

void FyllWhite() {
    if (!LoadCurrentData()) return;
    WindowTrace();
    WhiteFFT();
}

} // namespace tq
