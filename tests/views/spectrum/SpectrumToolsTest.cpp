// The Spectrum window's tools computed without any widget: the crosshair readouts on the
// linear, logarithmic and span axes, the level line's row and labels, the span set-up's checks,
// and the markers' columns, levels and list texts.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "support/ViewCanvas.h"
#include "views/spectrum/SpanSetup.h"
#include "views/spectrum/SpectrumCursor.h"
#include "views/spectrum/SpectrumMarkers.h"

using namespace tq;
using namespace tq::spectrum;

TEST(SpectrumCursor, FrequencyReadoutOnEveryAxis) {
    CursorAxis lin;
    lin.MaxFreq = 20000;
    lin.SW = 1000;
    lin.W = 1004;
    CursorAxis exact = lin;
    exact.MaxFreq = 1000;
    CursorAxis wide = lin;
    wide.MaxFreq = 2000;
    CursorAxis log;
    log.DrSet = FreqAxis::Log;
    log.BinWidth = 43.066406f;
    log.Sp_Samples = 1024;
    log.W = 716;
    CursorAxis span = lin;
    span.spanMode = true;
    span.SpanStart = 1000;
    span.SpanEnd = 2000;
    CursorAxis stale = span;   // a span of a data set of a higher rate
    stale.SpanStart = 15000;
    stale.SpanEnd = 30000;
    CursorAxis mega = lin;
    mega.MaxFreq = 50e6f;
    struct Case { const CursorAxis* axis; double x; const char* text; };
    const Case cases[] = {
        {&lin, 250, "F = 5.00kHz"},
        {&lin, 0, "F = 0.00Hz"},
        {&exact, 1000, "F = 1000.00Hz"},     // exactly 1000 Hz stays in Hz
        {&wide, 500.25, "F = 1.00kHz"},      // 1000.5 Hz
        {&exact, 1004, "F = 1000.00Hz"},     // past the drawing area: never above MaxFreq
        {&stale, 1000, "F = 20.00kHz"},       // a span kept beyond MaxFreq is read up to it
        {&log, 0, "F = 43.07Hz"},            // the left edge reads the bin width
        {&log, 716, "F = 22.05kHz"},         // the right edge: bin 512
        {&span, 500, "F = 1.50kHz"},
        {&span, 0, "F = 1000.00Hz"},
        {&mega, 1000, "F = 50.00MHz"},
    };
    for (const Case& c : cases) EXPECT_EQ(CursorFreqText(CursorFreq(*c.axis, c.x)), c.text) << c.x;
    EXPECT_EQ(CursorFreqNumber(CursorFreq(lin, 250)), "5.00");
    // An axis without decades or without width reads its first frequency, never NaN.
    log.Sp_Samples = 2;
    EXPECT_DOUBLE_EQ(CursorFreq(log, 300).hz, 43.066406f);
    lin.SW = 0;
    EXPECT_EQ(CursorFreq(lin, 300).hz, 0);
    EXPECT_TRUE(OnPlot(0, 716, 716, 716));
    EXPECT_FALSE(OnPlot(-0.5, 10, 716, 486));
    EXPECT_FALSE(OnPlot(10, 486.5, 716, 486));
}

TEST(SpectrumCursor, LevelReadoutOnEveryScale) {
    LevelAxis dbc{false, false, 100, 0, 100, 400, 396};
    LevelAxis dbfs{false, true, 100, 10, 100, 400, 396};
    LevelAxis pct{true, true, 100, 0, 100, 400, 396};
    EXPECT_EQ(CursorLevelText(dbc, 0, false), "0dBc  ");
    EXPECT_EQ(CursorLevelText(dbc, 396, false), "-100dBc  ");   // bottom row of the drawing area
    EXPECT_EQ(CursorLevelText(dbc, 100, false), "-25dBc  ");    // -25.25 truncated
    EXPECT_EQ(CursorLevelText(dbfs, 0, false), "10dBFS  ");
    EXPECT_EQ(CursorLevelText(dbfs, 198, false), "-40dBFS  ");
    EXPECT_EQ(CursorLevelText(pct, 400, false), "0 % ");
    EXPECT_EQ(CursorLevelText(pct, 202, true), "50%  ");       // 100/396*198 = 50
    EXPECT_EQ(RowLevel(pct, 4), 100);
    LevelAxis none = pct;
    none.SH = 0;
    EXPECT_EQ(RowLevel(none, 10), 0);
}

