// The O-scope's tools without widgets: the windows a zoom band commits to and their time axis,
// the crosshair and cursor texts with the dV/dt readout, where a cursor goes back to, the
// reference polylines over the whole and the zoomed window, and the vertical scale values.
#include <gtest/gtest.h>

#include <cmath>

#include "core/NumText.h"
#include "views/oscope/OscopeTools.h"

using namespace tq;
using namespace tq::oscope;

constexpr VerticalUnit Volt = VerticalUnit::Volt;
constexpr VerticalUnit Bits = VerticalUnit::Bits;

TEST(OscopeZoom, BandsCommitWindowsOfAtLeastOneSample) {
    struct C {
        int32_t first, start, end, n;
        std::optional<std::pair<int32_t, int32_t>> window;
    };
    const C cases[] = {
        {0, 100, 300, 1000, {{100, 300}}},     // a drag to the right
        {100, 20, 40, 1000, {{120, 140}}},     // inside a zoom window
        {0, 300, 100, 1000, std::nullopt},     // a drag to the left
        {0, 100, 100, 1000, std::nullopt},     // a click without a drag
        {0, 900, 1200, 1000, {{900, 999}}},    // past the trace's last sample
        {0, 999, 1000, 1000, std::nullopt},    // nothing left of the trace to show
        {0, 1000, 1024, 1000, std::nullopt},
        {990, 8, 9, 1000, {{998, 999}}},       // one sample
    };
    for (const C& c : cases) {
        const auto e = CommitBand(c.first, c.start, c.end, c.n, 1.5f, 2.5f);
        ASSERT_EQ(e.has_value(), c.window.has_value()) << c.first << " " << c.start << " " << c.end;
        if (!e) continue;
        EXPECT_EQ(e->first, c.window->first);
        EXPECT_EQ(e->end, c.window->second);
        EXPECT_EQ(e->startTime, 1.5f);
        EXPECT_EQ(e->endTime, 2.5f);
    }
    // Samples under a column: 1000 samples over 500 pixels, halves to even.
    EXPECT_EQ(BandSample(1000, 500, 100), 200);
    EXPECT_EQ(BandSample(999, 1000, 100.5f), 100);
    EXPECT_EQ(BandSample(1000, 0, 100), 0);   // no plot, no band
    // The time under a column, and band times kept to two decimals.
    EXPECT_FLOAT_EQ(TimeAt(10, 500, 255, 20), 25.1f);
    EXPECT_FLOAT_EQ(BandTime(25.1234f), 25.12f);
    EXPECT_FLOAT_EQ(BandTime(3.125f), 3.13f);
}

TEST(OscopeZoom, TimeAxisOfAZoomWindow) {
    const ZoomAxis a = ZoomAxisOf(100, 300, "ms");
    EXPECT_EQ(a.labels[0], "100.00");
    EXPECT_EQ(a.labels[1], "120.00");
    EXPECT_EQ(a.labels[10], "300.00");
    EXPECT_EQ(a.caption, "20ms/div");
    EXPECT_FLOAT_EQ(a.WinSpan, 200);
    EXPECT_EQ(a.TimeRange, "300.00 ms");
    const ZoomAxis b = ZoomAxisOf(0.5f, 1.75f, "us");
    EXPECT_EQ(b.labels[1], "0.63");
    EXPECT_EQ(b.caption, "0.13us/div");
}

TEST(OscopeReadouts, AmplitudesAndCrosshairTexts) {
    EXPECT_EQ(AmpAtRow(258, 258, 0.5f), 0);
    EXPECT_FLOAT_EQ(AmpAtRow(256, 128, 1 / 64.0f), 2);
    EXPECT_FLOAT_EQ(AmpAtRow(256, 320, 1 / 64.0f), -1);
    struct C { float a; VerticalUnit unit; const char* text; };
    for (C c : {C{0, Volt, "0"}, C{0, Bits, "0"}, C{-12.7f, Bits, "-12"}, C{-12.7f, Volt, "-12.70"},
                C{0.25f, Volt, "0.25"}, C{32767.9f, Bits, "32767"}, C{-0.4f, Bits, "0"}})
        EXPECT_EQ(AmpText(c.a, c.unit), c.text) << c.a << " " << code(c.unit);
    EXPECT_EQ(CrossTimeText(25.1f, "us", true), "25.1 us");
    EXPECT_EQ(CrossTimeText(25.1f, "us", false), "25.1us");
    EXPECT_EQ(CrossTimeText(3, "ms", true), "3 ms");
    EXPECT_EQ(CrossAmpText("-12", "Bits"), "Ampl: -12 Bits");
    EXPECT_EQ(CursorText(1, "0.25", "Volt", "3.20", "ms"), "V1 = 0.25 Volt ; t1 = 3.20 ms");
}

