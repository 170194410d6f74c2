// The Spectrum window's tools on a generated data set: the level line and its dialog, the
// crosshair readouts under the mouse, markers that snap to the rendered curve, ride from trace
// to trace and are listed and deleted, the span dialog, and the scroll bar's keys.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/NumText.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/TraceStep.h"
#include "support/ScriptedUi.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "support/ViewCanvas.h"
#include "views/common/AxisMaths.h"
#include "views/common/InvertLines.h"
#include "views/common/OverlayShapes.h"
#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpanDialog.h"
#include "views/spectrum/MarkerListDialog.h"
#include "views/spectrum/LevelDialog.h"
#include "views/spectrum/SpectrumMarkerSet.h"
#include "views/spectrum/SpectrumCrosshair.h"
#include "views/spectrum/SpectrumLevelLine.h"
#include "views/spectrum/SpectrumWindow.h"

using namespace tq;
using namespace tq::spectrum;

namespace {

constexpr QRgb kLine = 0x00FF00;

class SpectrumToolsWindowTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::UiScope ui;
    std::vector<bool> levelSwitches, markerSwitches, spanSwitches;
    std::vector<Answer> answers;

    void SetUp() override {
        workFile().close();
        answers.push_back(notices().LevelSwitched.answer([this](bool on) { levelSwitches.push_back(on); }));
        answers.push_back(notices().MarkersSwitched.answer([this](bool on) { markerSwitches.push_back(on); }));
        answers.push_back(notices().SpanSwitched.answer([this](bool on) { spanSwitches.push_back(on); }));
    }
    void TearDown() override {
        if (frmFFT_A* w = spectrumWindow()) w->close();
        CloseSpanDialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }

    // Trace t holds a sine of amplitude 0.5 at bin 20 + 10·t (1000 Hz, 1024 samples) over a
    // faint wideband floor, so that the curve lies on the plot in every column.
    frmFFT_A* open(int traces = 8) {
        EXPECT_TRUE(test::loadWorkFile(folder.file("temp.sp"), traces, 1024, 1000.0, [](int t, int i) {
            return float(0.5 * std::sin(2 * M_PI * (20 + 10 * t) * i / 1024.0) +
                         0.001 * std::sin(0.1 * i * i + t));
        }));
        EXPECT_TRUE(ComputeSpectrum());
        return spectrumWindow();
    }

    // The window with the level line on at `db` on a scale of 100 dB.
    frmFFT_A* openWithLevel(float db) {
        frmFFT_A* w = open();
        if (!w) return nullptr;
        auto& c = cs();
        c.st.PlotRange = 100;
        c.ws.LevelOn = kTrue;
        c.ws.LevelDb = db;
        w->FromSettings();
        return w;
    }

    // A mouse event on the plot at plot pixel (x, y).
    static void mouse(frmFFT_A* w, QEvent::Type t, double x, double y, Qt::MouseButton b, Qt::MouseButtons held) {
        const QPointF local(x + kPlotBorder, y + kPlotBorder);
        QMouseEvent ev(t, local, w->picFFT()->mapToGlobal(local), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w->picFFT(), &ev);
    }
    static void press(frmFFT_A* w, double x, double y, Qt::MouseButton b = Qt::LeftButton) {
        mouse(w, QEvent::MouseButtonPress, x, y, b, b);
    }
    static void hover(frmFFT_A* w, double x, double y, Qt::MouseButtons held = Qt::NoButton) {
        mouse(w, QEvent::MouseMove, x, y, Qt::NoButton, held);
    }
    static void release(frmFFT_A* w, double x, double y) {
        mouse(w, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
    }
    // Moves over column x and clicks there: the pending marker snaps, then is pinned.
    static void placeAt(frmFFT_A* w, int x) {
        hover(w, x, 200);
        press(w, x, 200);
        release(w, x, 200);
    }
    static std::optional<int32_t> curveRow(frmFFT_A* w, int x) {
        return CurveRow(w->picFFT()->image(), x, w->layout().PlotHeight, kLine);
    }
    static QLine cross(frmFFT_A* w, int i) { return w->overlay()->line(w->markerSet().lnCL(i)); }
    static bool crossShown(frmFFT_A* w, int i) { return w->overlay()->shapeVisible(w->markerSet().lnCL(i)); }
    static std::vector<std::string> row(int r) {
        QTreeWidgetItem* it = markerList()->List()->topLevelItem(r);
        if (!it) return {};
        return {it->text(0).toStdString(), it->text(1).toStdString(), it->text(2).toStdString(),
                it->text(3).toStdString()};
    }
    static std::vector<std::string> row_of(dlgMarkers& l, int r) {
        QTreeWidgetItem* it = l.List()->topLevelItem(r);
        if (!it) return {};
        return {it->text(0).toStdString(), it->text(1).toStdString(), it->text(2).toStdString(),
                it->text(3).toStdString()};
    }
    const test::ShownMessage* lastMessage() const {
        return ui.ui->messages.empty() ? nullptr : &ui.ui->messages.back();
    }
};

} // namespace

