#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "EngineFixture.h"

namespace tq::test {
namespace {

class DisplayTest : public EngineTest {
protected:
    // A spectrum of `bins` bins at `level` except the given bins.
    void spectrum(int bins, float level, std::initializer_list<std::pair<int, float>> peaks, bool linear) {
        auto& c = cs();
        c.ds.FFTSize = 2 * bins;
        c.ds.FullScale = 1.0f;
        c.sp.BinWidth = 10.0f;
        c.sp.NoBins = bins;
        c.sp.DrawPoints = 358;
        c.st.YLinear = linear ? kTrue : kFalse;
        c.sp.SpMag.assign(size_t(4 * bins + 1), level);
        for (auto [b, v] : peaks) c.sp.SpMag[size_t(b)] = v;
    }
};

TEST_F(DisplayTest, PeakTiesAndTheSkippedLowBins) {
    const struct {
        bool linear;
        std::initializer_list<std::pair<int, float>> peaks;
        int32_t peakBin;
    } cases[] = {
        {true, {{10, 0.5f}, {20, 0.5f}}, 20},  // linear: a tie moves the peak to the later bin
        {false, {{10, 0.5f}, {20, 0.5f}}, 10}, // dB: a tie keeps the earlier bin
        {true, {{0, 0.9f}, {7, 0.5f}}, 0},     // a DC offset is the linear peak
        {false, {{0, 0.9f}, {2, 0.8f}, {7, 0.5f}}, 7}, // bins 0 to 2 are never the dB peak
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.peakBin);
        spectrum(64, 0.01f, k.peaks, k.linear);
        CreatedBArray();
        EXPECT_EQ(cs().sp.PeakBin, k.peakBin);
        EXPECT_DOUBLE_EQ(cs().sp.PeakFreq, 10.0 * k.peakBin);
        EXPECT_NEAR(cs().sp.PeakdB, 20 * std::log10(cs().sp.SpMag[size_t(k.peakBin)]), 1e-5);
    }
    // dB axis with 3 bins or fewer: no bin can be the peak, PeakBin stays.
    spectrum(3, 0.01f, {{1, 0.5f}}, false);
    cs().sp.PeakBin = 2;
    CreatedBArray();
    EXPECT_EQ(cs().sp.PeakBin, 2);
}

// The peak and the floor are where running comparisons end: on the linear axis a tie moves the
// peak on, on the dB axis it does not and bins 0 to 2 never count; a tie keeps the floor; a
// NaN magnitude (a damaged work file) is never taken; +0 and -0 tie. A peak that nothing beats
// stays where it was.
TEST_F(DisplayTest, PeakAndFloorFollowTheRunningComparisons) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {nan, 0.0f, -0.0f, 0.25f, 0.25f, 0.5f, 0.5f, 0.125f, 2.0f, 2.0f};
    std::mt19937 rng(23);
    forEveryRegisterWidth([&] {
        for (int bins : {3, 5, 17, 64, 1000, 2048}) {
            for (bool linear : {true, false}) {
                for (int round = 0; round < 20; ++round) {
                    SCOPED_TRACE(std::to_string(bins) + (linear ? " linear " : " dB ") + std::to_string(round));
                    spectrum(bins, 0.0f, {}, linear);
                    auto& sp = cs().sp;
                    // Some spectra stay below the start values: the full scale then bounds them.
                    cs().ds.FullScale = round % 4 == 0 ? 0.1f : 1.0f;
                    for (int b = 0; b < bins; ++b)
                        sp.SpMag[size_t(b)] = round % 5 == 0 ? nan : values[rng() % std::size(values)];
                    const int32_t before = int32_t(rng() % 7);
                    sp.PeakBin = before;
                    float peak = -cs().ds.FullScale, floor = cs().ds.FullScale;
                    // A peak kept from before is one of this spectrum's bins.
                    int32_t peakBin = std::min(before, bins - 1), floorBin = 0;
                    for (int b = 0; b < bins; ++b) {
                        const float m = sp.SpMag[size_t(b)];
                        if (linear ? peak <= m : (peak < m && b >= 3)) peak = sp.SpMag[size_t(peakBin = b)];
                        if (floor > m) floor = sp.SpMag[size_t(floorBin = b)];
                    }
                    sp.TopdB = 0.0f;
                    CreatedBArray();
                    ASSERT_EQ(sp.PeakBin, peakBin);
                    const float floorMag = sp.SpMag[size_t(floorBin)];
                    const double floorDb =
                        floorMag == 0.0f ? SilenceDb() : 20.0 * Log10(double(floorMag) / double(cs().ds.FullScale));
                    if (std::isfinite(floorDb) && std::fabs(floorDb) < 1000.0) {
                        ASSERT_EQ(sp.FloordB, float(floorDb));
                    }
                }
            }
        }
    });
}

