// The measurements of the trace on show and their readout texts.
#include "engine/Measurements.h"

#include <algorithm>

#include "core/WindowFunctions.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"

namespace tq {

WindowShape ShapeOfSpectrumWindow() {
    const CommonSettings& c = cs();
    return ShapeOfPaddedWindow(c.st.FFT_Window, ReadSamplesOf(c.ds, c.ds.FFTSize), c.ds.FFTSize);
}

bool RecordShown(ToneRecord& r) {
    const CommonSettings& c = cs();
    const Spectrum& sp = c.sp;
    // Average and Peak-hold show no single record.
    if (c.st.ModeFFT == FftMode::Average || c.st.ModeFFT == FftMode::PeakHold) return false;
    if (c.ws.ReaderBusy) return false;
    const int32_t N = c.ds.FFTSize;
    if (N < 2) return false;
    r.n = N;
    r.read = ReadSamplesOf(c.ds, N);
    r.peakBin = sp.PeakBin;
    r.searchFrom = c.st.YLinear != 0 ? 0 : std::min(3, std::max(sp.HoldBins, 0));
    r.lobe = windowOrUniform(c.st.FFT_Window).lobe;
    if (sp.BoxFilterOn || sp.WhiteOn) {
        // The filtered or whitened trace is the weighted one transformed back: the samples carry
        // the window's weights over the samples read, and the gain (a factor that no ratio sees,
        // unless it is 0).
        if (sp.TimeData.size() < size_t(N) || (sp.GainOn && !(sp.GainFactor != 0.0f))) return false;
        r.samples.assign(sp.TimeData.begin(), sp.TimeData.begin() + N);
        const WindowShape shape = ShapeOfWindow(c.st.FFT_Window, r.read);
        r.weights.assign(size_t(N), 0.0);
        for (int32_t i = 0; i < r.read; ++i) r.weights[size_t(i)] = shape.weights ? (*shape.weights)[size_t(i)] : 1.0;
        return true;
    }
    // The samples the spectrum was computed from, as the file holds them (read in place where
    // the file is mapped).
    r.weights.clear();
    const float* in = workFile().viewAt(c.ct.TracePos, N);
    static thread_local std::vector<float> buf;
    if (!in) {
        buf.resize(size_t(N));
        if (workFile().readAt(c.ct.TracePos, buf.data(), N) < 0) return false;
        in = buf.data();
    }
    r.samples.assign(in, in + r.read);
    return true;
}

Readouts ReadoutsShown() {
    const CommonSettings& c = cs();
    static thread_local ToneRecord record; // its buffers kept from one measurement to the next
    if (RecordShown(record)) return ReadoutsOf(FitTones(record), c.st.THDdB);
    // The spans of Average and Peak-hold follow the window the spectrum was weighted with: over
    // the samples read of a padded trace.
    const WindowShape w = ShapeOfSpectrumWindow();
    return ReadoutsOf(PowersOfSpans(AnalyseSpectrum(c.sp.SpMag, c.sp.HoldBins, c.sp.PeakBin, w), w), c.st.THDdB);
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