TEST(SpectrumCursor, ReadoutsStandClearOfTheLabelsAboveThePlot) {
    // The readouts, 100 x 15 together, right-aligned on x = 772 above a plot whose top is 40.
    const LabelBox levelValue{774, 25, 25, 15};   // "0dB" right of the plot at the top row
    const LabelBox peak{56, 25, 500, 15};         // the peak readout from the plot's left
    const LabelBox measurement{56, 0, 300, 15};   // a measurement readout in the top row
    struct C {
        const char* name;
        double right;
        std::vector<LabelBox> taken;
        double left, top;
    };
    const C cases[] = {
        {"alone", 772, {}, 672, 25},
        {"beside the level's value", 772, {levelValue}, 774 - 6 - 100, 25},
        {"a measurement on the row above", 772, {levelValue, measurement}, 668, 25},
        {"no room beside the peak readout: a row up", 652, {peak}, 552, 9},
        {"a row up, left of a measurement", 652, {peak, {500, 9, 200, 15}}, 394, 9},
        {"no room anywhere: the first row, from the left edge", 90, {peak}, 0, 25},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [left, top] = PlaceCursorReadouts(c.right, 25, 100, 15, c.taken, 6);
        EXPECT_DOUBLE_EQ(left, c.left);
        EXPECT_DOUBLE_EQ(top, c.top);
    }
}

TEST(SpectrumLevel, RowOfTheLineAndItsLabels) {
    // dBFS from 0 over 100 dB in 400 pixels: -20 dB lies 80 rows down; dBc the same.
    EXPECT_FLOAT_EQ(LevelRow(-20, true, 0, 100, 400), 80);
    EXPECT_FLOAT_EQ(LevelRow(-20, false, 0, 100, 400), 80);
    EXPECT_FLOAT_EQ(LevelRow(-20, true, 10, 100, 400), 120);   // 30 dB below the top
    EXPECT_FLOAT_EQ(LevelRow(-50, true, 0, 100, 300), 150);
    EXPECT_FLOAT_EQ(LevelRow(-20, false, 0, 100, 300), 60);
    EXPECT_FLOAT_EQ(LevelRow(10, true, 0, 100, 300), -30);     // above the top
    EXPECT_FALSE(LevelOnPlot(LevelRow(10, true, 0, 100, 300), 300));
    EXPECT_TRUE(LevelOnPlot(LevelRow(0, true, 0, 100, 300), 300));
    EXPECT_TRUE(LevelOnPlot(LevelRow(-100, true, 0, 100, 300), 300));   // the bottom edge
    EXPECT_FALSE(LevelOnPlot(LevelRow(-100.5, true, 0, 100, 300), 300));
    EXPECT_FLOAT_EQ(LevelRow(-20, true, 0, 0, 300), 6000);     // a range below 1 counts as 1 dB

    const auto width = test::viewLabelWidth();
    LevelLabels wide = PlaceLevelLabels(-20, 80, 56, 40, 716, 15, 828, width);
    EXPECT_EQ(wide.text, "-20dB");
    EXPECT_DOUBLE_EQ(wide.left, 56 + 716 + 2);
    EXPECT_DOUBLE_EQ(wide.top, 80 + 40 - 15);
    EXPECT_FALSE(wide.unitBelow);
    // A window whose right edge the label reaches: the number alone, "dB" under it.
    LevelLabels narrow = PlaceLevelLabels(-20.5, 80, 56, 40, 716, 15, 790, width);
    EXPECT_EQ(narrow.text, "-20.5");
    EXPECT_TRUE(narrow.unitBelow);
    EXPECT_DOUBLE_EQ(narrow.unitTop, narrow.top + 15 + 2);
    EXPECT_DOUBLE_EQ(narrow.unitLeft, narrow.left + width("-20.5") / 2);
}

