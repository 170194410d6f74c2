// The Phase window's layout, decimation, axes, curve and reference polylines and crosshair
// texts, computed without any widget.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>

#include "support/ViewCanvas.h"
#include "views/phase/PhaseGeometry.h"

using namespace tq;
using namespace tq::phase;

namespace {
TextWidth labelWidth() { return test::viewLabelWidth(); }
std::vector<float> phases(int32_t count, float deg) { return std::vector<float>(size_t(count) + 1, deg); }
} // namespace

TEST(PhaseLayout, SizesAndTheSmallestWindowThatDraws) {
    Layout l = LayoutOnResize(812, 531);
    EXPECT_EQ(l.PlotW, 700);
    EXPECT_EQ(l.PlotH, 401);
    EXPECT_EQ(l.HalfH, 200);
    EXPECT_DOUBLE_EQ(l.sxTop, 40 + 401 + 40);
    struct C { int w, h; bool usable; };
    for (C c : {C{113, 132, true}, C{112, 600, false}, C{800, 131, false}, C{100, 100, false}})
        EXPECT_EQ(LayoutOnResize(c.w, c.h).usable(), c.usable) << c.w << "x" << c.h;
}

TEST(PhaseLayout, Decimation) {
    struct C { int32_t bins, w, step; double dx; };
    for (C c : {C{256, 700, 1, 700.0 / 256}, C{4096, 700, 6, 700 / (4096 / 6.0)}, C{1750, 700, 2, 0.8},
                C{1050, 700, 2, 700 / 525.0}, C{700, 700, 1, 1}, C{0, 700, 1, 0}, C{256, 0, 1, 0}}) {
        PointDecimation d = Decimate(c.bins, c.w);
        EXPECT_EQ(d.PointStep, c.step) << c.bins << " " << c.w;
        EXPECT_FLOAT_EQ(d.PointDx, static_cast<float>(c.dx)) << c.bins << " " << c.w;
    }
}

TEST(PhaseCurve, PointsAndRowsOfTheDegreeScale) {
    auto p256 = PhasePoints(phases(256, 0), 256, Decimate(256, 700), 200);
    ASSERT_EQ(p256.size(), 256u);
    EXPECT_EQ(p256.back().x, 697);
    auto p4096 = PhasePoints(phases(4096, 0), 4096, Decimate(4096, 700), 200);
    ASSERT_EQ(p4096.size(), 683u);   // bins 0, 6, ..., 4092
    EXPECT_EQ(p4096.back().x, 699);
    // +180 on row 0, 0 on HalfH, -180 on 2·HalfH; values beyond are not clipped.
    std::vector<float> sp{0, 180, 0, -180, 90, 270};
    auto rows = PhasePoints(sp, 5, {1, 10}, 200);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].y, 0);
    EXPECT_EQ(rows[1].y, 200);
    EXPECT_EQ(rows[2].y, 400);
    EXPECT_EQ(rows[3].y, 100);
    EXPECT_EQ(rows[4].y, -100);
    // A phase array shorter than its count is drawn as far as it goes.
    EXPECT_EQ(PhasePoints(phases(10, 0), 300, {1, 1}, 200).size(), 10u);
}

TEST(PhaseAxes, DegreeAndFrequencyLabels) {
    Layout l = LayoutOnResize(812, 530);
    struct C { float maxFreq; const char* caption; std::array<const char*, 4> first; };
    for (C c : {C{25000, "2.5 kHz/div", {"0.0", "2.5", "5.0", "7.5"}}, C{500, "50Hz/div", {"0.0", "50.0", "100.0", "150.0"}},
                C{44100, "4.41 kHz/div", {"0.0", "4.4", "8.8", "13.2"}}, C{1000, "0.1 kHz/div", {"0.0", "0.1", "0.2", "0.3"}},
                C{2.5e6f, "0.25 MHz/div", {"0.0", "0.3", "0.5", "0.8"}}}) {
        Axis a = DrawGrid(l, c.maxFreq, 14, labelWidth());
        EXPECT_EQ(a.caption, c.caption);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(a.xLabels[i].text, c.first[i]) << c.caption << " " << i;
        EXPECT_FALSE(a.xLabels[0].shown);
    }
    Axis a = DrawGrid(l, 25000, 14, labelWidth());
    const char* deg[] = {"180", "135", "90", "45", "0", "-45", "-90", "-135", "-180"};
    for (int i = 0; i <= 8; ++i) {
        EXPECT_EQ(a.yLabels[i].text, deg[i]);
        EXPECT_DOUBLE_EQ(a.yLabels[i].top, 40 + i * 50.0 - 7);
        EXPECT_DOUBLE_EQ(a.yLabels[i].left + a.yLabels[i].width, 56 - 2);
    }
    EXPECT_FLOAT_EQ(a.GridX[9], 700);
    EXPECT_FLOAT_EQ(a.GridY[7], 400);
    EXPECT_DOUBLE_EQ(a.ticks[3].x1, 56 + 210 + 1);
    EXPECT_DOUBLE_EQ(a.ticks[3].y1, 40 + 400);
    EXPECT_DOUBLE_EQ(a.xLabels[3].top, 40 + 400 + 12);

    // Narrower plots: every label, the odd ones, 3 and 7, the middle one alone.
    std::vector<std::vector<int>> seen;
    for (int w = 900; w >= 113; w -= 3) {
        Axis n = DrawGrid(LayoutOnResize(w, 530), 1234567, 14, labelWidth());
        std::vector<int> s;
        for (int i = 0; i < kXLabels; ++i)
            if (n.xLabels[i].shown) s.push_back(i);
        if (seen.empty() || seen.back() != s) seen.push_back(s);
    }
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 3, 5, 7, 9}, {3, 7}, {5}}));
}