TEST_F(SpectrumToolsWindowTest, LevelLineStaysAtItsLevelThroughRescalesAndNarrowWindows) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    c.st.PlotRange = 100;
    w->FromSettings();
    c.ws.LevelOn = kTrue;
    c.ws.LevelDb = -20;
    w->levelLine().VisaDb();
    const int32_t H = w->layout().PlotHeight;
    EXPECT_FLOAT_EQ(w->levelLine().LevelY(), LevelRow(-20, true, 0, 100, H));
    const int y = int(std::lround(w->levelLine().LevelY()));
    EXPECT_EQ(w->overlay()->line(w->levelLine().lnTest()), QLine(0, y, w->layout().PlotWidth, y));
    EXPECT_TRUE(w->overlay()->shapeVisible(w->levelLine().lnTest()));
    EXPECT_EQ(w->levelLine().lbldbS()->text(), "-20dB");
    EXPECT_TRUE(w->levelLine().lbldbS()->isVisible());
    EXPECT_EQ(w->levelLine().lbldbS()->x(), 56 + w->layout().PlotWidth + 2);
    EXPECT_NEAR(w->levelLine().lbldbS()->y() + w->levelLine().lbldbS()->height(), y + 40, 1);   // its bottom on the line
    EXPECT_FALSE(w->levelLine().lblDb_s()->isVisible());
    // The line is not a pixel of the plot: the canvas has no red.
    for (int x = 0; x < w->picFFT()->innerWidth(); x += 7) ASSERT_NE(w->picFFT()->pixel(x, y), 0xFF0000u);

    // A rescale moves the line to the new row of the same level.
    c.st.PlotRange = 50;
    w->FromSettings();
    EXPECT_FLOAT_EQ(w->levelLine().LevelY(), LevelRow(-20, true, 0, 50, H));
    // A value label that would reach the window's edge shows the number with "dB" under it,
    // and a later one that fits hides that "dB" again.
    c.ws.LevelDb = -12.3456f;
    w->levelLine().VisaDb();
    EXPECT_EQ(w->levelLine().lbldbS()->text(), "-12.3456");
    EXPECT_TRUE(w->levelLine().lblDb_s()->isVisible());
    EXPECT_EQ(w->levelLine().lblDb_s()->text(), "dB");
    c.ws.LevelDb = -20;
    w->levelLine().VisaDb();
    EXPECT_FALSE(w->levelLine().lblDb_s()->isVisible());
    w->levelLine().HideLevel();
    EXPECT_FALSE(w->overlay()->shapeVisible(w->levelLine().lnTest()));
    EXPECT_FALSE(w->levelLine().lbldbS()->isVisible());
}

TEST_F(SpectrumToolsWindowTest, LevelLineAndCrosshairSpanThePlotAfterEveryResize) {
    frmFFT_A* w = openWithLevel(-20);
    ASSERT_NE(w, nullptr);
    // Larger (maximised), smaller and larger again: on screen the level line and the
    // crosshair's horizontal line run to the plot's right edge, its vertical one to the bottom.
    for (QSize size : {QSize(1400, 1000), QSize(600, 400), QSize(1100, 800)}) {
        w->resize(size);
        const int32_t W = w->layout().PlotWidth, H = w->layout().PlotHeight;
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        press(w, W / 3, H / 3);
        const QImage shown = test::shownDrawingArea(w->picFFT(), kPlotBorder);
        const QImage& image = w->picFFT()->image();
        const int SW = image.width(), SH = image.height();   // the drawing area
        EXPECT_GE(test::lastChangedInRow(shown, image, int(std::lround(w->levelLine().LevelY()))), SW - 3);
        EXPECT_GE(test::lastChangedInRow(shown, image, H / 3), SW - 3);
        EXPECT_GE(test::lastChangedInColumn(shown, image, W / 3), SH - 3);
        release(w, W / 3, H / 3);
    }
}

