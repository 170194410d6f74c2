// The measurements of the trace on show and their readout texts.
#include "engine/Measurements.h"

#include <algorithm>

#include "core/WindowFunctions.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "engine/SpectrumTools.h"

namespace tq {

void engine_detail::processingShown(Processing& p, int32_t N, bool inDouble) {
    const Spectrum& sp = cs().sp;
    p.gain.clear();
    p.added.clear();
    p.weights.clear();
    if ((!sp.WhiteOn && !sp.BoxFilterOn) || N < 2) return;
    static thread_local std::vector<float> re0, im0, re1, im1;
    re0.assign(size_t(N), 0.0f);
    im0.assign(size_t(N), 0.0f);
    re1.assign(size_t(N), 1.0f);
    im1.assign(size_t(N), 0.0f);
    auto process = [&](float* re, float* im) {
        if (sp.WhiteOn) WhitenBand(re, im, N);
        else engine_detail::bandFilterBins(re, im, N, inDouble);
    };
    process(re0.data(), im0.data());
    process(re1.data(), im1.data());
    const size_t half = size_t(N / 2) + 1;
    p.gain.resize(half);
    p.added.resize(half);
    for (size_t b = 0; b < half; ++b) {
        p.gain[b] = double(re1[b]) - double(re0[b]);
        p.added[b] = {re0[b], im0[b]};
    }
    if (const float* w = engine_detail::windowWeights(N)) p.weights.assign(w, w + N);
}

WindowShape ShapeOfSpectrumWindow() {
    const CommonSettings& c = cs();
    return ShapeOfPaddedWindow(c.st.FFT_Window, ReadSamplesOf(c.ds, c.ds.FFTSize), c.ds.FFTSize);
}

namespace {

// The part of each bin's power the band filter passes on the spectrum of Average or Peak-hold:
// empty where it is off (or the whitening is on, which starts again from the trace).
std::vector<double> passedShown() {
    const CommonSettings& c = cs();
    if (c.sp.WhiteOn) return {};
    Processing p;
    engine_detail::processingShown(p, c.ds.FFTSize, c.st.ModeFFT == FftMode::Average);
    for (double& g : p.gain) g *= g;
    return p.gain;
}

// The bins the whitening on show sets in the positive half of the spectrum; an empty span where
// it is off.
Span whitenedShown() {
    const CommonSettings& c = cs();
    if (!c.sp.WhiteOn) return {};
    return {std::max(c.sp.WhiteLowBin, 0), std::min(c.sp.WhiteHighBin, c.ds.FFTSize / 2)};
}

} // namespace

bool RecordShown(ToneRecord& r) {
    const CommonSettings& c = cs();
    const Spectrum& sp = c.sp;
    // Peak-hold's held maxima are no record.
    if (c.st.ModeFFT == FftMode::PeakHold) return false;
    if (c.ws.ReaderBusy) return false;
    const int32_t N = c.ds.FFTSize;
    if (N < 2) return false;
    const bool average = c.st.ModeFFT == FftMode::Average;
    r.n = N;
    r.read = ReadSamplesOf(c.ds, N);
    r.peakBin = sp.PeakBin;
    r.searchFrom = c.st.YLinear != 0 ? 0 : std::min(3, std::max(sp.HoldBins, 0));
    r.lobe = windowOrUniform(c.st.FFT_Window).lobe;
    // The samples the spectrum was computed from: the trace as the file holds it (read in place
    // where the file is mapped), or Average's mean trace of the group; and what the band filter
    // or the whitening makes of them.
    static thread_local std::vector<float> buf;
    const float* in = average ? nullptr : workFile().viewAt(c.ct.TracePos, N);
    if (!in) {
        buf.resize(size_t(N));
        if (average ? !GroupMean(N, buf) : workFile().readAt(c.ct.TracePos, buf.data(), N) < 0) return false;
        in = buf.data();
    }
    r.samples.assign(in, in + r.read);
    engine_detail::processingShown(r.processing, N, average);
    return true;
}

Readouts ReadoutsShown() {
    const CommonSettings& c = cs();
    static thread_local ToneRecord record; // its buffers kept from one measurement to the next
    if (RecordShown(record)) return ReadoutsOf(FitTones(record), c.st.THDdB);
    // Peak-hold's held maxima (and a spectrum whose record cannot be read just now) are read by
    // the spans, which follow the window the spectrum was weighted with: over the samples read of
    // a padded trace.
    const WindowShape w = ShapeOfSpectrumWindow();
    return ReadoutsOf(PowersOfSpans(AnalyseSpectrum(c.sp.SpMag, c.sp.HoldBins, c.sp.PeakBin, w, passedShown(), whitenedShown()), w),
                      c.st.THDdB);
}

MeasureValues CalcAn() { return ValuesOf(ReadoutsShown()); }

std::array<std::optional<std::string>, kMeasureCount> NewValue() {
    const MeasureValues v = CalcAn();
    std::array<std::optional<std::string>, kMeasureCount> captions;
    for (int i = 0; i < kMeasureCount; ++i) {
        const Measure m = Measure(i);
        if (MeasureFlag(m) != 0) captions[size_t(i)] = MeasureCaption(m, v[size_t(i)], cs().st.THDdB);
    }
    return captions;
}

Flag& MeasureFlag(Measure m) {
    Spectrum& sp = cs().sp;
    switch (m) {
    case Measure::SNR: return sp.SnrOn;
    case Measure::THD: return sp.ThdOn;
    case Measure::SINAD: return sp.SinadOn;
    case Measure::SFDR: return sp.SfdrOn;
    case Measure::ENOB: return sp.EnobOn;
    case Measure::THDN: break;
    }
    return sp.ThdNOn;
}

void SetMeasureOn(Measure m, bool on) {
    MeasureFlag(m) = on ? kTrue : kFalse;
    bool any = false;
    for (int i = 0; i < kMeasureCount; ++i) any = any || MeasureFlag(Measure(i)) != 0;
    cs().sp.AnActive = any ? kTrue : kFalse;
}

void MeasuresOff() {
    for (int i = 0; i < kMeasureCount; ++i) MeasureFlag(Measure(i)) = kFalse;
    cs().sp.AnActive = kFalse;
}

} // namespace tq