// The Spectrum window's tools run from the main window's menus, toolbar and popup menus: the
// grid button and Autoscale redraw the plot, the level line and the markers switch on and off
// with their check marks and buttons in step, the span narrows the plot and the stacked mode
// piles curves up, the references riding along.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>
#include <functional>
#include <utility>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "engine/SpectrumTools.h"
#include "mainwin/MainWindow.h"
#include "references/RefDialogs.h"
#include "support/MainWindowSession.h"
#include "support/SineWorkFile.h"
#include "views/common/OverlayShapes.h"
#include "views/spectrum/SpectrumCursor.h"
#include "views/spectrum/SpanDialog.h"
#include "views/spectrum/MarkerListDialog.h"
#include "views/spectrum/LevelDialog.h"
#include "views/spectrum/SpectrumMarkerSet.h"
#include "views/spectrum/SpectrumLevelLine.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq {
namespace {

using spectrum::frmFFT_A;

class SpectrumToolCommandsTest : public ::testing::Test {
protected:
    SpectrumToolCommandsTest() { std::filesystem::create_directories(session.folder.path() / "ref"); }
    ~SpectrumToolCommandsTest() override {
        spectrum::CloseSpanDialog();
        if (QWidget* d = refs::refSpectrumDialog()) d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Eight traces of 1024 samples at 1000 Hz, a sine at bin 20 + 10·t over a faint floor, and
    // the Spectrum window showing trace 0.
    frmFFT_A* load() {
        EXPECT_TRUE(test::loadWorkFile(session.folder.file("temp.sp"), 8, 1024, 1000.0, [](int t, int i) {
            return float(0.5 * std::sin(2 * M_PI * (20 + 10 * t) * i / 1024.0) + 0.001 * std::sin(0.1 * i * i + t));
        }));
        EXPECT_TRUE(spectrum::ComputeSpectrum());
        return spectrum::spectrumWindow();
    }

    static void mouse(frmFFT_A* s, QEvent::Type t, double x, double y, Qt::MouseButton b, Qt::MouseButtons held) {
        const QPointF local(x + spectrum::kPlotBorder, y + spectrum::kPlotBorder);
        QMouseEvent ev(t, local, s->picFFT()->mapToGlobal(local), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(s->picFFT(), &ev);
    }
    static void click(frmFFT_A* s, double x, double y, Qt::MouseButton b = Qt::LeftButton) {
        mouse(s, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton);
        mouse(s, QEvent::MouseButtonPress, x, y, b, b);
        mouse(s, QEvent::MouseButtonRelease, x, y, b, Qt::NoButton);
    }

    static int pixelsOf(const QImage& img, QRgb colour) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
    // Columns of the drawing area that hold no pixel of the colour.
    static int columnsWithout(const QImage& img, QRgb colour) {
        int n = 0;
        for (int x = 0; x + 1 < img.width(); ++x) {
            bool found = false;
            for (int y = 0; y < img.height() && !found; ++y) found = (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
            n += !found;
        }
        return n;
    }
    static QRgb colour(const std::string& text) { return views::rgbOfColorText(text); }

    test::MainWindowSession session;
    MainWindow* w = session.w.get();
    test::ScriptedUi* ui = session.ui.ui;
};

TEST_F(SpectrumToolCommandsTest, GridButtonAndAutoscaleRedrawThePlot) {
    frmFFT_A* s = load();
    ASSERT_NE(s, nullptr);
    auto& c = cs();
    const QRgb grid = colour(c.st.FFT_GridColor), line = colour(c.st.FFT_LineColor);
    ASSERT_EQ(c.st.FFT_ShowGrid, 1);
    ASSERT_TRUE(w->tbPressed(Button::FFT_ShowGrid));
    const int gridPixels = pixelsOf(s->picFFT()->image(), grid);
    ASSERT_GT(gridPixels, 2 * s->layout().PlotHeight);

    // Released: the grid goes from the plot, the curve stays. Pressed again: it comes back.
    w->clickTb(Button::FFT_ShowGrid);
    EXPECT_FALSE(w->tbPressed(Button::FFT_ShowGrid));
    EXPECT_EQ(c.st.FFT_ShowGrid, 0);
    EXPECT_EQ(pixelsOf(s->picFFT()->image(), grid), 0);
    EXPECT_GT(pixelsOf(s->picFFT()->image(), line), s->layout().PlotWidth / 2);
    w->clickTb(Button::FFT_ShowGrid);
    EXPECT_EQ(c.st.FFT_ShowGrid, 1);
    EXPECT_EQ(pixelsOf(s->picFFT()->image(), grid), gridPixels);

    // A range of 20 dB leaves most of the curve below the plot; Autoscale (menu and button)
    // fits the range to the spectrum's floor, so the curve crosses every column, and moves the
    // level line to the new row of its level.
    for (bool byButton : {false, true}) {
        c.st.PlotRange = 20;
        s->FromSettings();
        ASSERT_GT(columnsWithout(s->picFFT()->image(), line), s->layout().PlotWidth / 4);
        c.ws.LevelOn = kTrue;
        c.ws.LevelDb = -10;
        s->levelLine().VisaDb();
        if (byButton) w->clickTb(Button::Autoscale);
        else w->runCommand(Menu::mnuAutoscale);
        ASSERT_LT(c.sp.FloordB, -20.0f);
        EXPECT_EQ(c.st.PlotRange, 1 - static_cast<int32_t>(Fix(c.sp.FloordB)));
        EXPECT_EQ(columnsWithout(s->picFFT()->image(), line), 0);
        EXPECT_FLOAT_EQ(s->levelLine().LevelY(), spectrum::LevelRow(-10, true, c.st.Offset_Log, c.st.PlotRange,
                                                        s->layout().PlotHeight));
    }
}

TEST_F(SpectrumToolCommandsTest, LevelFromTheMenuAndTheButton) {
    frmFFT_A* s = load();
    ASSERT_NE(s, nullptr);
    auto& c = cs();
    // On a linear amplitude axis both refuse with their own message; the button pops back up.
    w->runCommand(Menu::mnuylin);
    struct Refusal { bool byButton; const char* text; };
    for (const Refusal& r : {Refusal{false, "Function not available in Linear Y scale mode"},
                             Refusal{true, "This function can't be use for Linear Y scale"}}) {
        if (r.byButton) w->clickTb(Button::Level);
        else w->runCommand(Menu::mnuLevel);
        ASSERT_FALSE(ui->messages.empty());
        EXPECT_EQ(ui->messages.back().text, r.text);
        EXPECT_EQ(spectrum::levelDialog(), nullptr);
        EXPECT_FALSE(w->tbPressed(Button::Level));
        EXPECT_FALSE(w->menuChecked(Menu::mnuLevel));
        ui->messages.clear();
    }
    w->runCommand(Menu::mnuYlog);

    // On the dB axis the button opens the dialog; OK draws the line, presses the button and
    // checks the entry; the menu entry then switches it off.
    w->clickTb(Button::Level);
    spectrum::dlgdB* d = spectrum::levelDialog();
    ASSERT_NE(d, nullptr);
    d->Text1->setText("-30");
    d->OKButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(spectrum::levelDialog(), nullptr);
    EXPECT_EQ(c.ws.LevelOn, kTrue);
    EXPECT_TRUE(s->levelLine().lbldbS()->isVisible());
    EXPECT_TRUE(w->tbPressed(Button::Level));
    EXPECT_TRUE(w->menuChecked(Menu::mnuLevel));
    w->runCommand(Menu::mnuLevel);
    EXPECT_EQ(c.ws.LevelOn, kFalse);
    EXPECT_FALSE(s->levelLine().lbldbS()->isVisible());
    EXPECT_FALSE(w->tbPressed(Button::Level));
    EXPECT_FALSE(w->menuChecked(Menu::mnuLevel));

    // The menu opens it too; closed without a level, entry and button are off again.
    w->runCommand(Menu::mnuLevel);
    ASSERT_NE(spectrum::levelDialog(), nullptr);
    EXPECT_TRUE(w->menuChecked(Menu::mnuLevel));
    spectrum::levelDialog()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->menuChecked(Menu::mnuLevel));
    EXPECT_FALSE(w->tbPressed(Button::Level));
}

TEST_F(SpectrumToolCommandsTest, MarkersFromTheMenusTheButtonAndThePopups) {
    frmFFT_A* s = load();
    ASSERT_NE(s, nullptr);
    auto& c = cs();
    w->runCommand(Menu::mnuMarkers);
    ASSERT_NE(spectrum::markerList(), nullptr);
    EXPECT_EQ(c.ws.MarkersOn, kTrue);
    EXPECT_EQ(c.ws.MarkerMode, kTrue);
    EXPECT_TRUE(w->menuChecked(Menu::mnuMarkers));
    EXPECT_TRUE(w->tbPressed(Button::Markers));

    for (int x : {100, 200, 300}) click(s, x, 100);
    EXPECT_EQ(c.ws.MarkerCount, 3);
    EXPECT_EQ(spectrum::markerList()->List()->topLevelItemCount(), 3);

    // A right click on the plot opens the plot's popup at the mouse; "Exit Marker Mode" ends
    // placing and gives the scroll bar back.
    click(s, 150, 100, Qt::RightButton);
    QMenu* pup = w->menu(Menu::mnuPup);
    ASSERT_NE(pup, nullptr);
    EXPECT_TRUE(pup->isVisible());
    pup->hide();
    EXPECT_TRUE(w->menuEnabled(Menu::mnMM));
    w->runCommand(Menu::mnuPopUp);
    EXPECT_EQ(c.ws.MarkerMode, kFalse);
    EXPECT_TRUE(s->HS()->isEnabled());
    click(s, 400, 100);
    EXPECT_EQ(c.ws.MarkerCount, 3);   // no placing outside marker mode
    w->runCommand(Menu::mnMM);
    EXPECT_EQ(c.ws.MarkerMode, kTrue);
    EXPECT_FALSE(s->HS()->isEnabled());

    // The list's popup deletes the selected marker.
    c.ws.SelMarker = 2;
    w->runCommand(Menu::mnuDM);
    EXPECT_EQ(c.ws.MarkerCount, 2);
    EXPECT_EQ(spectrum::markerList()->List()->topLevelItemCount(), 2);

    // The player's First ends placing and keeps the markers.
    w->runCommand(Menu::mnMM);
    w->clickTb(Button::First);
    EXPECT_EQ(c.ws.MarkerMode, kFalse);
    EXPECT_EQ(c.ws.MarkerCount, 2);
    EXPECT_TRUE(s->overlay()->shapeVisible(s->markerSet().lnCL(1)));

    // The axis, curve, span and autotune commands remove every marker (their places would
    // mean something else afterwards).
    auto autotuneOff = [&] {
        c.sp.AutotuneOn = kTrue;
        w->setMenuChecked(Menu::mnuAutotune, true);
        w->runCommand(Menu::mnuAutotune);
    };
    const std::pair<const char*, std::function<void()>> removers[] = {
        {"X log", [&] { w->runCommand(Menu::mnuxlog); }},
        {"Bar", [&] { w->runCommand(Menu::mnuCurvBar); }},
        {"Span", [&] { w->clickTb(Button::Span); }},
        {"Autotune off", autotuneOff},
        {"Y lin", [&] { w->runCommand(Menu::mnuylin); }},
    };
    for (const auto& [name, run] : removers) {
        SCOPED_TRACE(name);
        if (c.ws.MarkersOn != kTrue) {
            w->runCommand(Menu::mnuMarkers);
            click(s, 200, 100);
        }
        ASSERT_GE(c.ws.MarkerCount, 1);
        run();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(c.ws.MarkersOn, kFalse);
        EXPECT_EQ(c.ws.MarkerCount, 0);
        EXPECT_EQ(spectrum::markerList(), nullptr);
        EXPECT_FALSE(w->menuChecked(Menu::mnuMarkers));
        EXPECT_FALSE(w->tbPressed(Button::Markers));
        spectrum::CloseSpanDialog();
    }
    w->runCommand(Menu::mnuCurvLine);
    w->runCommand(Menu::mnuYlog);

    // The button switches the function on again and off, closing the list.
    w->clickTb(Button::Markers);
    EXPECT_EQ(c.ws.MarkersOn, kTrue);
    EXPECT_TRUE(w->menuChecked(Menu::mnuMarkers));
    click(s, 200, 100);
    EXPECT_EQ(c.ws.MarkerCount, 1);
    w->clickTb(Button::Markers);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(c.ws.MarkersOn, kFalse);
    EXPECT_EQ(c.ws.MarkerCount, 0);
    EXPECT_EQ(spectrum::markerList(), nullptr);
    EXPECT_FALSE(s->overlay()->shapeVisible(s->markerSet().lnCL(0)));
    EXPECT_FALSE(w->menuChecked(Menu::mnuMarkers));
}

TEST_F(SpectrumToolCommandsTest, SpanAndStackedDrawingCarryTheReferences) {
    frmFFT_A* s = load();
    ASSERT_NE(s, nullptr);
    auto& c = cs();
    const QRgb ref1 = colour(c.st.Line1Color), line = colour(c.st.FFT_LineColor);

    // A reference of trace 0 (peak at 19.5 Hz).
    w->runCommand(Menu::mnuRef);
    refs::dlgRef* r = refs::refSpectrumDialog();
    ASSERT_NE(r, nullptr);
    r->cmdSet->click();
    r->OKButton->click();
    s->HS()->setValue(2);
    ASSERT_GT(pixelsOf(s->picFFT()->image(), ref1), 50);

    // The Span button opens the dialog; Apply narrows the plot to 0..100 Hz and the reference
    // follows; the menu entry reads the button and agrees.
    w->clickTb(Button::Span);
    spectrum::ZenterFr* d = spectrum::spanDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(w->menuChecked(Menu::mnuSpan));
    d->Combo1->setCurrentText("Hz");
    d->Combo2->setCurrentText("Hz");
    d->txtCenter->setText("50");
    d->txtSp->setText("100");
    d->Command1->click();
    EXPECT_EQ(c.sp.SpanMode, kTrue);
    EXPECT_FLOAT_EQ(c.sp.SpanStart, 0);
    EXPECT_FLOAT_EQ(c.sp.SpanEnd, 100);
    EXPECT_EQ(s->lblX(0)->text(), "0.00");
    const int refInSpan = pixelsOf(s->picFFT()->image(), ref1);
    EXPECT_GT(refInSpan, 50);
    // The reference's peak at 19.5 Hz is its highest point, a fifth of the way across.
    const QImage img = s->picFFT()->image();
    int peakX = -1;
    for (int y = 0; y < img.height() && peakX < 0; ++y)
        for (int x = 0; x < img.width() && peakX < 0; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (ref1 & 0xFFFFFF)) peakX = x;
    EXPECT_NEAR(peakX, 0.195 * s->layout().PlotWidth, 8);

    // Stacked: each trace adds its curve, the reference stays drawn.
    c.st.ModeFFT = FftMode::Stacked;
    s->FromSettings();
    int before = pixelsOf(s->picFFT()->image(), line);
    for (int t = 3; t <= 5; ++t) {
        s->HS()->setValue(t);
        const int now = pixelsOf(s->picFFT()->image(), line);
        EXPECT_GT(now, before) << "trace " << t;
        before = now;
        EXPECT_GT(pixelsOf(s->picFFT()->image(), ref1), 20);
    }
    // A display change clears the stack.
    s->FromSettings();
    EXPECT_LT(pixelsOf(s->picFFT()->image(), line), before);

    // The menu entry ends the span (the button is pressed), closing the dialog.
    c.st.ModeFFT = FftMode::SingleTrace;
    w->runCommand(Menu::mnuSpan);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(c.sp.SpanMode, kFalse);
    EXPECT_EQ(spectrum::spanDialog(), nullptr);
    EXPECT_FALSE(w->tbPressed(Button::Span));
    EXPECT_FALSE(w->menuChecked(Menu::mnuSpan));

    // Stacked on the whole axis, linear and logarithmic, piles curves up the same way.
    c.st.ModeFFT = FftMode::Stacked;
    for (Menu axis : {Menu::mnuxl, Menu::mnuxlog}) {
        w->runCommand(axis);
        int n = pixelsOf(s->picFFT()->image(), line);
        for (int t : {6, 7}) {
            s->HS()->setValue(t);
            const int now = pixelsOf(s->picFFT()->image(), line);
            EXPECT_GT(now, n) << "trace " << t;
            n = now;
        }
        EXPECT_GT(pixelsOf(s->picFFT()->image(), ref1), 20);
        s->HS()->setValue(0);
    }
}

} // namespace
TEST_F(SpectrumToolCommandsTest, SpanDialogEscAndCloseBoxAreCancelUntilABandIsApplied) {
    frmFFT_A* s = load();
    ASSERT_NE(s, nullptr);
    auto& c = cs();
    auto escAtTheKeyboard = [] {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->window(), spectrum::spanDialog());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus, &esc);
    };
    auto closeBox = [] { spectrum::spanDialog()->close(); };
    // Opened from the button while autotune's span is on: with nothing applied, Esc pressed
    // where the keyboard is and the close box both end the span, the button and the menu entry
    // released, the whole axis shown.
    for (const auto& [name, leave] : {std::pair{"Esc", std::function<void()>(escAtTheKeyboard)},
                                      std::pair{"close box", std::function<void()>(closeBox)}}) {
        SCOPED_TRACE(name);
        ApplyAutotune(10);
        s->FromSettings();
        ASSERT_EQ(c.sp.SpanMode, kTrue);
        w->clickTb(Button::Span);
        ASSERT_NE(spectrum::spanDialog(), nullptr);
        QCoreApplication::processEvents();   // the dialog asked for the keyboard on opening
        leave();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(spectrum::spanDialog(), nullptr);
        EXPECT_EQ(c.sp.SpanMode, kFalse);
        EXPECT_FALSE(w->tbPressed(Button::Span));
        EXPECT_FALSE(w->menuChecked(Menu::mnuSpan));
        EXPECT_EQ(s->lblSX()->text(), "50Hz/div");
    }
    // A band applied stays when the close box ends the dialog.
    w->clickTb(Button::Span);
    spectrum::ZenterFr* d = spectrum::spanDialog();
    ASSERT_NE(d, nullptr);
    d->Combo1->setCurrentText("Hz");
    d->Combo2->setCurrentText("Hz");
    d->txtCenter->setText("50");
    d->txtSp->setText("100");
    d->Command1->click();
    closeBox();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(c.sp.SpanMode, kTrue);
    EXPECT_TRUE(w->tbPressed(Button::Span));
    EXPECT_TRUE(w->menuChecked(Menu::mnuSpan));
}

} // namespace tq
