#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>

#include "EngineFixture.h"
#include "engine/EngineInternal.h"
#include "core/Parallel.h"
#include "engine/SpectrumTools.h"

namespace tq::test {
namespace {

// ---- Band filter -------------------------------------------------------------------------

TEST(BandFilter, UnitFactors) {
    EXPECT_EQ(UnitFactor("Hz"), 1.0);
    EXPECT_EQ(UnitFactor("kHz"), 1e3);
    EXPECT_EQ(UnitFactor("MHz"), 1e6);
    EXPECT_EQ(UnitFactor("GHz"), 0.0);
}

// Bin width 10 Hz (2048 samples, MaxFreq 10240 Hz).
TEST(BandFilter, ParametersFromThePassBand) {
    const float inf = INFINITY;
    const struct {
        float hp;
        double hpF;
        float lp;
        double lpF;
        float filterHP, hpEdge, hpBin;
        int32_t hpEdgeBin, hpStep;
        float filterLP, lpEdge, lpBin;
        int32_t lpEdgeBin, lpStep;
    } cases[] = {
        {1000, 1, 2000, 1, 1000, 1000 / 1.05f, 100, 95, 18, 2000, 2100, 200, 210, 9},
        // HP 0 in any unit is one bin width.
        {0, 1e3, 2000, 1, 10, 10 / 1.05f, 1, 0, 90, 2000, 2100, 200, 210, 9},
        {-5, 1, 2000, 1, 10, 10 / 1.05f, 1, 0, 90, 2000, 2100, 200, 210, 9},
        {1, 1e3, 5, 1e3, 1000, 1000 / 1.05f, 100, 95, 18, 5000, 5250, 500, 525, 4},
        // LP at or above MaxFreq: clipped, no upper taper (a plain high-pass).
        {1000, 1, 20, 1e3, 1000, 1000 / 1.05f, 100, 95, 18, 10240, 10240, 1024, 1024, 0},
        {1000, 1, inf, 1, 1000, 1000 / 1.05f, 100, 95, 18, 10240, 10240, 1024, 1024, 0},
        // LP a whole number of bins below 20 bins: 1.05 x LP truncates back; no width.
        {10, 1, 100, 1, 10, 10 / 1.05f, 1, 0, 90, 100, 105, 10, 10, 0},
        // LP half a bin: the edge truncates below it; negative width.
        {10, 1, 5, 1, 10, 10 / 1.05f, 1, 0, 90, 5, 5.25f, 0.5f, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.hp << " " << k.lp);
        BandFilterParams p;
        ASSERT_EQ(BandFilterSetup(k.hp, k.hpF, k.lp, k.lpF, 10240.0f, 2048, p), ToolSetup::Ok);
        EXPECT_EQ(p.FilterBinWidth, 10.0f);
        EXPECT_FLOAT_EQ(p.FilterHP, k.filterHP);
        EXPECT_FLOAT_EQ(p.HPEdge, k.hpEdge);
        EXPECT_FLOAT_EQ(p.HPBin, k.hpBin);
        EXPECT_EQ(p.HPEdgeBin, k.hpEdgeBin);
        EXPECT_EQ(p.HPStep, k.hpStep);
        EXPECT_FLOAT_EQ(p.FilterLP, k.filterLP);
        EXPECT_FLOAT_EQ(p.LPEdge, k.lpEdge);
        EXPECT_FLOAT_EQ(p.LPBin, k.lpBin);
        EXPECT_EQ(p.LPEdgeBin, k.lpEdgeBin);
        EXPECT_EQ(p.LPStep, k.lpStep);
    }

    const struct {
        float hp;
        double hpF;
        float lp;
        double lpF;
        float maxFreq;
        ToolSetup r;
    } refused[] = {
        {3e38f, 1e6, 2000, 1, 10240, ToolSetup::BadLow},   // beyond single precision
        {1e12f, 1, 2000, 1, 10240, ToolSetup::BadLow},     // beyond every 32-bit bin
        {1000, 0, 2000, 1, 10240, ToolSetup::BadLow},      // no unit
        {1000, 1, -1e12f, 1, 10240, ToolSetup::BadHigh},
        {1000, 1, -3e38f, 1e3, 10240, ToolSetup::BadHigh},
        {1000, 1, NAN, 1, 10240, ToolSetup::BadHigh},
        {1000, 1, 2000, 1, 0, ToolSetup::NoSpectrum},
    };
    for (const auto& k : refused) {
        BandFilterParams p;
        p.HPStep = 77;
        EXPECT_EQ(BandFilterSetup(k.hp, k.hpF, k.lp, k.lpF, k.maxFreq, 2048, p), k.r) << k.hp << " " << k.lp;
        EXPECT_EQ(p.HPStep, 77); // nothing written
    }
}

// The gain of every bin, with 10 Hz bins: the lower taper rises from 0 at its stop edge to 1 at
// the first bin of the pass band, the upper one falls from 1 at the last bin of the pass band to
// 0 at its stop edge, never below 0 nor above 1; every pass-band bin keeps 1. The time
// waterfall's list of steps gives the same gains.
TEST(BandFilter, TaperGainsOverWholeBins) {
    const int32_t n = 2048;
    const struct {
        float hp, lp;
        std::vector<std::pair<int, double>> gains; // bin, gain
    } cases[] = {
        {15, 1000, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},                          // 20 Hz lies in the pass band
        {100, 204.5f, {{19, 1}, {20, 1}, {21, 0}, {22, 0}}},                   // 210 Hz: 0, not -0.96
        {115, 1000, {{10, 0}, {11, std::sin(M_PI / 4)}, {12, 1}, {13, 1}}},    // 120 Hz keeps all of it
        {1000, 2000, {{95, 0}, {96, std::sin(M_PI * 0.1)}, {100, 1}, {200, 1}, {201, std::sin(M_PI * 0.45)}, {210, 0}}},
        {1000, 5000, {{500, 1}, {501, std::cos(M_PI / 2 / 25)}, {524, std::sin(M_PI / 2 / 25)}, {525, 0}, {526, 0}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "HP " << k.hp << " LP " << k.lp);
        BandFilterParams p;
        ASSERT_EQ(BandFilterSetup(k.hp, 1, k.lp, 1, 10240.0f, n, p), ToolSetup::Ok);
        auto& sp = cs().sp;
        sp.FilterHP = p.FilterHP;
        sp.FilterLP = p.FilterLP;
        sp.HPEdge = p.HPEdge;
        sp.LPEdge = p.LPEdge;
        sp.FilterBinWidth = p.FilterBinWidth;
        sp.HPBin = p.HPBin;
        sp.LPBin = p.LPBin;
        sp.HPEdgeBin = p.HPEdgeBin;
        sp.LPEdgeBin = p.LPEdgeBin;
        sp.HPStep = p.HPStep;
        sp.LPStep = p.LPStep;
        std::vector<float> re(size_t(n), 1.0f), im(size_t(n), 0.0f);
        engine_detail::bandFilterBins(re.data(), im.data(), n, false);
        std::vector<float> re2(size_t(n), 1.0f), im2(size_t(n), 0.0f);
        engine_detail::BandFilterSteps(n, false).apply(re2.data(), im2.data());
        EXPECT_EQ(re, re2);
        for (auto [bin, gain] : k.gains) EXPECT_NEAR(re[size_t(bin)], gain, 1e-6) << bin;
        const double hp = std::min(p.FilterHP, p.FilterLP);
        for (int b = 0; b <= n / 2; ++b) {
            const float g = re[size_t(b)];
            ASSERT_GE(g, 0.0f) << b;
            ASSERT_LE(g, 1.0f) << b;
            ASSERT_EQ(re[size_t((n - b) % n)], g) << b; // the mirror alike
            const double f = 10.0 * b;
            const bool pass = f >= hp && f <= p.FilterLP;
            const bool rising = f < p.FilterHP && b > 0, falling = f > p.FilterLP;
            EXPECT_TRUE(!pass || g == 1.0f) << b;
            EXPECT_TRUE(!rising || g >= re[size_t(b - 1)]) << b;
            EXPECT_TRUE(!falling || g <= re[size_t(b - 1)]) << b;
        }
    }
}

// Apply filters every computed trace; an upper edge at MaxFreq keeps the top of the spectrum.
TEST_F(EngineTest, BandFilterApplyAndCancel) {
    const int n = 1024; // bin width 1 Hz
    load(1, n, [&](int, int i) {
        return float(std::sin(2 * M_PI * 20 * i / n) + 0.5 * std::sin(2 * M_PI * 300 * i / n) +
                     0.25 * std::sin(2 * M_PI * 508 * i / n));
    }, 10, 1024.0);
    auto& sp = cs().sp;
    cs().st.ModeFFT = FftMode::PeakHold;
    ASSERT_TRUE(compute(0));
    const std::vector<float> unfiltered = sp.SpMag;
    sp.PeakHold.assign(sp.PeakHold.size(), 5.0f);

    struct Case {
        float lp;
        double lpF;
        std::vector<std::pair<int, float>> bins;
    };
    for (const Case& k : {Case{400, 1, {{20, 0.0f}, {300, 0.5f}, {508, 0.0f}}},
                          Case{1, 1e6, {{20, 0.0f}, {300, 0.5f}, {508, 0.25f}}}}) {
        SCOPED_TRACE(k.lp);
        ASSERT_EQ(ApplyBandFilter(100, 1, k.lp, k.lpF), ToolSetup::Ok);
        EXPECT_EQ(sp.BoxFilterOn, kTrue);
        EXPECT_EQ(sp.HPEdgeBin, 95);
        for (auto [b, a] : k.bins) EXPECT_NEAR(sp.SpMag[size_t(b)], a, 1e-5) << b;
        for (float v : sp.TimeData) ASSERT_TRUE(std::isfinite(v));
        EXPECT_LT(sp.PeakHold[20], 1e-5f); // the held maxima started again
    }
    BandFilterOff();
    EXPECT_EQ(sp.BoxFilterOn, kFalse);
    EXPECT_EQ(sp.LPStep, 0); // the parameters stay
    for (int b : {20, 300, 508}) EXPECT_NEAR(sp.SpMag[size_t(b)], unfiltered[size_t(b)], 1e-5) << b;

    sp.FilterHP = 123.0f;
    EXPECT_EQ(ApplyBandFilter(1e12f, 1, 400, 1), ToolSetup::BadLow);
    EXPECT_EQ(sp.BoxFilterOn, kFalse);
    EXPECT_EQ(sp.FilterHP, 123.0f);
}

// ---- Gain --------------------------------------------------------------------------------

TEST(Gain, FactorOfDecibels) {
    const struct {
        double dB;
        std::optional<float> factor;
    } cases[] = {
        {20, 10.0f}, {6, 1.9952623f}, {0, 1.0f}, {-20, 0.1f}, {-1000, 0.0f}, {400, 1e20f},
        // Beyond the limits: a factor that would make an amplified trace infinite, and gains
        // below the one that already flattens it.
        {400.001, std::nullopt}, {770, std::nullopt}, {-1000.001, std::nullopt},
        {1e300, std::nullopt}, {INFINITY, std::nullopt}, {NAN, std::nullopt},
    };
    for (const auto& k : cases) {
        const auto f = GainFactorOf(k.dB);
        ASSERT_EQ(f.has_value(), k.factor.has_value()) << k.dB;
        if (f) {
            EXPECT_FLOAT_EQ(*f, *k.factor) << k.dB;
        }
    }
}

TEST_F(EngineTest, GainApplyRefuseAndCancel) {
    load(1, 256, [](int, int i) { return float(std::sin(2 * M_PI * 8 * i / 256)); }, 7);
    ASSERT_TRUE(compute(0));
    const auto time = cs().sp.TimeData;
    const auto mag = cs().sp.SpMag;
    auto& sp = cs().sp;
    ASSERT_TRUE(ApplyGain(20));
    EXPECT_EQ(sp.GainOn, kTrue);
    EXPECT_EQ(sp.GainDb, 20.0f);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(sp.TimeData[size_t(i)], 10.0f * time[size_t(i)]);
    EXPECT_EQ(sp.SpMag, mag);

    EXPECT_FALSE(ApplyGain(800)); // a factor beyond single precision: nothing changes
    EXPECT_EQ(sp.GainFactor, 10.0f);
    EXPECT_EQ(sp.GainDb, 20.0f);

    GainOff();
    EXPECT_EQ(sp.GainOn, kFalse);
    EXPECT_EQ(sp.GainDb, 0.0f);
    EXPECT_EQ(sp.GainFactor, 10.0f);
    EXPECT_EQ(sp.TimeData, time);
}

// ---- Autotune ----------------------------------------------------------------------------

TEST_F(EngineTest, AutotuneOnAndOff) {
    // A peak at bin 40 falling 2 dB per bin on either side.
    load(1, 256, [](int, int i) {
        double x = 0;
        for (int b = 30; b <= 50; ++b) x += std::pow(10.0, -2.0 * std::abs(b - 40) / 20) * std::cos(2 * M_PI * b * i / 256);
        return float(x);
    }, 10, 256.0);
    ApplyAutotune(3);
    auto& sp = cs().sp;
    EXPECT_EQ(cs().st.AutotuneLevel, 3.0f);
    EXPECT_EQ(sp.AutotuneOn, kTrue);
    EXPECT_EQ(sp.SpanMode, kTrue);
    EXPECT_EQ(sp.SpanBinStart, 38); // the first bins under -3 dB
    EXPECT_EQ(sp.SpanBinEnd, 42);
    AutotuneOff();
    EXPECT_EQ(sp.AutotuneOn, kFalse);
    EXPECT_EQ(sp.SpanMode, kFalse);
}

// ---- Whitening ---------------------------------------------------------------------------

class WhiteningTest : public EngineTest {
protected:
    // n samples at n Hz (bin width 1 Hz) under the Uniform window.
    void random(int traces, int n, unsigned seed) {
        std::mt19937 rng(seed);
        std::normal_distribution<float> g(0.0f, 1.0f);
        samples.assign(size_t(traces), std::vector<float>(size_t(n)));
        for (auto& t : samples)
            for (float& s : t) s = g(rng);
        load(traces, n, [&](int t, int i) { return samples[size_t(t)][size_t(i)]; }, 10, double(n));
    }
    std::vector<std::vector<float>> samples;
};

TEST_F(WhiteningTest, BandBinsFromTheEdges) {
    random(1, 256, 1); // bin width 1 Hz, MaxFreq 128 Hz
    const struct {
        float low;
        double lowF;
        float high;
        double highF;
        int32_t lowBin, highBin;
    } cases[] = {
        {10, 1, 20.5f, 1, 10, 20},  // 20.5 rounds to 20, halves to even
        {0, 1, 50, 1, 1, 50},       // a lower edge of 0 is one bin
        {10, 1, 1, 1e3, 10, 128},   // above MaxFreq: the last bin
        {60, 1, 20, 1, 60, 20},     // reversed: an empty band
    };
    for (const auto& k : cases) {
        ASSERT_EQ(ApplyWhitening(k.low, k.lowF, k.high, k.highF), ToolSetup::Ok);
        EXPECT_EQ(cs().sp.WhiteLowBin, k.lowBin) << k.low;
        EXPECT_EQ(cs().sp.WhiteHighBin, k.highBin) << k.low;
    }
}

// The whitening value is the transform value with the largest positive real part in the band
// over every trace.
TEST_F(WhiteningTest, ValueScannedFromEveryTrace) {
    const int n = 64, traces = 5;
    random(traces, n, 7);
    float bestRe = 0;
    double bestIm = 0;
    for (int t = 0; t < traces; ++t) {
        const auto X = plainDft(std::vector<double>(samples[size_t(t)].begin(), samples[size_t(t)].end()));
        for (int b = 3; b <= 9; ++b)
            if (float(X[size_t(b)].real()) > bestRe) bestRe = float(X[size_t(b)].real()), bestIm = X[size_t(b)].imag();
    }
    std::vector<int32_t> progress;
    ASSERT_EQ(ApplyWhitening(3, 1, 9, 1, [&](int32_t t) { progress.push_back(t); }), ToolSetup::Ok);
    EXPECT_EQ(progress, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_NEAR(cs().sp.WhiteRe, bestRe, 1e-5);
    EXPECT_NEAR(cs().sp.WhiteIm, bestIm, 1e-5);
    EXPECT_EQ(cs().sp.WhiteOn, kTrue);

    // A band whose real parts are all negative: the value is 0, its imaginary part too.
    load(1, n, [&](int, int i) { return float(-std::cos(2 * M_PI * 5 * i / n) + std::sin(2 * M_PI * 5 * i / n)); },
         10, double(n));
    ASSERT_EQ(ApplyWhitening(5, 1, 5, 1), ToolSetup::Ok);
    EXPECT_EQ(cs().sp.WhiteRe, 0.0f);
    EXPECT_EQ(cs().sp.WhiteIm, 0.0f);
}

// The scan spread over threads finds the value one thread finds, also where the strongest trace
// comes again in the ranges of other threads; the progress runs on to the last trace.
TEST_F(WhiteningTest, ValueTheSameOnAnyNumberOfThreads) {
    const int n = 64, traces = 4100;
    random(traces, n, 13);
    for (float& s : samples[200]) s *= 3.0f;
    for (int t : {1500, 2900, 4000}) samples[size_t(t)] = samples[200];
    load(traces, n, [&](int t, int i) { return samples[size_t(t)][size_t(i)]; }, 7, double(n));
    std::vector<std::pair<float, float>> values;
    for (int threads : {1, 4}) {
        UseWorkerThreads(threads);
        std::vector<int32_t> progress;
        ASSERT_EQ(ApplyWhitening(3, 1, 20, 1, [&](int32_t t) { progress.push_back(t); }), ToolSetup::Ok);
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), traces - 1);
        values.emplace_back(cs().sp.WhiteRe, cs().sp.WhiteIm);
    }
    UseWorkerThreads(0);
    EXPECT_GT(values[0].first, 0.0f);
    EXPECT_EQ(std::memcmp(&values[0], &values[1], sizeof values[0]), 0);
}

// While on, the band of every computed spectrum holds the whitening value, the O-scope trace
// is the real trace of that spectrum, and the phase across the band is the value's phase.
TEST_F(WhiteningTest, WhitenedSpectrumAndTrace) {
    const int n = 128;
    random(3, n, 11);
    auto& sp = cs().sp;
    ASSERT_TRUE(compute(1));
    const std::vector<float> plain = sp.SpMag;
    const std::vector<float> plainTime = sp.TimeData;
    cs().st.ModeFFT = FftMode::PeakHold;
    sp.PeakHold.assign(sp.PeakHold.size(), 9.0f);
    ASSERT_EQ(ApplyWhitening(10, 1, 20, 1), ToolSetup::Ok);
    EXPECT_LT(sp.PeakHold[40], 9.0f); // the held maxima started again
    cs().st.ModeFFT = FftMode::SingleTrace;
    ASSERT_TRUE(compute(1));
    EXPECT_EQ(sp.WhiteDone, kTrue);

    const std::complex<double> w(sp.WhiteRe, sp.WhiteIm);
    const auto X = plainDft(std::vector<double>(sp.TimeData.begin(), sp.TimeData.begin() + n));
    const auto X1 = plainDft(std::vector<double>(samples[1].begin(), samples[1].end()));
    for (int b = 0; b < n / 2; ++b) {
        const bool in = b >= 10 && b <= 20;
        const std::complex<double> expect = in ? w : X1[size_t(b)];
        ASSERT_NEAR(std::abs(X[size_t(b)] - expect), 0.0, 1e-5) << b;
        ASSERT_NEAR(sp.SpMag[size_t(b)], in ? 2 * std::abs(w) : plain[size_t(b)], 1e-5) << b;
        if (in) {
            ASSERT_NEAR(sp.SpPhase[size_t(b) + 1], std::atan2(w.imag(), w.real()) * 180 / M_PI, 1e-3) << b;
        }
    }

    // The entering rows of both waterfalls (here both trace 2) are whitened too.
    sp.ScrollBack = kTrue;
    sp.BottenScan = 5;
    sp.BottenTrace = 2;
    sp.TimeScrollBack = kTrue;
    sp.TimeBottenTrace = 2;
    ASSERT_TRUE(compute(1));
    const auto X2 = plainDft(std::vector<double>(samples[2].begin(), samples[2].end()));
    const auto T2 = plainDft(std::vector<double>(sp.TimeData2.begin(), sp.TimeData2.begin() + n));
    for (int b = 0; b < n / 2; ++b) {
        const std::complex<double> expect = b >= 10 && b <= 20 ? w : X2[size_t(b)];
        ASSERT_NEAR(sp.SpMag2[size_t(b)], 2 * std::abs(expect), 1e-5) << b;
        ASSERT_NEAR(std::abs(T2[size_t(b)] - expect), 0.0, 1e-5) << b;
    }
    sp.ScrollBack = sp.TimeScrollBack = kFalse;
    ASSERT_TRUE(compute(1));

    WhiteningOff();
    EXPECT_EQ(sp.WhiteOn, kFalse);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + n / 2, sp.SpMag.begin()));
    EXPECT_EQ(sp.TimeData, plainTime);
}