TEST_F(SpectrumToolsWindowTest, LevelDialogRefusesLevelsOffThePlotAndChangesNothing) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    c.st.PlotRange = 100;
    w->FromSettings();
    ShowLevelDialog(w);
    dlgdB* d = levelDialog();
    ASSERT_NE(d, nullptr);
    // Apply with an empty box does nothing.
    d->Apply();
    EXPECT_EQ(c.ws.LevelOn, kFalse);
    EXPECT_TRUE(levelSwitches.empty());
    EXPECT_EQ(lastMessage(), nullptr);
    // A box without a number, empty for OK, is refused with a word; nothing is drawn.
    struct Typed { const char* text; bool ok; };
    for (auto t : {Typed{"", true}, Typed{"   ", true}, Typed{"abc", true}, Typed{"abc", false}, Typed{"-20dB", true}}) {
        SCOPED_TRACE(std::string(t.ok ? "OK " : "Apply ") + t.text);
        ui.ui->messages.clear();
        d->Text1->setText(t.text);
        if (t.ok) d->OK();
        else d->Apply();
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->text,
                  "Enter value for Level\nThe level is a number of dB; OK takes one on the plot: from -100 to 0 dBFS.");
        EXPECT_EQ(lastMessage()->icon, platform::MsgIcon::Critical);
        EXPECT_EQ(c.ws.LevelOn, kFalse);
        EXPECT_FALSE(w->overlay()->shapeVisible(w->levelLine().lnTest()));
        EXPECT_EQ(levelDialog(), d);
    }
    // Above the top or below the bottom: "Out of range!" and the levels the plot shows, nothing
    // taken, the dialog stays.
    for (const char* text : {"10", "-100.5"}) {
        d->Text1->setText(text);
        d->OK();
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->text, "Out of range!\nThe level must lie on the plot: from -100 to 0 dBFS.");
        EXPECT_EQ(lastMessage()->title, "Tolmarquesta\u00ae");
        EXPECT_EQ(lastMessage()->icon, platform::MsgIcon::Critical);
        EXPECT_EQ(c.ws.LevelOn, kFalse);
        EXPECT_EQ(c.ws.LevelDb, 0.0f);
        EXPECT_FALSE(w->overlay()->shapeVisible(w->levelLine().lnTest()));
        EXPECT_EQ(levelDialog(), d);
    }
    d->Text1->setText("-50");
    d->Apply();
    EXPECT_EQ(c.ws.LevelOn, kTrue);
    EXPECT_FLOAT_EQ(w->levelLine().LevelY(), w->layout().PlotHeight / 2.0f);
    EXPECT_EQ(levelSwitches, std::vector<bool>{true});
    d->Text1->setText("-100");   // the bottom edge is on the plot
    d->OK();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(levelDialog(), nullptr);
    EXPECT_FLOAT_EQ(c.ws.LevelDb, -100);

    // Cancel removes line and labels; closing without a level leaves the toggle off.
    ShowLevelDialog(w);
    levelDialog()->Cancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(c.ws.LevelOn, kFalse);
    EXPECT_EQ(c.ws.LevelDb, 0.0f);
    EXPECT_FALSE(w->levelLine().lbldbS()->isVisible());
    EXPECT_FALSE(levelSwitches.back());
    ShowLevelDialog(w);
    levelDialog()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(levelSwitches.back());
    // With an earlier line on, the close box without an Apply releases the button and leaves
    // the line where it is.
    c.ws.LevelOn = kTrue;
    c.ws.LevelDb = -40;
    w->levelLine().VisaDb();
    ShowLevelDialog(w);
    levelSwitches.clear();
    levelDialog()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(levelSwitches, std::vector<bool>{false});
    EXPECT_EQ(c.ws.LevelOn, kTrue);
    EXPECT_FLOAT_EQ(c.ws.LevelDb, -40);
    EXPECT_TRUE(w->overlay()->shapeVisible(w->levelLine().lnTest()));
    EXPECT_TRUE(w->levelLine().lbldbS()->isVisible());
}

TEST_F(SpectrumToolsWindowTest, CrosshairReadoutsWhileAButtonIsHeld) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    const int32_t W = w->layout().PlotWidth;
    press(w, 250, 100);
    const CursorFreqValue f = CursorFreq({FreqAxis::Linear, false, 500, 0, 0, 0, 1024, W, 712.0}, 250);
    EXPECT_EQ(w->lblMyFr()->text().toStdString(), CursorFreqText(f));
    EXPECT_EQ(w->lblMyFr()->text(), "F = 175.56Hz");
    EXPECT_EQ(w->cursorTool().lbldB()->text(), "-31dBFS  ");   // 0 - 150/482 * 100
    EXPECT_TRUE(w->lblMyFr()->isVisible());
    EXPECT_EQ(w->cursorTool().lbldB()->x() + w->cursorTool().lbldB()->width(), w->lblMyFr()->x());
    EXPECT_EQ(w->lblMyFr()->x() + w->lblMyFr()->width(), 56 + W);
    EXPECT_TRUE(w->cursorTool().lines()->lineVisible(0));
    EXPECT_EQ(w->cursorTool().lines()->line(0), QLine(250, 0, 250, w->layout().PlotHeight));
    EXPECT_EQ(w->cursorTool().lines()->line(1), QLine(0, 100, W, 100));
    // Dragging with the left button follows the mouse; moving without it hides everything.
    hover(w, 300, 120, Qt::LeftButton);
    EXPECT_EQ(w->cursorTool().lines()->line(0).x1(), 300);
    EXPECT_TRUE(w->lblMyFr()->isVisible());
    hover(w, 310, 120);
    EXPECT_FALSE(w->lblMyFr()->isVisible());
    EXPECT_FALSE(w->cursorTool().lines()->lineVisible(0));
    // The right button shows the readout at the press and hides it at the first move.
    press(w, 200, 50, Qt::RightButton);
    EXPECT_TRUE(w->cursorTool().lbldB()->isVisible());
    hover(w, 210, 50, Qt::RightButton);
    EXPECT_FALSE(w->cursorTool().lbldB()->isVisible());
    // Off the plot nothing is shown.
    press(w, -3, 50);
    EXPECT_FALSE(w->lblMyFr()->isVisible());
    release(w, -3, 50);

    c.st.DrSet = FreqAxis::Log;   // the left edge reads the bin width
    w->FromSettings();
    press(w, 0, 10);
    EXPECT_EQ(w->lblMyFr()->text(), "F = 0.98Hz");
    release(w, 0, 10);
    EXPECT_FALSE(w->lblMyFr()->isVisible());
    EXPECT_FALSE(w->cursorTool().lines()->lineVisible(1));
}

