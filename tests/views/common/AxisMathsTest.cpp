// The axis maths the view windows share: the pixel conversions, the unit of a frequency, the
// amplitude tick ladders and the frequency axis with its texts and thinning, computed without
// any widget. Label widths come from the pinned view font.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>
#include <limits>

#include "views/common/AxisMaths.h"
#include "views/common/ViewRoutines.h"

using namespace tq::views;

namespace {
TextWidth labelWidth() {
    return [](const std::string& s) {
        return QFontMetricsF(tq::views::viewFont(9)).horizontalAdvance(QString::fromStdString(s));
    };
}
} // namespace

TEST(AxisMaths, PixelAndWholeConversions) {
    // Halves go to even; far values, infinities and NaN clamp (PixelOf to 2^30 either way, NaN
    // far below the plot; CLng to the 32-bit range, NaN to 0).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct C { double v; int32_t pixel, whole; };
    for (auto c : {C{2.5, 2, 2}, C{3.5, 4, 4}, C{-2.5, -2, -2}, C{0.49, 0, 0}, C{1e10, 1073741824, 2147483647},
                   C{-1e10, -1073741824, -2147483647 - 1}, C{inf, 1073741824, 2147483647},
                   C{-inf, -1073741824, -2147483647 - 1}, C{nan, 1073741824, 0}}) {
        EXPECT_EQ(PixelOf(c.v), c.pixel) << c.v;
        EXPECT_EQ(CLng(c.v), c.whole) << c.v;
    }
}

TEST(AxisMaths, FrequencyUnit) {
    EXPECT_EQ(FreqUnitOf(1000), "Hz");
    EXPECT_EQ(FreqUnitOf(1000.5), "kHz");
    EXPECT_EQ(FreqUnitOf(1000000), "kHz");
    EXPECT_EQ(FreqUnitOf(1000000.5), "MHz");
}

TEST(AxisMaths, PercentLadder) {
    struct C { float off, p; int32_t c; };
    for (auto c : {C{50, 10, 5}, C{60, 6, 10}, C{75, 15, 5}, C{100, 20, 5}, C{150, 10, 15},
                   C{300, 10, 30}, C{97, 1, 97}, C{1, 0.2f, 5}, C{20000, 2000, 10}}) {
        LinStep s = LinLadder(c.off);
        EXPECT_FLOAT_EQ(s.p, c.p) << c.off;
        EXPECT_EQ(s.c, c.c) << c.off;
    }
}

TEST(AxisMaths, DbLadder) {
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

TEST(AxisMaths, LinearFrequencyAxis) {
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

TEST(AxisMaths, ThinningOfCrowdedLabels) {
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
    // However crowded, the middle number stays.
    EXPECT_EQ(thin(395), (std::vector<int>{5}));
    EXPECT_EQ(thin(5000), (std::vector<int>{5}));
}

TEST(AxisMaths, NarrowTilesKeepANumberOnTheFrequencyAxis) {
    // Plots from a full window down to the narrowest tile, on the linear axis and on a span:
    // crowded numbers are thinned, never all dropped, and none of those shown crowds another.
    const auto w = labelWidth();
    for (bool span : {false, true})
        for (int32_t width = 716; width >= 20; width -= 7) {
            SCOPED_TRACE(std::to_string(width) + (span ? " span" : ""));
            const XAxis ax = DrawXLin(span, 22050, 1, 1234.5f, 9876.5f, 56, 40, 300, width, 17, w);
            std::vector<const AxisLabel*> shown;
            for (const AxisLabel& l : ax.labels)
                if (l.shown) shown.push_back(&l);
            ASSERT_FALSE(shown.empty());
            for (size_t i = 1; i < shown.size(); ++i)
                EXPECT_LT(shown[i - 1]->left + shown[i - 1]->width, shown[i]->left);
        }
}

TEST(AxisMaths, LogarithmicFrequencyAxis) {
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
