#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <filesystem>
#include <random>

#include "EngineFixture.h"
#include "core/TraceGeometry.h"
#include "engine/TraceStep.h"

namespace tq::test {
namespace {

constexpr double kPi = 3.14159265358979;

TEST(EngineMath, Atan2Table) {
    const struct {
        double y, x, expect;
    } cases[] = {
        {0.0, 0.0, 0.0},
        {1.0, 0.0, 1.5707963267949},
        {-1.0, 0.0, -1.5707963267949},
        {0.0, -1.0, kPi},
        {-0.0, -1.0, kPi}, // negative real part, imaginary exactly 0: +180 degrees
        {-1e-9, -1.0, -kPi + 1e-9},
        {1.0, 1.0, std::atan(1.0)},
        {1.0, -1.0, std::atan(-1.0) + kPi},
        {5e-7, 5e-8, 1.5707963267949}, // x under the tolerance: by the sign of y
        {-5e-7, -5e-8, -1.5707963267949},
        {5e-8, 5e-8, 0.0},             // both under it
        {-5e-8, -5e-8, 0.0},
    };
    for (const auto& k : cases) EXPECT_DOUBLE_EQ(Atan2(k.y, k.x), k.expect) << k.y << "," << k.x;
}

TEST(EngineMath, Log10Table) {
    resetCommonSettings();
    cs().ds.FullScale = 32767.0f;
    EXPECT_EQ(Log10(0.0), -16383.5);
    EXPECT_EQ(Log10Window(0.0), 0.0);
    for (double x : {1.0, 10.0, 0.001, 2.0, 1e-30}) {
        EXPECT_NEAR(Log10(x), std::log10(x), 1e-14);
        EXPECT_EQ(Log10(x), Log10Window(x));
    }
    EXPECT_TRUE(std::isnan(Log10(-1.0)));
}

// The phases of a step are computed when something reads them, from the spectrum of that step:
// the engine's buffers may hold other data by then.
TEST_F(EngineTest, PhasesReadLaterAreThoseOfTheirStep) {
    load(4, 256, [](int t, int i) { return float(std::sin(0.05 * (t + 1) * i) + 0.01 * (i % 7)); }, 7);
    auto& c = cs();
    for (FftMode mode : {FftMode::SingleTrace, FftMode::Average}) {
        SCOPED_TRACE(int(mode));
        c.st.ModeFFT = mode;
        c.st.AverVal = 2;
        ASSERT_TRUE(compute(1));
        const std::vector<float> atTheStep = c.sp.SpPhase;
        ASSERT_TRUE(compute(0));
        ASSERT_TRUE(compute(1));
        EXPECT_TRUE(c.sp.SpPhase.waiting());   // nothing has read them yet
        c.ct.TracePos = 1 + 2 * 4 * 256;
        ASSERT_TRUE(LoadCurrentData());         // the transform buffers hold trace 2 now
        EXPECT_EQ(static_cast<const std::vector<float>&>(c.sp.SpPhase), atTheStep);
    }
}

TEST_F(EngineTest, ConstantTraceDoublesBinZero) {
    // Bin 0 is doubled like every other bin; a negative real part with an imaginary part of
    // exactly 0 has the phase +180, not -180.
    for (float a : {0.25f, -0.25f}) {
        load(1, 64, [&](int, int) { return a; });
        ASSERT_TRUE(compute(0));
        const auto& sp = cs().sp;
        EXPECT_FLOAT_EQ(sp.SpMag[0], 0.5f);
        for (int b = 1; b < 32; ++b) EXPECT_NEAR(sp.SpMag[size_t(b)], 0.0f, 1e-7) << b;
        EXPECT_EQ(sp.SpPhase[1], a > 0 ? 0.0f : 180.0f); // index 1 holds bin 0
    }
}

TEST_F(EngineTest, FullScaleSineAtBinCentreReadsZeroDbUnderHann) {
    const int n = 1024, k = 100;
    const float fs = 32767.0f;
    load(1, n, [&](int, int i) { return fs * float(std::sin(2 * M_PI * k * i / n)); }, 7, 1024.0, fs);
    ASSERT_TRUE(compute(0));
    const auto& sp = cs().sp;
    EXPECT_NEAR(sp.SpMag[k], fs, fs * 2e-3);
    EXPECT_NEAR(sp.SpDisplay[k], 0.0f, 0.02f);
    EXPECT_EQ(sp.PeakBin, k);
    EXPECT_NEAR(sp.PeakdB, 0.0, 0.02);
    EXPECT_DOUBLE_EQ(sp.PeakFreq, 100.0);
}

// Magnitudes and phases against a plain DFT of the windowed trace, for a random trace, a
// length that is not a power of two, and every window.
TEST_F(EngineTest, MagnitudeAndPhaseMatchPlainDft) {
    std::mt19937 rng(3);
    std::normal_distribution<float> g(0.0f, 100.0f);
    std::vector<float> samples(510);
    for (float& s : samples) s = g(rng);
    for (int window = 1; window <= 10; ++window) {
        SCOPED_TRACE(window);
        load(1, 510, [&](int, int i) { return samples[size_t(i)]; }, window, 1000.0, 1000.0f);
        cs().st.YLinear = kTrue;
        ASSERT_TRUE(compute(0));
        std::vector<double> x(510);
        for (int i = 0; i < 510; ++i) x[size_t(i)] = double(samples[size_t(i)] * WindowWeight(WindowFunction(window), 510, i + 1, 1));
        const auto X = plainDft(x);
        const auto& sp = cs().sp;
        ASSERT_EQ(sp.NoBins, 255);
        for (int b = 0; b < 255; ++b) {
            const double mag = 2.0 * std::abs(X[size_t(b)]) / double(WindowGain(WindowFunction(window)));
            EXPECT_NEAR(sp.SpMag[size_t(b)], mag, 1e-3) << b;
            EXPECT_EQ(sp.SpDisplay[size_t(b)], sp.SpMag[size_t(b)]);
            if (std::abs(X[size_t(b)]) > 0.05) {
                const double deg = std::arg(X[size_t(b)]) * 180.0 / M_PI;
                double d = std::fabs(sp.SpPhase[size_t(b) + 1] - deg);
                EXPECT_LT(std::min(d, 360.0 - d), 0.05) << b;
            }
        }
    }
}

// The magnitudes of a trace step against those of the exact transform of the same weighted
// single-precision samples, in double precision: every bin within the transform's precision
// bound (log2(N) roundings of single precision, 2^-24 each, of the root of the summed squares of
// the exact bins, times 2/WinGain as the magnitude scales it) and the rounding of the magnitude
// to single precision.
TEST_F(EngineTest, MagnitudesAgreeWithTheExactTransformWithinSinglePrecision) {
    for (int n : {510, 512, 4096}) {
        SCOPED_TRACE(n);
        std::mt19937 rng(static_cast<uint32_t>(n));
        std::normal_distribution<float> g(0.0f, 3000.0f);
        std::vector<float> samples(static_cast<size_t>(n));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 8000.0f * float(std::sin(0.2 * double(i))) + g(rng);
        const int hann = 7;
        load(1, n, [&](int, int i) { return samples[size_t(i)]; }, hann, 8000.0, 1000.0f);
        ASSERT_TRUE(compute(0));
        std::vector<std::complex<double>> root(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) root[size_t(j)] = std::polar(1.0, -2.0 * M_PI * j / n);
        std::vector<double> x(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) x[size_t(i)] = double(samples[size_t(i)] * WindowWeight(WindowFunction(hann), n, i + 1, 1));
        std::vector<double> exact(static_cast<size_t>(n / 2));
        double size = 0;
        for (int k = 0; k < n; ++k) {
            std::complex<double> s = 0;
            for (int j = 0; j < n; ++j) s += x[size_t(j)] * root[size_t((int64_t(k) * j) % n)];
            s /= double(n);
            size += std::norm(s);
            if (k < n / 2) exact[size_t(k)] = 2.0 * std::abs(s) / double(cs().sp.WinGain);
        }
        const double eps = std::ldexp(1.0, -24);
        const double bound = std::log2(double(n)) * eps * std::sqrt(size) * 2.0 / double(cs().sp.WinGain);
        const auto& mag = cs().sp.SpMag;
        for (int b = 0; b < n / 2; ++b)
            EXPECT_LE(std::fabs(double(mag[size_t(b)]) - exact[size_t(b)]), bound + eps * exact[size_t(b)]) << b;
    }
}

TEST_F(EngineTest, TracePositionsAndTheEndOfTheWorkFile) {
    load(3, 16, [](int t, int i) { return float(100 * t + i); });
    auto& c = cs();
    c.ct.TracePos = -1; // reads trace 0
    ASSERT_TRUE(Recompute(StepKind::None));
    EXPECT_EQ(c.ct.TracePos, 1);
    EXPECT_EQ(c.sp.TimeData[5], 5.0f);

    ASSERT_TRUE(compute(2)); // the last trace is read whole
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c.sp.TimeData[size_t(i)], float(200 + i));
    ASSERT_TRUE(LoadCurrentData()); // the unweighted trace, first sample at position 1
    EXPECT_EQ(engineBuffers().FFTBuf[1], 200.0f);
    EXPECT_EQ(engineBuffers().FFTBuf[16], 215.0f);

