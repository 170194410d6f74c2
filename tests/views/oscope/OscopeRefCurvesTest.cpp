// The O-scope's reference curves: the scale a slot is drawn at and its samples laid over the
// unzoomed trace window.
#include <gtest/gtest.h>

#include "views/oscope/OscopeRefCurves.h"

namespace tq::oscope {
namespace {

TEST(OscopeRefCurves, TheScaleFollowsTheVerticalAxis) {
    // At the data's full scale the slot's own; else by the volt range or the bits range.
    EXPECT_EQ(RefScale(100.0f, 100.0f, 50.0f, 1, 2.0f, 1.0f, 64), 50.0f);
    EXPECT_EQ(RefScale(80.0f, 100.0f, 50.0f, 1, 2.0f, 1.0f, 64), 100.0f);
    EXPECT_EQ(RefScale(80.0f, 100.0f, 50.0f, 2, 2.0f, 1.0f, 64), 64.0f);
}

TEST(OscopeRefCurves, SamplesSpreadOverTheTimeTheyCover) {
    std::vector<float> data(9);
    for (int i = 0; i < 9; ++i) data[size_t(i)] = float(i);   // 8 samples and the 0 after them
    // Taken from the same data set unzoomed: samples 0 .. 6 at the trace's own places.
    OscRefCurve c = OscRefPoints(data, 8, 1e-3, 1e-3, 8, 400.0f, 200.0f, 100.0f, 8.0f);
    ASSERT_EQ(c.pts.size(), 7u);
    EXPECT_FALSE(c.tooShort || c.cut);
    EXPECT_EQ(c.pts[1], (views::IPoint{50, 88}));   // 400 / 8 across, 100 / 8 per unit
    EXPECT_EQ(c.pts[6].x, 300);
    // Twice as long in time as the window: its first half fills the plot, the rest lies beyond
    // the right edge; with as many samples as the trace the points stop where the samples do.
    c = OscRefPoints(data, 8, 2e-3, 1e-3, 8, 400.0f, 200.0f, 100.0f, 8.0f);
    EXPECT_EQ(c.pts.size(), 8u);
    EXPECT_EQ(c.pts[4].x, 400);
    std::vector<float> shortData(7, 1.0f);
    c = OscRefPoints(shortData, 6, 2e-3, 1e-3, 8, 400.0f, 200.0f, 100.0f, 8.0f);
    EXPECT_TRUE(c.cut);
    EXPECT_EQ(c.pts.size(), 7u);
}

TEST(OscopeRefCurves, AWindowSpannedByTwoSamplesOrNoTimeSpanGivesNoCurve) {
    const std::vector<float> data(9, 1.0f);
    EXPECT_TRUE(OscRefPoints(data, 8, 4e-3, 1e-3, 8, 400.0f, 200.0f, 100.0f, 8.0f).tooShort);
    const OscRefCurve c = OscRefPoints(data, 8, 0.0, 1e-3, 8, 400.0f, 200.0f, 100.0f, 8.0f);
    EXPECT_TRUE(c.cut);
    EXPECT_TRUE(c.pts.empty());
}

} // namespace
} // namespace tq::oscope