TEST_F(SpectrumToolsWindowTest, CrosshairReadoutsStandClearOfTheLabelsAboveThePlot) {
    // The level line at 0 dB puts its value at the readouts' row, right of the plot.
    frmFFT_A* w = openWithLevel(0);
    ASSERT_NE(w, nullptr);
    // The readouts stand apart from every other label shown (at least 3 pixels side by side),
    // in a wide window and in narrow ones where the peak readout fills the row.
    for (int width : {828, 400, 300}) {
        SCOPED_TRACE(width);
        w->resize(width, 616);
        press(w, w->layout().PlotWidth - 5, 100);
        ASSERT_TRUE(w->lblMyFr()->isVisible());
        std::vector<QLabel*> shown;
        for (QLabel* l : w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->isVisible() && !l->text().isEmpty()) shown.push_back(l);
        for (QLabel* a : {w->cursorTool().lbldB(), w->lblMyFr()})
            for (QLabel* b : shown) {
                if (b == w->cursorTool().lbldB() || b == w->lblMyFr()) continue;
                EXPECT_FALSE(a->geometry().adjusted(-3, 0, 3, 0).intersects(b->geometry()))
                    << a->text().toStdString() << " | " << b->text().toStdString();
            }
        EXPECT_EQ(w->cursorTool().lbldB()->x() + w->cursorTool().lbldB()->width(), w->lblMyFr()->x());
        EXPECT_GE(w->cursorTool().lbldB()->x(), 0);
        release(w, 0, 0);
    }
}

TEST_F(SpectrumToolsWindowTest, CrosshairLivesWhileTheButtonIsHeldAndStaysOutOfPictures) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto readoutsShown = [w] {
        return w->cursorTool().lines()->lineVisible(0) || w->cursorTool().lines()->lineVisible(1) || w->lblMyFr()->isVisible() ||
               w->cursorTool().lbldB()->isVisible();
    };
    auto picture = [&] { return views::PrintNu(w); };
    // A snapshot taken while the button is held shows the window as it is without the
    // crosshair and its readouts, which come back for as long as the button stays down.
    release(w, 0, 0);
    const QImage without = picture();
    press(w, 250, 100);
    ASSERT_TRUE(readoutsShown());
    EXPECT_EQ(picture(), without);
    EXPECT_TRUE(w->cursorTool().lines()->lineVisible(0));
    EXPECT_TRUE(w->lblMyFr()->isVisible());
    release(w, 250, 100);
    EXPECT_FALSE(readoutsShown());

    // With markers on, the right button opens the marker popup, which takes the button and its
    // release: nothing is shown that would stay behind, while placing or not.
    std::vector<std::pair<int, int>> popups;
    Answer popup = notices().PopupRequested.answer([&](PopupMenu, int x, int y) { popups.emplace_back(x, y); });
    MarkersOn(spectrumWindow());
    placeAt(w, 100);
    for (bool placing : {true, false}) {
        SCOPED_TRACE(placing ? "placing" : "shown");
        if (!placing) w->markerSet().ExitMarkerMode();
        hover(w, 300, 150);
        press(w, 300, 150, Qt::RightButton);
        EXPECT_FALSE(w->cursorTool().lines()->lineVisible(0));
        EXPECT_FALSE(w->cursorTool().lines()->lineVisible(1));
        EXPECT_FALSE(w->lblMyFr()->isVisible());
        EXPECT_FALSE(w->cursorTool().lbldB()->isVisible());
    }
    EXPECT_EQ(popups.size(), 2u);
}