TEST(OscopeReadouts, DifferencesAndSlopesWithUnitPrefixes) {
    struct C {
        CursorPass pass;
        const char *t1, *t2, *a1, *a2, *unit, *tunit;
        int16_t exp;
        const char* text;
    };
    const C cases[] = {
        {CursorPass::Value, "1.50", "3.00", "0.10", "0.25", "Volt", "ms", -3,
         "dV =  0.15 Volt ; dt = 1.5 ms ; dV/dt =100 Volt/sec."},
        // The same displayed time: no slope unit.
        {CursorPass::Value, "2.00", "2.00", "0", "0.50", "Volt", "ms", -3,
         "dV =  0.5 Volt ; dt = 0 ms ; dV/dt =0 "},
        // Equal amplitudes at different times: a slope of 0 in its unit.
        {CursorPass::Update, "1.00", "2.00", "0.30", "0.30", "Volt", "s", 0,
         "dV =  0 Volt ; dt = 1 s ; dV/dt =0 Volt/sec."},
        // 1000 per second has no prefix; 2500 has k, with two spaces before it.
        {CursorPass::Value, "0.00", "1.00", "0", "1", "Volt", "ms", -3, "dV =  1 Volt ; dt = 1 ms ; dV/dt =1000 Volt/sec."},
        {CursorPass::Value, "0.00", "2.00", "0", "5", "Bits", "ms", -3,
         "dV =  5 Bits ; dt = 2 ms ; dV/dt =2.5  k Bits/sec."},
        {CursorPass::Value, "0.00", "2.00", "5", "0", "Bits", "ms", -3,
         "dV =  -5 Bits ; dt = 2 ms ; dV/dt =-2.5  k Bits/sec."},
        {CursorPass::Update, "0.00", "3.00", "0", "7000", "Bits", "us", -6,
         "dV =  7000 Bits ; dt = 3 us ; dV/dt =2.3  G Bits/sec."},
        {CursorPass::Update, "0.00", "1.00", "0", "2", "Volt", "ps", -12,
         "dV =  2 Volt ; dt = 1 ps ; dV/dt =2  T Volt/sec."},
        {CursorPass::Value, "0.00", "4.00", "0", "10", "Volt", "ns", -9,
         "dV =  10 Volt ; dt = 4 ns ; dV/dt =2.5  G Volt/sec."},
        // Differences of the texts shown, whatever the times behind them.
        {CursorPass::Value, "1.23", "2.35", "-1.00", "-0.50", "Volt", "s", 0,
         "dV =  0.5 Volt ; dt = 1.12 s ; dV/dt =0.4 Volt/sec."},
        // A restore keeps two decimals of an unscaled slope and of a negative scaled one.
        {CursorPass::Reload, "0.00", "3.00", "0", "1", "Volt", "s", 0,
         "dV =  1 Volt ; dt = 3 s ; dV/dt =0.33 Volt/sec."},
        {CursorPass::Reload, "0.00", "3.00", "7", "0", "Volt", "ms", -3,
         "dV =  -7 Volt ; dt = 3 ms ; dV/dt =-2.33  k Volt/sec."},
        {CursorPass::Reload, "0.00", "3.00", "0", "7", "Volt", "ms", -3,
         "dV =  7 Volt ; dt = 3 ms ; dV/dt =2.3  k Volt/sec."},
        // A slope too small for one decimal keeps two significant digits.
        {CursorPass::Value, "0.00", "300.00", "0", "9", "Volt", "s", 0,
         "dV =  9 Volt ; dt = 300 s ; dV/dt =0.03 Volt/sec."},
    };
    for (const C& c : cases)
        EXPECT_EQ(DiffText(c.pass, c.t1, c.t2, c.a1, c.a2, c.unit, c.tunit, c.exp), c.text) << c.text;
}