TEST_F(WhiteningTest, UnreadableWorkFileSwitchesNothingOn) {
    random(2, 64, 3);
    cs().sp.WhiteRe = 4.0f;
    cs().ds.CurTempFile = folder.file("gone.sp");
    EXPECT_EQ(ApplyWhitening(3, 1, 9, 1), ToolSetup::ReadFailed);
    EXPECT_EQ(cs().sp.WhiteOn, kFalse);
    EXPECT_EQ(cs().sp.WhiteRe, 4.0f);
}

// ---- GPR filter suggestion ---------------------------------------------------------------

// Bin width 10 Hz, edge offset 20 Hz; the peak at bin 60 at -6 dB, its band at -10 dB, the
// rest at -30 dB, with single bins set as the case says.
TEST(GprFilter, EdgesFromTheBand) {
    const struct {
        const char* what;
        std::vector<std::pair<int, double>> levels; // dB; -999 for a magnitude of 0
        int32_t lowBin, highBin;
        bool highFound;
    } cases[] = {
        {"edges at -20 dB", {{40, -20}, {80, -20}}, 40, 80, true},
        {"a bin of magnitude 0 ends the search", {{70, -999}, {80, -20}, {40, -20}}, 40, 70, true},
        {"no edge above the peak", {{40, -20}}, 40, 0, false},
        {"no edge below the peak", {{80, -20}}, 0, 80, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TempFolder folder;
        auto& c = cs();
        c.ds.FFTSize = 256;
        c.ds.FullScale = 1.0f;
        c.sp.BinWidth = 10.0f;
        c.ws.GPREdgeOffset = 20.0;
        const bool noLowEdge = k.lowBin == 0, noHighEdge = !k.highFound;
        auto mag = [](double dB) { return dB < -900 ? 0.0f : float(std::pow(10.0, dB / 20)); };
        c.sp.SpMag.assign(257, mag(-30));
        for (int b = noLowEdge ? 1 : 41; b <= (noHighEdge ? 127 : 79); ++b) c.sp.SpMag[size_t(b)] = mag(-10);
        for (auto [b, dB] : k.levels) c.sp.SpMag[size_t(b)] = mag(dB);
        c.sp.SpMag[60] = mag(-6);
        c.sp.PeakBin = 60;
        c.sp.PeakdB = 20 * std::log10(double(c.sp.SpMag[60]));
        const GprBand g = GPRFilter();
        EXPECT_EQ(g.lowBin, k.lowBin);
        EXPECT_EQ(g.highBin, k.highBin);
        EXPECT_EQ(g.highFound, k.highFound);
        EXPECT_EQ(g.GPR_HP, 10.0f * k.lowBin + 20.0f);
        if (k.highFound) {
            EXPECT_EQ(g.GPR_LP, 10.0f * k.highBin + 20.0f);
        }
        // A bin exactly at the level is an edge.
        if (k.lowBin == 40) {
            c.sp.SpMag[45] = mag(-16);
            c.sp.PeakdB = double(float(20 * Log10Window(double(c.sp.SpMag[45])))) + 10.0;
            EXPECT_EQ(GPRFilter().lowBin, 45);
        }
    }
}

TEST(GprFilter, Texts) {
    const struct {
        float hp, lp;
        bool highFound;
        const char *fc, *hpText, *lpText;
    } cases[] = {
        {420, 820, true, "Fc =  620  Hz", "HP =   378 Hz", "LP =   902 Hz"},
        // Equal edges put Fc exactly on the value: 1000 stays in Hz, above it kHz, above 10^6 MHz.
        {1000, 1000, true, "Fc =  1000  Hz", "HP =   900 Hz", "LP =   1.1 kHz"},
        {1500, 1500, true, "Fc =  1.5  kHz", "HP =   1.4 kHz", "LP =   1.7 kHz"},
        {250, 250, true, "Fc =  250  Hz", "HP =   225 Hz", "LP =   275 Hz"},
        {250.06f, 250.06f, true, "Fc =  250.1  Hz", "HP =   225.1 Hz", "LP =   275.1 Hz"},
        {2.5e6f, 2.5e6f, true, "Fc =  2.5  MHz", "HP =   2.3 MHz", "LP =   2.8 MHz"},
        {420, 20, false, "Fc =  N/A", "HP =   378 Hz", "LP =   N/A"},
        // A value that rounds to nothing leaves the whole suggestion without values.
        {0.04f, 820, true, "Fc =  N/A", "HP =   N/A", "LP =   N/A"},
    };
    for (const auto& k : cases) {
        GprBand b;
        b.GPR_HP = k.hp;
        b.GPR_LP = k.lp;
        b.highFound = k.highFound;
        const GprTexts t = GprFilterTexts(b);
        EXPECT_EQ(t.Fc, k.fc);
        EXPECT_EQ(t.HP, k.hpText);
        EXPECT_EQ(t.LP, k.lpText);
    }
}

} // namespace
} // namespace tq::test
