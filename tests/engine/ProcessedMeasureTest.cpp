// The readouts of a trace on show through the band filter or the whitening: those of the record
// as processed, with every window. The figures a test engineer's textbook gives it come from its
// own parts (the fundamental, each harmonic, the noise), each weighed by the window and processed
// bin by bin as the spectrum is.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "ToneRecords.h"
#include "engine/Measurements.h"
#include "engine/SpectrumTools.h"
#include "platform/EoFFT.h"

namespace tq::test {
namespace {

using M = Measure;

// A record in parts: a sine of amplitude 0.9 at bin f0, harmonics at their bins, other sines
// (spurs, to the textbook) and Gaussian noise of a fixed seed (n samples at n Hz: 1 Hz a bin).
struct Parts {
    std::vector<double> fundamental, noise;
    std::vector<std::vector<double>> harmonics, others;
    std::vector<float> trace;
};

Parts partsOf(int n, double f0, double snr, const std::vector<std::pair<int, double>>& harmonics, uint64_t seed,
              const std::vector<std::pair<double, double>>& others = {}) {
    const double A = 0.9, sigma = std::sqrt(A * A / 2 / std::pow(10.0, snr / 10));
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    Parts p;
    p.fundamental.resize(size_t(n));
    p.noise.resize(size_t(n));
    p.harmonics.assign(harmonics.size(), std::vector<double>(size_t(n)));
    p.others.assign(others.size(), std::vector<double>(size_t(n)));
    p.trace.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * double(i) / n;
        p.fundamental[size_t(i)] = A * std::sin(f0 * t + 0.3);
        double x = p.fundamental[size_t(i)];
        for (size_t h = 0; h < harmonics.size(); ++h) {
            const auto [m, dbc] = harmonics[h];
            p.harmonics[h][size_t(i)] = A * std::pow(10.0, dbc / 20) * std::sin(m * f0 * t + 1.1 * double(h + 1));
            x += p.harmonics[h][size_t(i)];
        }
        for (size_t k = 0; k < others.size(); ++k) {
            const auto [bin, dbc] = others[k];
            p.others[k][size_t(i)] = A * std::pow(10.0, dbc / 20) * std::sin(bin * t + 2.0 + double(k));
            x += p.others[k][size_t(i)];
        }
        p.trace[size_t(i)] = float(x + sigma * gauss(gen));
        p.noise[size_t(i)] = double(p.trace[size_t(i)]) - x;
    }
    return p;
}

// A part as the processing on show leaves it: weighed by the window, transformed, each bin
// processed as the spectrum's are; its power per sample of the record (its sum of squares over
// that of the weights). With `added`, what the processing adds of its own (the whitening's flat
// band) is in it.
double processedPower(const std::vector<double>& part, bool added) {
    const int32_t N = cs().ds.FFTSize;
    const float* w = engine_detail::windowWeights(N);
    const size_t n = static_cast<size_t>(N);
    std::vector<float> x(n), re(n), im(n), re0(n, 0.0f), im0(n, 0.0f);
    double w2 = 0;
    for (int32_t i = 0; i < N; ++i) {
        const double wi = w ? double(w[i]) : 1.0;
        x[size_t(i)] = float(wi * part[size_t(i)]);
        w2 += wi * wi;
    }
    const int32_t h = platform::EoFFTInit(N, platform::kFFTForward);
    platform::EoFFTReal(h, x.data(), re.data(), im.data());
    platform::EoFFTClose(h);
    auto process = [&](float* r, float* i) {
        if (cs().sp.WhiteOn) WhitenBand(r, i, N);
        else engine_detail::bandFilterBins(r, i, N, false);
    };
    process(re.data(), im.data());
    process(re0.data(), im0.data());
    double e = 0;
    for (int32_t b = 0; b < N; ++b) {
        const double dr = double(re[size_t(b)]) - (added ? 0.0 : double(re0[size_t(b)]));
        const double di = double(im[size_t(b)]) - (added ? 0.0 : double(im0[size_t(b)]));
        e += dr * dr + di * di;
    }
    return e * N / w2; // the forward transform divides by N
}

// The six figures of the record as processed.
void processedFigures(const Parts& p, double* values) {
    const double Ps = processedPower(p.fundamental, false);
    double Ph = 0, largest = 0;
    for (const auto& h : p.harmonics) {
        const double power = processedPower(h, false);
        Ph += power;
        largest = std::max(largest, power);
    }
    double Po = 0;
    for (const auto& o : p.others) {
        const double power = processedPower(o, false);
        Po += power;
        largest = std::max(largest, power);
    }
    textbookFigures(Ps, Ph, processedPower(p.noise, true), Po, largest, values);
}

class ProcessedMeasureTest : public EngineTest {
protected:
    // Loads the record under `window` and computes it with the processing `on` switches on; the
    // six readouts against the processed record's figures.
    void check(const Parts& p, int window, const std::function<void()>& on) {
        const int n = int(p.trace.size());
        SCOPED_TRACE("window " + std::to_string(window));
        load(1, n, [&](int, int i) { return p.trace[size_t(i)]; }, window, double(n));
        cs().st.THDdB = 1;
        on();
        ASSERT_TRUE(compute(0));
        double want[kMeasureCount];
        processedFigures(p, want);
        const MeasureValues v = CalcAn();
        for (int i = 0; i < kMeasureCount; ++i) {
            ASSERT_TRUE(v[size_t(i)].has_value()) << "measure " << i << " reads N/A, rule "
                                                 << int(ReadoutsShown()[size_t(i)].why);
            EXPECT_NEAR(*v[size_t(i)], want[i], M(i) == M::ENOB ? 0.1 : 0.5) << "measure " << i;
        }
        cs().sp.BoxFilterOn = cs().sp.WhiteOn = kFalse;
    }
};

// The band filter passes 100 to 700 Hz: h2 stays, h3 goes, the noise is that of the band.
TEST_F(ProcessedMeasureTest, BandFilterWithEveryWindow) {
    const Parts p = partsOf(4096, 300.3, 70, {{2, -50}, {3, -60}}, 11);
    for (int window = 1; window <= 10; ++window)
        check(p, window, [] { ASSERT_EQ(ApplyBandFilter(100, 1, 700, 1), ToolSetup::Ok); });
}

// A sine 20 dB above the fundamental at bin 1, below the peak search: the band filter takes it
// away, and the record it leaves is measured.
TEST_F(ProcessedMeasureTest, BandFilterTakesALargerSineBelowThePeakSearch) {
    const Parts p = partsOf(4096, 300.3, 70, {{2, -60}}, 13, {{1.0, 20}});
    for (int window : {7, 4, 10})
        check(p, window, [] { ASSERT_EQ(ApplyBandFilter(100, 1, 700, 1), ToolSetup::Ok); });
}

// Average of eight locked traces through the band filter: its mean trace is fitted, and every
// readout is that of the mean trace as filtered, with every window.
TEST_F(ProcessedMeasureTest, AverageThroughTheBandFilter) {
    const int n = 4096, traces = 8;
    std::vector<Parts> stack;
    for (int t = 0; t < traces; ++t) stack.push_back(partsOf(n, 300.3, 70, {{2, -50}, {3, -60}}, 50 + uint64_t(t)));
    Parts mean = stack[0];
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (const Parts& p : stack) sum += p.noise[size_t(i)];
        mean.noise[size_t(i)] = sum / traces;
    }
    for (int window = 1; window <= 10; ++window) {
        SCOPED_TRACE("window " + std::to_string(window));
        load(traces, n, [&](int t, int i) { return stack[size_t(t)].trace[size_t(i)]; }, window, double(n));
        cs().st.THDdB = 1;
        cs().st.ModeFFT = FftMode::Average;
        cs().st.AverVal = traces;
        ASSERT_EQ(ApplyBandFilter(100, 1, 700, 1), ToolSetup::Ok);
        ASSERT_TRUE(compute(0));
        double want[kMeasureCount];
        processedFigures(mean, want);
        const MeasureValues v = CalcAn();
        for (int i = 0; i < kMeasureCount; ++i) {
            ASSERT_TRUE(v[size_t(i)].has_value()) << "measure " << i;
            EXPECT_NEAR(*v[size_t(i)], want[i], M(i) == M::ENOB ? 0.1 : 0.5) << "measure " << i;
        }
        BandFilterOff();
    }
}