TEST(SpanSetup, ApplyAcceptsOrRefusesWholeBands) {
    struct Case {
        const char *center, *span, *cu, *su;
        const char* message;   // "" accepted
        float start, end;
        int32_t b0, b1;
    };
    // MaxFreq 20480 Hz, bins of 10 Hz.
    const char* const kIncreaseTen = "Increase Span!\nThe span must be at least one bin wide: 10 Hz.";
    const char* const kCenterHigh = "Decrease Center Frequency!\nFo must be below 20.48 kHz.";
    const char* const kOutside =
        "Decrease Span or Increase Center Frequency!\nThe band Fo - Span/2 to Fo + Span/2 must lie from 0 to 20.48 kHz.";
    const char* const kWrongCenter = "Wrong Center Frequency (Fo)!\nFo is a frequency from 0 to below 20.48 kHz.";
    const char* const kWrongSpan = "Wrong Span value!\nThe span is a frequency of at least one bin: 10 Hz.";
    const Case cases[] = {
        {"1000", "500", "Hz", "Hz", "", 750, 1250, 75, 125},
        {"30", "10", "Hz", "Hz", "", 25, 35, 2, 4},                   // half bins round to even
        {"2", "1", "kHz", "kHz", "", 1500, 2500, 150, 250},
        {" 2.5e3 ", "1000", "Hz", "Hz", "", 2000, 3000, 200, 300},    // blanks around a number
        {"20470", "20", "Hz", "Hz", "", 20460, 20480, 2046, 2048},     // up to the top bin
        {"20480", "0", "Hz", "Hz", kCenterHigh, 0, 0, 0, 0},
        {"21", "1", "kHz", "Hz", kCenterHigh, 0, 0, 0, 0},
        {"100", "300", "Hz", "Hz", kOutside, 0, 0, 0, 0},
        {"20000", "1000", "Hz", "Hz", kOutside, 0, 0, 0, 0},
        {"100", "50000", "Hz", "Hz", kOutside, 0, 0, 0, 0},
        // A box that holds no number of 0 or more says what it takes.
        {"", "100", "Hz", "Hz", kWrongCenter, 0, 0, 0, 0},
        {"abc", "100", "Hz", "Hz", kWrongCenter, 0, 0, 0, 0},
        {"2.5e3xyz", "1000", "Hz", "Hz", kWrongCenter, 0, 0, 0, 0},
        {"12 kHz", "1", "Hz", "Hz", kWrongCenter, 0, 0, 0, 0},
        {"-100", "50", "Hz", "Hz", kWrongCenter, 0, 0, 0, 0},
        {"1000", "", "Hz", "Hz", kWrongSpan, 0, 0, 0, 0},
        {"1000", "-100", "Hz", "Hz", kWrongSpan, 0, 0, 0, 0},
        {"1000", "wide", "Hz", "Hz", kWrongSpan, 0, 0, 0, 0},
        {"1000", "5", "Hz", "Hz", kIncreaseTen, 0, 0, 0, 0},                  // both edges in one bin
        {"1e300", "1", "Hz", "Hz", kCenterHigh, 0, 0, 0, 0},
        {"1004", "9.5", "Hz", "Hz", kIncreaseTen, 0, 0, 0, 0},   // under one bin, edges in two bins
        {"1005", "10", "Hz", "Hz", "", 1000, 1010, 100, 101},    // one bin wide
    };
    for (const Case& c : cases) {
        SpanRequest r{c.center, c.span, c.cu, c.su, 0, 0, 20480, 10};
        SpanResult s = CheckSpan(r);
        SCOPED_TRACE(std::string(c.center) + " / " + c.span);
        EXPECT_EQ(s.message, c.message);
        EXPECT_EQ(s.accepted, std::string(c.message).empty());
        EXPECT_FALSE(s.unexpected);
        if (!s.accepted) continue;
        EXPECT_FLOAT_EQ(s.SpanStart, c.start);
        EXPECT_FLOAT_EQ(s.SpanEnd, c.end);
        EXPECT_FLOAT_EQ(s.SpanWidth, c.end - c.start);
        EXPECT_EQ(s.SpanBinStart, c.b0);
        EXPECT_EQ(s.SpanBinEnd, c.b1);
    }
    // The boxes are rewritten as the numbers read, a box that holds none keeps what was typed;
    // a unit that is none keeps the value before.
    SpanResult s = CheckSpan({"1e3", "1e2", "Hz", "furlong", 0, 400, 20480, 10});
    EXPECT_EQ(s.centerShown, "1000");
    EXPECT_EQ(s.spanShown, "100");
    EXPECT_FLOAT_EQ(s.SpanFr, 400);
    s = CheckSpan({"Fo", "1e3", "Hz", "Hz", 0, 400, 20480, 10});
    EXPECT_EQ(s.centerShown, "Fo");
    EXPECT_EQ(s.spanShown, "1000");
    s = CheckSpan({"1000", "400", "Hz", "Hz", 0, 0, 20480, 0});
    EXPECT_FALSE(s.accepted);
    EXPECT_TRUE(s.unexpected);
    EXPECT_EQ(s.message, "Unexpected error.");
}

