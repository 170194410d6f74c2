// The Spectrum window's layout values, amplitude labels, mapping and curve lists, computed
// without any widget. Label widths come from the pinned view font.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>

#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpectrumGeometry.h"

using namespace tq::spectrum;

namespace {
TextWidth labelWidth() {
    return [](const std::string& s) {
        return QFontMetricsF(tq::views::viewFont(9)).horizontalAdvance(QString::fromStdString(s));
    };
}
std::vector<std::string> shownTexts(const std::vector<AxisLabel>& l) {
    std::vector<std::string> r;
    for (auto& a : l)
        if (a.shown) r.push_back(a.text);
    return r;
}
} // namespace

TEST(SpectrumLayout, ResizeValuesAndMinimumSize) {
    Layout l = LayoutOnResize(12420, 9240, false);
    EXPECT_EQ(l.PlotWidth, 716);
    EXPECT_EQ(l.PlotHeight, 486);
    EXPECT_EQ(l.DrawPoints, 358);
    EXPECT_DOUBLE_EQ(l.hsTop, 528);
    Layout small = LayoutOnResize(2000, 2000, false);
    EXPECT_EQ(small.widthTw, 3132);
    EXPECT_EQ(small.heightTw, 3240);
    EXPECT_TRUE(small.usable());
    Layout mini = LayoutOnResize(2000, 2000, true);
    EXPECT_EQ(mini.widthTw, 2000);
    EXPECT_FALSE(mini.usable());  // too small to lay out: nothing is drawn
}

TEST(SpectrumLayout, FirstLayoutRaisesTop) {
    EXPECT_EQ(RaisedOffsetLog(true, 0, 3.4), std::optional<int32_t>(5));
    EXPECT_EQ(RaisedOffsetLog(true, 0, 2.5), std::optional<int32_t>(4));
    EXPECT_EQ(RaisedOffsetLog(true, 0, -6), std::nullopt);
    EXPECT_EQ(RaisedOffsetLog(false, 0, 30), std::nullopt);
    EXPECT_EQ(RaisedOffsetLog(true, 0, 1e300), std::nullopt);
}

TEST(SpectrumLayout, ScalesNeverDivideByZero) {
    // Every transform length and degenerate settings give finite factors.
    for (int32_t n = 2; n <= 65536; n *= 2) {
        for (int32_t dc : {0, 1, n / 2}) {
            Scales s = ComputeScales(712, 716, 716, 486, dc, 0.0f, 0, 0.0f, n);
            for (double v : {double(s.XStepLin), double(s.YPerUnit), double(s.YPerUnitPct),
                             double(s.XPerDecade), double(s.YPerdB), s.RefXPerDecade, s.LogBins})
                EXPECT_TRUE(std::isfinite(v)) << n << " " << dc;
        }
    }
    Scales s = ComputeScales(712, 716, 716, 486, 356, 32768.0f, 100, 100.0f, 1024);
    EXPECT_FLOAT_EQ(s.XStepLin, 2.0f);
    EXPECT_FLOAT_EQ(s.YPerdB, -4.86f);
    EXPECT_NEAR(s.XPerDecade, 716 / std::log10(512.0), 1e-3);
}

