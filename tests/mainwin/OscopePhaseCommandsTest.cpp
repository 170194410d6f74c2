// The O-scope and Phase windows from the main window: an import with their start-up flags
// opens them beside the Spectrum window on the same trace, each window in front shows its own
// toolbar and status texts, a scroll bar moves every window, and the amplitude readouts switch
// from the menu and the toolbar; a reload leaves every window on the same trace.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <cmath>

#include "core/CommonSettings.h"
#include "support/MainWindowSession.h"
#include "views/oscope/frmTime.h"
#include "views/phase/frmFasa.h"
#include "views/spectrum/frmFFT_A.h"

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
    EXPECT_EQ(s.w->statusPanel(2), "O-scope view");
    EXPECT_EQ(s.w->statusPanel(4), "Y-scale: bits");
    EXPECT_EQ(s.w->statusPanel(5).toStdString(), "Time Range: " + c.ws.TimeRange);
    EXPECT_TRUE(s.w->tbVisible(Button::MaxA));
    EXPECT_FALSE(s.w->tbVisible(Button::Span));
    EXPECT_TRUE(s.w->menuChecked(Menu::mnuTime));
    s.w->runCommand(Menu::mnuPhase);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ws.ActiveView, View::Phase);
    EXPECT_EQ(s.w->statusPanel(2), "Phase view");
    EXPECT_EQ(s.w->statusPanel(4), "Y-scale: degrees");
    EXPECT_EQ(s.w->statusPanel(3), "FFT Bins: 256");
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
    s.w->ReloadForms();   // the Spectrum window starts again from the first trace
    auto& c = cs();
    EXPECT_EQ(c.ct.CurTrace, 0);
    EXPECT_EQ(c.ct.TracePos, 1);
    EXPECT_EQ(c.sp.PeakBin, 10);
    EXPECT_EQ(c.ws.ScrollOn, -1);
    EXPECT_EQ(sp->HS()->value(), 0);
    EXPECT_EQ(os->HS()->value(), 0);
    EXPECT_EQ(ph->HS()->value(), 0);
    EXPECT_FALSE(os->TracePts().empty());
    EXPECT_FALSE(ph->PhasePts().empty());
}
