// The O-scope window's layout, decimation, time and amplitude axes, grid, label thinning,
// trace polyline, amplitude search and readout texts, computed without any widget.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>
#include <limits>

#include "support/ViewCanvas.h"
#include "views/oscope/OscopeGeometry.h"
#include "views/oscope/OscopeTools.h"

using namespace tq;
using namespace tq::oscope;

constexpr VerticalUnit Volt = VerticalUnit::Volt;
constexpr VerticalUnit Bits = VerticalUnit::Bits;

namespace {
TextWidth labelWidth() { return test::viewLabelWidth(); }
std::vector<int> shownOf(const std::array<AxisLabel, 11>& l) {
    std::vector<int> r;
    for (int i = 0; i <= 10; ++i)
        if (l[i].shown) r.push_back(i);
    return r;
}
} // namespace

TEST(OscopeLayout, PlotScrollBarAndCaptionPlaces) {
    Layout l = LayoutOnResize(804, 646);
    EXPECT_EQ(l.GraphW, 692);
    EXPECT_EQ(l.GraphH, 516);
    EXPECT_EQ(l.MidY, 258);
    EXPECT_EQ(l.hsTop, 40 + 516 + 2);
    EXPECT_EQ(l.label1Top, 556 + 45 - 3);   // halfway between the plot's bottom and the window's
    EXPECT_TRUE(l.usable());
    for (auto [w, h] : {std::pair{112, 646}, {804, 130}, {50, 50}, {0, 0}})
        EXPECT_FALSE(LayoutOnResize(w, h).usable()) << w << "x" << h;
}

TEST(OscopeLayout, Decimation) {
    struct C { float w; int32_t n; int32_t step; float xstep; };
    for (C c : {C{700, 1024, 1, 700.0f / 1024}, C{600, 1024, 2, 600.0f / 512}, C{1100, 1024, 1, 1100.0f / 1024},
                C{400, 1000, 2, 400.0f / 500}, C{100, 65536, 655, float(100 / (65536.0 / 655))}}) {
        Decimation d = Decimate(c.w, c.n, c.n);
        EXPECT_EQ(d.DecStep, c.step) << c.w << " " << c.n;
        EXPECT_FLOAT_EQ(d.XStep, c.xstep) << c.w << " " << c.n;
    }
    // Degenerate plots and traces step by one sample and never divide by zero.
    for (auto [w, n, z] : {std::tuple{0.0f, 1024, 1024}, {700.0f, 0, 0}, {700.0f, 1024, 0}, {-5.0f, 1024, 1024}}) {
        Decimation d = Decimate(w, n, z);
        EXPECT_EQ(d.DecStep, 1);
        EXPECT_TRUE(std::isfinite(d.XStep));
    }
}

TEST(OscopeTimeAxis, UnitChoice) {
    struct C { float secs; float value; const char* unit; int exp; };
    for (C c : {C{0.001f, 1, "ms", -3}, C{0.5f, 500, "ms", -3}, C{2, 2, "s", 0}, C{1, 1, "s", 0},
                C{5.12e-9f, 5.12f, "ns", -9}, C{2.5e-5f, 25, "us", -6}, C{3e-12f, 3, "ps", -12}}) {
        TimeUnitChoice u = TimeUnit(c.secs);
        EXPECT_NEAR(u.TimeDiv, c.value, c.value * 1e-6) << c.secs;
        EXPECT_EQ(u.unit, c.unit) << c.secs;
        EXPECT_EQ(u.exp, c.exp) << c.secs;
    }
    // Below one picosecond the axis stays in picoseconds; no time gives 0 s.
    EXPECT_EQ(TimeUnit(2e-14f).unit, "ps");
    EXPECT_NEAR(TimeUnit(2e-14f).TimeDiv, 0.02f, 1e-7);
    EXPECT_EQ(TimeUnit(0).unit, "s");
}

