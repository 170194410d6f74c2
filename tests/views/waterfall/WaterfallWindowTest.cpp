// Both waterfall windows on a generated data set: rows entering at the top going forwards and
// at the bottom going backwards, each row showing the position its place says; the time
// waterfall made again from the work file equal to the one built by stepping, in every
// processing mode; rows kept across a resize; the legend in the palette in use; the reset after
// a change of settings; closing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <cmath>
#include <filesystem>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/Notices.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/SpectrumTools.h"
#include "support/ScriptedUi.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "support/ViewCanvas.h"
#include "views/common/InvertLines.h"
#include "views/spectrum/SpectrumWindow.h"
#include "views/waterfall/ColourIndex.h"
#include "views/waterfall/PaletteBitmaps.h"
#include "views/waterfall/Waterfalls.h"
#include "views/waterfall/FrequencyWaterfallWindow.h"
#include "views/waterfall/TimeWaterfallWindow.h"
#include "views/waterfall/PaletteFixtures.h"
#include "engine/TraceStep.h"

using namespace tq;
using namespace tq::waterfall;

namespace {

class WaterfallWindowTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::UiScope ui;
    std::vector<std::string> calls;
    std::vector<Answer> answers;

    void SetUp() override {
        workFile().close();
        answers.push_back(notices().ViewActivated.answer(
            [this](View v) { calls.push_back("active " + std::to_string(code(v))); }));
        answers.push_back(notices().ViewClosed.answer([this](View v) { calls.push_back("closed " + std::to_string(code(v))); }));
        std::filesystem::create_directories(folder.path() / "pal" / "TmB");
        test::WriteBytes(folder.file("pal/pal_1.pal"), test::RiffPalette(test::FixtureColours()));
        cs().st.PalAd = "pal_1.pal";
        // The Spectrum window has had its layout: computing does not open it.
        cs().ws.ResizeDone = -1;
        cs().sp.DrawPoints = 100;
    }
    void TearDown() override {
        if (auto* w = freqWaterfall()) w->close();
        if (auto* w = timeWaterfall()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }

    // 300 traces of 256 samples: tones whose frequency and amplitude follow the trace.
    void load(int traces = 300) {
        ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), traces, 256, 256.0, [](int t, int i) {
            return static_cast<float>((0.2 + 0.005 * t) * std::sin(2 * M_PI * (5 + t % 60) * i / 256.0) +
                                      0.1 * std::cos(0.05 * t * i));
        }));
        ASSERT_TRUE(Recompute(StepKind::None));
    }

    // A step of the current position to p, as the scroll bars make it.
    static void step(WaterfallWindow* w, int32_t p) {
        auto& c = cs();
        c.sp.ScrollBack = p < c.ct.CurTrace ? kTrue : kFalse;
        c.ct.CurTrace = p;
        c.ct.TracePos = c.ct.TraceBase + int64_t(p) * c.ct.StepBytes;
        ASSERT_TRUE(Recompute(StepKind::None));
        w->ScrallBScan();
    }
    static void stepTo(WaterfallWindow* w, int32_t p) {
        while (cs().ct.CurTrace != p) step(w, cs().ct.CurTrace + (p > cs().ct.CurTrace ? 1 : -1));
    }

    template <class W>
    static W* open(W* w, QSize size) {
        w->resize(size);
        QCoreApplication::processEvents();
        return w;
    }
};

// ---- time waterfall ----

