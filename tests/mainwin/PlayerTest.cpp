// The trace player driven through the toolbar with a scripted yield: which trace each open
// window drew, the flags the loops leave, nested loops and commands that stop play.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "mainwin/Player.h"
#include "mainwin/DataSetCommands.h"
#include "support/MainWindowSession.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq {
namespace {

using test::MainWindowSession;

constexpr int kTraces = 8;   // positions 0 .. 7

// One drawing of a window (or the player asking the Spectrum window for its peak readout), with
// the trace current at that moment.
struct Call {
    std::string what;
    int32_t trace;
    bool operator==(const Call&) const = default;
};

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() {
        test::DztSpec spec;
        spec.scans = kTraces;
        spec.samples = 256;
        s.importDzt(spec);
        s.w->runCommand(Menu::mnuTime);
        s.w->runCommand(Menu::mnuPhase);
        EXPECT_EQ(cs().ct.ScrollMax, kTraces - 1);
        // Answered after the windows: what they drew for each step, and what the player said.
        look(false);
        calls.clear();   // what the import and the opening drew
        answers.push_back(notices().SpectrumComputed.answer([this](const StepReport&) { look(true); }));
        answers.push_back(notices().PlayerActs.answer([this](PlayerAct a) {
            look(false);
            if (a == PlayerAct::Pause || a == PlayerAct::Stopped) calls.push_back({"ShowMax", cs().ct.CurTrace});
        }));
        s.ui.ui->doEventsCount = 0;   // the import's own yields
    }

    // The drawings of the open windows since the last look, one call each: the curves and
    // traces only when `draws` (a step's), the clearing of the Spectrum plot always.
    void look(bool draws) {
        const int32_t t = cs().ct.CurTrace;
        auto seen = [&](const char* what, int now, int& last, bool record) {
            for (int i = last; record && i < now; ++i) calls.push_back({what, t});
            last = now;
        };
        if (auto* w = spectrum::spectrumWindow()) {
            seen("Spectrum", w->drawCount(), spectrumDraws, draws);
            seen("ClearSpectrum", w->picFFT()->clearCount(), spectrumClears, true);
        }
        if (auto* w = oscope::oscopeWindow()) seen("O-scope", w->drawCount(), oscopeDraws, draws);
        if (auto* w = phase::phaseWindow()) seen("Phase", w->drawCount(), phaseDraws, draws);
    }
    // The traces one window was asked to show, in order.
    std::vector<int32_t> traces(const std::string& what) const {
        std::vector<int32_t> t;
        for (const Call& c : calls)
            if (c.what == what) t.push_back(c.trace);
        return t;
    }
    void onYield(std::function<void(int)> f) { s.ui.ui->onDoEvents = std::move(f); }
    void click(Button b) { s.w->clickTb(b); }
    // The spectrum on show was computed from the trace at CurTrace.
    static bool computedCurrent() {
        const auto& ct = cs().ct;
        return ct.TracePos == ct.TraceBase + ct.StepBytes * ct.CurTrace;
    }
    // Once the player is idle the scroll bars step again, and the open windows follow.
    void expectBarsStepByHand() {
        const int32_t p = cs().ct.CurTrace == 5 ? 6 : 5;
        spectrum::spectrumWindow()->HS()->setValue(p);
        EXPECT_EQ(cs().ct.CurTrace, p);
        EXPECT_TRUE(computedCurrent());
        if (auto* os = oscope::oscopeWindow()) {
            EXPECT_EQ(os->HS()->value(), p);
        }
    }

    MainWindowSession s;
    std::vector<Call> calls;
    std::vector<Answer> answers;
    int spectrumDraws = 0, spectrumClears = 0, oscopeDraws = 0, phaseDraws = 0;
};

TEST_F(PlayerTest, FwdShowsEveryFollowingTraceInEveryWindowAndYieldsOncePerTrace) {
    cs().ct.CurTrace = 2;
    click(Button::Fwd);
    const std::vector<int32_t> each{3, 4, 5, 6, 7};
    EXPECT_EQ(traces("Spectrum"), each);
    EXPECT_EQ(traces("O-scope"), each);
    EXPECT_EQ(traces("Phase"), each);
    EXPECT_TRUE(traces("ShowMax").empty());   // only a stop request shows the peak
    EXPECT_EQ(s.ui.ui->doEventsCount, 5);
    EXPECT_EQ(cs().ct.CurTrace, 7);
    EXPECT_TRUE(computedCurrent());
    EXPECT_EQ(spectrum::spectrumWindow()->HS()->value(), 7);
    EXPECT_EQ(oscope::oscopeWindow()->HS()->value(), 7);
    EXPECT_EQ(playerLoops(), 0);
    expectBarsStepByHand();
}