// A band filter passing up to Nyquist, with h6 folding 0.09 bin below it: the harmonic and its
// mirror share their bins, and the windowed h6 holds less than A^2/2 at this phase.
// THD and SFDR count what the filtered trace holds of it.
TEST_F(ProcessedMeasureTest, BandFilterToNyquistWithAHarmonicBesideIt) {
    const Parts p = partsOf(1024, 426.6811, 100, {{2, -70}, {6, -55}}, 19);
    for (int window : {1, 3, 6})
        check(p, window, [] { ASSERT_EQ(ApplyBandFilter(100, 1, 512, 1), ToolSetup::Ok); });
}

// A band filter that takes every harmonic away (250 to 350 Hz around the fundamental at 300.3):
// what reaches the band of the harmonics is their windows' far leakage, which the band's noise
// hides, as it hides a -104 dBc spur there: THD and SFDR are not known. The noise readouts are
// those of the filtered trace.
TEST_F(ProcessedMeasureTest, BandFilterTakingEveryHarmonicAway) {
    const Parts p = partsOf(4096, 300.3, 80, {{2, -50}, {3, -60}}, 17, {{320.5, -104}});
    for (int window : {5, 10}) {
        SCOPED_TRACE("window " + std::to_string(window));
        load(1, 4096, [&](int, int i) { return p.trace[size_t(i)]; }, window, 4096.0);
        cs().st.THDdB = 1;
        ASSERT_EQ(ApplyBandFilter(250, 1, 350, 1), ToolSetup::Ok);
        ASSERT_TRUE(compute(0));
        double want[kMeasureCount];
        processedFigures(p, want);
        const Readouts r = ReadoutsShown();
        EXPECT_EQ(int(r[size_t(M::THD)].why), int(NotTold::ThdUnknown));
        EXPECT_EQ(int(r[size_t(M::SFDR)].why), int(NotTold::SfdrUnknown));
        for (M m : {M::SNR, M::SINAD, M::ENOB, M::THDN}) {
            ASSERT_TRUE(r[size_t(m)].value.has_value()) << "measure " << int(m) << " reads N/A, rule " << int(r[size_t(m)].why);
            EXPECT_NEAR(*r[size_t(m)].value, want[int(m)], m == M::ENOB ? 0.1 : 0.5) << "measure " << int(m);
        }
        BandFilterOff();
    }
}