TEST_F(WaterfallWindowTest, TimeRowsRebuiltEqualTheRowsStepped) {
    struct Case {
        const char* what;
        FftMode mode;
        int timeWindowed;
        bool filter, white, gain, flip;
    };
    const Case cases[] = {
        {"plain", FftMode::SingleTrace, 0, false, false, false, false},
        {"weighted, gain and flip", FftMode::PeakHold, 1, false, false, true, true},
        {"band filter", FftMode::SingleTrace, 0, true, false, false, false},
        {"whitening and gain", FftMode::SingleTrace, 1, false, true, true, false},
        {"groups of the Average mode, band filter", FftMode::Average, 0, true, false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        load();
        auto& c = cs();
        c.st.ModeFFT = k.mode;
        c.st.AverVal = 2;
        BigFile();
        c.st.FFT_Window = WindowFunction::Hann;
        c.st.TimeWindowed = int16_t(k.timeWindowed);
        if (k.white) {
            ASSERT_EQ(ApplyWhitening(20, 1, 40, 1), ToolSetup::Ok);
        }
        if (k.filter) {
            ASSERT_EQ(ApplyBandFilter(10, 1, 60, 1), ToolSetup::Ok);
        }
        c.sp.GainOn = k.gain ? kTrue : kFalse;
        c.sp.GainFactor = 3.0f;
        c.ws.Flipped = k.flip ? kTrue : kFalse;
        ASSERT_TRUE(Recompute(StepKind::None));

        ShowBscanTime();
        frmBscan_Time* w = open(timeWaterfall(), {400, 216});
        ASSERT_NE(w, nullptr);
        const int32_t rows = w->picOriginal()->innerHeight();
        ASSERT_EQ(rows, 84);
        const int32_t top = 120;

        // Filling: rows 1 .. 40 from the top.
        stepTo(w, 40);
        EXPECT_EQ(w->counters().ScanRows, 40);
        const QImage filling = w->picOriginal()->image().copy();
        ASSERT_TRUE(w->ResizeRows());
        EXPECT_EQ(w->picOriginal()->image(), filling);

        // Full, then back: the rows that scrolled out come back at the bottom.
        stepTo(w, top);
        EXPECT_EQ(w->lblTopScan()->text().toInt(), top);
        EXPECT_EQ(w->lblBottenScan()->text().toInt(), top - rows);
        stepTo(w, top - 30);
        const QImage stepped = w->picOriginal()->image().copy();
        ASSERT_TRUE(w->ResizeRows());
        EXPECT_EQ(w->picOriginal()->image(), stepped);

        // Back to 40 and forwards again: the picture of position 40 once more.
        stepTo(w, 40);
        EXPECT_EQ(w->picOriginal()->image(), filling);
        // Every row shows its position: the top row is the current trace as the O-scope has it.
        const auto s = w->counters().shown();
        EXPECT_EQ(s.last, 40);
        EXPECT_EQ(s.first, 1);

        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BandFilterOff();
        WhiteningOff();
        c.ws.Flipped = kFalse;
    }
}

TEST_F(WaterfallWindowTest, TimeRowColours) {
    load();
    ShowBscanTime();
    frmBscan_Time* w = open(timeWaterfall(), {256 + 132, 300});
    ASSERT_EQ(w->picOriginal()->innerWidth(), 256);   // one pixel per sample
    step(w, 1);
    const QImage& img = w->picOriginal()->image();
    const auto colours = test::FixtureColours();
    for (int x = 0; x < 256; ++x) {
        const uint8_t i = TimeColourIndex(cs().sp.TimeData[size_t(x)], cs().ds.FullScale, false);
        ASSERT_EQ(img.pixel(x, 0) & 0xFFFFFF, qRgb(colours[i].r, colours[i].g, colours[i].b) & 0xFFFFFF) << x;
    }
    EXPECT_EQ(img.pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);
    // The window's resize makes the rows again at the new width, each averaged down.
    w->resize(250, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->picOriginal()->innerWidth(), 118);
    EXPECT_NE(w->picOriginal()->image().pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(w->counters().TopScan, 1);
}

// ---- frequency waterfall ----

TEST_F(WaterfallWindowTest, FrequencyRowsKeepTheirPositions) {
    load();
    ShowBscan();
    frmBscan* w = open(freqWaterfall(), {400, 216});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(cs().ws.BscanOpen, kTrue);
    EXPECT_EQ(w->RowWidth(), RowWidthOf(cs().sp.DrawCount));
    stepTo(w, 30);
    // The top row: the draw list of position 30, through the palette, each point repeated.
    const std::vector<uint8_t> row = FreqRowLinear(cs().sp.DrawAmp, cs().sp.DrawCount - 1, w->scale());
    const QImage& img = w->picOriginal()->image();
    const auto colours = test::FixtureColours();
    for (int x = 0; x < img.width(); ++x) {
        const uint8_t i = row[size_t(x * w->RowWidth() / img.width())];
        ASSERT_EQ(img.pixel(x, 0) & 0xFFFFFF, qRgb(colours[i].r, colours[i].g, colours[i].b) & 0xFFFFFF) << x;
    }
    const QImage at30 = img.copy();
    // Past a full plot and back: the rows that scrolled out enter at the bottom again.
    stepTo(w, 120);
    EXPECT_EQ(w->counters().entering(), 120 - 84);
    EXPECT_EQ(cs().sp.BottenScan, 36);
    EXPECT_EQ(cs().sp.BottenTrace, 36);
    stepTo(w, 30);
    EXPECT_EQ(w->picOriginal()->image(), at30);

    // A taller window keeps the rows shown at their places.
    w->resize(400, 300);
    QCoreApplication::processEvents();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < at30.width(); x += 17) ASSERT_EQ(w->picOriginal()->image().pixel(x, y), at30.pixel(x, y));
    EXPECT_EQ(w->picOriginal()->image().pixel(5, 31) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(w->counters().TopScan, 30);

    // A change of settings clears the plot and starts the rows again at the top.
    w->ReDrawBscan();
    EXPECT_EQ(w->lblTopScan()->text(), "0");
    EXPECT_FALSE(w->lblBottenScan()->isVisible());
    EXPECT_EQ(w->picOriginal()->image().pixel(5, 0) & 0xFFFFFF, 0xFFFFFFu);
    step(w, 31);
    EXPECT_EQ(w->lblTopScan()->text(), "31");
}

TEST_F(WaterfallWindowTest, FrequencyRowsOfGroups) {
    load();
    cs().st.ModeFFT = FftMode::Average;
    cs().st.AverVal = 2;
    BigFile();
    ASSERT_TRUE(Recompute(StepKind::None));
    ShowBscan();
    frmBscan* w = open(freqWaterfall(), {400, 216});
    stepTo(w, 30);
    const QImage at30 = w->picOriginal()->image().copy();
    stepTo(w, 120);
    EXPECT_EQ(cs().sp.BottenTrace, 2 * (120 - 84));   // the first trace of the group below
    stepTo(w, 30);
    EXPECT_EQ(w->picOriginal()->image(), at30);
}

// ---- shared parts ----

TEST_F(WaterfallWindowTest, OpenLegendAndClose) {
    load();
    ShowBscan();
    frmBscan* w = open(freqWaterfall(), {1130, 918});
    EXPECT_EQ(cs().ws.ActiveView, View::FreqWaterfall);
    ASSERT_GE(calls.size(), 2u);   // at its load (and whenever it comes to the front)
    EXPECT_EQ(calls[0], "active 4");
    EXPECT_EQ(calls[1], "active 4");
    EXPECT_EQ(cs().ws.PalPath, folder.file("pal/pal_1.pal"));
    EXPECT_EQ(cs().ws.PalChosen, cs().ws.PalPath);
    // The legend bitmap in the palette's colours, shown in the bar: index 255 at the top.
    EXPECT_EQ(test::ReadBytes(folder.file("pal/TmB/pal.bmp")), LegendBitmap(test::FixtureColours()));
    const QImage legend = w->imgPal()->picture();
    ASSERT_EQ(legend.size(), QSize(48, 256));
    EXPECT_EQ(legend.pixel(0, 0) & 0xFFFFFF, qRgb(255, 0, (7 * 255) % 256) & 0xFFFFFF);
    EXPECT_EQ(legend.pixel(0, 254) & 0xFFFFFF, qRgb(10, 20, 30) & 0xFFFFFF);
    EXPECT_EQ(w->imgPal()->geometry(), QRect(1058, 40, 9, 788));
    EXPECT_EQ(w->lbldBB()->text(), " dBFS");
    EXPECT_EQ(w->lblTopScan()->text(), "0");
    EXPECT_EQ(w->lblTopScan()->x(), 13);
    EXPECT_TRUE(ui.ui->messages.empty());

    w->close();
    EXPECT_EQ(cs().ws.BscanOpen, kFalse);
    EXPECT_EQ(calls.back(), "closed 4");
    EXPECT_EQ(freqWaterfall(), nullptr);
}

TEST_F(WaterfallWindowTest, MissingPaletteIsGreyAndSaidOnce) {
    load();
    cs().st.PalAd = "gone.pal";
    cs().st.BscanShow = WaterfallKind::Time;
    for (int i = 0; i < 2; ++i) {
        ShowWaterfall();
        frmBscan_Time* w = open(timeWaterfall(), {400, 300});
        EXPECT_FALSE(std::filesystem::exists(folder.file("pal/gone.pal")));
        EXPECT_EQ(w->rowColours()[200] & 0xFFFFFF, qRgb(200, 200, 200) & 0xFFFFFF);
        EXPECT_EQ(w->imgPal()->picture().pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(cs().ws.BscanTimeOpen, kTrue);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(ui.ui->messages.size(), 1u);
    EXPECT_NE(ui.ui->messages[0].text.find("gone.pal"), std::string::npos);
}

} // namespace

// ---- axes, legends and readouts ----

namespace {

TEST_F(WaterfallWindowTest, FrequencyAxisLegendAndReadouts) {
    load();
    cs().st.ShowdBFS = kTrue;
    ShowBscan();
    frmBscan* w = open(freqWaterfall(), {1130, 918});
    ASSERT_EQ(w->picOriginal()->innerWidth(), 998);
    const auto& st = cs().st;
    EXPECT_EQ(w->lbldB(2)->text().toStdString(),
              FreqLegendTexts(false, true, st.Offset_Log, st.PlotRange, st.Offset_Lin).labels[2]);
    // Ticks 1 .. 9 of the linear axis under the plot with their numbers and caption.
    EXPECT_TRUE(w->lblX(1)->isVisible());
    EXPECT_EQ(w->lblX(1)->text(), "12.8");
    EXPECT_EQ(w->lblSX()->text(), "12.8Hz/div");
    EXPECT_EQ(w->axisTicks()[5].x1, 56 + 500);
    stepTo(w, 120);

    // The left button on the plot: the crosshair, the trace of the row and the frequency of
    // the column above the plot's right end.
    w->plotMouseDown(Qt::LeftButton, {200, 20});
    EXPECT_TRUE(w->crosshair()->lineVisible(0));
    EXPECT_EQ(w->readout(0)->text(), "Trace :100");
    EXPECT_EQ(w->readout(1)->text(), "25.6  Hz");
    EXPECT_TRUE(w->readout(0)->isVisible());
    EXPECT_EQ(w->readout(0)->x() + w->readout(0)->width(), 56 + 1000);
    EXPECT_LT(w->readout(1)->x() + w->readout(1)->width(), w->readout(0)->x());
    // Below the rows filled: a press leaves the readouts, a move empties them.
    w->plotMouseDown(Qt::LeftButton, {200, 130});
    EXPECT_EQ(w->readout(0)->text(), "Trace :100");
    w->plotMouseMove(Qt::LeftButton, {210, 130});
    EXPECT_EQ(w->readout(0)->text(), "");
    w->plotMouseMove(Qt::LeftButton, {1200, 10});
    EXPECT_EQ(w->readout(1)->text(), "");
    // The right button moves nothing; the release hides it all.
    w->plotMouseDown(Qt::RightButton, {300, 5});
    EXPECT_EQ(w->crosshair()->line(0).y1(), 10);
    w->plotMouseUp();
    EXPECT_FALSE(w->crosshair()->lineVisible(0));
    EXPECT_FALSE(w->readout(0)->isVisible());
}

TEST_F(WaterfallWindowTest, TimeAxisLegendAndReadouts) {
    load();
    auto& c = cs();
    c.ds.ShowVertical = VerticalUnit::Bits;
    c.ds.VertRange = 1.0f;
    ShowBscanTime();
    frmBscan_Time* w = open(timeWaterfall(), {1130, 918});
    EXPECT_EQ(w->lblSc()->text(), "Bits");
    EXPECT_EQ(w->lblSX()->text(), "100ms/div");
    EXPECT_EQ(c.ws.TimeRange, "1000 ms");
    EXPECT_TRUE(w->lbly(8)->isVisible());
    stepTo(w, 60);
    // The stored sample under the column (trace 60 of the work file, windowed as the O-scope
    // shows it), and the time there.
    c.st.TimeWindowed = 0;
    std::vector<float> trace(256);
    ASSERT_EQ(workFile().readTrace(60, trace.data(), 256), 256);
    w->plotMouseDown(Qt::LeftButton, {500, 0});
    EXPECT_EQ(w->readout(0)->text(), "Trace :60");
    EXPECT_EQ(w->readout(1)->text(), "500 ms");
    EXPECT_EQ(w->readout(2)->text().toStdString(), NumText(int64_t(Fix(trace[127]))) + "  bits");
    // Average mode: a row shows the group of two traces from trace 2p; the readout reads its
    // first trace, and none past the end of the work file.
    c.st.ModeFFT = FftMode::Average;
    c.st.AverVal = 2;
    BigFile();
    c.ct.CurTrace = 60;
    w->BackFram();
    stepTo(w, 61);
    c.ds.VertRange = 32767.0f;
    c.ds.ShowVertical = VerticalUnit::Bits;
    ASSERT_EQ(workFile().readTrace(122, trace.data(), 256), 256);
    w->plotMouseDown(Qt::LeftButton, {500, 0});
    EXPECT_EQ(w->readout(0)->text(), "Trace :61");
    EXPECT_EQ(w->readout(2)->text().toStdString(), NumText(int64_t(Fix(trace[127]))) + "  bits");
    c.ds.NoTraces = 100;
    w->plotMouseMove(Qt::LeftButton, {500, 0});
    EXPECT_EQ(w->readout(2)->text(), "");
}

TEST_F(WaterfallWindowTest, CrosshairSpansTheMaximisedPlot) {
    load();
    // Both kinds, opened small and then maximised: the crosshair's lines reach the plot's
    // right edge and its bottom.
    for (WaterfallWindow* w : {static_cast<WaterfallWindow*>((ShowBscan(), freqWaterfall())),
                               static_cast<WaterfallWindow*>((ShowBscanTime(), timeWaterfall()))}) {
        ASSERT_NE(w, nullptr);
        open(w, {500, 400});
        w->showMaximized();
        QCoreApplication::processEvents();
        const QImage& image = w->picOriginal()->image();
        const int SW = image.width(), SH = image.height();
        SCOPED_TRACE(std::to_string(SW) + "x" + std::to_string(SH));
        ASSERT_GT(SH, 400);
        w->plotMouseDown(Qt::LeftButton, {SW / 3.0, SH / 3.0});
        const QImage shown = test::shownDrawingArea(w->picOriginal(), w->picOriginal()->border());
        EXPECT_GE(test::lastChangedInRow(shown, image, SH / 3), SW - 3);
        EXPECT_GE(test::lastChangedInColumn(shown, image, SW / 3), SH - 3);
        w->plotMouseUp();
    }
}

} // namespace