TEST_F(SpectrumToolsWindowTest, MarkersSnapToTheRenderedCurveAndRideFromTraceToTrace) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    MarkersOn(spectrumWindow());
    ASSERT_NE(markerList(), nullptr);
    EXPECT_EQ(c.ws.MarkerMode, kTrue);
    EXPECT_EQ(markerSwitches, std::vector<bool>{true});
    // The peak of trace 0 (bin 20) is draw point 10.
    const int x = int(std::lround(w->scales().XStepLin * 10));
    const std::optional<int32_t> y = curveRow(w, x);
    ASSERT_TRUE(y);
    ASSERT_GT(*y, 0);
    hover(w, x, 300);
    EXPECT_TRUE(crossShown(w, 0));
    EXPECT_EQ(cross(w, 0), QLine(x - 4, *y + 4, x + 4, *y - 4));
    EXPECT_EQ(w->overlay()->line(w->markerSet().lnCR(0)), QLine(x - 4, *y - 4, x + 4, *y + 4));
    EXPECT_EQ(w->markerSet().lblMC(0)->text(), "1");
    EXPECT_FALSE(w->cursorTool().lines()->lineVisible(0));   // no crosshair while placing
    press(w, x, 300);
    EXPECT_EQ(c.ws.MarkerCount, 1);
    EXPECT_FALSE(w->HS()->isEnabled());
    ASSERT_EQ(c.ws.MarkerPos.size(), 1u);
    const double hz = c.ws.MarkerPos[0];
    EXPECT_NEAR(hz, 500.0 * x / 712, 1e-3);
    // Row 1: the frequency, the level of bin 20 (-6 dBFS) and no step.
    const std::string freq = ListFreqText(Val(FormatNum(hz, "###0.00")), "Hz");
    EXPECT_EQ(row(0), (std::vector<std::string>{"1", freq, "-6", "0"}));
    EXPECT_EQ(markerList()->List()->headerItem()->text(1), "F ( Hz )");

    // To trace 3: the marker keeps its frequency and stands at the new spectrum's level.
    w->markerSet().LeavePlacing();
    EXPECT_TRUE(w->HS()->isEnabled());
    w->HS()->setValue(3);
    const DbScale db{true, c.sp.PeakdB, c.st.Offset_Log, c.st.PlotRange, w->layout().PlotHeight};
    const std::optional<MarkerLevel> m = LevelAtBin(hz, c.sp.BinWidth, c.sp.DrawStep, c.sp.DrawAmp, db);
    ASSERT_TRUE(m);
    EXPECT_EQ(cross(w, 0), QLine(x - 4, m->y + 4, x + 4, m->y - 4));
    EXPECT_EQ(row(0)[2], NumText(int64_t(Fix(m->level))));
    EXPECT_EQ(row(0)[3], "");
    EXPECT_EQ(w->markerSet().lblMC(0)->x(), kPlotBorder + x + 4);

    // Fixed markers stay where they are.
    c.ws.MarkersFixed = kTrue;
    w->HS()->setValue(0);
    EXPECT_EQ(cross(w, 0), QLine(x - 4, m->y + 4, x + 4, m->y - 4));
    c.ws.MarkersFixed = kFalse;

    // A data set whose range ends below the marker: the marker is hidden, nothing read.
    c.ds.SampleRate = 20;
    SetFFTRes();
    w->FromSettings();
    EXPECT_FALSE(crossShown(w, 0));
    EXPECT_FALSE(w->markerSet().lblMC(0)->isVisible());
}

TEST_F(SpectrumToolsWindowTest, AMarkerReadsTheCurvesLevelWhateverTheOtherMarkersDo) {
    // A 1 kHz tone at 44.1 kHz through a Hann window: its peak at -6 dBFS, six bins to a point
    // of the curve, and the column of 1 kHz reads 991.01 Hz, two bins below the peak's.
    ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), 2, 4096, 44100.0, [](int, int i) {
        return float(std::sin(2 * M_PI * 1000 * i / 44100.0) + 0.001 * std::sin(0.1 * i * i));
    }));
    auto& c = cs();
    c.st.FFT_Window = WindowFunction::Hann;
    ASSERT_TRUE(ComputeSpectrum());
    frmFFT_A* w = spectrumWindow();
    ASSERT_NE(w, nullptr);
    const std::string peak = NumText(int64_t(Fix(c.sp.PeakdB)));
    ASSERT_EQ(peak, "-6");
    const int32_t H = w->layout().PlotHeight;
    const int peakRow = int(RoundHalfEven((c.sp.PeakdB - c.st.Offset_Log) * H / -double(c.st.PlotRange)));
    auto column = [&](double hz) { return int(std::lround(hz * w->picFFT()->innerWidth() / c.sp.MaxFreq)); };

    // Placed at 1, 2 and 3 kHz, marker 1 stands on the peak of the curve and reads its level
    // in the readout, in its row and in every row rebuilt later: after the other placings
    // (which change the list's unit), a redraw and the deletion of marker 2.
    MarkersOn(spectrumWindow());
    hover(w, column(1000), 200);
    EXPECT_EQ(w->cursorTool().lbldB()->text().toStdString(), peak + "dBFS  ");
    std::vector<std::string> levels;
    std::vector<int> rows;
    auto note = [&] {
        levels.push_back(row(0)[2]);
        rows.push_back(cross(w, 0).y1() - 4);
    };
    for (double hz : {1000.0, 2000.0, 3000.0}) {
        placeAt(w, column(hz));
        note();
    }
    ASSERT_EQ(c.ws.MarkerCount, 3);
    EXPECT_EQ(row(0)[1], "0.99101");
    const std::string third = row(2)[2];
    w->Draw_s();
    note();
    c.ws.SelMarker = 2;
    w->markerSet().DeleteMarker();
    note();
    EXPECT_EQ(levels, std::vector<std::string>(5, peak));
    EXPECT_EQ(rows, std::vector<int>(5, peakRow));
    EXPECT_EQ(row(1)[2], third);
}