TEST(PhaseAxes, NoLabelStandsOverAnotherInTilesAndSmallWindows) {
    // The design size, low tiles one above the other, narrow tiles side by side, small windows.
    const std::pair<int, int> sizes[] = {{812, 530}, {1920, 237}, {1366, 155}, {1920, 140}, {480, 950},
                                         {300, 400}, {250, 300}, {200, 180}};
    const double h = QFontMetricsF(views::viewFont(9)).height();
    for (const auto& [W, H] : sizes)
        for (float maxFreq : {22050.0f, 25000.0f, 500.0f, 2.5e6f}) {
            SCOPED_TRACE(testing::Message() << W << "x" << H << " " << maxFreq);
            const Axis a = DrawGrid(LayoutOnResize(W, H), maxFreq, h, labelWidth());
            const int ys = test::expectNotCrowded(a.yLabels, h, 0);
            // The frequency numbers stand 5 pixels apart at least.
            test::expectNotCrowded(a.xLabels, h, 5);
            EXPECT_GT(ys, 0);
            if (W == 812) {
                EXPECT_EQ(ys, 9);
            }
        }
}

TEST(PhaseReferences, PolylinesOfTheSlots) {
    // No values: nothing, and no division by the count.
    EXPECT_TRUE(RefPoints({}, 0, 1000, 1000, 700, 400).empty());
    EXPECT_TRUE(RefPoints(phases(5, 0), 0, 1000, 1000, 700, 400).empty());
    // Taken at half the frequency range: the left half of the plot; value 0 lies left of it.
    auto half = RefPoints(phases(256, 90), 256, 500, 1000, 700, 400);
    ASSERT_EQ(half.size(), 256u);
    EXPECT_EQ(half[0].x, -1);
    EXPECT_EQ(half[1].x, 0);
    EXPECT_EQ(half.back().x, 347);   // nearest(254 * 350/256)
    EXPECT_EQ(half[5].y, 100);
    // A wider range is compressed into the whole width, as is a plot without a range.
    EXPECT_EQ(RefPoints(phases(256, 0), 256, 2000, 1000, 700, 400).back().x, 695);
    EXPECT_EQ(RefPoints(phases(256, 0), 256, 2000, 0, 700, 400).back().x, 695);
    // A reference taken at the current settings runs along the phase curve.
    std::vector<float> sp(257);
    for (int k = 0; k <= 256; ++k) sp[k] = static_cast<float>((k * 37) % 360 - 180);
    auto curve = PhasePoints(sp, 256, Decimate(256, 700), 200);
    auto ref = RefPoints(sp, 256, 1000, 1000, 700, 400);
    for (size_t i = 1; i < ref.size(); ++i) EXPECT_EQ(ref[i], curve[i - 1]) << i;
    // Fewer values than the count: drawn as far as they go.
    EXPECT_EQ(RefPoints(phases(9, 0), 300, 1000, 1000, 700, 400).size(), 10u);
}

TEST(PhaseCrosshair, FrequencyAndDegreeTexts) {
    struct F { FreqAxis axis; float maxFreq, binWidth; int32_t n; float x, w; const char* text; };
    for (F c : {F{FreqAxis::Linear, 24000, 0, 1024, 3, 700, "102.8571 Hz"}, F{FreqAxis::Linear, 24000, 0, 1024, 350, 700, "12 kHz"},
                F{FreqAxis::Linear, 22050, 0, 1024, 350, 700, "11 kHz"}, F{FreqAxis::Linear, 1000, 0, 1024, 700, 700, "1000 Hz"},
                F{FreqAxis::Linear, 1000, 0, 1024, 350, 700, "500 Hz"}, F{FreqAxis::Linear, 5e6f, 0, 1024, 350, 700, "2.5 MHz"},
                F{FreqAxis::Linear, 1000, 0, 1024, -70, 700, "-100 Hz"}, F{FreqAxis::Linear, 1000, 0, 1024, 5, 0, "0 Hz"},
                F{FreqAxis::Log, 5120, 10, 1024, 0, 700, "10 Hz"}, F{FreqAxis::Log, 5120, 10, 1024, 700, 700, "5.1 kHz"},
                F{FreqAxis::Log, 5120, 10, 2, 300, 700, "10 Hz"}})
        EXPECT_EQ(MouseFreq(c.axis, c.maxFreq, c.binWidth, c.n, c.x, c.w), c.text) << c.x;
    struct D { double h; float y; const char* text; };
    for (D c : {D{400, 0, "180  degrees"}, D{400, 50, "135  degrees"}, D{400, 150, "45  degrees"},
                D{400, 200, "0  degrees"}, D{400, 250, "-44  degrees"}, D{400, 400, "-179  degrees"},
                D{400, -10, "189  degrees"}, D{300, 100, "59  degrees"}, D{300, 300, "-180  degrees"},
                D{1, 5, "180  degrees"}})
        EXPECT_EQ(MouseDeg(c.h, c.y), c.text) << c.h << " " << c.y;
}
