// The O-scope's tools in the window on generated traces: zooming with the right button and
// stepping back through the zoom history, the crosshair readouts, the measurement cursors and
// their readouts, the reference traces on the canvas, and the vertical scale dialog.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "support/ScriptedUi.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "support/ViewCanvas.h"
#include "views/common/InvertLines.h"
#include "views/common/Raster.h"
#include "views/common/ViewRoutines.h"
#include "views/oscope/VerticalScaleDialog.h"
#include "views/oscope/OscopeWindow.h"
#include "engine/TraceStep.h"

using namespace tq;
using namespace tq::oscope;

namespace {

constexpr QRgb kLine = 0x00FF00;
constexpr QRgb kRef2 = 0xFF00FF;   // 16711935

class OscopeToolsWindowTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::UiScope ui;
    std::vector<std::string> timeRanges;   // the time ranges the window reported
    Answer timeRangeShown;
    frmTime* w = nullptr;

    void SetUp() override {
        workFile().close();
        timeRangeShown =
            notices().TimeRangeShown.answer([this](const std::string& range) { timeRanges.push_back(range); });
        cs().ds.ShowVertical = VerticalUnit::Volt;
        cs().ds.Reference = 8;
        cs().ws.ResizeDone = -1;
    }
    void TearDown() override {
        if (frmTime* o = oscopeWindow()) o->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }

    // 1000 samples at 1 kHz (100 ms a division) in a plot 1000 x 512 pixels, so sample i is
    // drawn at column i. Trace 0 rises from -0.5 to 0.5, trace 1 stands at 0.5, trace 2 rises
    // from -32000 to 32000.
    void open() {
        ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), 3, 1000, 1000.0, [](int t, int i) {
            if (t == 1) return 0.5f;
            if (t == 2) return static_cast<float>((i - 500) * 64);
            return static_cast<float>(i - 500) / 1000.0f;
        }));
        ASSERT_TRUE(Recompute(StepKind::None));
        w = LoadOscope();
        ASSERT_NE(w, nullptr);
        w->resize(1112, 642);
        QCoreApplication::processEvents();
        ASSERT_EQ(w->layout().GraphW, 1000);
        ASSERT_EQ(w->layout().GraphH, 512);
    }

    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at) {
        QMouseEvent e(type, at, w->picGraph()->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w->picGraph(), &e);
    }
    void press(Qt::MouseButton b, QPointF at) { mouse(QEvent::MouseButtonPress, b, b, at); }
    void moveTo(Qt::MouseButtons held, QPointF at) { mouse(QEvent::MouseMove, Qt::NoButton, held, at); }
    void release(Qt::MouseButton b, QPointF at) { mouse(QEvent::MouseButtonRelease, b, Qt::NoButton, at); }
    void rightDrag(double from, double to) {
        press(Qt::RightButton, {from, 100});
        moveTo(Qt::RightButton, {(from + to) / 2, 100});
        moveTo(Qt::RightButton, {to, 100});
        release(Qt::RightButton, {to, 100});
    }

    std::string text(QLabel* l) const { return l->text().toStdString(); }
};

} // namespace