TEST(OscopeTimeAxis, LabelsCaptionAndRange) {
    TimeAxis t = CountTime(512, 10e9);
    EXPECT_EQ(t.unit.unit, "ns");
    EXPECT_NEAR(t.unit.TimeDiv, 5.12f, 1e-6);
    EXPECT_EQ(t.caption, "5.1ns/div");
    EXPECT_EQ(t.TimeRange, "51 ns");
    EXPECT_NEAR(t.TimeSpan, 51.2e-9, 1e-15);
    EXPECT_NEAR(t.WinSpan, 51.2f, 1e-4);
    EXPECT_DOUBLE_EQ(t.TimeFactor, 1e-9);
    const char* want[] = {"0.0", "5.1", "10.2", "15.4", "20.5", "25.6", "30.7", "35.8", "41.0", "46.1", "51.2"};
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(t.labels[i], want[i]) << i;

    TimeAxis audio = CountTime(1024, 44100);
    EXPECT_EQ(audio.caption, "2.3ms/div");
    EXPECT_EQ(audio.TimeRange, "23 ms");

    // A rate of 0, negative or not a number gives an axis of zeros, not a division by zero.
    for (double rate : {0.0, -1000.0, std::numeric_limits<double>::quiet_NaN()}) {
        TimeAxis z = CountTime(1024, rate);
        EXPECT_EQ(z.TimeSpan, 0) << rate;
        EXPECT_EQ(z.caption, "0s/div") << rate;
        EXPECT_EQ(z.labels[10], "0.0") << rate;
    }
}

TEST(OscopeAmplitude, LabelsInBitsAndVolts) {
    struct C {
        bool volts; VerticalUnit show; float voltRange, vertRange; const char* unit;
        std::array<const char*, 9> labels; const char* caption; float ampDiv; bool refDel;
    };
    for (const C& c : {
             // In bits each label names the amplitude of its line, below zero as above it.
             C{false, Bits, 1, 100, "Bits", {"100", "75", "50", "25", "0", "-25", "-50", "-75", "-100"},
               "25 Bits /Div", 25, false},
             C{false, Bits, 1, 32767, "Bits", {"32767", "24575", "16383", "8191", "0", "-8191", "-16383", "-24575", "-32767"},
               "8191 Bits /Div", 8191.75f, false},
             // 4096 bits a division, typed into the vertical scale dialog.
             C{false, Bits, 1, 16384, "Bits", {"16384", "12288", "8192", "4096", "0", "-4096", "-8192", "-12288", "-16384"},
               "4096 Bits /Div", 4096, false},
             C{false, Volt, 8, 100, "Volt", {"4.00", "3.00", "2.00", "1.00", "0.00", "-1.00", "-2.00", "-3.00", "-4.00"},
               "1 Volt /Div", 1, true},
             C{false, Volt, 5, 100, "Volt", {"2.50", "1.88", "1.25", "0.63", "0.00", "-0.63", "-1.25", "-1.88", "-2.50"},
               "0.63 Volt /Div", 0.625f, true},
             // Samples in volts (a waveform sheet, a CSV table) show the volts drawn, in either
             // unit: a 2 V sine on a range of 10 V at the top edge, 2.5 V a division.
             C{true, Volt, 8, 10, "Volt", {"10.00", "7.50", "5.00", "2.50", "0.00", "-2.50", "-5.00", "-7.50", "-10.00"},
               "2.5 Volt /Div", 2.5f, true},
             C{true, Bits, 8, 100, "Volt", {"100.00", "75.00", "50.00", "25.00", "0.00", "-25.00", "-50.00", "-75.00", "-100.00"},
               "25 Volt /Div", 25, true},
         }) {
        AmpAxis a = CountAmpl(c.volts, c.show, c.voltRange, c.vertRange, c.unit);
        for (int i = 0; i <= 8; ++i) EXPECT_EQ(a.labels[i], c.labels[i]) << c.caption << " label " << i;
        EXPECT_EQ(a.caption, c.caption);
        EXPECT_FLOAT_EQ(a.AmpDiv, c.ampDiv) << c.caption;
        EXPECT_EQ(a.setsRefDel, c.refDel) << c.caption;
    }
    // A vertical range of 0 gives zeros, no fault.
    AmpAxis z = CountAmpl(false, Bits, 1, 0, "Bits");
    EXPECT_EQ(z.labels[0], "0");
    EXPECT_EQ(z.caption, "0 Bits /Div");

    auto volts = CountNewAmp(0.25f, Volt);
    ASSERT_TRUE(volts);
    EXPECT_EQ((*volts)[0], "1.00");
    EXPECT_EQ((*volts)[8], "-1.00");
    auto bits = CountNewAmp(1000.7f, Bits);
    ASSERT_TRUE(bits);
    EXPECT_EQ((*bits)[1], "3002");
    EXPECT_EQ((*bits)[6], "-2001");
    EXPECT_FALSE(CountNewAmp(1, static_cast<VerticalUnit>(3)));
}