TEST_F(SpectrumToolsWindowTest, MarkerListTakesTheKeyboardAndEscClosesIt) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    // Esc where the keyboard is: at once, after markers were placed, and after a click into a
    // row of the list. Each time the list goes and every marker with it.
    for (int placed : {0, 2, 3}) {
        SCOPED_TRACE(placed);
        MarkersOn(w);
        QCoreApplication::processEvents();   // the window system's activation
        dlgMarkers* l = markerList();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), l->List());
        // A screen reader meets a dialog, not a filler.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(l)->role(), QAccessible::Dialog);
        for (int i = 0; i < placed && i < 2; ++i) placeAt(w, 100 + 200 * i);
        if (placed == 3) {
            QWidget* viewport = l->List()->viewport();
            const QPoint at = l->List()->visualItemRect(l->List()->topLevelItem(0)).center();
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent click(t, at, viewport->mapToGlobal(at), Qt::LeftButton,
                                  t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &click);
            }
            EXPECT_EQ(c.ws.SelMarker, 1);
            EXPECT_EQ(QApplication::focusWidget(), l->List());
        }
        QWidget* keyboard = QApplication::focusWidget();
        ASSERT_NE(keyboard, nullptr);
        ASSERT_EQ(keyboard->window(), l);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(keyboard, &esc);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(markerList(), nullptr);
        EXPECT_EQ(c.ws.MarkersOn, kFalse);
        EXPECT_EQ(c.ws.MarkerCount, 0);
        EXPECT_EQ(markerSwitches.back(), false);
    }
}

TEST_F(SpectrumToolsWindowTest, MarkerListColumnsKeepOneNumberOfDecimals) {
    dlgMarkers l(nullptr, nullptr);
    l.AddListItem(1, "1000", "-6", "0");
    l.AddListItem(2, "1002.5", "-12.25", "2.5");
    l.AddListItem(3, "999.125", "-20", "3.375");
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 3; ++r) rows.push_back(row_of(l, r));
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "1000.000", "-6.00", "0.000"},
                                                           {"2", "1002.500", "-12.25", "2.500"},
                                                           {"3", "999.125", "-20.00", "3.375"}}));
}

