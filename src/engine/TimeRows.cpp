// The time samples of whole scroll positions, as FyllSpData leaves them in TimeData.
#include "engine/TimeRows.h"

#include <algorithm>
#include <cstring>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "engine/SpectrumTools.h"
#include "platform/EoFFT.h"

namespace tq {

using namespace engine_detail;

namespace {
// The work file is read in blocks of about this many bytes (at least one position's traces).
constexpr int64_t kBlockBytes = int64_t(1) << 20;
} // namespace

struct TimeRows::Impl {
    int32_t N = 0;           // transform length: samples read and handed over per position
    int64_t S = 0;           // samples per trace in the work file
    int64_t base = 0;        // byte offset of trace 0
    int64_t step = 0;        // traces per scroll position
    bool average = false;
    int64_t av = 1;          // traces per group in Average mode
    bool filter = false, white = false, gain = false, weigh = false;
    float g = 1.0f;
    std::unique_ptr<FFTHandles> fft;
    std::unique_ptr<BandFilterSteps> filterSteps;
    std::vector<float> block, re, im, time, sum;

    // The first and last trace that position p reads.
    int64_t firstTrace(int64_t p) const { return p * step; }
    int64_t lastTrace(int64_t p) const { return p * step + (average ? av - 1 : 0); }

    void finish();
};

TimeRows::TimeRows() : d_(std::make_unique<Impl>()) {
    const CommonSettings& c = cs();
    Impl& d = *d_;
    d.N = std::max<int32_t>(c.ds.FFTSize, 0);
    d.S = std::max<int32_t>(c.ds.Sp_Samples, 0);
    d.base = c.ct.TraceBase - 1;
    d.step = c.ct.TraceStep;
    d.average = c.st.ModeFFT == FftMode::Average;
    d.av = std::max<int16_t>(c.st.AverVal, 1);
    d.white = c.sp.WhiteOn != 0;
    d.filter = c.sp.BoxFilterOn != 0 && !d.white;   // whitening starts again from the trace
    d.gain = c.sp.GainOn != 0;
    d.g = c.sp.GainFactor;
    // Without a transform, unweighted time samples need no weighting at all.
    d.weigh = !d.white && !d.filter && c.st.TimeWindowed != 0;
    if (d.N > 0) {
        d.re.assign(size_t(d.N), 0.0f);
        d.im.assign(size_t(d.N), 0.0f);
        d.time.assign(size_t(d.N), 0.0f);
        d.sum.assign(size_t(d.N), 0.0f);
        if (d.white || d.filter) d.fft = std::make_unique<FFTHandles>(d.N);
        if (d.filter) d.filterSteps = std::make_unique<BandFilterSteps>(d.N, d.average);
    }
}

TimeRows::~TimeRows() = default;

int32_t TimeRows::samples() const { return d_->N; }

// The time samples of the data now in re (the trace, or the mean of the group), into time.
void TimeRows::Impl::finish() {
    if (white || filter) {
        windowBuffer(re.data(), N, &time);
        std::fill(im.begin(), im.end(), 0.0f);
        platform::EoFFT(fft->fwd, re.data(), im.data());
        if (white) WhitenBand(re.data(), im.data(), N);
        else filterSteps->apply(re.data(), im.data());
        platform::EoFFT(fft->inv, re.data(), im.data());
        std::memcpy(time.data(), re.data(), sizeof(float) * size_t(N));
    } else if (weigh) {
        windowBuffer(re.data(), N, &time);
    } else {
        std::memcpy(time.data(), re.data(), sizeof(float) * size_t(N));
    }
    if (gain) {
        const int64_t n = std::min<int64_t>(N, S);
        for (int64_t i = 0; i < n; ++i) time[size_t(i)] = g * time[size_t(i)];
    }
}

bool TimeRows::run(int64_t first, int64_t last, const std::function<void(int64_t, const float*)>& sink) {
    Impl& d = *d_;
    if (d.N < 1 || first < 0 || last < first) return true;
    // Positions per block: the block holds their traces and the samples read past the last one.
    const int64_t perPosition = std::max<int64_t>(1, d.step) * std::max<int64_t>(d.S, 1);
    const int64_t budget = kBlockBytes / 4;
    const int64_t positions = std::max<int64_t>(1, (budget - d.N - (d.average ? d.av * d.S : 0)) / perPosition);
    for (int64_t a = first; a <= last;) {
        const int64_t b = std::min(last, a + positions - 1);
        const int64_t t0 = d.firstTrace(a);
        const int64_t count = (d.lastTrace(b) - t0) * d.S + d.N;
        d.block.resize(size_t(count));
        const int64_t whole = workFile().readSamples(d.base + 4 * d.S * t0, d.block.data(), count);
        if (whole < 0) return false;
        for (int64_t p = a; p <= b; ++p) {
            if (!d.average) {
                std::memcpy(d.re.data(), d.block.data() + (d.firstTrace(p) - t0) * d.S, sizeof(float) * size_t(d.N));
            } else {
                // The mean of the traces of the group that the work file holds, summed in order.
                std::fill(d.sum.begin(), d.sum.end(), 0.0f);
                int64_t present = 0;
                for (int64_t t = d.firstTrace(p); t <= d.lastTrace(p); ++t) {
                    const int64_t at = (t - t0) * d.S;
                    if (whole - at <= 0) continue;   // past the last trace
                    ++present;
                    const float* s = d.block.data() + at;
                    for (int32_t i = 0; i < d.N; ++i) d.sum[size_t(i)] += s[i];
                }
                const float div = float(std::max<int64_t>(present, 1));
                for (int32_t i = 0; i < d.N; ++i) d.re[size_t(i)] = d.sum[size_t(i)] / div;
            }
            d.finish();
            sink(p, d.time.data());
        }
        a = b + 1;
    }
    return true;
}

bool TimeSamplesAt(int64_t position, std::vector<float>& out) {
    TimeRows rows;
    out.assign(size_t(rows.samples()), 0.0f);
    return rows.run(position, position, [&](int64_t, const float* s) {
        std::memcpy(out.data(), s, sizeof(float) * out.size());
    });
}

} // namespace tq