TEST(OscopeAmplitude, UnitsAndFactor) {
    Units u = UnitsOf(Volt, false, 2, 32767, {});
    EXPECT_EQ(u.unitText, "Volt");
    EXPECT_FLOAT_EQ(u.VoltFactor, 1.0f / 32767);
    EXPECT_EQ(UnitsOf(Bits, false, 2, 32767, u).unitText, "Bits");
    EXPECT_EQ(UnitsOf(Bits, false, 2, 32767, u).VoltFactor, 1);
    EXPECT_EQ(UnitsOf(Bits, true, 2, 32767, u).unitText, "Volt");
    EXPECT_EQ(UnitsOf(Volt, true, 2, 32767, u).VoltFactor, 1);
    EXPECT_EQ(UnitsOf(Volt, false, 2, 0, u).VoltFactor, 0);     // no division by a range of 0
    EXPECT_EQ(UnitsOf(static_cast<VerticalUnit>(7), false, 2, 10, u).unitText, "Volt"); // an unknown code keeps the units
    EXPECT_EQ(YPixOf(400, 100), 2);
    EXPECT_EQ(YPixOf(400, 0), 0);
}

TEST(OscopeGrid, LinesLabelsAndTicks) {
    Layout l = LayoutOnResize(812, 530);   // plot 700 x 400
    std::array<std::string, 9> y{"4.00", "3.00", "2.00", "1.00", "0.00", "-1.00", "-2.00", "-3.00", "-4.00"};
    std::array<std::string, 11> x{"0.0", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0", "9.0", "10.0"};
    Grid g = GridLines(l, 1, y, x, 14, labelWidth());
    EXPECT_EQ(g.GridY, (std::vector<int32_t>{50, 100, 150, 200, 250, 300, 350, 0, 0}));
    EXPECT_EQ(g.GridX, (std::vector<int32_t>{70, 140, 210, 280, 350, 420, 490, 560, 630, 700}));
    EXPECT_FLOAT_EQ(g.AmpPerPix, 1.0f / 50);
    EXPECT_DOUBLE_EQ(g.yLabels[4].top, 40 + 200 - 7);
    EXPECT_DOUBLE_EQ(g.yLabels[4].left + g.yLabels[4].width, 56 - 2);
    EXPECT_DOUBLE_EQ(g.ticks[5].x1, 56 + 350);
    EXPECT_DOUBLE_EQ(g.ticks[5].y1, 40 + 400 + 12);
    EXPECT_DOUBLE_EQ(g.ticks[5].y2, 40 + 400 + 22);
    EXPECT_DOUBLE_EQ(g.xLabels[5].left + g.xLabels[5].width / 2, 56 + 350);
    EXPECT_DOUBLE_EQ(g.xLabels[5].top, 40 + 400 + 24);
    EXPECT_FALSE(g.xLabels[0].shown);
    EXPECT_FALSE(g.xLabels[10].shown);
    // Plots too low for a division read no amplitude per pixel instead of dividing by zero.
    for (int h : {131, 132}) EXPECT_EQ(GridLines(LayoutOnResize(812, h), 1, y, x, 14, labelWidth()).AmpPerPix, 0) << h;
}

TEST(OscopeGrid, NarrowerPlotsThinTheLabels) {
    // Labels 1..9 at i·d, each w wide; the hidden label of time 0 ends at zeroRight.
    struct C { double d, w, zeroRight; std::vector<int> shown; };
    for (const C& c : {C{100, 50, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, C{50, 60, 0, {2, 4, 6, 8}},
                       C{30, 70, 0, {4, 8}}, C{20, 90, 0, {8}}, C{100, 50, 800, {9}}}) {
        std::array<AxisLabel, 11> l;
        for (int i = 0; i <= 10; ++i) l[i] = {"", i * c.d, 0, c.w, false};
        ThinX_lab(l, c.zeroRight);
        EXPECT_EQ(shownOf(l), c.shown) << c.d << " " << c.w;
    }
    // Lower and lower plots: every second label, then top, zero line and bottom, then top and
    // bottom, then the zero line alone; never one over another.
    std::array<std::string, 9> y{"100", "75", "50", "25", "0", "-25", "-50", "-75", "-100"};
    std::array<std::string, 11> x{"0.0", "12.8", "25.6", "38.4", "51.2", "64.0", "76.8", "89.6", "102.4", "115.2", "128.0"};
    std::vector<std::vector<int>> ys;
    for (int h = 800; h >= 131; h -= 2) {
        Grid g = GridLines(LayoutOnResize(800, h), 25, y, x, 14, labelWidth());
        ThinY_lab(g.yLabels, 14, {});
        std::vector<int> s;
        for (int i = 0; i <= 8; ++i)
            if (g.yLabels[i].shown) s.push_back(i);
        if (ys.empty() || ys.back() != s) ys.push_back(s);
    }
    EXPECT_EQ(ys, (std::vector<std::vector<int>>{
                      {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 2, 4, 6, 8}, {0, 4, 8}, {0, 8}, {4}}));
}

TEST(OscopeGrid, NoLabelStandsOverAnotherOrOverTheCaption) {
    // Window sizes: the design size, tiles of a maximised main window one above the other
    // (low) and side by side (narrow), and small windows.
    const std::pair<int, int> sizes[] = {{804, 646}, {1920, 237}, {1366, 155}, {1366, 300}, {480, 950},
                                         {300, 400}, {250, 300}, {200, 180}, {1920, 140}};
    const double h = QFontMetricsF(views::viewFont(9)).height();
    const TimeAxis audio = CountTime(1024, 44100), slow = CountTime(65536, 1000);
    const AmpAxis bits = CountAmpl(false, Bits, 1, 32767, "Bits");
    const AmpAxis volts = CountAmpl(false, Volt, 8, 32767, "Volt");
    for (const auto& [W, H] : sizes)
        for (const AmpAxis* amp : {&bits, &volts})
            for (const TimeAxis* time : {&audio, &slow}) {
                SCOPED_TRACE(testing::Message() << W << "x" << H << " " << amp->caption << " " << time->caption);
                const Layout l = LayoutOnResize(W, H);
                Grid g = GridLines(l, amp->AmpDiv, amp->labels, time->labels, h, labelWidth());
                const views::TextBox caption = CaptionText(l, views::YTextLength(amp->caption));
                ThinX_lab(g.xLabels, 152 + labelWidth()(time->labels[0]));
                ThinY_lab(g.yLabels, h, caption);
                const int ys = test::expectNotCrowded(g.yLabels, h, 0, {caption});
                const int xs = test::expectNotCrowded(g.xLabels, h, kXLabelGap);
                // Every plot keeps some amplitude and some time label; one of the design size
                // keeps them all.
                EXPECT_GT(ys, 0);
                EXPECT_GT(xs, 0);
                if (W == 804 && H == 646) {
                    EXPECT_EQ(ys, 9);
                    EXPECT_EQ(xs, 9);
                }
            }
}

TEST(OscopeTrace, PointsSkipTheLastSampleAndFollowFlip) {
    std::vector<float> d(1024);
    for (int i = 0; i < 1024; ++i) d[i] = static_cast<float>(i % 7) - 3;
    TraceInput in{&d, 1024, 200, 50, false};
    auto half = TracePoints(in, 2, 600.0f / 512);
    ASSERT_EQ(half.size(), 512u);   // samples 0, 2, ..., 1022
    EXPECT_EQ(half[511].x, 599);    // nearest(511 * 600/512) = 598.83
    EXPECT_EQ(half[511].y, int(200 - d[1022] * 50));
    auto all = TracePoints(in, 1, 1100.0f / 1024);
    ASSERT_EQ(all.size(), 1023u);   // sample 1023 is never drawn
    EXPECT_EQ(all[3].y, 200 - 0 * 50);
    EXPECT_EQ(all[4].y, 200 - 1 * 50);
    in.flipped = true;
    EXPECT_EQ(TracePoints(in, 1, 1)[4].y, 200 + 50);   // a positive sample below the centre

    // Zoomed: samples ZoomFirst .. ZoomEnd - 1 across the whole width.
    in.flipped = false;
    auto z = ZoomTracePoints(in, 100, 110, 700);
    ASSERT_EQ(z.size(), 10u);
    EXPECT_EQ(z[0].y, int(200 - d[100] * 50));
    EXPECT_EQ(z[9].x, 630);
    EXPECT_TRUE(ZoomTracePoints(in, 100, 100, 700).empty());   // a zero-length zoom draws nothing

    // Traces longer than 32,767 samples, and a buffer shorter than the trace.
    std::vector<float> longTrace(100000, 1.0f);
    EXPECT_EQ(TracePoints({&longTrace, 100000, 200, 50, false}, 1, 0.007f).size(), 99999u);
    EXPECT_EQ(ZoomTracePoints({&longTrace, 100000, 200, 50, false}, 0, 40000, 700).size(), 40000u);
    std::vector<float> shortBuf(10, 1.0f);
    auto padded = TracePoints({&shortBuf, 20, 200, 50, false}, 1, 1);
    ASSERT_EQ(padded.size(), 19u);
    EXPECT_EQ(padded[18].y, 200);
}

TEST(OscopeReadouts, SearchWindowAndTexts) {
    struct C { std::vector<float> data; float max, min; };
    std::vector<float> flat(1024, 0.0f);
    auto with = [&](std::initializer_list<std::pair<int, float>> v) {
        auto d = flat;
        for (auto [i, x] : v) d[i] = x;
        return d;
    };
    std::vector<float> negative(1024);
    for (int i = 0; i < 1024; ++i) negative[i] = -10.0f - static_cast<float>(i % 5);
    for (const C& c : {C{with({{2, 9}, {1021, 8}, {500, 3}}), 3, 0},   // 2 and 1021 lie outside 4 .. 1020
                       C{with({{4, 9}, {1020, -8}}), 9, -8},
                       C{negative, -10, -14},                           // all negative: the true maximum
                       C{std::vector<float>(7, 5.0f), 0, 0}}) {         // too short for a window
        Extremes e = MaxMin(c.data, static_cast<int32_t>(c.data.size()));
        EXPECT_EQ(e.MaxAmp, c.max);
        EXPECT_EQ(e.MinAmp, c.min);
    }
    // A trace buffer shorter than the trace length is searched where it has samples.
    EXPECT_EQ(MaxMin(std::vector<float>(10, 2.0f), 1024).MaxAmp, 2);

    AmpTexts bits = AmpReadouts({32767, -32768}, 1, "Bits");
    EXPECT_EQ(bits.max, "Max.Amp: 32767 Bits");
    EXPECT_EQ(bits.min, "Min.Amp: -32768 Bits");
    EXPECT_EQ(bits.peakPeak, "Peak_Peak: 65535 Bits");
    AmpTexts volts = AmpReadouts({16384, -1000}, 1.0f / 32767, "Volt");
    EXPECT_EQ(volts.max, "Max.Amp: 0.5 Volt");
    EXPECT_EQ(volts.min, "Min.Amp: -0.03 Volt");
    EXPECT_EQ(volts.peakPeak, "Peak_Peak: 0.53 Volt");
    AmpTexts neg = AmpReadouts({-10, -14}, 0.5f, "Volt");
    EXPECT_EQ(neg.max, "Max.Amp: -5 Volt");
    EXPECT_FLOAT_EQ(neg.PeakPeak, 2);
}

TEST(OscopeReadouts, RowLaysTheShownOnesOutFromThePlotsLeftEdge) {
    const std::vector<double> widths{100.4, 90, 120, 0, 0, 0, 0, 0, 0, 0};
    auto all = AnalysRow({true, true, true, false, false, false, false, false, false, false}, widths, 14, 56, 40, 804);
    EXPECT_DOUBLE_EQ(all[0].left, 56);
    EXPECT_DOUBLE_EQ(all[1].left, 166);   // nearest(56 + 100.4 + 10)
    EXPECT_DOUBLE_EQ(all[2].left, 266);
    // The row stands above the cursor handles, which stand on the plot's top edge: a handle
    // never covers a readout.
    EXPECT_DOUBLE_EQ(all[0].top, 40 - kHandleSize - 1 - 14);
    EXPECT_GE(all[0].top, 0);
    auto noMax = AnalysRow({false, true, false, false, false, false, false, false, false, false}, widths, 14, 56, 40, 804);
    EXPECT_DOUBLE_EQ(noMax[1].left, 56);
    // A window too narrow for the row from the plot's edge: the row moves left up to the
    // window's left edge, its readouts as far apart as before.
    auto narrow = AnalysRow({true, true, true, false, false, false, false, false, false, false}, widths, 14, 56, 40, 350);
    EXPECT_DOUBLE_EQ(narrow[2].left + 120, 350 - 2);
    EXPECT_DOUBLE_EQ(narrow[1].left - narrow[0].left, 110);
    auto tiny = AnalysRow({true, true, true, false, false, false, false, false, false, false}, widths, 14, 56, 40, 200);
    EXPECT_DOUBLE_EQ(tiny[0].left, 2);
}

// A cursor reads the trace's samples, not the plot: between two samples the value on the line
// joining them, on a steep trace as on a flat one.
TEST(OscopeCursor, ReadsTheSamplesBetweenTwoOfThem) {
    const std::vector<float> trace = {0, 10, 4909, 8491, -100};
    const struct {
        double position;
        double value;
    } cases[] = {
        {2, 4909},
        {2.25, 4909 + 0.25 * (8491 - 4909)},
        {1.5, 2459.5},
        {3.9, 8491 + 0.9 * (-100 - 8491)},
        {-3, 0},     // before the first sample: the first
        {7.5, -100}, // past the last: the last
    };
    for (const auto& k : cases) {
        const auto v = TraceValueAt(trace, 5, k.position);
        ASSERT_TRUE(v.has_value()) << k.position;
        EXPECT_NEAR(*v, k.value, 1e-9) << k.position;
    }
    EXPECT_FALSE(TraceValueAt(trace, 0, 1.0));
    EXPECT_FALSE(TraceValueAt({}, 5, 1.0));
    EXPECT_FALSE(TraceValueAt(trace, 5, NAN));
    EXPECT_NEAR(*TraceValueAt(trace, 3, 3.5), 4909, 1e-9); // only the samples of the trace

    // On the axis: half a volt per sample unit, 2 pixels per sample unit around row 100 of a
    // plot 200 high; flipped, the opposite sign; the row stays on the plot.
    const auto r = ReadTraceAt({0, 10, 20}, 3, 1.5, 100, 2, 0.5, false, 200);
    ASSERT_TRUE(r.has_value());
    EXPECT_FLOAT_EQ(r->amp, 7.5f);
    EXPECT_EQ(r->row, 70);
    const auto f = ReadTraceAt({0, 10, 20}, 3, 1.5, 100, 2, 0.5, true, 200);
    EXPECT_FLOAT_EQ(f->amp, -7.5f);
    EXPECT_EQ(f->row, 130);
    EXPECT_EQ(ReadTraceAt({0, 1000, 0}, 3, 1, 100, 2, 0.5, false, 200)->row, 0);
}
