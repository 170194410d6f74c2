// A trace read short of the transform length and padded with zeros: the window spans the
// samples read, the padding stays zero, and the gain follows the samples the window covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "EngineFixture.h"
#include "engine/Measurements.h"
#include "engine/TimeRows.h"

namespace tq::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kN = 4096;     // transform length
constexpr int kM = 2500;     // samples read: a waveform sheet of 2500 points
constexpr int kBin = 300;    // the tone's bin (a rate of kN Hz makes a bin 1 Hz wide)

// A 0.5 V sine on bin kBin over the first m samples, zeros after them.
float paddedSine(int i, int m) {
    return i < m ? static_cast<float>(0.5 * std::sin(kTwoPi * kBin * i / kN)) : 0.0f;
}

double levelDbOf(float magnitude) { return 20.0 * std::log10(double(magnitude)); }

// The highest level of the bins at least `away` bins from the tone, relative to the tone.
double farLevelDbc(const std::vector<float>& mag, int bins, int away) {
    float far = 0.0f;
    for (int b = 3; b < bins; ++b)
        if (std::abs(b - kBin) >= away) far = std::max(far, mag[size_t(b)]);
    return levelDbOf(far) - levelDbOf(mag[size_t(kBin)]);
}

class PaddingTest : public EngineTest {
protected:
    void loadPadded(int window, int read = kM, const TraceGen& gen = {}) {
        load(2, kN, gen ? gen : [read](int, int i) { return paddedSine(i, read); }, window, double(kN));
        cs().ds.SamplesRead = read;
    }
};

// Every window: the tone reads its level (-6.02 dBFS for 0.5 V on a full scale of 1 V) within
// 0.1 dB, and the bins away from the tone lie as far below it as the window's own leakage over
// 2500 samples goes. A window spanning the padding reads the tone 1.4 to 4.3 dB low and ends
// the samples read in a step whose leakage stands about 33 dB below the tone, whatever the
// window.
TEST_F(PaddingTest, ThePaddedSineReadsItsLevelAndNoStep) {
    const struct {
        int window;
        double farDbc;   // the highest level 20 bins or more from the tone, at most
    } cases[] = {
        {1, -82},    // Blackman
        {3, -66},    // Blackman-Exact (its ends are not quite 0)
        {4, -100},   // Blackman-Harris
        {5, -46},    // Flat top (its ends are -0.04)
        {6, -61},    // Gaussian (its ends are 0.011)
        {7, -75},    // Hann
        {8, -46},    // Hamming (its ends are 0.077)
        {10, 999},   // Uniform: the samples read are the window; only the level is checked
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("window " + std::to_string(k.window));
        loadPadded(k.window);
        ASSERT_TRUE(compute(0));
        const std::vector<float>& mag = cs().sp.SpMag;
        EXPECT_NEAR(levelDbOf(mag[size_t(kBin)]), 20.0 * std::log10(0.5), 0.1);
        EXPECT_EQ(cs().sp.PeakBin, kBin);
        if (k.farDbc < 0) {
            EXPECT_LT(farLevelDbc(mag, cs().sp.NoBins, 20), k.farDbc);
        }
    }
}

// The same data with the whole trace taken as read (SamplesRead 0) is windowed over the
// padding as before: the step's leakage is there, which the padded window removes.
TEST_F(PaddingTest, TheWholeTraceWindowedOverThePaddingShowsTheStep) {
    loadPadded(7);
    cs().ds.SamplesRead = 0;
    ASSERT_TRUE(compute(0));
    EXPECT_GT(farLevelDbc(cs().sp.SpMag, cs().sp.NoBins, 20), -50.0);
    cs().ds.SamplesRead = kM;
    ASSERT_TRUE(compute(0));
    EXPECT_LT(farLevelDbc(cs().sp.SpMag, cs().sp.NoBins, 20), -75.0);
}

// Every road that windows a trace weighs it alike: the single trace, the Average mode's mean,
// the time copy for the O-scope, the time waterfall's rows and its cursor trace. A weight
// beyond the samples read is 0; within them it is the window of the samples read.
TEST_F(PaddingTest, EveryRoadWindowsTheSamplesRead) {
    const int hann = 7;
    loadPadded(hann);
    auto& c = cs();
    c.st.TimeWindowed = 1;
    ASSERT_TRUE(compute(0));
    const std::vector<float> single = c.sp.SpMag;
    const std::vector<float> time(c.sp.TimeData.begin(), c.sp.TimeData.begin() + kN);
    for (int i = 0; i < kN; ++i) {
        const float w = i < kM ? WindowWeight(WindowFunction::Hann, kM, i + 1, 1) : 0.0f;
        ASSERT_EQ(time[size_t(i)], paddedSine(i, kM) * w) << i;
    }

    // Average mode: the mean of two equal traces is the trace.
    c.st.ModeFFT = FftMode::Average;
    c.st.AverVal = 2;
    c.ct.TraceStep = 2;
    ASSERT_TRUE(compute(0));
    for (int b = 0; b < c.sp.NoBins; ++b) ASSERT_EQ(c.sp.SpMag[size_t(b)], single[size_t(b)]) << b;
    c.st.ModeFFT = FftMode::SingleTrace;
    c.ct.TraceStep = 1;

    // The time waterfall's rows.
    std::vector<float> row;
    ASSERT_TRUE(TimeSamplesAt(0, row));
    ASSERT_EQ(row.size(), size_t(kN));
    for (int i = 0; i < kN; ++i) ASSERT_EQ(row[size_t(i)], time[size_t(i)]) << i;

    // The time waterfall's cursor trace (sample 0 at position 0).
    EngineBuffers& eb = engineBuffers();
    eb.CursorTrace.assign(size_t(kN), 0.0f);
    for (int i = 0; i < kN; ++i) eb.CursorTrace[size_t(i)] = paddedSine(i, kM);
    WindowBScanTime();
    for (int i = 0; i < kN; ++i) {
        const float w = i < kM ? WindowWeight(WindowFunction::Hann, kM, i, 0) : 0.0f;
        ASSERT_EQ(eb.CursorTrace[size_t(i)], paddedSine(i, kM) * w) << i;
    }
}

