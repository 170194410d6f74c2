// Average mode while the frequency waterfall steps back: the group entering at its bottom is
// computed like the current group, its draw list beside the current one.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"

namespace tq::test {
namespace {

TEST_F(EngineTest, EnteringGroupOfTheFrequencyWaterfall) {
    // Trace t: a cosine of amplitude t + 1 at bin t + 1, so a group of two has two tones of
    // half their amplitudes.
    load(8, 128, [](int t, int i) { return float((t + 1) * std::cos(2 * M_PI * (t + 1) * i / 128)); }, 10);
    auto& c = cs();
    auto& sp = c.sp;
    c.st.ModeFFT = FftMode::Average;
    c.st.AverVal = 2;
    c.ct.TraceStep = 2;
    c.ct.StepBytes = 4LL * 128 * 2;
    sp.ScrollBack = kTrue;
    sp.BottenScan = 3;
    sp.BottenTrace = 4;   // group of traces 4 and 5
    ASSERT_TRUE(compute(0));
    EXPECT_NEAR(sp.SpMag[1], 0.5f, 1e-5);   // the current group: traces 0 and 1
    EXPECT_NEAR(sp.SpMag[2], 1.0f, 1e-5);
    EXPECT_NEAR(sp.SpMag2[5], 2.5f, 1e-5);
    EXPECT_NEAR(sp.SpMag2[6], 3.0f, 1e-5);
    EXPECT_NEAR(sp.SpMag2[1], 0.0f, 1e-5);
    EXPECT_EQ(sp.BottenTracePos, 1 + 4 * 128 * 4);
    EXPECT_NEAR(sp.SpDisplay2[6], 20 * std::log10(3.0), 1e-3);
    ASSERT_EQ(sp.DrawAmp2.size(), sp.DrawAmp.size());

    // A group past the end of the work file enters as silence; a step forwards computes none.
    sp.BottenTrace = 8;
    ASSERT_TRUE(compute(1));
    EXPECT_EQ(sp.SpMag2[5], 0.0f);
    sp.ScrollBack = kFalse;
    sp.SpMag2.assign(sp.SpMag2.size(), 7.0f);
    ASSERT_TRUE(compute(1));
    EXPECT_EQ(sp.SpMag2[5], 7.0f);
}

} // namespace
} // namespace tq::test