TEST_F(OscopeToolsWindowTest, ZoomHistoryFollowsDragsAndBacks) {
    open();
    auto& c = cs();
    struct Step {
        const char* action;
        double from, to;
        int32_t first, end;
        size_t entries;
        const char* lastLabel;
    };
    const Step steps[] = {
        {"zoom in", 0, 0, 0, 999, 1, "1000.0"},
        {"drag", 100, 300, 100, 300, 2, "300.00"},
        {"click", 500, 500, 100, 300, 2, "300.00"},     // a click zooms nothing
        {"drag", 700, 400, 100, 300, 2, "300.00"},      // nor does a drag to the left
        {"drag", 500, 750, 200, 250, 3, "250.00"},      // 200 samples over 1000 pixels
        {"back", 0, 0, 100, 300, 2, "300.00"},
        {"drag", 900, 1000, 280, 300, 3, "300.00"},
        {"back", 0, 0, 100, 300, 2, "300.00"},
        {"back", 0, 0, 0, 999, 0, "1000.0"},             // the whole trace, unzoomed
        {"zoom in", 0, 0, 0, 999, 1, "1000.0"},
        {"drag", 900, 1000, 900, 999, 2, "1000.00"},     // held to the trace's last sample
        {"no zoom", 0, 0, 0, 999, 0, "1000.00"},
    };
    for (const Step& s : steps) {
        const std::string a = s.action;
        if (a == "zoom in") w->ZoomIn();
        else if (a == "drag") rightDrag(s.from, s.to);
        else if (a == "click") {
            press(Qt::RightButton, {s.from, 50});
            release(Qt::RightButton, {s.from, 50});
        } else if (a == "back") w->ZoomBack();
        else if (a == "no zoom") w->NoZoom();
        SCOPED_TRACE(a + " " + std::to_string(s.from) + " " + std::to_string(s.to));
        EXPECT_EQ(w->zoom().ZoomFirst(), s.first);
        EXPECT_EQ(w->zoom().ZoomEnd(), s.end);
        EXPECT_EQ(w->zoom().history().size(), s.entries);
        EXPECT_EQ(text(w->lblX(10)), s.lastLabel);
        const bool zoomed = s.entries > 0;
        EXPECT_EQ(c.ws.TimeZoom, zoomed ? -1 : 0);
        // The trace on the plot is the window shown: one point a sample while zoomed, the
        // whole trace but its last sample otherwise.
        EXPECT_EQ(w->TracePts().size(), zoomed ? size_t(s.end - s.first) : 999u);
    }

    // The axis and the status bar of a zoom window, and the whole trace's axis afterwards.
    w->ZoomIn();
    rightDrag(100, 300);
    EXPECT_EQ(text(w->lblX(1)), "120.00");
    EXPECT_EQ(text(w->Label1()), "20ms/div");
    EXPECT_EQ(c.ws.TimeRange, "300.00 ms");
    EXPECT_EQ(c.ws.ZoomStart, 100);
    EXPECT_EQ(timeRanges.back(), "300.00 ms");
    // Sample 150 (-0.35) stands at column 250 of the zoomed plot.
    EXPECT_EQ(w->TracePts()[50], (views::IPoint{250, 256 + 90}));
    w->ZoomBack();
    EXPECT_EQ(text(w->lblX(1)), "100.0");
    EXPECT_EQ(text(w->Label1()), "100ms/div");
    EXPECT_EQ(timeRanges.back(), "1000 ms");
    EXPECT_FALSE(w->zoom().imgZoom()->isVisibleTo(w));
}

TEST_F(OscopeToolsWindowTest, CrosshairReadsTimeAndAmplitudeUnderThePointer) {
    open();
    auto& c = cs();
    press(Qt::LeftButton, {250, 128});
    EXPECT_EQ(c.ws.TimeCross, -1);
    EXPECT_TRUE(w->zoom().crosshair()->lineVisible(0));
    EXPECT_EQ(w->zoom().crosshair()->line(0), QLine(250, 0, 250, 512));
    EXPECT_EQ(w->zoom().crosshair()->line(1), QLine(0, 128, 1000, 128));
    EXPECT_TRUE(w->zoom().lblMyTm()->isVisibleTo(w));
    EXPECT_EQ(text(w->zoom().lblMyTm()), "250 ms");
    EXPECT_EQ(text(w->zoom().lbldB()), "Ampl: 2.00 Volt");
    EXPECT_EQ(w->zoom().lblMyTm()->x() + w->zoom().lblMyTm()->width(), 56 + 1000);
    EXPECT_EQ(w->zoom().lbldB()->x() + w->zoom().lbldB()->width(), w->zoom().lblMyTm()->x() - 10);
    // Moving: no blank before the unit; the zero line reads 0.
    moveTo(Qt::LeftButton, {512.5, 256});
    EXPECT_EQ(text(w->zoom().lblMyTm()), "512.5ms");
    EXPECT_EQ(text(w->zoom().lbldB()), "Ampl: 0 Volt");
    EXPECT_EQ(w->zoom().crosshair()->line(0).x1(), 512);
    // Outside the plot nothing changes.
    moveTo(Qt::LeftButton, {1200, 300});
    EXPECT_EQ(text(w->zoom().lblMyTm()), "512.5ms");
    release(Qt::LeftButton, {600, 300});
    EXPECT_EQ(c.ws.TimeCross, 0);
    EXPECT_FALSE(w->zoom().crosshair()->lineVisible(0));
    EXPECT_FALSE(w->zoom().lblMyTm()->isVisibleTo(w));
    EXPECT_FALSE(w->zoom().lbldB()->isVisibleTo(w));
    // A picture taken while the button is held leaves the crosshair and its readouts out.
    auto picture = [&] { return views::PrintNu(w); };
    const QImage without = picture();
    press(Qt::LeftButton, {250, 128});
    EXPECT_EQ(picture(), without);
    EXPECT_TRUE(w->zoom().lbldB()->isVisibleTo(w));
    release(Qt::LeftButton, {250, 128});
    // In bits, an amplitude is truncated.
    c.ds.ShowVertical = VerticalUnit::Bits;
    c.ds.VertRange = 100;
    w->UpdateTime();
    press(Qt::LeftButton, {10, 300});
    EXPECT_EQ(text(w->zoom().lbldB()), "Ampl: -17 Bits");   // -17.19
}