TEST_F(SpectrumToolsWindowTest, MarkerListDeletesAndTheCapEndsPlacing) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    MarkersOn(spectrumWindow());
    // Three markers: the list's steps are those of their frequencies.
    for (int x : {100, 300, 200}) placeAt(w, x);
    ASSERT_EQ(c.ws.MarkerCount, 3);
    const std::vector<double> pos = c.ws.MarkerPos;
    EXPECT_EQ(row(1)[3], ListFreqText(std::fabs(Val(FormatNum(pos[1], "###0.00")) - Val(FormatNum(pos[0], "###0.00"))), "Hz"));
    // Selecting row 3 shows only marker 3's circle.
    markerList()->List()->setCurrentItem(markerList()->List()->topLevelItem(2));
    emit markerList()->List()->itemClicked(markerList()->List()->topLevelItem(2), 0);
    EXPECT_EQ(c.ws.SelMarker, 3);
    EXPECT_TRUE(w->overlay()->shapeVisible(w->markerSet().SelM(2)));
    EXPECT_FALSE(w->overlay()->shapeVisible(w->markerSet().SelM(0)));
    // Deleting marker 2 of 3: two rows, the old third marker moves to cross 1 and keeps its place.
    c.ws.SelMarker = 2;
    w->markerSet().DeleteMarker();
    EXPECT_EQ(c.ws.MarkerCount, 2);
    EXPECT_EQ(c.ws.MarkerMode, kFalse);
    EXPECT_EQ(markerList()->List()->topLevelItemCount(), 2);
    EXPECT_EQ(row(1)[0], "2");
    EXPECT_DOUBLE_EQ(c.ws.MarkerPos[1], pos[2]);
    EXPECT_EQ(cross(w, 1).x1() + 4, 200);
    EXPECT_FALSE(crossShown(w, 2));
    EXPECT_EQ(c.ws.SelMarker, 0);
    // No row selected: only placing mode ends.
    w->markerSet().MarkerModeOn();
    w->markerSet().DeleteMarker();
    EXPECT_EQ(c.ws.MarkerCount, 2);
    EXPECT_EQ(c.ws.MarkerMode, kFalse);

    // Up to 20 markers; the next move ends placing mode and frees the scroll bar.
    w->markerSet().MarkerModeOn();
    for (int i = 0; c.ws.MarkerCount < kMaxMarkers && i < 60; ++i) placeAt(w, 400 + 10 * i);
    ASSERT_EQ(c.ws.MarkerCount, kMaxMarkers);
    EXPECT_FALSE(w->HS()->isEnabled());
    hover(w, 650, 200);
    EXPECT_EQ(c.ws.MarkerMode, kFalse);
    EXPECT_TRUE(w->HS()->isEnabled());
    EXPECT_EQ(markerList()->List()->topLevelItemCount(), kMaxMarkers);

    // Closing the list removes every marker.
    markerList()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(markerList(), nullptr);
    EXPECT_EQ(c.ws.MarkersOn, kFalse);
    EXPECT_EQ(c.ws.MarkerCount, 0);
    for (int i = 0; i <= kMaxMarkers; ++i) ASSERT_FALSE(crossShown(w, i));
    EXPECT_FALSE(markerSwitches.back());
}

TEST_F(SpectrumToolsWindowTest, LeavingMarkerModeWithoutMarkersSwitchesThemOff) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    MarkersOn(spectrumWindow());
    hover(w, 30, 10);   // the pending cross follows the curve; nothing is placed
    w->markerSet().ExitMarkerMode();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cs().ws.MarkersOn, kFalse);
    EXPECT_EQ(markerList(), nullptr);
}

TEST_F(SpectrumToolsWindowTest, MarkersInTheSpanAndOnTheLogarithmicAxisKeepTheirRelativePlace) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    ShowSpanDialog(w);
    ZenterFr* d = spanDialog();
    ASSERT_NE(d, nullptr);
    d->txtCenter->setText("30");
    d->txtSp->setText("40");
    d->Combo1->setCurrentText("Hz");
    d->Combo2->setCurrentText("Hz");
    d->Apply();
    ASSERT_EQ(c.sp.SpanMode, kTrue);
    MarkersOn(spectrumWindow());
    placeAt(w, 350);
    ASSERT_EQ(c.ws.MarkerCount, 1);
    EXPECT_DOUBLE_EQ(c.ws.MarkerPos[0], double(w->layout().PlotWidth) / 350);
    // On the next trace the level is the span list's element under the marker.
    w->HS()->setValue(1);
    const DbScale db{true, c.sp.PeakdB, c.st.Offset_Log, c.st.PlotRange, w->layout().PlotHeight};
    const auto m = LevelInSpan(350, c.sp.SpanDrawAmp, c.sp.SpanDrawCount, w->layout().PlotWidth, db);
    ASSERT_TRUE(m);
    EXPECT_EQ(cross(w, 0), QLine(346, m->y + 4, 354, m->y - 4));
    // A wider window keeps the marker at the same share of the width.
    const double share = 350.0 / w->layout().PlotWidth;
    w->resize(1028, 616);
    EXPECT_EQ(cross(w, 0).x1() + 4, int(std::lround(share * w->layout().PlotWidth)));
}

TEST_F(SpectrumToolsWindowTest, SpanDialogTakesWholeBandsOnly) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    ShowSpanDialog(w);
    ZenterFr* d = spanDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Span setup");
    // A refused band leaves the span and the view as they were.
    d->txtCenter->setText("100");
    d->txtSp->setText("300");
    d->Apply();
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_TRUE(lastMessage()->text.starts_with("Decrease Span or Increase Center Frequency!\n"))
        << lastMessage()->text;
    EXPECT_EQ(lastMessage()->icon, platform::MsgIcon::Information);
    EXPECT_EQ(c.sp.SpanMode, kFalse);
    EXPECT_EQ(c.sp.SpanStart, 0.0f);
    EXPECT_EQ(c.sp.SpanBinEnd, 0);
    EXPECT_TRUE(spanSwitches.empty());
    // A band up to the top bin: the last group stops at the spectrum's end.
    d->txtCenter->setText("497.95");
    d->txtSp->setText("3.9");
    d->OK();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(spanDialog(), nullptr);   // applied, closed, the span stays
    EXPECT_EQ(c.sp.SpanMode, kTrue);
    EXPECT_EQ(c.st.DrSet, FreqAxis::Linear);
    EXPECT_EQ(c.sp.SpanBinEnd, 512);
    EXPECT_EQ(c.sp.SpanDrawCount, 3);   // bins 508 to 511 of 0 .. 511
    EXPECT_EQ(spanSwitches, std::vector<bool>{true});
    EXPECT_EQ(w->lblX(1)->text(), "496.39");
    EXPECT_EQ(w->CurvePoints().back().x, w->layout().PlotWidth);
    // Cancel shows the whole axis again.
    ShowSpanDialog(w);
    spanDialog()->Cancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(c.sp.SpanMode, kFalse);
    EXPECT_EQ(spanSwitches.back(), false);
    EXPECT_EQ(w->lblSX()->text(), "50Hz/div");
}