// A low-pass band of 13 Hz around a fundamental 5.4 bins above DC, h3 on the band's edge: the
// columns of DC, the fundamental and h2's slot take a good part of the band's noise, which is
// added back as its mean and so is known only to about a fifth: SNR is not told (SINAD 0.9 dB off
// with Blackman, before), nor SINAD, THD+N and ENOB where the noise is most of what they divide by.
// Through flat top's main lobe h3 is most of it, and the noise's column share a twentieth: those
// are told. Passing 120 Hz, the band holds enough noise beside the columns: every readout is told.
TEST_F(ProcessedMeasureTest, NarrowBandWhoseNoiseTheColumnsTake) {
    const Parts p = partsOf(1024, 5.4283, 94.5, {{3, -60}, {5, -85}}, 23, {{453.2593, -40.7}});
    for (int window : {1, 5, 7}) {
        SCOPED_TRACE("window " + std::to_string(window));
        load(1, 1024, [&](int, int i) { return p.trace[size_t(i)]; }, window, 1024.0);
        cs().st.THDdB = 1;
        cs().st.YLinear = kTrue;
        ASSERT_EQ(ApplyBandFilter(0, 1, 13.3f, 1), ToolSetup::Ok);
        ASSERT_TRUE(compute(0));
        const Readouts r = ReadoutsShown();
        double want[kMeasureCount];
        processedFigures(p, want);
        EXPECT_EQ(int(r[size_t(M::SNR)].why), int(window == 5 ? NotTold::Told : NotTold::NoiseUntold));
        for (M m : {M::SNR, M::SINAD, M::ENOB, M::THDN}) {
            const Readout& x = r[size_t(m)];
            if (x.value) EXPECT_NEAR(*x.value, want[int(m)], m == M::ENOB ? 0.1 : 0.5) << "measure " << int(m);
            else EXPECT_EQ(int(x.why), int(NotTold::NoiseUntold)) << "measure " << int(m);
        }
        BandFilterOff();
        cs().st.YLinear = kFalse;
    }
    for (int window : {1, 5, 7})
        check(p, window, [] {
            cs().st.YLinear = kTrue;
            ASSERT_EQ(ApplyBandFilter(0, 1, 120, 1), ToolSetup::Ok);
        });
    cs().st.YLinear = kFalse;
}

// The whitening flattens 550 to 650 Hz, a band that holds h2: the band is noise at h2's level,
// h2 is gone, and h3 is the largest component left.
TEST_F(ProcessedMeasureTest, WhitenedBandHoldingH2WithEveryWindow) {
    const Parts p = partsOf(4096, 300.3, 80, {{2, -50}, {3, -60}}, 12);
    for (int window = 1; window <= 10; ++window)
        check(p, window, [] { ASSERT_EQ(ApplyWhitening(550, 1, 650, 1), ToolSetup::Ok); });
}

} // namespace
} // namespace tq::test