TEST_F(PlayerTest, RewRedrawsTheCurrentTraceThenPlaysDownToTheFirst) {
    cs().ct.CurTrace = 3;
    click(Button::Rew);
    EXPECT_EQ(traces("Spectrum"), (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(traces("Phase"), (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(cs().sp.ScrollBack, kTrue);

    // At the ends nothing is stepped: Fwd at the last position, Rew at 0 (after its redraw).
    calls.clear();
    click(Button::Rew);
    EXPECT_EQ(traces("Spectrum"), std::vector<int32_t>{0});
    cs().ct.CurTrace = 7;
    calls.clear();
    click(Button::Fwd);
    EXPECT_TRUE(calls.empty());
    expectBarsStepByHand();
}

TEST_F(PlayerTest, PauseStopsOnTheTraceEveryWindowShowsAndFwdGoesOnWithTheNext) {
    onYield([this](int n) {
        if (n == 2) {
            // While the player plays the bars are its own: a move by hand steps nowhere.
            spectrum::spectrumWindow()->HS()->setValue(6);
            EXPECT_EQ(cs().ct.CurTrace, 1);
        }
        if (n == 4) click(Button::Pause);
    });
    click(Button::Fwd);
    EXPECT_EQ(cs().ct.CurTrace, 3);
    EXPECT_EQ(traces("Spectrum"), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(traces("O-scope"), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(traces("ShowMax").size(), 2u);   // Pause's, then the loop's at its stop
    EXPECT_EQ(cs().ws.PlayPause, kTrue);
    EXPECT_EQ(spectrum::spectrumWindow()->HS()->value(), 3);
    // The peak readout is that of the trace every window shows.
    EXPECT_EQ(spectrum::spectrumWindow()->lblAbout()->text().toStdString(),
              spectrum::PeakReadout(cs().sp.PeakFreq, cs().sp.PeakdB, cs().st.ShowdBFS == kTrue).label);

    calls.clear();
    onYield(nullptr);
    click(Button::Fwd);
    EXPECT_EQ(traces("O-scope"), (std::vector<int32_t>{4, 5, 6, 7}));
    expectBarsStepByHand();
}

TEST_F(PlayerTest, RewDuringFwdRunsBackToTheFirstThenTheForwardPlayGoesOnFromThere) {
    int innerEnded = 0;
    onYield([&](int n) {
        if (n == 3) {
            click(Button::Rew);   // runs its whole backward play inside this yield
            innerEnded = n;
            EXPECT_EQ(playerLoops(), 1);
            // The outer loop still runs: the bars are still the player's.
            oscope::oscopeWindow()->HS()->setValue(5);
            EXPECT_EQ(cs().ct.CurTrace, 0);
        }
    });
    click(Button::Fwd);
    // Forward 1, 2; the backward play redraws 2 and goes down to 0; forward again from 0.
    EXPECT_EQ(traces("O-scope"), (std::vector<int32_t>{1, 2, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(innerEnded, 3);
    EXPECT_EQ(cs().ct.CurTrace, 7);
    EXPECT_EQ(cs().sp.ScrollBack, kFalse);   // the outer loop took its direction back
    expectBarsStepByHand();
}

TEST_F(PlayerTest, AnOuterLoopNeverStepsPastTheEndAnInnerLoopReached) {
    onYield([&](int n) {
        if (n == 2) click(Button::Fwd);
    });
    click(Button::Fwd);
    EXPECT_EQ(cs().ct.CurTrace, 7);
    EXPECT_EQ(traces("Spectrum"), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(computedCurrent());
}

TEST_F(PlayerTest, FirstAndEndJumpStopThePlayAndSwitchTheCursorsOff) {
    struct Case {
        Button button;
        int32_t trace;
    };
    for (const Case& c : {Case{Button::First, 0}, Case{Button::End, 7}}) {
        cs().ct.CurTrace = 3;
        cs().ws.CursorOn = kTrue;
        s.w->pressTb(Button::Cursor);
        s.w->setMenuChecked(Menu::mnuCur, true);
        onYield([&](int n) {
            if (n == 2) click(c.button);
        });
        s.ui.ui->doEventsCount = 0;
        calls.clear();
        click(Button::Fwd);
        SCOPED_TRACE(static_cast<int>(c.button));
        EXPECT_EQ(cs().ct.CurTrace, c.trace);
        EXPECT_EQ(traces("Spectrum"), (std::vector<int32_t>{4, c.trace}));
        EXPECT_EQ(traces("Phase"), (std::vector<int32_t>{4, c.trace}));
        EXPECT_EQ(cs().ws.PlayPause, kTrue);
        EXPECT_TRUE(computedCurrent());
        EXPECT_EQ(oscope::oscopeWindow()->HS()->value(), c.trace);
        EXPECT_EQ(cs().ws.CursorOn, kFalse);
        EXPECT_FALSE(s.w->tbPressed(Button::Cursor));
        EXPECT_FALSE(s.w->menuChecked(Menu::mnuCur));
        expectBarsStepByHand();
    }
    // Pause leaves the cursors on.
    cs().ws.CursorOn = kTrue;
    click(Button::Pause);
    EXPECT_EQ(cs().ws.CursorOn, kTrue);
}

TEST_F(PlayerTest, PeakHoldIsSuspendedByFirstAndRewAndResumedByFwd) {
    cs().st.ModeFFT = FftMode::PeakHold;
    cs().sp.PeakHold.assign(cs().sp.PeakHold.size(), 5.0f);
    cs().ct.CurTrace = 7;
    click(Button::First);
    EXPECT_EQ(cs().st.ModeFFT, FftMode::SingleTrace);
    EXPECT_EQ(cs().ws.PeakHoldPaused, kTrue);
    EXPECT_EQ(cs().sp.PeakHold, std::vector<float>(129, 0.0f));   // 0 .. N/2
    click(Button::Fwd);
    EXPECT_EQ(cs().st.ModeFFT, FftMode::PeakHold);

    cs().st.ModeFFT = FftMode::PeakHold;
    click(Button::Rew);
    EXPECT_EQ(cs().st.ModeFFT, FftMode::SingleTrace);
    EXPECT_EQ(cs().ws.PeakHoldPaused, kTrue);
}

TEST_F(PlayerTest, StackedModeIsClearedByFirstAndKeptByPause) {
    cs().st.ModeFFT = FftMode::Stacked;
    click(Button::Pause);
    EXPECT_TRUE(traces("ClearSpectrum").empty());
    click(Button::First);
    EXPECT_EQ(traces("ClearSpectrum"), std::vector<int32_t>{0});
    cs().st.ModeFFT = FftMode::SingleTrace;
    click(Button::Pause);
    EXPECT_EQ(traces("ClearSpectrum").size(), 2u);
}

TEST_F(PlayerTest, EndWithTheOscopeClosedStillRedrawsThePhaseWindow) {
    oscope::oscopeWindow()->closeWindow();
    calls.clear();
    click(Button::End);
    EXPECT_EQ(traces("Phase"), std::vector<int32_t>{7});
    EXPECT_TRUE(traces("O-scope").empty());
}

TEST_F(PlayerTest, AViewClosedDuringPlayStopsThePlayAndGetsNoFurtherCall) {
    onYield([this](int n) {
        if (n == 3) oscope::oscopeWindow()->closeWindow();
    });
    click(Button::Fwd);
    EXPECT_EQ(cs().ct.CurTrace, 2);
    EXPECT_EQ(traces("O-scope"), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(cs().ws.OsOpen, kFalse);
    expectBarsStepByHand();
}

TEST_F(PlayerTest, ImportAndExitDuringPlayRunOnceThePlayHasStopped) {
    // A second file chosen in the import dialog: the import waits for the loop to end.
    test::DztSpec other;
    other.scans = 3;
    other.samples = 128;
    const std::string second = s.dzt("second.dzt", other);
    int dialogsInYield = -1;
    onYield([&](int n) {
        if (n != 3) return;
        s.ui.ui->chooseFile(second);
        click(Button::Import);
        dialogsInYield = static_cast<int>(s.ui.ui->dialogRequests.size());
    });
    const size_t dialogsBefore = s.ui.ui->dialogRequests.size();
    click(Button::Fwd);
    EXPECT_EQ(dialogsInYield, static_cast<int>(dialogsBefore));   // no dialog inside the yield
    EXPECT_EQ(s.ui.ui->dialogRequests.size(), dialogsBefore + 1);
    EXPECT_EQ(traces("Phase"), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(cs().ds.NoTraces, 3);
    EXPECT_EQ(cs().ds.Sp_Samples, 128);
    EXPECT_EQ(playerLoops(), 0);

    // Exit: the main window closes after the loop, and the work file is gone.
    onYield([this](int n) {
        if (n == 1) s.w->runCommand(Menu::mnuExit);
        EXPECT_TRUE(s.w->isVisible());
    });
    s.ui.ui->doEventsCount = 0;
    click(Button::Fwd);
    EXPECT_FALSE(s.w->isVisible());
    EXPECT_FALSE(std::filesystem::exists(s.folder.file("temp.sp")));
}

TEST_F(PlayerTest, WithoutADataSetThePlayerButtonsDoNothing) {
    CloseDataSet(*s.w);
    CleanSet(*s.w);
    cs().ct.CurTrace = 0;
    for (Button b : {Button::First, Button::Rew, Button::Fwd, Button::End}) s.w->runCommand(b);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(s.ui.ui->doEventsCount, 0);
}

} // namespace
} // namespace tq
