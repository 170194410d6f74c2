// The reference curves' point lists on the linear and logarithmic frequency axes and in the
// span view.
#include <gtest/gtest.h>

#include "views/spectrum/SpectrumRefCurves.h"

namespace tq::spectrum {
namespace {

// A plot 400 x 300 over 0 .. 1000 Hz (N = 1024, 512 bins of 1.953125 Hz), dB axis from 0 down
// by 150 dB.
RefPlot plot() {
    RefPlot p;
    p.W = 400;
    p.H = 300;
    p.top = 0;
    p.PlotRange = 150;
    p.Offset_Lin = 100;
    p.MaxFreq = 1000.0f;
    p.BinWidth = 1000.0f / 512;
    p.Sp_Samples = p.FFTSize = 1024;
    p.SpanEnd = 500.0f;
    p.FullScale = 2.0f;
    return p;
}

TEST(SpectrumRefCurves, TheLinearAxisSpreadsASlotOverTheRangeItCovers) {
    const std::vector<float> v(11, -75.0f);   // half the dB range: row 150
    RefCurveInput r{&v, nullptr, 10, 2000.0f, 512, 3.90625f, 1};
    // Above the current range: the whole width, one step of 40 short of the right edge.
    std::vector<views::IPoint> pts = RefAxisPoints(r, plot(), false, 1);
    ASSERT_EQ(pts.size(), 10u);
    EXPECT_EQ(pts.front(), (views::IPoint{0, 150}));
    EXPECT_EQ(pts.back(), (views::IPoint{360, 150}));
    // Recorded to half the range: ends near the middle, one step of 20 short of 200.
    r.maxFreq = 500.0f;
    pts = RefAxisPoints(r, plot(), false, 2);
    EXPECT_EQ(pts.back().x, 180);
    // A list of one value has no points.
    r.count = 0;
    EXPECT_TRUE(RefAxisPoints(r, plot(), false, 1).empty());
}

TEST(SpectrumRefCurves, AmplitudeAxes) {
    const std::vector<float> v = {1.0f, 0.5f, 0.0f};
    RefCurveInput r{&v, nullptr, 2, 1000.0f, 512, 1000.0f / 512, 2};
    RefPlot p = plot();
    p.yLinear = true;   // the slot's own full scale: 1.0 is full height
    std::vector<views::IPoint> pts = RefAxisPoints(r, p, false, 1);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].y, 150);
    EXPECT_EQ(pts[1].y, 225);
    p.yLinear = false;
    p.top = -10;   // the dBc top the slot was set against
    const std::vector<float> db = {-10.0f, -160.0f, -1000.0f};
    r.values = &db;
    pts = RefAxisPoints(r, p, false, 1);
    EXPECT_EQ(pts[0].y, 0);
    EXPECT_EQ(pts[1].y, 300);
}

TEST(SpectrumRefCurves, OnTheLogarithmicAxisTheFirstPointLiesOnTheBottomEdge) {
    const std::vector<float> v = {-20.0f, -20.0f, -20.0f, -20.0f};
    const std::vector<float> logs = {0.0f, 0.0f, 0.30103f, 0.47712f};   // bins 0, 1, 2, 3
    RefCurveInput r{&v, &logs, 3, 1000.0f, 512, 1000.0f / 512, 1};
    const std::vector<views::IPoint> pts = RefAxisPoints(r, plot(), true, 1);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0], (views::IPoint{0, 300}));
    EXPECT_EQ(pts[1], (views::IPoint{0, 40}));
    EXPECT_EQ(pts[2].x, 44);   // 400 / log10(512) per decade, times log10(2)
    // On the linear amplitude axis slot 1 takes points 1 .. count, slot 2 points 0 .. count - 1.
    RefPlot lin = plot();
    lin.yLinear = true;
    EXPECT_EQ(RefAxisPoints(r, lin, true, 1).front().x, 0);
    EXPECT_EQ(RefAxisPoints(r, lin, true, 1).back().x, 70);
    EXPECT_EQ(RefAxisPoints(r, lin, true, 2).back().x, 44);
}

TEST(SpectrumRefCurves, TheSpanViewSpreadsToTheSlotsEndAtTheLiveScale) {
    const std::vector<float> v = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    RefCurveInput r{&v, nullptr, 5, 250.0f, 128, 1000.0f / 512, 10};
    RefPlot p = plot();
    p.yLinear = true;
    std::vector<views::IPoint> pts = RefSpanPoints(r, p);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts.back().x, 200);     // 250 Hz of a span ending at 500 Hz
    EXPECT_EQ(pts.front().y, 150);    // the live full scale 2, not the slot's 10
    // A list of two values has no step to spread them by.
    r.count = 1;
    EXPECT_TRUE(RefSpanPoints(r, p).empty());
}

} // namespace
} // namespace tq::spectrum