TEST(OscopeReadouts, CursorPlacesAndTheirReturnToStoredTimes) {
    const auto a = CursorReadoutPlaces(false, 600, {100, 120, 200}, 15);
    EXPECT_EQ(a[0].left, 490);
    EXPECT_EQ(a[1].left, 470);
    EXPECT_EQ(a[2].left, 390);
    EXPECT_EQ(a[0].top, 5);
    EXPECT_EQ(a[1].top, 25);
    EXPECT_EQ(a[2].top, 45);
    const auto b = CursorReadoutPlaces(true, 600, {100, 120, 200}, 15);
    EXPECT_EQ(b[1].left, 480);
    EXPECT_EQ(b[0].left, 480);
    EXPECT_EQ(b[2].left, 390);

    struct C { int cursor; float t, start, span, w; int32_t col; float time; };
    for (C c : {C{0, 25, 0, 100, 600, 150, 25}, C{1, 125, 100, 50, 600, 300, 125},
                C{0, 200, 0, 100, 600, 200, 100.0f / 3},   // beyond the window: a third of the plot
                C{1, -1, 0, 100, 600, 300, 50},                // before it: the middle
                C{0, 100, 0, 100, 600, 600, 100},              // exactly on the right edge stays
                C{0, -0.1f, 0, 100, 600, 0, -0.1f},            // truncates to 0: stays
                C{1, 5, 5, 0, 600, 300, 5}}) {                 // a window without length
        const CursorColumn r = ReloadColumn(c.cursor, c.t, c.start, c.span, c.w);
        EXPECT_EQ(r.column, c.col) << c.t;
        EXPECT_NEAR(r.time, c.time, 1e-4) << c.t;
    }
}

namespace {
std::vector<float> ramp(int n) {
    std::vector<float> v(static_cast<size_t>(n) + 1, 0.0f);
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i) / n - 0.5f;
    return v;
}
} // namespace

TEST(OscopeReferences, PolylinesOverTheWholeWindow) {
    const std::vector<float> data = ramp(1000);
    const RefPlot p{500, 400, 200, 1000};
    // Taken from the same data set: L is the sample count, samples 0 .. n - 2 at the trace's
    // own steps, the full scale at the top edge.
    RefTrace r{1000, &data, 1, 0.5};
    auto pts = CreateRefPoints(r, 0.5, p, 1);
    ASSERT_TRUE(pts);
    ASSERT_EQ(pts->size(), 999u);
    EXPECT_EQ(pts->front(), (views::IPoint{0, 300}));
    EXPECT_EQ((*pts)[500], (views::IPoint{250, 200}));
    EXPECT_EQ(pts->back(), (views::IPoint{499, 100}));
    // Twice as long in time as the window: its first half fills the plot.
    r.TimeSpan = 1;
    pts = CreateRefPoints(r, 0.5, p, 1);
    ASSERT_TRUE(pts);
    EXPECT_EQ((*pts)[500], (views::IPoint{500, 200}));
    // Longer in time but with fewer samples than the trace: drawn over the samples it has.
    const std::vector<float> shortData = ramp(300);
    RefTrace s{300, &shortData, 1, 1.0};
    pts = CreateRefPoints(s, 0.5, RefPlot{500, 400, 200, 1000}, 1);
    ASSERT_TRUE(pts);
    EXPECT_EQ(pts->size(), 300u);
    // Refused: at most two samples across the plot, no time span of its own, no samples.
    for (RefTrace bad : {RefTrace{2, &data, 1, 0.5}, RefTrace{1000, &data, 1, 0.0}, RefTrace{1000, &data, 1, -1.0},
                         RefTrace{1000, &data, 1, std::nan("")}, RefTrace{0, &data, 1, 0.5}, RefTrace{1000, nullptr, 1, 0.5}})
        EXPECT_FALSE(CreateRefPoints(bad, 0.5, p, 1)) << bad.Samples << " " << bad.TimeSpan;
    // A time span so short that the window holds millions of its samples stays bounded.
    pts = CreateRefPoints(RefTrace{1000, &data, 1, 1e-12}, 0.5, p, 1);
    ASSERT_TRUE(pts);
    EXPECT_EQ(pts->size(), 999u);

    // Scales: the reference's own full scale at the data's full scale; else the volts shown or
    // the bits range set; no scale draws the zero line.
    EXPECT_EQ(RefScale(r, 100, 100, Volt, 8, 4, 0), 1);
    EXPECT_EQ(RefScale(RefTrace{0, nullptr, 3, 0}, 50, 100, Volt, 8, 4, 0), 6);
    EXPECT_EQ(RefScale(RefTrace{0, nullptr, 3, 0}, 50, 100, Bits, 8, 4, 40), 40);
    EXPECT_EQ(RefScale(RefTrace{0, nullptr, 3, 0}, 50, 100, Volt, 8, 0, 0), 0);
    pts = CreateRefPoints(RefTrace{1000, &data, 1, 0.5}, 0.5, p, 0);
    ASSERT_TRUE(pts);
    for (const views::IPoint& q : *pts) ASSERT_EQ(q.y, 200);
}