    c.ct.TracePos = 1 + 2 * 64 + 8 * 4; // half of it lies past the end: those samples read 0
    ASSERT_TRUE(Recompute(StepKind::None));
    EXPECT_EQ(c.sp.TimeData[7], 215.0f);
    EXPECT_EQ(c.sp.TimeData[8], 0.0f);

    c.ct.TracePos = 1'000'000'000'000LL; // wholly past the end
    ASSERT_TRUE(Recompute(StepKind::None));
    EXPECT_EQ(c.sp.TimeData[0], 0.0f);
    EXPECT_EQ(c.sp.SpMag[0], 0.0f);
}

TEST_F(EngineTest, WorkFileMissingOrReplaced) {
    load(2, 16, [](int t, int) { return float(t + 1); });
    ASSERT_TRUE(compute(1));
    EXPECT_EQ(cs().sp.TimeData[0], 2.0f);
    // The next data set writes a new work file under the same name: it is read, not the old one.
    std::filesystem::remove(cs().ds.CurTempFile);
    writeWorkFile(cs().ds.CurTempFile, 2, 16, [](int t, int) { return float(10 * (t + 1)); });
    ASSERT_TRUE(compute(1));
    EXPECT_EQ(cs().sp.TimeData[0], 20.0f);
    // ... and so is one renamed over it.
    writeWorkFile(cs().ds.CurTempFile + ".new", 2, 16, [](int t, int) { return float(30 * (t + 1)); });
    std::filesystem::rename(cs().ds.CurTempFile + ".new", cs().ds.CurTempFile);
    ASSERT_TRUE(compute(1));
    EXPECT_EQ(cs().sp.TimeData[0], 60.0f);

    KillTempFile(cs().ds.CurTempFile);
    EXPECT_FALSE(compute(0));
    EXPECT_EQ(cs().sp.SpMag.size(), 33u); // the arrays stay sized
    EXPECT_EQ(cs().sp.TimeData.size(), 17u);
}

TEST_F(EngineTest, WinGainIsNeverZero) {
    load(1, 64, [](int, int) { return 1.0f; }, 7);
    for (int code : {0, 11}) {
        cs().st.FFT_Window = static_cast<WindowFunction>(code);
        cs().sp.WinGain = 0.0f;
        ASSERT_TRUE(compute(0));
        EXPECT_EQ(cs().sp.WinGain, 1.0f);
        EXPECT_FLOAT_EQ(cs().sp.SpMag[0], 2.0f); // unweighted, gain 1
    }
    cs().st.FFT_Window = WindowFunction::Hann; // a valid code whose gain was never set takes the table's gain
    cs().sp.WinGain = 0.0f;
    ASSERT_TRUE(compute(0));
    EXPECT_EQ(cs().sp.WinGain, 0.5f);
}

TEST_F(EngineTest, GainScalesTheTimeTraceOnly) {
    load(2, 256, [](int t, int i) { return float((t + 1) * std::sin(2 * M_PI * 8 * i / 256)); }, 7);
    ASSERT_TRUE(compute(1));
    const auto mag = cs().sp.SpMag;
    const auto time = cs().sp.TimeData;
    const double peak = cs().sp.PeakdB;
    auto& sp = cs().sp;
    sp.GainOn = kTrue;
    sp.GainFactor = 10.0f;
    sp.TimeData2.assign(257, 1.0f); // an old entering row: not refilled, so never scaled again
    sp.ScrollBack = kTrue;
    sp.TimeScrollBack = kTrue;
    sp.TimeBottenTrace = 0;
    ASSERT_TRUE(compute(1));
    for (int i = 0; i < 256; ++i) EXPECT_EQ(sp.TimeData[size_t(i)], 10.0f * time[size_t(i)]);
    EXPECT_EQ(sp.SpMag, mag);
    EXPECT_EQ(sp.PeakdB, peak);
    EXPECT_EQ(sp.TimeData2, std::vector<float>(257, 1.0f));
}

// The band filter: a tone in the pass band keeps its amplitude in the time trace and its bin,
// a tone in the stop band is gone, and the taper weights follow the angle steps.
TEST_F(EngineTest, BandFilterPassesTheBandAsARealFilter) {
    const int n = 1024;
    // Bin width 1 Hz: tones at 100 Hz (pass) and 300 Hz (stop).
    load(1, n, [&](int, int i) {
        return float(std::sin(2 * M_PI * 100 * i / n) + 0.5 * std::sin(2 * M_PI * 300 * i / n));
    }, 10, 1024.0);
    ASSERT_TRUE(compute(0));
    const auto unfiltered = cs().sp.SpMag;
    auto& sp = cs().sp;
    sp.BoxFilterOn = kTrue;
    sp.FilterBinWidth = 1.0f;
    sp.FilterHP = 50.0f;
    sp.FilterLP = 200.0f;
    sp.HPEdge = 50.0f / 1.05f;
    sp.LPEdge = 210.0f;
    sp.HPBin = 50.0f;
    sp.LPBin = 200.0f;
    sp.HPEdgeBin = 47;
    sp.LPEdgeBin = 210;
    sp.HPStep = 30;
    sp.LPStep = 9;
    ASSERT_TRUE(compute(0));
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(sp.TimeData[size_t(i)], std::sin(2 * M_PI * 100 * i / n), 1e-4) << i;
    EXPECT_NEAR(sp.SpMag[100], 1.0f, 1e-5);
    EXPECT_NEAR(sp.SpMag[300], 0.0f, 1e-5);
    for (int b = n / 2 + 1; b < n; ++b) ASSERT_EQ(sp.SpMag[size_t(b)], 0.0f) << b;

    // Taper weights on a flat spectrum (an impulse): lower from 180 degrees, upper from 90.
    load(1, n, [&](int, int i) { return i == 0 ? 1.0f : 0.0f; }, 10, 1024.0);
    ASSERT_TRUE(compute(0));
    const double flat = 2.0 / n; // every bin of a unit impulse
    const struct {
        int bin;
        double deg;
    } weights[] = {{47, 180}, {48, 150}, {49, 120}, {50, 90}, {51, 1e9}, {200, 90}, {201, 81}, {210, 0}, {211, -1e9}};
    for (const auto& w : weights) {
        const double expect = w.deg > 1e8 ? 1.0 : w.deg < -1e8 ? 0.0 : std::fabs(std::sin(w.deg * kPi / 180.0));
        // Bins 47 and 211 lie in the stop band anyway.
        const double got = sp.SpMag[size_t(w.bin)] / flat;
        EXPECT_NEAR(got, w.bin == 47 ? 0.0 : expect, 1e-5) << w.bin;
    }
    EXPECT_NEAR(sp.SpMag[46], 0.0f, 1e-7);
}

TEST_F(EngineTest, BandFilterBinsOfALongerTransformAreClamped) {
    load(1, 64, [](int, int i) { return float(i % 5); }, 7, 64.0);
    auto& sp = cs().sp;
    sp.BoxFilterOn = kTrue;
    sp.FilterBinWidth = 1.0f;
    sp.HPEdge = 1.0f;
    sp.LPEdge = 5000.0f;
    sp.HPEdgeBin = -3;
    sp.HPBin = 4000.0f; // set for a transform of 8192
    sp.LPBin = 3000.0f;
    sp.LPEdgeBin = 5000;
    sp.HPStep = 1;
    sp.LPStep = 1;
    EXPECT_TRUE(compute(0));
    for (float v : sp.TimeData) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(EngineTest, PeakHoldAcrossTraces) {
    // Trace t: a tone at bin 10 + t of amplitude 1/(t+1), and all traces share a tone at bin 40.
    load(4, 256, [](int t, int i) {
        return float(std::sin(2 * M_PI * (10 + t) * i / 256) / (t + 1) + 0.1 * std::sin(2 * M_PI * 40 * i / 256));
    }, 7, 256.0);
    cs().st.ModeFFT = FftMode::PeakHold;
    cs().st.YLinear = kTrue;
    for (int t = 0; t < 4; ++t) ASSERT_TRUE(compute(t));
    const auto& sp = cs().sp;
    for (int t = 0; t < 4; ++t) EXPECT_NEAR(sp.SpMag[size_t(10 + t)], 1.0 / (t + 1), 5e-3) << t;
    EXPECT_EQ(sp.PeakBin, 10);
    const auto held = sp.PeakHold;
    ASSERT_TRUE(compute(3)); // a quieter trace again: nothing falls
    EXPECT_EQ(sp.PeakHold, held);
    EXPECT_EQ(sp.HoldBins, 128);
}

TEST_F(EngineTest, AverageGroups) {
    // Trace t holds the value t + 1 in every sample; 18 traces.
    const int traces = 18;
    const struct {
        int aver, pos;
        float mean;
    } cases[] = {
        {4, 3, (13 + 14 + 15 + 16) / 4.0f}, // traces 12 .. 15; trace 16 is not read
        {1, 5, 6.0f},                       // the single trace 5
        {0, 5, 6.0f},                       // AverVal below 1 acts as 1
        {10, 1, (11 + 12 + 13 + 14 + 15 + 16 + 17 + 18) / 8.0f}, // traces 10 .. 17 exist
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.aver * 100 + k.pos);
        load(traces, 32, [](int t, int) { return float(t + 1); });
        cs().st.ModeFFT = FftMode::Average;
        cs().st.AverVal = int16_t(k.aver);
        cs().ct.TraceStep = int16_t(std::max(k.aver, 1));
        cs().ct.CurTrace = k.pos;
        ASSERT_TRUE(Recompute(StepKind::None));
        EXPECT_FLOAT_EQ(cs().sp.TimeData[0], k.mean);
        EXPECT_FLOAT_EQ(cs().sp.SpMag[0], 2 * k.mean);
        const int64_t last = int64_t(k.pos + 1) * std::max(k.aver, 1) - 1; // the group's last trace
        EXPECT_EQ(cs().ct.TracePos, 1 + 4 * 32 * last);
    }
    // +x, -x, +x, -x average to zero.
    load(4, 64, [](int t, int i) { return float((t % 2 ? -1 : 1) * std::sin(0.3 * i)); });
    cs().st.ModeFFT = FftMode::Average;
    cs().st.AverVal = 4;
    cs().ct.TraceStep = 4;
    ASSERT_TRUE(Recompute(StepKind::None));
    for (int b = 0; b < 32; ++b) EXPECT_EQ(cs().sp.SpMag[size_t(b)], 0.0f);
}

// Data sets of fewer traces than an Average group, through the trace stepping: every display
// mode has position 0, every position reads traces that exist, and the spectrum there is the
// one trace or, in Average mode, the mean of the traces present.
TEST_F(EngineTest, FewerTracesThanAGroupInEveryMode) {
    constexpr int aver = 8;
    for (int traces : {1, 2, aver - 1})
        for (int mode = 1; mode <= 4; ++mode) {
            SCOPED_TRACE(testing::Message() << traces << " traces, mode " << mode);
            // Trace t: a tone at bin 8 of amplitude t + 1.
            load(traces, 64, [](int t, int i) { return float((t + 1) * std::cos(2 * kPi * 8 * i / 64)); }, 10,
                 64.0, 16.0f);
            cs().st.ModeFFT = static_cast<FftMode>(mode);
            cs().st.AverVal = aver;
            cs().sp.PeakHold.clear();   // as a load leaves it
            BigFile();
            const CurrentTrace& ct = cs().ct;
            ASSERT_GE(ct.ScrollMax, 0);
            EXPECT_LT(int64_t{ct.ScrollMax} * ct.TraceStep, traces);
            for (int p = 0; p <= ct.ScrollMax; ++p) {
                ASSERT_TRUE(compute(p));
                const double amp = mode == 4 ? (traces + 1) / 2.0 : p + 1.0;
                const auto& sp = cs().sp;
                EXPECT_NEAR(sp.SpMag[8], amp, 1e-4) << p;
                EXPECT_EQ(sp.PeakBin, 8) << p;
                EXPECT_NEAR(sp.PeakdB, 20 * std::log10(amp / 16.0), 1e-3) << p;
            }
        }
}

// While both waterfalls scroll backwards, each entering trace gets its own buffers.
TEST_F(EngineTest, EnteringTracesOfBothWaterfalls) {
    load(8, 128, [](int t, int i) { return float((t + 1) * std::cos(2 * M_PI * (t + 1) * i / 128)); }, 10);
    auto& sp = cs().sp;
    sp.ScrollBack = kTrue;
    sp.BottenScan = 5;
    sp.BottenTrace = 2;       // frequency waterfall: trace 2, tone at bin 3 of amplitude 3
    sp.TimeScrollBack = kTrue;
    sp.TimeBottenTrace = 6;   // time waterfall: trace 6
    sp.GainOn = kTrue;
    sp.GainFactor = 2.0f;
    ASSERT_TRUE(compute(4));
    EXPECT_NEAR(sp.SpMag[5], 5.0f, 1e-4);
    EXPECT_NEAR(sp.SpMag2[3], 3.0f, 1e-4);
    EXPECT_NEAR(sp.SpMag2[7], 0.0f, 1e-4);
    EXPECT_NEAR(sp.SpDisplay2[3], 20 * std::log10(3.0), 1e-3);
    EXPECT_EQ(sp.TimeData2[0], 2.0f * 7.0f); // refilled this run, so the gain applies
    EXPECT_EQ(sp.TimeData[0], 2.0f * 5.0f);
    EXPECT_EQ(sp.BottenTracePos, 1 + 4 * 128 * 6);
    ASSERT_EQ(sp.DrawAmp2.size(), sp.DrawAmp.size());

    // Average mode with the time waterfall's group pending: the current spectrum is the single
    // trace, and TimeData2 the mean of the entering group.
    cs().st.ModeFFT = FftMode::Average;
    cs().st.AverVal = 2;
    sp.GainOn = 0;
    sp.TimeBottenTrace = 2; // group 2: traces 2 and 3
    ASSERT_TRUE(compute(1));
    EXPECT_EQ(sp.TimeData[0], 2.0f);
    EXPECT_EQ(sp.TimeData2[0], (3.0f + 4.0f) / 2);
    EXPECT_EQ(sp.TimeBottenTrace, 0);
}

TEST_F(EngineTest, AllDisplayModesWithFilterAndGain) {
    // Trace t: a tone at bin 20 + 4t.
    load(6, 256, [](int t, int i) { return float(std::sin(2 * M_PI * (20 + 4 * t) * i / 256)); }, 7, 256.0);
    auto& sp = cs().sp;
    for (int mode = 1; mode <= 4; ++mode)
        for (int filter = 0; filter < 2; ++filter) {
            std::vector<float> plain;
            for (int gain = 0; gain < 2; ++gain) {
                SCOPED_TRACE(mode * 100 + filter * 10 + gain);
                cs().st.ModeFFT = static_cast<FftMode>(mode);
                cs().st.AverVal = 2;
                cs().ct.TraceStep = int16_t(mode == 4 ? 2 : 1);
                sp.BoxFilterOn = filter ? kTrue : kFalse;
                sp.FilterBinWidth = 1.0f;
                sp.HPEdge = 5.0f;
                sp.LPEdge = 100.0f;
                sp.HPEdgeBin = 5;
                sp.HPBin = 10.0f;
                sp.LPBin = 90.0f;
                sp.LPEdgeBin = 100;
                sp.HPStep = 18;
                sp.LPStep = 9;
                sp.GainOn = gain ? kTrue : kFalse;
                sp.GainFactor = 4.0f;
                SetFFTRes();
                ASSERT_TRUE(compute(1));
                // Average: traces 2 and 3, tones at bins 28 and 32 of half amplitude.
                for (int bin : mode == 4 ? std::vector<int>{28, 32} : std::vector<int>{24}) {
                    EXPECT_NEAR(sp.SpMag[size_t(bin)], mode == 4 ? 0.5f : 1.0f, 0.01f);
                    EXPECT_NEAR(sp.SpDisplay[size_t(bin)], mode == 4 ? -6.02f : 0.0f, 0.1f);
                }
                EXPECT_EQ(sp.PeakBin, std::max_element(sp.SpMag.begin(), sp.SpMag.begin() + 128) - sp.SpMag.begin());
                EXPECT_EQ(sp.DrawCount, 127);
                EXPECT_EQ(sp.SpDisplay.size(), 129u);
                if (!gain) plain = sp.TimeData;
                else
                    for (int i = 0; i < 256; ++i) ASSERT_EQ(sp.TimeData[size_t(i)], 4.0f * plain[size_t(i)]) << i;
            }
        }
}

} // namespace
} // namespace tq::test