TEST(SpectrumMarkers, CurveRowInAColumn) {
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(0xFF000000u);
    img.setPixel(3, 5, 0xFF00FF00u);
    img.setPixel(3, 8, 0xFF00FF00u);
    img.setPixel(4, 0, 0xFF00FF00u);
    img.setPixel(6, 2, 0xFF00FE00u);   // a colour one step away is no curve
    EXPECT_EQ(CurveRow(img, 3, 12, 0x00FF00), 5);
    EXPECT_EQ(CurveRow(img, 3, 4, 0x00FF00), std::nullopt);
    EXPECT_EQ(CurveRow(img, 4, 12, 0x00FF00), 0);
    EXPECT_EQ(CurveRow(img, 6, 12, 0x00FF00), std::nullopt);
    EXPECT_EQ(CurveRow(img, -1, 12, 0x00FF00), std::nullopt);
    EXPECT_EQ(CurveRow(img, 20, 12, 0x00FF00), std::nullopt);
}

TEST(SpectrumMarkers, ColumnsOfStoredPositions) {
    // 1 kHz on a linear axis up to 10 kHz in a 500-pixel plot stands at column 50.
    EXPECT_EQ(MarkerColumn(1000, true, 500, 10000), 50);
    EXPECT_EQ(MarkerColumn(10000, true, 500, 10000), 500);
    // A frequency beyond the data set's range has no column.
    EXPECT_EQ(MarkerColumn(12000, true, 500, 10000), std::nullopt);
    EXPECT_EQ(MarkerColumn(1000, true, 500, 0), std::nullopt);
    // Logarithmic axis and span: the relative place stays across a resize.
    const double p = MarkerPosition(false, 123, 100, 500);
    EXPECT_DOUBLE_EQ(p, 5);
    EXPECT_EQ(MarkerColumn(p, false, 600, 10000), 120);
    EXPECT_EQ(MarkerColumn(MarkerPosition(false, 0, 0, 500), false, 600, 10000), 0);
    EXPECT_EQ(MarkerColumn(0.5, false, 600, 10000), std::nullopt);
    EXPECT_DOUBLE_EQ(MarkerPosition(true, 1234.5, 100, 500), 1234.5);
    EXPECT_TRUE(PositionIsFrequency(FreqAxis::Linear, false));
    EXPECT_FALSE(PositionIsFrequency(FreqAxis::Linear, true));
    EXPECT_FALSE(PositionIsFrequency(FreqAxis::Log, false));
}

TEST(SpectrumMarkers, LevelsReadFromTheData) {
    std::vector<float> display(101, -90.0f);
    display[40] = -40.0f;
    display[41] = -6.5f;
    const DbScale dbfs{true, 0, 0, 100, 300};
    // One bin per point of the curve: the bin's own level.
    auto at = LevelAtBin(400, 10, 1, display, dbfs);   // bin 40
    ASSERT_TRUE(at);
    EXPECT_EQ(at->y, 120);
    EXPECT_DOUBLE_EQ(at->level, -40);
    at = LevelAtBin(400, 10, 1, display, {true, 0, 10, 100, 300});
    ASSERT_TRUE(at);
    EXPECT_EQ(at->y, 150);
    at = LevelAtBin(410, 10, 1, display, {false, 0, 0, 100, 300});   // dBc: 6.5 dB below the peak at 0
    ASSERT_TRUE(at);
    EXPECT_DOUBLE_EQ(at->level, -6.5);
    EXPECT_EQ(at->y, 20);   // 19.5 to even
    // Beyond the display array: no level, nothing read.
    EXPECT_EQ(LevelAtBin(1011, 10, 1, display, dbfs), std::nullopt);
    EXPECT_EQ(LevelAtBin(-10, 10, 1, display, dbfs), std::nullopt);
    // Six bins to a point of the curve: every frequency of bins 36 to 41 reads the point that
    // shows them, at the top of the curve; past the list's last point nothing is read.
    const std::vector<float> points = {-90, -90, -90, -90, -90, -90, -6.5f, -90};
    for (double hz : {355.0, 400.0, 414.9}) {
        at = LevelAtBin(hz, 10, 6, points, dbfs);
        ASSERT_TRUE(at) << hz;
        EXPECT_DOUBLE_EQ(at->level, -6.5) << hz;
    }
    EXPECT_DOUBLE_EQ(LevelAtBin(354.9, 10, 6, points, dbfs)->level, -90);
    EXPECT_EQ(LevelAtBin(480, 10, 6, points, dbfs), std::nullopt);
    EXPECT_EQ(LevelAtBin(400, 10, 0, points, dbfs), std::nullopt);

    // The span list spread over 300 pixels: element i at 100·i.
    const std::vector<float> span = {-10, -20, -30, -40, -99};
    for (auto [x, level] : {std::pair{0, -10}, {100, -20}, {149, -20}, {151, -30}, {300, -40}}) {
        auto s = LevelInSpan(x, span, 4, 300, dbfs);
        ASSERT_TRUE(s) << x;
        EXPECT_DOUBLE_EQ(s->level, level) << x;
        EXPECT_EQ(s->y, std::lround(-level * 3.0)) << x;
    }
    EXPECT_EQ(LevelInSpan(301, span, 4, 300, dbfs), std::nullopt);
    EXPECT_EQ(LevelInSpan(10, span, 1, 300, dbfs), std::nullopt);
}