TEST_F(DisplayTest, DisplayValuesFloorAndZeroMagnitudes) {
    spectrum(64, 0.1f, {{5, 0.001f}, {9, 0.001f}, {30, 1.0f}}, false);
    cs().ds.FullScale = 2.0f;
    cs().sp.TopdB = -10.0f;
    CreatedBArray();
    const auto& sp = cs().sp;
    EXPECT_EQ(sp.SpDisplay.size(), 65u);
    EXPECT_FLOAT_EQ(sp.SpDisplay[30], float(20 * std::log10(0.5)));
    EXPECT_FLOAT_EQ(sp.SpDisplay[0], float(20 * std::log10(0.05)));
    EXPECT_FLOAT_EQ(sp.FloordB, float(20 * std::log10(0.0005) + 10)); // lowest bin minus TopdB

    // A magnitude of 0 reads -10 * FullScale dB; it cannot drive the floor out of range.
    spectrum(64, 0.1f, {{12, 0.0f}, {30, 1.0f}}, false);
    cs().ds.FullScale = 32767.0f;
    cs().sp.TopdB = 0.0f;
    CreatedBArray();
    EXPECT_EQ(sp.SpDisplay[12], -327670.0f);
    EXPECT_EQ(sp.FloordB, -1000.0f);
    spectrum(64, 0.0f, {}, false); // all zero: the peak is 0 too, and the floor stays bounded
    cs().ds.FullScale = 3e38f;
    cs().sp.TopdB = -3e38f;
    CreatedBArray();
    EXPECT_TRUE(std::isfinite(sp.FloordB));
    EXPECT_LE(std::fabs(sp.FloordB), 1000.0f);

    // The linear axis shows the magnitudes themselves.
    spectrum(64, 0.1f, {{30, 1.0f}}, true);
    CreatedBArray();
    EXPECT_EQ(sp.SpDisplay[30], 1.0f);
    EXPECT_EQ(sp.SpDisplay[3], 0.1f);
}

TEST_F(DisplayTest, PeakHoldNeverFalls) {
    spectrum(64, 0.1f, {{10, 0.8f}}, false);
    cs().st.ModeFFT = FftMode::PeakHold;
    cs().sp.PeakHold.assign(65, 0.0f);
    CreatedBArray();
    spectrum(64, 0.05f, {{20, 0.5f}}, false); // a quieter trace with a new tone
    CreatedBArray();
    const auto& sp = cs().sp;
    EXPECT_EQ(sp.SpMag[10], 0.8f);
    EXPECT_EQ(sp.SpMag[20], 0.5f);
    EXPECT_EQ(sp.SpMag[30], 0.1f);
    EXPECT_EQ(sp.PeakBin, 10); // measured on the held values
}

TEST_F(DisplayTest, AutotuneSpan) {
    // Peak -6 dB at bin 40; levels fall by 3 dB per bin on either side.
    auto tone = [&](bool linear) {
        spectrum(128, 1e-6f, {}, linear);
        for (int b = 1; b < 128; ++b)
            cs().sp.SpMag[size_t(b)] = float(std::pow(10.0, (-6.0 - 3.0 * std::abs(b - 40)) / 20.0));
        cs().sp.AutotuneOn = kTrue;
        cs().st.AutotuneLevel = 10.0f;
        cs().sp.SpanBinStart = 1234;
        cs().sp.SpanBinEnd = 5678;
        CreatedBArray();
    };
    for (bool linear : {false, true}) {
        SCOPED_TRACE(linear);
        tone(linear);
        const auto& sp = cs().sp;
        EXPECT_NEAR(sp.PeakdB, -6.0, 1e-4);
        // Under -16 dB first at 4 bins (-18 dB) from the peak: the span includes one bin under
        // the threshold on each side.
        EXPECT_EQ(sp.SpanBinStart, 36);
        EXPECT_EQ(sp.SpanBinEnd, 44);
        EXPECT_EQ(sp.SpanMode, kTrue);
        EXPECT_EQ(sp.SpanStart, 360.0f);
        EXPECT_EQ(sp.SpanEnd, 440.0f);
        EXPECT_EQ(sp.SpanWidth, 80.0f);
        EXPECT_EQ(sp.SpanDrawCount, 9); // one point per span bin (plus one)
        EXPECT_EQ(sp.DrawCount, 9);
    }
    // A spectrum above the threshold down to bin 1 keeps SpanBinStart from before.
    spectrum(128, 1e-6f, {}, false);
    for (int b = 0; b < 50; ++b) cs().sp.SpMag[size_t(b)] = 0.5f;
    cs().sp.SpanBinStart = 7;
    CreatedBArray();
    EXPECT_EQ(cs().sp.SpanBinStart, 7);
    EXPECT_EQ(cs().sp.SpanBinEnd, 50);
}

} // namespace
} // namespace tq::test
