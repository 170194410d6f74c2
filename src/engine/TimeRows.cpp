// The time samples of whole scroll positions, as FyllSpData leaves them in TimeData.
#include "engine/TimeRows.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/CommonSettings.h"
#include "core/Parallel.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "engine/SpectrumTools.h"
#include "platform/EoFFT.h"

namespace tq {

using namespace engine_detail;

namespace {
// The shared reader's block: a run on the calling thread asks for at least this many bytes at a
// time, so every read goes straight into its block.
constexpr int64_t kSharedBlockBytes = int64_t(1) << 20;
// A worker thread reads its range in blocks of about this size with a reader of its own.
constexpr int64_t kPartBlockBytes = int64_t(256) << 10;
// Samples a thread is given at least.
constexpr int64_t kLeastSamplesPerPart = int64_t(1) << 16;

using Sink = std::function<void(int64_t, const float*)>;
} // namespace

struct TimeRows::Impl {
    int32_t N = 0;           // transform length: samples read and handed over per position
    int64_t S = 0;           // samples per trace in the work file
    int64_t step = 0;        // traces per scroll position
    bool average = false;
    int64_t av = 1;          // traces per group in Average mode
    bool filter = false, white = false, gain = false, weigh = false;
    float g = 1.0f;
    std::unique_ptr<WindowSteps> window;
    std::unique_ptr<BandFilterSteps> filterSteps;

    // The first and last trace that position p reads.
    int64_t firstTrace(int64_t p) const { return p * step; }
    int64_t lastTrace(int64_t p) const { return p * step + (average ? av - 1 : 0); }
    bool transforms() const { return white || filter; }

    // One thread's reader, transforms and buffers.
    struct Part {
        WorkFileReader* reader = nullptr;
        platform::FFTPair* fft = nullptr;
        std::vector<float> block, re, im, time, sum;
    };
    Part makePart(WorkFileReader* reader, platform::FFTPair* fft) const;
    // Positions a .. b of one part, handed over in order; false when the work file cannot be read.
    bool runPart(Part& w, int64_t a, int64_t b, int64_t blockBytes, const Sink& sink) const;
    // The time samples of the data in `trace` (the trace in the block, or the mean of a group).
    const float* finish(Part& w, const float* trace) const;
};

TimeRows::TimeRows() : d_(std::make_unique<Impl>()) {
    const CommonSettings& c = cs();
    Impl& d = *d_;
    d.N = std::max<int32_t>(c.ds.FFTSize, 0);
    d.S = std::max<int32_t>(c.ds.Sp_Samples, 0);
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
        d.window = std::make_unique<WindowSteps>(d.N);
        if (d.filter) d.filterSteps = std::make_unique<BandFilterSteps>(d.N, d.average);
    }
}

TimeRows::~TimeRows() = default;

int32_t TimeRows::samples() const { return d_->N; }

TimeRows::Impl::Part TimeRows::Impl::makePart(WorkFileReader* reader, platform::FFTPair* fft) const {
    Part w;
    w.reader = reader;
    w.fft = fft;
    w.re.assign(size_t(N), 0.0f);
    w.im.assign(size_t(N), 0.0f);
    w.time.assign(size_t(N), 0.0f);
    if (average) w.sum.assign(size_t(N), 0.0f);
    return w;
}

const float* TimeRows::Impl::finish(Part& w, const float* trace) const {
    float* time = w.time.data();
    const float* out = time;
    if (transforms()) {
        // The weighted trace's spectrum; the time samples are those of its inverse.
        window->weighed(trace, w.re.data());
        w.fft->forwardReal(w.re.data(), w.re.data(), w.im.data());
        if (white) WhitenBand(w.re.data(), w.im.data(), N);
        else filterSteps->apply(w.re.data(), w.im.data());
        w.fft->inverseReal(w.re.data(), w.im.data(), time);
    } else if (weigh) {
        window->timeSamples(trace, time);
    } else if (gain) {
        std::memcpy(time, trace, sizeof(float) * size_t(N));
    } else {
        out = trace;   // the samples as they are
    }
    if (gain) {
        const int64_t n = std::min<int64_t>(N, S);
        for (int64_t i = 0; i < n; ++i) time[i] = g * time[i];
    }
    return out;
}

