// The O-scope and Phase windows from the main window: an import with their start-up flags
// opens them beside the Spectrum window on the same trace, each window in front shows its own
// toolbar and status texts, a scroll bar moves every window, the amplitude readouts switch
// from the menu and the toolbar, a reload leaves every window on the same trace, and the
// O-scope's zoom, cursors, flip and vertical scale run from both.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

#include "core/CommonSettings.h"
#include "mainwin/DataSetCommands.h"
#include "support/MainWindowSession.h"
#include "views/oscope/VerticalScaleDialog.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/SpectrumWindow.h"

using namespace tq;

namespace {

// Scan s: a sine of 10 + s cycles per scan, imported with the Spectrum, O-scope and Phase
// start-up flags set.
void importWithAllViews(test::MainWindowSession& s) {
    auto& st = cs().st;
    st.StSp = st.StOs = st.StPh = 1;
    test::DztSpec spec;
    spec.scans = 12;
    spec.sample = [](int scan, int i) {
        return static_cast<uint16_t>(32768 + 12000 * std::sin(2 * M_PI * (10 + scan) * i / 512.0));
    };
    s.import(s.dzt("line.dzt", spec));
}

// The three views after that import.
class OscopePhaseCommands : public ::testing::Test {
protected:
    void SetUp() override {
        importWithAllViews(s);
        sp = spectrum::spectrumWindow();
        os = oscope::oscopeWindow();
        ph = phase::phaseWindow();
        ASSERT_TRUE(sp && os && ph);
    }
    test::MainWindowSession s;
    spectrum::frmFFT_A* sp = nullptr;
    oscope::frmTime* os = nullptr;
    phase::frmFasa* ph = nullptr;
};

} // namespace

TEST_F(OscopePhaseCommands, ImportOpensAllThreeViewsInStep) {
    auto& c = cs();
    EXPECT_EQ(c.ws.SpOpen, -1);
    EXPECT_EQ(c.ws.OsOpen, -1);
    EXPECT_EQ(c.ws.PhOpen, -1);
    EXPECT_EQ(c.ds.VertRange, c.ds.FullScale);
    EXPECT_FALSE(os->TracePts().empty());
    EXPECT_FALSE(ph->PhasePts().empty());
    EXPECT_EQ(os->HS()->maximum(), 11);

    // Scrolling the O-scope moves the Spectrum window with it, and the other way round.
    os->HS()->setValue(4);
    EXPECT_EQ(c.ct.CurTrace, 4);
    EXPECT_EQ(c.sp.PeakBin, 14);
    EXPECT_EQ(sp->HS()->value(), 4);
    sp->HS()->setValue(9);
    EXPECT_EQ(os->HS()->value(), 9);
    EXPECT_EQ(c.sp.PeakBin, 19);

    // The window in front shows its own toolbar, menus and status texts.
    s.w->runCommand(Menu::mnuTime);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ws.ActiveView, View::Oscope);
    EXPECT_EQ(s.w->statusPanel(StatusPanel::ViewName), "O-scope view");
    EXPECT_EQ(s.w->statusPanel(StatusPanel::YScale), "Y-scale: bits");
    EXPECT_EQ(s.w->statusPanel(StatusPanel::XScale).toStdString(), "Time Range: " + c.ws.TimeRange);
    EXPECT_TRUE(s.w->tbVisible(Button::MaxA));
    EXPECT_FALSE(s.w->tbVisible(Button::Span));
    EXPECT_TRUE(s.w->menuChecked(Menu::mnuTime));
    s.w->runCommand(Menu::mnuPhase);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ws.ActiveView, View::Phase);
    EXPECT_EQ(s.w->statusPanel(StatusPanel::ViewName), "Phase view");
    EXPECT_EQ(s.w->statusPanel(StatusPanel::YScale), "Y-scale: degrees");
    EXPECT_EQ(s.w->statusPanel(StatusPanel::FftBins), "FFT Bins: 256");
    EXPECT_TRUE(s.w->menuChecked(Menu::mnuPhase));
    EXPECT_FALSE(s.w->tbVisible(Button::MaxA));
}