TEST(SpectrumAxes, AmplitudeLabels) {
    auto w = labelWidth();
    YAxis fs = DrawYdB(true, 0, 100, 56, 40, 486, 486, 14, w);
    EXPECT_EQ(shownTexts(fs.labels), (std::vector<std::string>{"0", "-20", "-40", "-60", "-80"}));
    EXPECT_EQ(fs.labels[5].text, "-100");  // on the bottom edge, unlabelled
    EXPECT_EQ(fs.YGrid[5], 486);
    EXPECT_FLOAT_EQ(fs.DivValue, 20);
    EXPECT_EQ(YCaption(false, true, fs.DivValue), "20 dBFS/Div");
    YAxis c = DrawYdB(false, -30, 100, 56, 40, 486, 486, 14, w);
    EXPECT_EQ(shownTexts(c.labels), shownTexts(fs.labels));
    // Labels are right-aligned 2 pixels left of the plot.
    EXPECT_DOUBLE_EQ(fs.labels[1].left + fs.labels[1].width, 54);

    YAxis pct = DrawYLin(100, 56, 40, 486, 14, w);
    EXPECT_EQ(shownTexts(pct.labels), (std::vector<std::string>{"100", "80", "60", "40", "20", "0"}));
    EXPECT_EQ(YCaption(true, true, pct.DivValue), "Percent Full Scale (%)");
    // 97 divisions on a short plot are thinned to every E-th label.
    YAxis thin = DrawYLin(97, 56, 40, 160, 14, w);
    EXPECT_EQ(thin.count, 97);
    EXPECT_EQ(shownTexts(thin.labels).size(), 9u);  // maxLabels 10, E 10: 0, 10, ..., 80
    // A plot too short for one label, and degenerate ranges, stay in bounds.
    EXPECT_EQ(shownTexts(DrawYLin(100, 56, 40, 3, 14, w).labels).size(), 1u);
    EXPECT_LE(DrawYdB(true, 0, 2000000000, 56, 40, 486, 486, 14, w).count, 100);
    EXPECT_GT(DrawYdB(true, 0, 0, 56, 40, 486, 486, 14, w).count, 0);
    EXPECT_GE(DrawYLin(0, 56, 40, 486, 14, w).count, 0);
}

TEST(SpectrumMapping, ValuesToPixels) {
    EXPECT_EQ(YOfdB(0, 0, 486, 100), 0);
    EXPECT_EQ(YOfdB(-100, 0, 486, 100), 486);
    EXPECT_EQ(YOfdB(-50, -10, 486, 100), 194);    // 40 dB below the top: 194.4
    EXPECT_EQ(YOfPct(0, 486, 4.86f), 486);
    EXPECT_EQ(XOfLin(2.5f, 1), 2);                // 2.5 rounds to even
    EXPECT_EQ(XOfLin(2.5f, 3), 8);                // 7.5 rounds to even
    EXPECT_EQ(XOfLog(264.28f, 2.0f), 529);
    // Far below the axis, infinite or NaN values clamp instead of overflowing.
    EXPECT_EQ(YOfdB(-1e30f, 0, 486, 100), 1073741824);
    EXPECT_EQ(YOfdB(-INFINITY, 0, 486, 100), 1073741824);
    EXPECT_EQ(YOfdB(NAN, 0, 486, 100), 1073741824);
    EXPECT_EQ(YOfdB(1e30f, 0, 486, 0), -1073741824);
    EXPECT_EQ(YOfPct(1e30f, 486, 1e30f), -1073741824);
}

TEST(SpectrumMapping, CurvePointsAndBars) {
    std::vector<float> amp = {0, -10, -20, -30, -40};
    CurveInput in;
    in.amp = &amp;
    in.DrawCount = 4;
    in.XStepLin = 2;
    in.PlotHeight = 100;
    in.PlotRange = 100;
    auto pts = LinePoints(in);
    ASSERT_EQ(pts.size(), 4u);  // the list's last point is not drawn
    EXPECT_EQ(pts[3].x, 6);
    EXPECT_EQ(pts[3].y, 30);
    auto bars = BarSegments(in);
    ASSERT_EQ(bars.size(), 12u);
    // Half bar at the level of point 1 from -1 to 1, then point 1's bar from 1 to 3.
    EXPECT_EQ(bars[1].x1, -1);
    EXPECT_EQ(bars[1].x2, 1);
    EXPECT_EQ(bars[1].y1, 10);
    EXPECT_EQ(bars[4].x1, 1);
    EXPECT_EQ(bars[4].x2, 3);
    EXPECT_EQ(bars[4].y1, 10);
    EXPECT_EQ(bars[0].y2, 100);
    in.yLinear = true;
    in.YPerUnitPct = 1;
    EXPECT_EQ(BarSegments(in)[1].y1, 100);  // the half bar has zero height
    // A list shorter than its count is read only as far as it goes.
    in.DrawCount = 1000;
    EXPECT_EQ(LinePoints(in).size(), 5u);
    EXPECT_EQ(BarSegments(in).size(), 12u);

    // Bar edges on the linear axis come from the single-precision XStepLin · k: with a step
    // of 11/7 the edge between points 3 and 4 falls on 5.5 exactly and rounds to 6.
    std::vector<float> flat(8, -10.0f);
    in.amp = &flat;
    in.DrawCount = 7;
    in.XStepLin = 11.0f / 7.0f;
    auto edges = BarSegments(in);
    ASSERT_EQ(edges.size(), 21u);
    EXPECT_EQ(edges[10].x2, 6);  // right edge of point 3's bar
    EXPECT_EQ(edges[12].x1, 6);  // left edge of point 4's bar
}