TEST_F(OscopeToolsWindowTest, CursorsReadTheTraceWithDifferencesAndSlopes) {
    open();
    auto& c = cs();
    c.ws.CursorOn = -1;
    w->cursors().Kursor();
    // A quarter and half of the plot: samples 250 (-1 V) and 500 (0 V).
    EXPECT_EQ(w->cursors().picK(0)->x(), 250);
    EXPECT_EQ(w->cursors().picK(1)->x(), 500);
    EXPECT_TRUE(w->cursors().picK(1)->isVisibleTo(w));
    EXPECT_EQ(w->cursors().lblK(0)->pos(), QPoint(56 + 250 - 6, 40 - 16));
    EXPECT_EQ(w->cursors().lnKG(0)->geometry(), QRect(242, 320, 16, 1));
    EXPECT_EQ(text(w->cursors().lblMarker1(0)), "V1 = -1.00 Volt ; t1 = 250.00 ms");
    EXPECT_EQ(text(w->cursors().lblMarker1(1)), "V2 = 0 Volt ; t2 = 500.00 ms");
    EXPECT_EQ(text(w->cursors().lblMarker1(2)), "dV =  1 Volt ; dt = 250 ms ; dV/dt =4 Volt/sec.");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(w->cursors().lblMarker1(i)->isVisibleTo(w));
        EXPECT_EQ(w->cursors().lblMarker1(i)->x() + w->cursors().lblMarker1(i)->width(), 990) << i;   // placement A
    }
    EXPECT_EQ(w->cursors().lblMarker1(0)->y(), 5);
    EXPECT_EQ(w->cursors().storedTime(1), 500);

    // The next trace (0.5 everywhere) read where the lines stand: two decimals always,
    // readout 2 on the plot's right edge and readout 1 aligned with it.
    w->HS()->setValue(1);
    EXPECT_EQ(text(w->cursors().lblMarker1(0)), "V1 = 2.00 Volt ; t1 = 250.00 ms");
    EXPECT_EQ(text(w->cursors().lblMarker1(2)), "dV =  0 Volt ; dt = 250 ms ; dV/dt =0 Volt/sec.");
    EXPECT_EQ(w->cursors().lblMarker1(1)->x() + w->cursors().lblMarker1(1)->width(), 1000);
    EXPECT_EQ(w->cursors().lblMarker1(0)->x(), w->cursors().lblMarker1(1)->x());

    // In bits the amplitudes are truncated and a slope above 1000 takes a prefix; a new
    // scale puts the cursors back at their stored times.
    w->HS()->setValue(2);
    c.ds.ShowVertical = VerticalUnit::Bits;
    c.ds.VertRange = c.ds.FullScale = 32767;
    w->UpdateTime();
    EXPECT_EQ(w->cursors().picK(0)->x(), 250);
    EXPECT_EQ(text(w->cursors().lblMarker1(0)), "V1 = -16000 Bits ; t1 = 250.00 ms");   // sample 250, not a pixel
    EXPECT_EQ(text(w->cursors().lblMarker1(1)), "V2 = 0 Bits ; t2 = 500.00 ms");
    EXPECT_EQ(text(w->cursors().lblMarker1(2)), "dV =  16000 Bits ; dt = 250 ms ; dV/dt =64  k Bits/sec.");

    // A zoom keeps the lines' columns, which now read the zoomed window.
    w->ZoomIn();
    rightDrag(0, 500);
    EXPECT_EQ(w->cursors().picK(0)->x(), 250);
    EXPECT_EQ(text(w->cursors().lblMarker1(0)).substr(text(w->cursors().lblMarker1(0)).find(';')), "; t1 = 125.00 ms");

    // Off: everything hidden, the readouts moved up out of the plot.
    c.ws.CursorOn = 0;
    w->cursors().Kursor();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(w->cursors().picK(i)->isVisibleTo(w));
        EXPECT_FALSE(w->cursors().lblK(i)->isVisibleTo(w));
        EXPECT_FALSE(w->cursors().lnKG(i)->isVisibleTo(w));
        EXPECT_FALSE(w->cursors().lblMarker1(i)->isVisibleTo(w));
        EXPECT_EQ(w->cursors().lblMarker1(i)->y(), -10);
    }
    EXPECT_FALSE(w->cursors().lblMarker1(2)->isVisibleTo(w));
}