TEST_F(OscopePhaseCommands, AmplitudeReadoutsSwitchFromMenuAndToolbar) {
    s.w->runCommand(Menu::mnuTime);
    auto& ws = cs().ws;
    s.w->runCommand(Menu::mnuMxA);
    EXPECT_EQ(ws.MaxAOn, -1);
    EXPECT_EQ(ws.AnalysOn, -1);
    EXPECT_TRUE(s.w->menuChecked(Menu::mnuMxA));
    EXPECT_TRUE(s.w->tbPressed(Button::MaxA));
    EXPECT_TRUE(os->An(0)->isVisibleTo(os));
    EXPECT_TRUE(os->An(0)->text().startsWith("Max.Amp: "));
    s.w->clickTb(Button::PtP);
    EXPECT_EQ(ws.PtPOn, -1);
    EXPECT_TRUE(s.w->menuChecked(Menu::mnuPP));
    EXPECT_TRUE(os->An(2)->text().startsWith("Peak_Peak: "));
    // Off again from the other side; the last one off clears AnalysOn.
    s.w->clickTb(Button::MaxA);
    s.w->runCommand(Menu::mnuPP);
    EXPECT_EQ(ws.MaxAOn, 0);
    EXPECT_EQ(ws.PtPOn, 0);
    EXPECT_EQ(ws.AnalysOn, 0);
    EXPECT_FALSE(s.w->tbPressed(Button::PtP));
    EXPECT_FALSE(os->An(0)->isVisibleTo(os));
}

TEST_F(OscopePhaseCommands, AReloadLeavesEveryWindowOnTheSameTrace) {
    os->HS()->setValue(4);
    ASSERT_EQ(cs().ct.CurTrace, 4);
    ReloadForms();   // the Spectrum window starts again from the first trace
    auto& c = cs();
    EXPECT_EQ(c.ct.CurTrace, 0);
    EXPECT_EQ(c.ct.TracePos, 1);
    EXPECT_EQ(c.sp.PeakBin, 10);
    EXPECT_EQ(sp->HS()->value(), 0);
    EXPECT_EQ(os->HS()->value(), 0);
    EXPECT_EQ(ph->HS()->value(), 0);
    EXPECT_FALSE(os->TracePts().empty());
    EXPECT_FALSE(ph->PhasePts().empty());
    // The bars step again after the reload, and every window follows.
    os->HS()->setValue(2);
    EXPECT_EQ(c.ct.CurTrace, 2);
    EXPECT_EQ(sp->HS()->value(), 2);
    EXPECT_EQ(ph->HS()->value(), 2);
}