TEST(SpectrumReadout, PeakTexts) {
    struct C { double f, db; bool fs; const char* panel; const char* label; };
    for (auto c : {C{1234.567, -3.21, true, "Peak: -3.2 dBFS 1.23kHz", "Peak: 1.23kHz"},
                   C{1000, 0, true, "Peak: 0.0 dBFS 1000Hz", "Peak: 1000Hz"},
                   C{1500, -7, false, "Peak: 0 dBc 1.5kHz", "Peak: 1.5kHz"},
                   C{0, -20, true, "Peak: -20.0 dBFS 0Hz", "Peak: 0Hz"},
                   C{2500000, -1, false, "Peak: 0 dBc 2.5MHz", "Peak: 2.5MHz"}}) {
        PeakTexts t = PeakReadout(c.f, c.db, c.fs);
        EXPECT_EQ(t.panel, c.panel);
        EXPECT_EQ(t.label, c.label);
    }
}

TEST(SpectrumMapping, SpanAndStackedRuns) {
    std::vector<float> amp = {0, -50, -100, -20};
    SpanInput sp;
    sp.amp = &amp;
    sp.PlotWidth = 100;
    sp.PlotHeight = 100;
    sp.PlotRange = 100;
    struct C { int32_t count; size_t line, dbBars, linBars; };
    for (auto c : {C{2, 2, 3, 2}, C{3, 3, 4, 3}, C{1, 0, 0, 0}, C{0, 0, 1, 0}}) {
        sp.SpanDrawCount = c.count;
        sp.yLinear = false;
        auto pts = SpanLinePoints(sp);
        EXPECT_EQ(pts.size(), c.line) << c.count;
        if (!pts.empty()) {
            EXPECT_EQ(pts.front().x, 0);
            EXPECT_EQ(pts.back().x, 100);  // the last drawn element on the right edge
        }
        EXPECT_EQ(SpanBarSegments(sp).size(), c.dbBars * 3) << c.count;
        sp.yLinear = true;
        sp.LinScale = 1;
        EXPECT_EQ(SpanBarSegments(sp).size(), c.linBars * 3) << c.count;
    }
    sp.yLinear = false;
    sp.SpanDrawCount = 2;
    auto chainSegs = StackedSpanSegments(sp, false);
    ASSERT_EQ(chainSegs.size(), 2u);  // from the bottom left corner to point 0, then to point 1
    EXPECT_EQ(std::tie(chainSegs[0].x1, chainSegs[0].y1, chainSegs[0].x2, chainSegs[0].y2),
              std::make_tuple(0, 100, 0, 0));
    EXPECT_EQ(chainSegs[1].x2, 100);
    EXPECT_TRUE(StackedSpanSegments([&] { SpanInput s = sp; s.SpanDrawCount = 1; return s; }(), false).empty());

    // Stacked renderer of the full list with one point.
    CurveInput in;
    in.amp = &amp;
    in.DrawCount = 1;
    in.XStepLin = 2;
    in.PlotHeight = 100;
    in.PlotRange = 100;
    auto one = StackedSegments(in, false);
    ASSERT_EQ(one.size(), 1u);  // dB axis: one stroke from the bottom left corner to point 0
    EXPECT_EQ(std::tie(one[0].x1, one[0].y1, one[0].x2, one[0].y2), std::make_tuple(0, 100, 0, 0));
    in.yLinear = true;
    in.YPerUnitPct = 1;
    EXPECT_TRUE(StackedSegments(in, false).empty());  // linear axis: no line
    EXPECT_EQ(StackedSegments(in, true).size(), 3u);  // only the empty first bar
}