// A trace computed by any other road (the Spectrum window's scroll bar, the keyboard, the
// player) is read by the cursors as soon as it is computed, before anything is drawn.
TEST_F(OscopeToolsWindowTest, CursorsReadATraceComputedElsewhere) {
    open();
    auto& c = cs();
    c.ws.CursorOn = -1;
    w->cursors().Kursor();
    EXPECT_EQ(text(w->cursors().lblMarker1(0)), "V1 = -1.00 Volt ; t1 = 250.00 ms");
    for (int t : {1, 2, 0}) {
        c.ct.CurTrace = t;
        c.ct.TracePos = c.ct.TraceBase + int64_t(t) * 1000 * 4;
        ASSERT_TRUE(Recompute(StepKind::None));
        const char* v1[] = {"V1 = -1.00 Volt ; t1 = 250.00 ms", "V1 = 2.00 Volt ; t1 = 250.00 ms",
                            "V1 = -64000.00 Volt ; t1 = 250.00 ms"};
        EXPECT_EQ(text(w->cursors().lblMarker1(0)), v1[t]) << t;
    }
    // Switched off, the cursors read nothing.
    c.ws.CursorOn = 0;
    w->cursors().Kursor();
    c.ct.CurTrace = 1;
    c.ct.TracePos = c.ct.TraceBase + 4000;
    ASSERT_TRUE(Recompute(StepKind::None));
    EXPECT_EQ(text(w->cursors().lblMarker1(0)), "V1 = -1.00 Volt ; t1 = 250.00 ms");
}