TEST_F(OscopePhaseCommands, OscopeToolsFromMenusAndToolbar) {
    s.w->runCommand(Menu::mnuTime);
    QCoreApplication::processEvents();
    auto& c = cs();
    MainWindow& w = *s.w;
    const double plotW = os->layout().GraphW;
    auto drag = [&](double from, double to) {
        auto send = [&](QEvent::Type t, Qt::MouseButton b, Qt::MouseButtons held, double x) {
            QMouseEvent e(t, QPointF(x, 50), os->picGraph()->mapToGlobal(QPointF(x, 50)), b, held, Qt::NoModifier);
            QCoreApplication::sendEvent(os->picGraph(), &e);
        };
        send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, from);
        send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, to);
        send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, to);
    };

    // Zoom In, a band, Zoom Out from the toolbar, No Zoom from the toolbar.
    EXPECT_FALSE(w.menuEnabled(Menu::mnuZoomOut));
    w.runCommand(Menu::mnuZoomIn);
    EXPECT_EQ(c.ws.TimeZoom, -1);
    EXPECT_TRUE(w.menuChecked(Menu::mnuZoomIn));
    EXPECT_FALSE(w.menuChecked(Menu::mnuNoZoom));
    EXPECT_TRUE(w.menuEnabled(Menu::mnuZoomOut));
    EXPECT_TRUE(os->zoom().imgZoom()->isVisibleTo(os));
    EXPECT_FALSE(os->zoom().imgZoom()->pixmap().isNull());
    drag(plotW / 4, plotW / 2);
    drag(plotW / 4, plotW / 2);
    ASSERT_EQ(os->zoom().history().size(), 3u);
    EXPECT_EQ(w.statusPanel(StatusPanel::XScale).toStdString(), "Time Range: " + c.ws.TimeRange);
    EXPECT_TRUE(w.statusPanel(StatusPanel::XScale).endsWith(" ns"));
    w.clickTb(Button::ZoomOut);
    EXPECT_EQ(os->zoom().history().size(), 2u);
    EXPECT_TRUE(w.menuChecked(Menu::mnuZoomOut));
    EXPECT_FALSE(w.menuChecked(Menu::mnuZoomIn));
    w.clickTb(Button::NoZoom);
    EXPECT_TRUE(os->zoom().history().empty());
    EXPECT_EQ(c.ws.TimeZoom, 0);
    EXPECT_TRUE(w.menuChecked(Menu::mnuNoZoom));
    EXPECT_FALSE(w.menuChecked(Menu::mnuZoomOut));
    EXPECT_FALSE(w.menuEnabled(Menu::mnuZoomOut));
    EXPECT_FALSE(os->zoom().imgZoom()->isVisibleTo(os));
    // Zoom Out without zoom mode does nothing, not even the icon.
    w.runCommand(Menu::mnuZoomOut);
    EXPECT_FALSE(os->zoom().imgZoom()->isVisibleTo(os));
    EXPECT_TRUE(w.menuChecked(Menu::mnuNoZoom));

    // Cursor from the menu and off from its button.
    w.runCommand(Menu::mnuCur);
    EXPECT_EQ(c.ws.CursorOn, -1);
    EXPECT_TRUE(w.menuChecked(Menu::mnuCur));
    EXPECT_TRUE(w.tbPressed(Button::Cursor));
    EXPECT_TRUE(os->cursors().lblMarker1(2)->isVisibleTo(os));
    EXPECT_TRUE(os->cursors().lblMarker1(0)->text().startsWith("V1 = "));
    const QString before = os->cursors().lblMarker1(0)->text();

    // Flip from the menu: the trace upside down, the cursors read again, the status text.
    w.runCommand(Menu::mnuFlip);
    EXPECT_EQ(c.ws.Flipped, -1);
    EXPECT_TRUE(w.menuChecked(Menu::mnuFlip));
    EXPECT_TRUE(w.tbPressed(Button::Flip));
    EXPECT_EQ(w.statusPanel(StatusPanel::Waveform), "Waveform flipped.");
    EXPECT_NE(os->cursors().lblMarker1(0)->text(), before);
    w.clickTb(Button::Flip);
    EXPECT_EQ(c.ws.Flipped, 0);
    EXPECT_FALSE(w.menuChecked(Menu::mnuFlip));
    EXPECT_EQ(w.statusPanel(StatusPanel::Waveform), "");
    EXPECT_EQ(os->cursors().lblMarker1(0)->text(), before);
    w.clickTb(Button::Cursor);
    EXPECT_EQ(c.ws.CursorOn, 0);
    EXPECT_FALSE(w.tbPressed(Button::Cursor));
    EXPECT_FALSE(w.menuChecked(Menu::mnuCur));
    EXPECT_FALSE(os->cursors().lblMarker1(2)->isVisibleTo(os));

    // Vertical Zoom from the toolbar: the dialog over the plot, 4096 bits a division.
    ASSERT_EQ(UnitShown(c.ds), VerticalUnit::Bits);
    QString shownText, caption;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<oscope::dlgYscale*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shownText = d->txtRefTime()->text();
        caption = d->windowTitle();
        d->txtRefTime()->setText("4096");
        d->OKButton()->click();
    });
    w.clickTb(Button::VertZoom);
    EXPECT_EQ(caption, "Bits/Div Scale");
    EXPECT_EQ(shownText.toStdString(), std::to_string(static_cast<int>(c.ds.FullScale / 4)));
    EXPECT_EQ(c.ds.VertRange, 16384);
    EXPECT_EQ(c.ws.BitsRange, 16384);
    EXPECT_EQ(os->lblY(0)->text(), "16384");
}