TEST(SpectrumMarkers, ListTextsInTheColumnsUnit) {
    // 900 Hz and then 1.5 kHz: the columns are in kHz, the step is 600 Hz.
    std::vector<MarkerEntry> t = {{900, ""}, {1500, ""}};
    EXPECT_EQ(ListUnit("( kHz )"), "kHz");
    EXPECT_EQ(ListUnit("(  kHz)"), "kHz");
    EXPECT_EQ(ListUnit("( MHz )"), "MHz");
    EXPECT_EQ(ListUnit(""), "Hz");
    EXPECT_EQ(ListFreqText(t[0].hz, "kHz"), "0.9");
    EXPECT_EQ(ListFreqText(t[1].hz, "kHz"), "1.5");
    EXPECT_EQ(ListDeltaText(t, 0, "kHz", true), "0");
    EXPECT_EQ(ListDeltaText(t, 1, "kHz", true), "0.6");
    EXPECT_EQ(ListDeltaText(t, 1, "Hz", true), "600");
    // Rebuilt after a redraw: no step for the first, signed steps for the others.
    std::vector<MarkerEntry> k = {{1500, ""}, {1000, ""}, {2250, ""}};
    EXPECT_EQ(ListDeltaText(k, 0, "kHz", false), "");
    EXPECT_EQ(ListDeltaText(k, 1, "kHz", false), "-0.5");
    EXPECT_EQ(ListDeltaText(k, 2, "kHz", false), "1.25");
    EXPECT_EQ(ListDeltaText(k, 1, "kHz", true), "0.5");

    ListHeaders h = MarkerListHeaders("( kHz )", false, false);
    EXPECT_EQ(h.nr, "Nr");
    EXPECT_EQ(h.f, "F ( kHz )");
    EXPECT_EQ(h.p, "P (dBc)");
    EXPECT_EQ(h.df, "dF( kHz )");
    EXPECT_EQ(MarkerListHeaders("( Hz )", true, true).p, "P (%)");
    EXPECT_EQ(MarkerListHeaders("( Hz )", false, true).p, "P (dBFS)");
}

TEST(SpectrumMarkers, EachColumnShowsOneNumberOfDecimals) {
    using Column = std::vector<std::string>;
    struct Case {
        const char* what;
        Column in;
        int most;
        Column out;
    };
    const Case cases[] = {
        {"padded to the longest", {"0.9", "1.25", "2"}, 6, {"0.90", "1.25", "2.00"}},
        {"whole numbers stay whole", {"-6", "-12", "0"}, 2, {"-6", "-12", "0"}},
        {"signed steps and an empty first", {"", "-0.5", "1.125"}, 6, {"", "-0.500", "1.125"}},
        {"an exponent counts its decimals", {"1.5E-05", "0.1"}, 6, {"0.000015", "0.100000"}},
        {"longer ones rounded to the most", {"-20.123457", "-6"}, 2, {"-20.12", "-6.00"}},
        {"a text that is no number stays", {"N/A", "3.5"}, 6, {"N/A", "3.5"}},
        {"nothing", {}, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SameDecimals(c.in, c.most), c.out);
    }
}