TEST_F(SpectrumToolsWindowTest, ASpanSetOrEndedWhileTheTraceCannotBeReadIsDrawnOnTheSpectrumOnShow) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    const std::vector<float> onShow = c.sp.DrawAmp;
    auto ink = [w] {
        int n = 0;
        for (int y = 0; y < w->picFFT()->innerHeight(); ++y)
            for (int x = 0; x < w->picFFT()->innerWidth(); ++x) n += w->picFFT()->pixel(x, y) == kLine;
        return n;
    };
    // The work file is gone: no trace can be read.
    workFile().close();
    std::filesystem::remove(folder.file("temp.sp"));
    ASSERT_FALSE(Recompute(StepKind::None));
    ShowSpanDialog(w);
    ZenterFr* d = spanDialog();
    ASSERT_NE(d, nullptr);
    d->Combo1->setCurrentText("Hz");
    d->Combo2->setCurrentText("Hz");
    d->txtCenter->setText("250");
    d->txtSp->setText("100");
    d->Apply();
    // The band is in force, and the window shows it: the span's axis under the spectrum on
    // show, fitted to the band.
    EXPECT_EQ(c.sp.SpanMode, kTrue);
    EXPECT_EQ(w->lblX(1)->text().toStdString(), views::SpanXTexts(c.sp.SpanStart, c.sp.SpanWidth).labels[1]);
    EXPECT_GT(c.sp.SpanDrawCount, 1);
    EXPECT_EQ(c.sp.DrawAmp, onShow);
    EXPECT_GT(ink(), w->layout().PlotWidth / 2);
    // Cancel: the whole axis again, the same spectrum on it.
    d->Cancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(c.sp.SpanMode, kFalse);
    EXPECT_EQ(w->lblSX()->text(), "50Hz/div");
    EXPECT_GT(ink(), w->layout().PlotWidth / 2);
}

TEST_F(SpectrumToolsWindowTest, SpanListOfOnePointDrawsTheGridOnly) {
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    c.sp.SpanMode = kTrue;
    for (int32_t n : {0, 1}) {
        c.sp.SpanDrawAmp.assign(size_t(n) + 1, -10.0f);
        c.sp.SpanDrawCount = n;
        w->Draw_s();
        int ink = 0;
        for (int y = 0; y < w->picFFT()->innerHeight(); ++y)
            for (int x = 0; x < w->picFFT()->innerWidth(); ++x) ink += w->picFFT()->pixel(x, y) == kLine;
        EXPECT_EQ(ink, 0) << n;
        EXPECT_GT(w->picFFT()->pixel(w->XGrid()[0], 5), 0u) << n;
    }
}

TEST_F(SpectrumToolsWindowTest, ScrollBarTakesTheFocusAndItsKeysStepTheTraces) {
    frmFFT_A* w = open(30);
    ASSERT_NE(w, nullptr);
    QScrollBar* hs = w->HS();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    const QPoint mid(hs->width() / 2, hs->height() / 2);
    QMouseEvent down(QEvent::MouseButtonPress, mid, hs->mapToGlobal(mid), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hs, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, mid, hs->mapToGlobal(mid), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(hs, &up);
    EXPECT_TRUE(hs->hasFocus());
    auto key = [hs](int k) {
        QKeyEvent ev(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(hs, &ev);
        return cs().ct.CurTrace;
    };
    EXPECT_EQ(key(Qt::Key_Home), 0);
    EXPECT_EQ(key(Qt::Key_Right), 1);
    EXPECT_EQ(key(Qt::Key_Down), 2);
    EXPECT_EQ(key(Qt::Key_Left), 1);
    EXPECT_EQ(key(Qt::Key_PageDown), 1 + hs->pageStep());
    EXPECT_EQ(key(Qt::Key_PageUp), 1);
    EXPECT_EQ(key(Qt::Key_End), 29);
    EXPECT_EQ(cs().ct.TracePos, 1 + 29 * 1024 * 4);
}