bool TimeRows::Impl::runPart(Part& w, int64_t a0, int64_t last, int64_t blockBytes, const Sink& sink) const {
    // Positions per block: at least blockBytes of their traces (and the samples read past the last).
    const int64_t perPosition = std::max<int64_t>(1, step) * std::max<int64_t>(S, 1);
    const int64_t wanted = blockBytes / 4 - N;
    const int64_t positions = 1 + std::max<int64_t>(0, (wanted + perPosition - 1) / perPosition);
    for (int64_t a = a0; a <= last;) {
        const int64_t b = std::min(last, a + positions - 1);
        const int64_t t0 = firstTrace(a);
        const int64_t count = (lastTrace(b) - t0) * S + N;
        w.block.resize(size_t(count));
        const int64_t whole = w.reader->readSamples(TraceOffset(t0) - 1, w.block.data(), count);
        if (whole < 0) return false;
        for (int64_t p = a; p <= b; ++p) {
            const float* trace = w.re.data();
            if (!average) {
                trace = w.block.data() + (firstTrace(p) - t0) * S;
            } else {
                // The mean of the traces of the group that the work file holds, summed in order.
                std::fill(w.sum.begin(), w.sum.end(), 0.0f);
                int64_t present = 0;
                for (int64_t t = firstTrace(p); t <= lastTrace(p); ++t) {
                    const int64_t at = (t - t0) * S;
                    if (whole - at <= 0) continue;   // past the last trace
                    ++present;
                    const float* s = w.block.data() + at;
                    for (int32_t i = 0; i < N; ++i) w.sum[size_t(i)] += s[i];
                }
                const float div = float(std::max<int64_t>(present, 1));
                for (int32_t i = 0; i < N; ++i) w.re[size_t(i)] = w.sum[size_t(i)] / div;
            }
            sink(p, finish(w, trace));
        }
        a = b + 1;
    }
    return true;
}

bool TimeRows::run(int64_t first, int64_t last, const Sink& sink) {
    const Impl& d = *d_;
    if (d.N < 1 || first < 0 || last < first) return true;
    platform::FFTPair* fft = d.transforms() ? workerTransforms(d.N, 1).front() : nullptr;
    Impl::Part w = d.makePart(&workFile(), fft);
    return d.runPart(w, first, last, kSharedBlockBytes, sink);
}

bool TimeRows::runInParts(int64_t first, int64_t last, const Sink& sink, int64_t leastPerPart) {
    const Impl& d = *d_;
    if (d.N < 1 || first < 0 || last < first) return true;
    const int64_t perPosition = std::max<int64_t>(1, d.step) * std::max<int64_t>(d.S, 1);
    const int64_t least = leastPerPart > 0 ? leastPerPart : std::max<int64_t>(1, kLeastSamplesPerPart / perPosition);
    const int parts = PartsFor(last - first + 1, least);
    // The plans are made here, on the calling thread, before any part starts.
    const std::vector<platform::FFTPair*> ffts =
        d.transforms() ? workerTransforms(d.N, parts) : std::vector<platform::FFTPair*>(size_t(parts), nullptr);
    std::atomic<bool> ok{true};
    RunInParts(first, last, least, [&](int part, int64_t a, int64_t b) {
        WorkFileReader reader(WorkFileReader::ReadAhead::Off);
        Impl::Part w = d.makePart(&reader, ffts[size_t(part)]);
        if (!d.runPart(w, a, b, kPartBlockBytes, sink)) ok = false;
    });
    return ok;
}

bool TimeSamplesAt(int64_t position, std::vector<float>& out) {
    TimeRows rows;
    out.assign(size_t(rows.samples()), 0.0f);
    return rows.run(position, position, [&](int64_t, const float* s) {
        std::memcpy(out.data(), s, sizeof(float) * out.size());
    });
}

} // namespace tq