TEST_F(OscopeToolsWindowTest, ReferenceTracesOnTheCanvas) {
    open();
    auto& c = cs();
    auto& ws = c.ws;
    // Slot 1 has no time span and cannot be drawn; slot 2 holds trace 0 as it was set.
    ws.Osc1Samples = 1000;
    ws.Osc1Data.assign(1001, 0.1f);
    ws.Osc1TimeSpan = 0;
    ws.Osc2Samples = 1000;
    ws.Osc2Data = c.sp.TimeData;
    ws.Osc2Data.resize(1001, 0.0f);
    ws.Osc2FullScale = 1;
    ws.Osc2TimeSpan = ws.TimeSpan;
    ws.OscRefOn = ws.Osc1On = ws.Osc2On = -1;
    w->CreateRef();
    ASSERT_EQ(ui.ui->messages.size(), 1u);
    EXPECT_EQ(ui.ui->messages[0].text, "Reference file does not exist or is invalid");
    EXPECT_EQ(ui.ui->messages[0].title, "Tolmarquesta® VELD");
    EXPECT_EQ(ui.ui->messages[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(ws.Osc1On, 0);
    EXPECT_EQ(ws.Osc2On, -1);
    // Samples 0 .. 998 over the trace's own columns: it covers the trace.
    const auto ref = w->RefPts(2);
    ASSERT_EQ(ref.size(), 999u);
    EXPECT_EQ(ref[250], (views::IPoint{250, 320}));
    EXPECT_GT(test::expectOnlyPixelsOf(w->picGraph()->image(), kRef2,
                                       [&](QImage& e) { views::rasterPolyline(e, ref, kRef2); }),
              900);

    // Flipping the trace leaves the reference upright.
    ws.Flipped = -1;
    w->GridLines();
    w->Draw();
    test::expectOnlyPixelsOf(w->picGraph()->image(), kRef2, [&](QImage& e) { views::rasterPolyline(e, ref, kRef2); });
    EXPECT_EQ(w->picGraph()->pixel(250, 512 - 320), kLine);
    ws.Flipped = 0;

    // Zoomed to samples 100 .. 300, the reference covers the same window.
    w->ZoomIn();
    rightDrag(100, 300);
    const auto cut = w->RefPts(2);
    ASSERT_EQ(cut.size(), 200u);
    EXPECT_EQ(cut[0], w->TracePts()[0]);
    EXPECT_EQ(cut[150], w->TracePts()[150]);
    test::expectOnlyPixelsOf(w->picGraph()->image(), kRef2, [&](QImage& e) { views::rasterPolyline(e, cut, kRef2); });
    // No zoom: the whole window again.
    w->NoZoom();
    EXPECT_EQ(w->RefPts(2)[250], (views::IPoint{250, 320}));
    // A reference longer in time than the window, with fewer samples than the trace, is drawn
    // over the samples it has.
    ws.Osc2Samples = 300;
    ws.Osc2Data.assign(301, -0.25f);
    ws.Osc2TimeSpan = 2 * ws.TimeSpan;
    w->GridLines();
    w->CreateRef();
    EXPECT_EQ(w->RefPts(2).size(), 300u);
    EXPECT_EQ(w->RefPts(2).back(), (views::IPoint{w->RefPts(2).back().x, 320}));
    EXPECT_EQ(ui.ui->messages.size(), 1u);
}

TEST_F(OscopeToolsWindowTest, VerticalScaleDialogTakesRefusesAndPutsBack) {
    open();
    auto& c = cs();
    {
        dlgYscale d(oscopeWindow());
        EXPECT_EQ(d.windowTitle(), "Volt/Div Scale");
        EXPECT_EQ(d.txtRefTime()->text(), "1");
        EXPECT_EQ(d.txtRefTime()->accessibleName(), "Volt/Div Scale");
        // Refused with a message; nothing changes and the dialog stays open.
        for (const char* bad : {"abc", "", "0", "-1", "1e38"}) {
            d.txtRefTime()->setText(bad);
            d.Command1()->click();
            EXPECT_EQ(c.ds.VertRange, 1) << bad;
            EXPECT_FALSE(d.ApplyDone()) << bad;
        }
        d.txtRefTime()->setText("abc");
        d.OKButton()->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        ASSERT_EQ(ui.ui->messages.size(), 6u);
        for (const auto& m : ui.ui->messages) {
            EXPECT_EQ(m.text.substr(0, m.text.find('\n')), "Enter value");
            EXPECT_EQ(m.icon, platform::MsgIcon::Critical);
            EXPECT_EQ(m.title, "Tolmarquesta® VELD");
        }
        // 0.5 V a division: 4 V over the plot, the trace twice as tall.
        d.txtRefTime()->setText("0.5");
        d.Command1()->click();
        EXPECT_EQ(c.ws.VoltRange, 4);
        EXPECT_EQ(c.ds.VertRange, 0.5f);
        EXPECT_EQ(c.st.RefDel, 0.5f);
        EXPECT_EQ(text(w->lblY(0)), "2.00");
        EXPECT_EQ(w->YPix(), 512);
        EXPECT_EQ(w->picGraph()->pixel(375, 320), kLine);   // sample 375, -0.125, a quarter down
        // OK after an Apply closes without reading the box again.
        d.txtRefTime()->setText("3");
        d.OKButton()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(c.ds.VertRange, 0.5f);
    }
    {
        // Cancel puts back the scale in force when the dialog opened.
        dlgYscale d(oscopeWindow());
        EXPECT_EQ(d.txtRefTime()->text(), "0.5");
        d.txtRefTime()->setText("2");
        d.Command1()->click();
        EXPECT_EQ(c.ws.VoltRange, 16);
        d.CancelButton()->click();
        EXPECT_EQ(c.ws.VoltRange, 4);
        EXPECT_EQ(c.ds.VertRange, 0.5f);
        EXPECT_EQ(c.st.RefDel, 0.5f);
        EXPECT_EQ(text(w->lblY(0)), "2.00");
    }
    {
        // No Reference: volts cannot become sample values.
        c.ds.Reference = 0;
        dlgYscale d(oscopeWindow());
        d.txtRefTime()->setText("1");
        d.Command1()->click();
        EXPECT_EQ(ui.ui->messages.back().text, oscope::ReferenceRefusal(0));
        EXPECT_EQ(c.ds.VertRange, 0.5f);
        c.ds.Reference = 8;
    }
    {
        // Bits: four times the value; the close box keeps what Apply set.
        c.ds.ShowVertical = VerticalUnit::Bits;
        c.ds.VertRange = 32767;
        w->UpdateTime();
        dlgYscale d(oscopeWindow());
        EXPECT_EQ(d.windowTitle(), "Bits/Div Scale");
        EXPECT_EQ(d.txtRefTime()->text(), "8191");
        d.txtRefTime()->setText("2.625");
        d.Command1()->click();
        EXPECT_EQ(c.ws.BitsRange, 10);
        EXPECT_EQ(c.ds.VertRange, 10.5f);
        d.close();
        EXPECT_EQ(c.ds.VertRange, 10.5f);
    }
    {
        // CSV data are scaled in volts, whichever button closes the dialog, and the unit of the
        // settings stays what it was.
        c.ds.IsCsv = -1;
        w->UpdateTime();
        dlgYscale d(oscopeWindow());
        EXPECT_EQ(d.windowTitle(), "Volt/Div Scale");
        d.CancelButton()->click();
        EXPECT_EQ(c.st.ShowVertical, VerticalUnit::Bits);
        EXPECT_EQ(w->lblText(), "Volt");
        EXPECT_EQ(c.ds.VertRange, 10.5f);
    }
}
