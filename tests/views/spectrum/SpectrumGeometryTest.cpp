// The Spectrum window's layout values, tick ladders, label texts, thinning and mapping,
// computed without any widget. Label widths come from the pinned view font.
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

TEST(SpectrumLayout, FirstLayoutRaisesTopAndPicksUnit) {
    EXPECT_EQ(RaisedOffsetLog(true, 0, 3.4), std::optional<int32_t>(5));
    EXPECT_EQ(RaisedOffsetLog(true, 0, 2.5), std::optional<int32_t>(4));
    EXPECT_EQ(RaisedOffsetLog(true, 0, -6), std::nullopt);
    EXPECT_EQ(RaisedOffsetLog(false, 0, 30), std::nullopt);
    EXPECT_EQ(RaisedOffsetLog(true, 0, 1e300), std::nullopt);
    EXPECT_EQ(FreqUnitOf(1000), "Hz");
    EXPECT_EQ(FreqUnitOf(1000.5), "kHz");
    EXPECT_EQ(FreqUnitOf(1000000), "kHz");
    EXPECT_EQ(FreqUnitOf(1000000.5), "MHz");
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

TEST(SpectrumAxes, PercentLadder) {
    struct C { float off, p; int32_t c; };
    for (auto c : {C{50, 10, 5}, C{60, 6, 10}, C{75, 15, 5}, C{100, 20, 5}, C{150, 10, 15},
                   C{300, 10, 30}, C{97, 1, 97}, C{1, 0.2f, 5}, C{20000, 2000, 10}}) {
        LinStep s = LinLadder(c.off);
        EXPECT_FLOAT_EQ(s.p, c.p) << c.off;
        EXPECT_EQ(s.c, c.c) << c.off;
    }
}

TEST(SpectrumAxes, DbLadder) {
    struct C { int32_t range; float s; int32_t c; };
    for (auto c : {C{1, 0.2f, 5}, C{2, 0.25f, 8}, C{3, 0.5f, 6}, C{5, 0.75f, 7}, C{7, 1, 7},
                   C{9, 2, 4}, C{10, 2, 5}, C{17, 2, 8}, C{18, 5, 4}, C{40, 5, 8}, C{45, 10, 4},
                   C{50, 10, 5}, C{80, 10, 8}, C{90, 20, 4}, C{100, 20, 5}, C{150, 20, 8},
                   C{180, 25, 7}, C{200, 25, 8}, C{250, 50, 5}, C{300, 50, 6}, C{450, 100, 4},
                   C{1000, 150, 7}, C{3200, 400, 8}, C{5000, 1000, 5}, C{20000, 4000, 5}}) {
        DbStep s = DbLadder(c.range);
        EXPECT_FLOAT_EQ(s.s, c.s) << c.range;
        EXPECT_EQ(s.c, c.c) << c.range;
    }
    for (int32_t r = 1; r <= 10; ++r) {
        DbStep s = DbLadder(r);
        EXPECT_TRUE(s.c >= 4 && s.c <= 8) << r;
    }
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

TEST(SpectrumAxes, LinearFrequencyAxis) {
    XAxis ax = DrawXLin(false, 22050, 1, 0, 0, 56, 40, 486, 716, 12, labelWidth());
    EXPECT_EQ(ax.XGrid, (std::vector<int32_t>{72, 143, 215, 286, 358, 430, 501, 573, 644, 716}));
    EXPECT_NEAR(ax.ticks[3].x1, 56 + 71.6 * 3, 1e-4);
    EXPECT_FALSE(ax.labels[0].shown);
    EXPECT_EQ(ax.caption, "2.2 kHz/div");
    EXPECT_EQ(*ax.FrUnit, "(  kHz)");
    struct C { float maxf; const char* l1; const char* l9; const char* cap; };
    for (auto c : {C{22050, "2.2", "19.8", "2.2 kHz/div"}, C{500, "50.0", "450.0", "50Hz/div"},
                   C{1000, "0.1", "0.9", "0.1 kHz/div"}, C{1000000, "0.1", "0.9", "0.1 MHz/div"}}) {
        LinXTexts t = ShowX_lab(c.maxf, 1);
        EXPECT_EQ(t.labels[0], "0.0");
        EXPECT_EQ(t.labels[1], c.l1) << c.maxf;
        EXPECT_EQ(t.labels[9], c.l9) << c.maxf;
        EXPECT_EQ(t.caption, c.cap) << c.maxf;
    }
    EXPECT_EQ(ShowX_lab(22050, 1).labels[5], "11.0");
    EXPECT_EQ(ShowX_lab(500, 1).FrUnit, "( Hz)");

    LinXTexts sp = SpanXTexts(1000, 20000);
    EXPECT_EQ(sp.labels[0], "1.00k");
    EXPECT_EQ(sp.labels[1], "3.00k");
    EXPECT_EQ(sp.labels[9], "19.00k");
    EXPECT_EQ(sp.caption, "2.00kHz/Div");
    EXPECT_EQ(sp.FrUnit, "( kHz )");
}

TEST(SpectrumAxes, ThinningOfCrowdedLabels) {
    // Labels 1..9 a fixed distance apart, each `width` wide.
    auto thin = [](double width) {
        std::vector<AxisLabel> l(11);
        for (int i = 1; i <= 9; ++i) l[i] = {"x", 100.0 * i - width / 2, 0, width, true};
        ThinX_lab(l);
        std::vector<int> shown;
        for (int i = 0; i <= 10; ++i)
            if (l[i].shown) shown.push_back(i);
        return shown;
    };
    EXPECT_EQ(thin(50), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(thin(95), (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(thin(195), (std::vector<int>{3, 7}));
    EXPECT_EQ(thin(395), (std::vector<int>{}));
}

TEST(SpectrumAxes, LogarithmicFrequencyAxis) {
    auto w = labelWidth();
    XAxis ax = DrawXLog(22050, 44100.0f / 1024, 1024, 56, 40, 716, 486, 716, w);
    EXPECT_EQ(ax.caption, "Frequency Hz");
    // 50 .. 100 Hz fall inside the plot but stay hidden (bin number at most 2).
    ASSERT_GE(ax.XGrid.size(), 6u);
    EXPECT_EQ(ax.XGrid.back(), 705);  // 20 k
    int first = -1;
    for (int t = 1; t < kXLabels; ++t)
        if (ax.labels[t].shown) { first = t; break; }
    ASSERT_GT(first, 0);
    EXPECT_EQ(ax.labels[first].text, "200");
    EXPECT_EQ(ax.XGrid[first - 1], 176);
    EXPECT_EQ(ax.ticks[first].x1, 56 + 176);
    EXPECT_EQ(ax.labels[1].text, "50");
    EXPECT_FALSE(ax.labels[1].shown);
    // Shown labels keep a gap of more than 20 pixels.
    double right = 0;
    for (auto& l : ax.labels)
        if (l.shown) {
            EXPECT_GT(l.left, right + 20);
            right = l.left + l.width;
        }
    // Bands: exactly 1 MHz starts at 1 Hz; just above it the ticks start at 1 kHz.
    XAxis a1 = DrawXLog(1000000, 1000000.0f / 512, 1024, 56, 40, 716, 486, 716, w);
    XAxis a2 = DrawXLog(1000001, 1000001.0f / 512, 1024, 56, 40, 716, 486, 716, w);
    EXPECT_EQ(a1.labels[1].text, "2 k");   // 1 kHz lies at bin 0.5, left of the plot
    EXPECT_EQ(a2.labels[1].text, "2 k");
    EXPECT_EQ(a1.XGrid.size(), a2.XGrid.size());
    // No tick inside: the grid holds one 0; two samples give no axis at all.
    EXPECT_EQ(DrawXLog(22050, 22050, 2, 56, 40, 716, 486, 716, w).XGrid, std::vector<int32_t>{0});
    EXPECT_EQ(DrawXLog(22050, 0, 1024, 56, 40, 716, 486, 716, w).XGrid, std::vector<int32_t>{0});
    // Every transform length stays within the label arrays.
    for (int32_t n = 2; n <= 65536; n *= 2)
        EXPECT_LE(DrawXLog(n * 1000.0f, 2000.0f, n, 56, 40, 716, 486, 716, w).XGrid.size(), 50u);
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
    for (auto c : {C{1234.567, -3.21, true, "Peak: -3.2 dBFS 1.23kHz", "Peak: = 1.23kHz"},
                   C{1000, 0, true, "Peak: 0.0 dBFS 1000Hz", "Peak: = 1000Hz"},
                   C{1500, -7, false, "Peak: 0 dBc 1.5kHz", "Peak: = 1.5kHz"},
                   C{0, -20, true, "Peak: -20.0 dBFS 0Hz", "Peak: = 0Hz"},
                   C{2500000, -1, false, "Peak: 0 dBc 2.5MHz", "Peak: = 2.5MHz"}}) {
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