TEST(OscopeReferences, PolylinesCutToTheZoomWindow) {
    const std::vector<float> data = ramp(1000);
    const RefPlot p{500, 400, 200, 1000};
    const RefTrace r{1000, &data, 1, 0.5};
    // 0.1 .. 0.2 s: samples 200 .. 399 across the plot.
    auto pts = ZoomRefPoints(r, 0.1, 0.2, p, 1);
    ASSERT_TRUE(pts);
    ASSERT_EQ(pts->size(), 200u);
    EXPECT_EQ(pts->front(), (views::IPoint{0, 260}));
    EXPECT_EQ((*pts)[100], (views::IPoint{250, 240}));
    // Past the reference's end the curve runs along the zero line to the window's end.
    pts = ZoomRefPoints(r, 0.4, 0.6, p, 1);
    ASSERT_TRUE(pts);
    ASSERT_FALSE(pts->empty());
    // 0.4 .. 0.6 s: samples 800 .. 1199 at 1.25 pixels; the data ends with sample 998.
    ASSERT_EQ(pts->size(), 201u);
    EXPECT_EQ(pts->front(), (views::IPoint{0, 140}));
    EXPECT_EQ((*pts)[198], (views::IPoint{248, 100}));
    EXPECT_EQ((*pts)[199], (views::IPoint{249, 200}));
    EXPECT_EQ(pts->back(), (views::IPoint{499, 200}));
    // A window that starts past the reference's end leaves its curve as it was.
    EXPECT_FALSE(ZoomRefPoints(r, 0.5, 0.6, p, 1));
    EXPECT_FALSE(ZoomRefPoints(RefTrace{1000, &data, 1, 0}, 0.1, 0.2, p, 1));
    // A window that ends where it starts has nothing to draw.
    pts = ZoomRefPoints(r, 0.1, 0.1, p, 1);
    ASSERT_TRUE(pts);
    EXPECT_TRUE(pts->empty());
}

TEST(OscopeVerticalScale, ValuesTakenAndRefused) {
    const VertScale now{1, 8, 32767, 0};
    EXPECT_EQ(VertScaleText(Bits, 1, 32767), "8191");
    EXPECT_EQ(VertScaleText(Volt, 0.625f, 32767), "0.625");
    // Bits: four times the value, the whole range to the even neighbour.
    auto r = ApplyVertScale("2.5", Bits, 32767, 5, now);
    ASSERT_TRUE(r.scale);
    EXPECT_EQ(r.scale->BitsRange, 10);
    EXPECT_EQ(r.scale->VertRange, 10);
    r = ApplyVertScale("2.625", Bits, 32767, 5, now);
    ASSERT_TRUE(r.scale);
    EXPECT_EQ(r.scale->BitsRange, 10);
    EXPECT_EQ(r.scale->VertRange, 10.5f);
    // Volts: eight times the value, turned into sample values through the Reference.
    r = ApplyVertScale(" 0.5 ", Volt, 32767, 5, now);
    ASSERT_TRUE(r.scale);
    EXPECT_EQ(r.scale->VoltRange, 4);
    EXPECT_EQ(r.scale->VertRange, 32767.0f * 4 / 5);
    EXPECT_EQ(r.scale->BitsRange, 0);
    struct C { const char* text; VerticalUnit unit; float reference; const char* refusal; };
    for (C c : {C{"abc", Volt, 5, "Enter value"}, C{"", Bits, 5, "Enter value"}, C{"0", Bits, 5, "Enter value"},
                C{"-2", Volt, 5, "Enter value"}, C{"2,5", Volt, 5, "Enter value"}, C{"1e9", Bits, 5, "Enter value"},
                C{"1e38", Volt, 5, "Enter value"}, C{"0.5", Volt, 0, "Wrong Reference Value! "},
                C{"0.5", Volt, -5, "Wrong Reference Value! "}}) {
        r = ApplyVertScale(c.text, c.unit, 32767, c.reference, now);
        EXPECT_FALSE(r.scale) << c.text;
        EXPECT_EQ(r.refusal.substr(0, r.refusal.find('\n')), c.refusal) << c.text;
    }
    // The largest scale a refusal names is taken, a little more is refused: bits whose quadruple
    // fits a whole number, volts whose top edge fits a single (a small Reference lowers it).
    struct Top { VerticalUnit unit; float reference; double top; };
    for (Top t : {Top{Bits, 5, 536870911}, Top{Volt, 5, 1e33}, Top{Volt, 0.001f, 1e30}}) {
        SCOPED_TRACE(t.top);
        EXPECT_EQ(MaxVertScale(t.unit, 32767, t.reference), t.top);
        r = ApplyVertScale(NumText(t.top), t.unit, 32767, t.reference, now);
        ASSERT_TRUE(r.scale);
        EXPECT_TRUE(std::isfinite(r.scale->VertRange));
        EXPECT_FALSE(ApplyVertScale(NumText(t.top * 1.01), t.unit, 32767, t.reference, now).scale);
    }
}
