// The peak follows the data set on show, and a trace without signal reads as silence.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"
#include "engine/SpectrumTools.h"

namespace tq::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// A long data set with its peak high up, then one of 4 samples (a WAVE of a few frames at
// 44.1 kHz): the peak is a bin of the new spectrum, below half the sampling rate, on either
// amplitude axis, and its level is that bin's.
TEST_F(EngineTest, ThePeakOfANewDataSetIsOneOfItsBins) {
    for (int16_t linear : {int16_t(0), int16_t(-1)}) {
        SCOPED_TRACE(linear);
        load(1, 4096, [](int, int i) { return float(16000.0 * std::sin(kTwoPi * 1900.0 * i / 4096.0)); }, 7, 44100.0,
             32767.0f);
        cs().st.YLinear = linear;
        ASSERT_TRUE(compute(0));
        ASSERT_EQ(cs().sp.PeakBin, 1900);

        load(1, 4, [](int, int i) { return float(1000 * (i + 1)); }, 7, 44100.0, 32767.0f);
        cs().st.YLinear = linear;
        EXPECT_EQ(cs().sp.PeakBin, 0);   // the grid before is forgotten
        ASSERT_TRUE(compute(0));
        const auto& sp = cs().sp;
        ASSERT_EQ(sp.NoBins, 2);
        EXPECT_GE(sp.PeakBin, 0);
        EXPECT_LT(sp.PeakBin, sp.NoBins);
        EXPECT_LE(sp.PeakFreq, 44100.0 / 2);
        EXPECT_EQ(sp.PeakdB, 20.0 * Log10(double(sp.SpMag[size_t(sp.PeakBin)]) / 32767.0));
        EXPECT_GT(sp.PeakdB, -200.0);
    }
}

// A peak kept from before that no bin of this spectrum takes (3 bins or fewer on a dB axis)
// is brought into its bins even without a new grid.
TEST_F(EngineTest, APeakKeptFromBeforeIsClampedToTheBins) {
    load(1, 4, [](int, int i) { return float(i); }, 10, 8000.0, 32767.0f);
    cs().sp.PeakBin = 21;
    ASSERT_TRUE(compute(0));
    EXPECT_EQ(cs().sp.PeakBin, 1);
    EXPECT_LE(cs().sp.PeakFreq, double(cs().sp.MaxFreq));
}

// A magnitude of 0 reads the level of silence: -10 FullScale dB for 16-bit samples as ever,
// never above kSilenceDb.
TEST(EngineMath, TheLevelOfSilence) {
    resetCommonSettings();
    cs().ds.FullScale = 32767.0f;
    EXPECT_EQ(SilenceDb(), -327670.0);
    EXPECT_EQ(engine_detail::levelDb(0.0f), -327670.0f);
    for (float fs : {1.0f, 20.0f, 199.0f}) {
        cs().ds.FullScale = fs;
        EXPECT_EQ(SilenceDb(), kSilenceDb) << fs;
        EXPECT_EQ(engine_detail::levelDb(0.0f), float(kSilenceDb)) << fs;
    }
}

// The GPR filter suggestion widens its corners by 10 %; none goes beyond half the sampling rate.
TEST(GprSuggestion, NoCornerBeyondHalfTheSamplingRate) {
    GprBand band;
    band.highFound = true;
    band.GPR_HP = 420.0f;
    band.GPR_LP = 820.0f;
    EXPECT_EQ(GprFilterTexts(band).LP, "LP =   902 Hz");   // no limit given
    band.maxFreq = 850.0f;
    const GprTexts t = GprFilterTexts(band);
    EXPECT_EQ(t.LP, "LP =   850 Hz");
    EXPECT_EQ(t.HP, "HP =   378 Hz");
    EXPECT_EQ(t.Fc, "Fc =  620  Hz");
}

} // namespace
} // namespace tq::test