// A data set read whole keeps the window of N and the table's gain, whatever SamplesRead says
// at or above N.
TEST_F(PaddingTest, ATraceReadWholeIsWeightedAsBefore) {
    for (int read : {0, kN, kN + 1}) {
        SCOPED_TRACE(read);
        load(1, kN, [](int, int i) { return paddedSine(i, kN); }, 7, double(kN));
        ASSERT_TRUE(compute(0));
        const std::vector<float> before = cs().sp.SpMag;
        cs().ds.SamplesRead = read;
        ASSERT_TRUE(compute(0));
        EXPECT_EQ(cs().sp.SpMag, before);
        EXPECT_EQ(engine_detail::spectrumGain(), double(cs().sp.WinGain));
    }
}

// The SNR of a padded noisy sine against the SNR of the samples read, worked out from the sine
// and the noise that were added: the window of the samples read leaves the noise floor where
// those samples put it. The measurements read the spectrum with the shape of that window (its
// main lobe and noise bandwidth in bins of the padded length).
TEST_F(PaddingTest, TheSnrOfAPaddedSineIsThatOfTheSamplesRead) {
    for (int window : {7, 4}) {
        for (double sigma : {5e-5, 5e-4, 5e-3}) {
            SCOPED_TRACE(std::to_string(window) + " " + std::to_string(sigma));
            std::mt19937 gen(12345);
            std::normal_distribution<double> noise(0.0, sigma);
            std::vector<float> trace(size_t(kN), 0.0f);
            double noisePower = 0.0;
            for (int i = 0; i < kM; ++i) {
                const double e = noise(gen);
                noisePower += e * e;
                trace[size_t(i)] = static_cast<float>(0.5 * std::sin(kTwoPi * 300.3 * i / kN) + e);
            }
            noisePower /= kM;
            const double expected = 10.0 * std::log10(0.5 * 0.5 / 2.0 / noisePower);
            loadPadded(window, kM, [&](int, int i) { return trace[size_t(i)]; });
            cs().st.THDdB = 1;
            ASSERT_TRUE(compute(0));
            const auto& sp = cs().sp;
            const WindowShape shape = ShapeOfSpectrumWindow();
            EXPECT_EQ(shape.n, kN);
            const MeasureValues v = CalcAn(sp.SpMag, sp.HoldBins, sp.PeakBin, shape, 1);
            ASSERT_TRUE(v[size_t(Measure::SNR)].has_value());
            EXPECT_NEAR(*v[size_t(Measure::SNR)], expected, 0.5);
            // The readout as shown: the fit of the samples read in the single-trace modes, the
            // spans over the padded window's shape in Average.
            for (FftMode mode : {FftMode::SingleTrace, FftMode::Average}) {
                cs().st.ModeFFT = mode;
                const MeasureValues shown = CalcAn();
                ASSERT_TRUE(shown[size_t(Measure::SNR)].has_value());
                EXPECT_NEAR(*shown[size_t(Measure::SNR)], expected, 0.5);
            }
            cs().st.ModeFFT = FftMode::SingleTrace;
        }
    }
}

// A trace read whole has the shape of the window of N.
TEST_F(PaddingTest, AWholeTraceHasTheShapeOfItsWindow) {
    loadPadded(7);
    cs().ds.SamplesRead = 0;
    const WindowShape whole = ShapeOfSpectrumWindow(), n = ShapeOfWindow(WindowFunction::Hann, kN);
    EXPECT_EQ(whole.weights, n.weights);
    EXPECT_EQ(whole.enbw, n.enbw);
    EXPECT_EQ(whole.lobe, n.lobe);
    cs().ds.SamplesRead = kM;
    const WindowShape padded = ShapeOfSpectrumWindow();
    EXPECT_EQ(padded.lobe, 4);   // 2 bins of 2500 samples are 3.3 bins of 4096
    EXPECT_NEAR(padded.enbw, 1.5 * kN / kM, 0.01);
    ASSERT_EQ(padded.weights->size(), size_t(kN));
    EXPECT_EQ((*padded.weights)[size_t(kM)], 0.0);
}

} // namespace
} // namespace tq::test
