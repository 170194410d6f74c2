// The waterfalls' axes, legend labels and readout texts, measured in Liberation Sans.
#include <gtest/gtest.h>

#include "support/ViewCanvas.h"
#include "views/waterfall/WaterfallAxes.h"

using namespace tq;
using namespace tq::waterfall;

namespace {

// Label widths in the views' label font.
TextWidth fontWidth() { return test::viewLabelWidth(); }

// Keeps only the labels flagged shown, in order, so hidden labels drop out of the comparisons.
std::vector<std::string> shownTexts(const std::vector<AxisLabel>& labels) {
    std::vector<std::string> t;
    for (const AxisLabel& l : labels)
        if (l.shown) t.push_back(l.text);
    return t;
}
// The array overload copies into a vector and reuses the vector version.
template <size_t N>
std::vector<std::string> shownTexts(const std::array<AxisLabel, N>& labels) {
    return shownTexts(std::vector<AxisLabel>(labels.begin(), labels.end()));
}

// A window of 1130 x 918 pixels: a plot of 1000 x 788 at (56, 40).
Layout bigWindow(bool time) { return LayoutOnResize(1130 * 15, 918 * 15, false, time); }

TEST(WaterfallAxes, FrequencyAxisAlongThePlot) {
    const Layout l = bigWindow(false);
    struct Case {
        const char* what;
        FreqAxisInput in;
        std::vector<std::string> shown;
        std::string caption;
    };
    const Case cases[] = {
        {"linear", {false, false, 50000, 0, 0, 0, 1, 1024}, {"5.0", "10.0", "15.0", "20.0", "25.0", "30.0", "35.0", "40.0", "45.0"}, "5 kHz/div"},
        {"linear, half", {false, false, 50000, 0, 0, 0, 2, 1024}, {"2.5", "5.0", "7.5", "10.0", "12.5", "15.0", "17.5", "20.0", "22.5"}, "2.5 kHz/div"},
        {"span", {false, true, 50000, 0, 1000, 500, 1, 1024}, {"1.05k", "1.10k", "1.15k", "1.20k", "1.25k", "1.30k", "1.35k", "1.40k", "1.45k"}, "50.00Hz/Div"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const views::XAxis ax = FreqWaterfallAxis(l, k.in, fontWidth());
        EXPECT_EQ(shownTexts(ax.labels), k.shown);
        EXPECT_EQ(ax.caption, k.caption);
        // Tick j at tenths of the plot, from its lower edge 10 pixels down; numbers 2 below.
        EXPECT_DOUBLE_EQ(ax.ticks[1].x1, 56 + 100);
        EXPECT_DOUBLE_EQ(ax.ticks[1].y1, 40 + 788);
        EXPECT_DOUBLE_EQ(ax.ticks[1].y2, 40 + 788 + 10);
        EXPECT_DOUBLE_EQ(ax.labels[1].top, 40 + 788 + 12);
        EXPECT_DOUBLE_EQ(ax.labels[1].left + ax.labels[1].width / 2, 156);
    }
    // Crowded on a narrow plot: odd numbers only, then 3 and 7.
    const Layout narrow = LayoutOnResize(3132, 3240, false, false);
    const views::XAxis n = FreqWaterfallAxis(narrow, {false, false, 22050, 0, 0, 0, 1, 1024}, fontWidth());
    const std::vector<std::string> shown = shownTexts(n.labels);
    EXPECT_LT(shown.size(), 9u);
    // The logarithmic axis: decades of the bins, "Frequency Hz".
    const views::XAxis g = FreqWaterfallAxis(l, {true, false, 22050, 22050.0f / 2048, 0, 0, 1, 4096}, fontWidth());
    EXPECT_EQ(g.caption, "Frequency Hz");
    const std::vector<std::string> logShown = shownTexts(g.labels);
    ASSERT_FALSE(logShown.empty());
    EXPECT_EQ(logShown.back(), "20 k");
    EXPECT_EQ(std::count(logShown.begin(), logShown.end(), "20"), 0);   // bin 2: hidden
}

TEST(WaterfallAxes, TimeAxisUnderThePlot) {
    const Layout l = bigWindow(true);
    // 256 samples at 10e6 per second span 25.6 us, which is 2.56 us per division. That rounds to
    // "2.6us/div" in the caption and to "26 us" for the range. The labels are 2.56·j with one
    // decimal (7.68 → "7.7"). The edge ticks 0 and 10 are hidden, and the caption sits 15 + 2
    // pixels below the label tops.
    const TimeXAxis ax = DrawTimeX(l, 256, 10e6, 15, fontWidth());
    EXPECT_EQ(ax.time.caption, "2.6us/div");
    EXPECT_EQ(ax.time.TimeRange, "26 us");
    EXPECT_DOUBLE_EQ(ax.time.TimeSpan, double(static_cast<float>(256 / 10e6 / 10)) * 10);
    EXPECT_EQ(shownTexts(ax.labels),
              (std::vector<std::string>{"0", "2.6", "5.1", "7.7", "10.2", "12.8", "15.4", "17.9", "20.5", "23.0"}));
    EXPECT_FALSE(ax.ticks[0].shown);
    EXPECT_FALSE(ax.ticks[10].shown);
    EXPECT_DOUBLE_EQ(ax.ticks[5].x1, 56 + 500);
    EXPECT_DOUBLE_EQ(ax.labels[5].top, 40 + 788 + 12);
    EXPECT_DOUBLE_EQ(ax.captionTop, 40 + 788 + 12 + 15 + 2);

    // Seconds beyond a second per division; crowded numbers thinned to 3 and 7, then to the
    // middle one, which stays however crowded the axis is.
    EXPECT_EQ(DrawTimeX(l, 65536, 1000, 15, fontWidth()).time.caption, "6.6s/div");
    const Layout narrow = LayoutOnResize(3132, 3240, false, true);
    // A fixed width of 14 keeps only labels 3 and 7 (19.66 → "19.7", 45.88 → "45.9"). A width of
    // 60 keeps the middle label 5 alone (32.768 → "32.8").
    const TimeXAxis n = DrawTimeX(narrow, 65536, 1000, 15, [](const std::string&) { return 14.0; });
    EXPECT_EQ(shownTexts(n.labels), (std::vector<std::string>{"19.7", "45.9"}));
    const TimeXAxis middle = DrawTimeX(narrow, 65536, 1000, 15, [](const std::string&) { return 60.0; });
    EXPECT_EQ(shownTexts(middle.labels), (std::vector<std::string>{"32.8"}));
}

// Every pairing of window width and waterfall kind, at 400 pixels high, is checked with several
// sample counts and rates, or with several top frequencies and the span axis.
TEST(WaterfallAxes, NoNumberStandsOverAnotherInTilesAndSmallWindows) {
    // Window widths from the design size down to narrow tiles and small windows.
    for (int W : {1130, 804, 480, 300, 250, 200, 160})
        for (bool timeFall : {false, true}) {
            SCOPED_TRACE(testing::Message() << W << (timeFall ? " time" : " frequency"));
            const Layout l = LayoutOnResize(W * 15, 400 * 15, false, timeFall);
            if (timeFall) {
                for (auto [n, rate] : {std::pair{1024, 44100.0}, {65536, 1000.0}, {256, 10e6}})
                    test::expectNotCrowded(DrawTimeX(l, n, rate, 15, fontWidth()).labels, 15, 5);
            } else {
                for (float maxFreq : {22050.0f, 50000.0f, 2.5e6f})
                    test::expectNotCrowded(FreqWaterfallAxis(l, {false, false, maxFreq, 0, 0, 0, 1, 1024}, fontWidth()).labels,
                                           15, 5);
                test::expectNotCrowded(
                    FreqWaterfallAxis(l, {false, true, 50000, 0, 1000, 500, 1, 1024}, fontWidth()).labels, 15, 5);
            }
        }
}

// A range of 2.0 puts ±1.00 at the bar's ends in 0.25 steps. A bits scale of 400 gives ±400 in
// steps of 100. With the first field true the same 400 is labelled in volts with two decimals, and
// that is when setsRefDel is expected.
TEST(WaterfallAxes, TimeLegendBesideTheBar) {
    const Layout l = bigWindow(true);
    struct Case {
        const char* what;
        TimeLegendInput in;
        std::string unit;
        std::vector<std::string> labels;
        float div;
        bool refDel;
    };
    const Case cases[] = {
        {"volts", {false, VerticalUnit::Volt, 2.0f, 32767}, "Volt", {"1.00", "0.75", "0.50", "0.25", "0.00", "-0.25", "-0.50", "-0.75", "-1.00"}, 0.25f, true},
        {"bits", {false, VerticalUnit::Bits, 2.0f, 400}, "Bits", {"400", "300", "200", "100", "0", "-100", "-200", "-300", "-400"}, 100, false},
        // Samples in volts: the volts drawn, 400 V at the top edge.
        {"samples in volts", {true, VerticalUnit::Bits, 2.0f, 400}, "Volt", {"400.00", "300.00", "200.00", "100.00", "0.00", "-100.00", "-200.00", "-300.00", "-400.00"}, 100, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const TimeLegend g = UppdateTime_w(l, k.in, 15, fontWidth());
        EXPECT_EQ(g.unit, k.unit);
        EXPECT_EQ(shownTexts(g.labels), k.labels);
        EXPECT_FLOAT_EQ(g.LegendDiv, k.div);
        EXPECT_EQ(g.setsRefDel, k.refDel);
        // Centred on the ninths of the bar, 3 pixels right of it; the unit on the top label.
        EXPECT_DOUBLE_EQ(g.labels[4].top + 7.5, 40 + 4 * 788 / 8.0);
        EXPECT_DOUBLE_EQ(g.labels[4].left, 1058 + 9 + 3);
        EXPECT_DOUBLE_EQ(g.unitLabel.top + 15, g.labels[0].top);
    }
    // Short bars keep every second label, then top, centre and bottom, then top and bottom,
    // then the top alone: never none.
    struct Thin {
        double bar;
        std::vector<int> shown;
    };
    for (const Thin& t : {Thin{120, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, Thin{119, {0, 2, 4, 6, 8}}, Thin{59, {0, 4, 8}},
                          Thin{29, {0, 8}}, Thin{15, {0, 8}}, Thin{14, {0}}, Thin{0, {0}}}) {
        std::array<AxisLabel, 9> labels{};
        HideY_lab(labels, t.bar, 15);
        std::vector<int> shown;
        for (int i = 0; i < 9; ++i)
            if (labels[size_t(i)].shown) shown.push_back(i);
        EXPECT_EQ(shown, t.shown) << t.bar;
    }
}

TEST(WaterfallAxes, ReadoutTexts) {
    EXPECT_EQ(TraceReadout(57), "Trace :57");
    struct Case {
        FreqReadoutInput in;
        float x;
        std::string text;
    };
    // Linear cases map x over a width of 1000 onto 0 .. 22050. x 40 gives 882, x 45 gives 992.25,
    // and x 500 gives 11025, printed as "11  kHz". In the log case, x 0 reads the 10 of the fourth
    // field.
    const Case cases[] = {
        {{false, false, 22050, 0, 0, 0, 1024}, 40, "882  Hz"},
        {{false, false, 22050, 0, 0, 0, 1024}, 45, "992.25  Hz"},
        {{false, false, 22050, 0, 0, 0, 1024}, 500, "11  kHz"},
        {{false, true, 22050, 0, 1000, 2000, 1024}, 300, "1.3  kHz"},
        {{false, true, 22050, 0, 1000, 2000, 1024}, 0.04f, "1000  Hz"},
        {{false, true, 22050, 0, 1000, 2000, 1024}, 0.55f, "1  kHz"},
        {{true, false, 22050, 10, 0, 0, 2048}, 0, "10  Hz"},
        {{true, false, 22050, 10, 0, 0, 2048}, 1000, "10.2  kHz"},
    };
    for (const Case& k : cases) EXPECT_EQ(FreqReadout(k.in, k.x, 1000), k.text) << k.x;

    // A unit chosen for 2.56 us per division puts x 500 of 1000 at half of 25.6 us, so 12.8 us.
    const views::TimeUnitChoice us = views::TimeUnit(2.56e-6f);
    EXPECT_EQ(TimeReadout(us, 500, 1000), "12.8 us");
    EXPECT_EQ(TimeReadout(us, 0, 1000), "0 us");   // no point without decimals

    // Pixel x over a width of 1000 maps to a sample from 1 to 256. x 500 gives 128, and x beyond
    // the width clamps to 256.
    EXPECT_EQ(CursorSampleOf(0, 256, 1000), 1);
    EXPECT_EQ(CursorSampleOf(500, 256, 1000), 128);
    EXPECT_EQ(CursorSampleOf(1000, 256, 1000), 256);
    EXPECT_EQ(CursorSampleOf(5000, 256, 1000), 256);
    // 16383.5 is half of 32767, and with a range of 2.0 it reads 0.50 volt. In bits, -120.9 is cut
    // toward zero to -120, and NaN gives an empty text.
    EXPECT_EQ(AmpReadout(16383.5f, VerticalUnit::Volt, 2.0f, 32767), "0.50  volt");
    EXPECT_EQ(AmpReadout(-120.9f, VerticalUnit::Bits, 2.0f, 32767), "-120  bits");
    EXPECT_EQ(AmpReadout(std::numeric_limits<float>::quiet_NaN(), VerticalUnit::Bits, 2.0f, 32767), "");

    // Right to left above the plot, 3 pixels apart.
    const Layout l = bigWindow(true);
    // Each readout's left edge is the previous left minus 3 minus its own width, starting from the
    // plot's right edge 1056: 1006, then 963, then 930.
    EXPECT_EQ(ReadoutLefts(l, {50, 40, 30}), (std::vector<double>{1006, 963, 930}));
}

} // namespace
