#include "mainwin/Player.h"

#include <QScrollBar>
#include <cmath>
#include <utility>
#include <vector>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/WindowHooks.h"
#include "engine/Engine.h"
#include "mainwin/MainWindow.h"
#include "platform/Ui.h"
#include "views/common/PlotCanvas.h"
#include "views/oscope/frmTime.h"
#include "views/phase/frmFasa.h"
#include "views/spectrum/dlgMarkers.h"
#include "views/spectrum/frmFFT_A.h"
#include "views/waterfall/Waterfalls.h"

namespace tq {

namespace {

int gLoops = 0;                                   // play loops on the call stack
std::vector<std::function<void()>> gAfterPlay;    // commands waiting for the loops to end

void call(const std::function<void()>& f) {
    if (f) f();
}

// The waterfall of the kind BscanShow names is open.
bool waterfallOpen() {
    const auto& c = cs();
    return (c.st.BscanShow == WaterfallKind::Frequency && c.ws.BscanOpen == kTrue) ||
           (c.st.BscanShow == WaterfallKind::Time && c.ws.BscanTimeOpen == kTrue);
}

bool dataSetLoaded() { return !cs().ds.TempFile.empty() && cs().ds.NoTraces > 0; }

// The trace at scroll position CurTrace, computed.
bool computeCurrent() {
    auto& ct = cs().ct;
    ct.TracePos = ct.TraceBase + ct.StepBytes * ct.CurTrace;
    return FyllSpData();
}

// The O-scope's measuring cursors off, as Edit > Cursor switches them off: CursorOn cleared,
// the Cursor button released, the entry unchecked and the cursors hidden.
void cursorsOff() {
    auto& ws = cs().ws;
    if (ws.OsOpen != kTrue || ws.CursorOn != kTrue) return;
    MainWindow* w = mainWindowOrNull();
    if (w && w->runCommand(Menu::mnuCur) && ws.CursorOn != kTrue) return;
    ws.CursorOn = kFalse;
    if (w) {
        w->raiseTb(Button::Cursor);
        w->setMenuChecked(Menu::mnuCur, false);
    }
}

void markerModeOff() {
    if (cs().ws.MarkersOn == kTrue) call(playerViews().ExitMarkerMode);
}

// One step's redraw of every open view.
void redrawViews(bool waterfallRow) {
    const auto& c = cs();
    PlayerViews& v = playerViews();
    if (c.ws.SpOpen == kTrue) call(v.DrawTimer);
    if (c.ws.OsOpen == kTrue) call(v.TimerDraw);
    if (c.ws.PhOpen == kTrue) call(v.Fasa_Draw_s);
    if (waterfallRow && waterfallOpen()) call(v.ScrallBScan);
}

// The stop request seen after a yield: the peak readout of the trace on show.
bool stopRequested() {
    if (cs().ws.PlayPause != kTrue) return false;
    if (cs().ws.SpOpen == kTrue) call(playerViews().ShowMax);
    return true;
}

// Counts a loop in and out; the outermost one gives the views their scroll handling back and
// then runs what waited for the player to stop.
class LoopScope {
public:
    LoopScope() {
        ++gLoops;
        cs().ws.ScrollOn = kFalse;
    }
    ~LoopScope() {
        if (--gLoops > 0) return;
        cs().ws.ScrollOn = kTrue;
        std::vector<std::function<void()>> after = std::move(gAfterPlay);
        gAfterPlay.clear();
        for (auto& f : after) {
            try {
                f();
            } catch (...) {
            }
        }
    }
    LoopScope(const LoopScope&) = delete;
    LoopScope& operator=(const LoopScope&) = delete;
};

// After a yield a nested command may have moved the trace, closed the data set or run a loop
// of its own: this loop takes back its direction and steps only to a trace that exists.
bool mayStep(bool forward) {
    auto& c = cs();
    c.ws.ScrollOn = kFalse;
    c.sp.ScrollBack = forward ? kFalse : kTrue;
    if (!dataSetLoaded()) return false;
    const int32_t cur = c.ct.CurTrace, last = c.ct.ScrollMax;
    return forward ? cur >= 0 && cur < last : cur >= 1 && cur <= last;
}

void PlayForward() {
    LoopScope loop;
    auto& ct = cs().ct;
    for (;;) {
        if (ct.CurTrace >= int32_t(ct.ScrollMax)) break;
        platform::DoEvents();
        if (stopRequested()) break;
        if (!mayStep(true)) break;
        ++ct.CurTrace;
        if (!computeCurrent()) break;
        redrawViews(true);
    }
}

void PlayBackward() {
    LoopScope loop;
    auto& ct = cs().ct;
    redrawViews(false);
    for (;;) {
        if (ct.CurTrace < 1) break;
        platform::DoEvents();
        if (stopRequested()) break;
        if (!mayStep(false)) break;
        --ct.CurTrace;
        if (!computeCurrent()) break;
        redrawViews(true);
    }
}

// The calls that reach the open windows.
template <class W, class F>
std::function<void()> onWindow(W* (*window)(), F f) {
    return [window, f] {
        if (W* w = window()) f(*w);
    };
}

void clearPlot(views::PlotCanvas* plot, const std::string& back) {
    if (plot) plot->setBackColor(views::rgbOfColorText(back));
}

void fillViews() {
    using spectrum::frmFFT_A;
    using oscope::frmTime;
    using phase::frmFasa;
    PlayerViews& v = playerViews();
    v = PlayerViews{};
    v.DrawTimer = onWindow(spectrum::spectrumWindow, [](frmFFT_A& s) { s.DrawTimer(); });
    v.ShowMax = onWindow(spectrum::spectrumWindow, [](frmFFT_A& s) { s.ShowMax(); });
    v.Draw_s = onWindow(spectrum::spectrumWindow, [](frmFFT_A& s) { s.Draw_s(); });
    v.ClearSpectrum = onWindow(spectrum::spectrumWindow,
                               [](frmFFT_A& s) { clearPlot(s.picFFT(), cs().st.FFT_BackColor); });
    v.NewValue = [] { callHook(hooks().NewValue); };
    v.ExitMarkerMode = [] { spectrum::ExitMarkerModue(); };
    v.TimerDraw = onWindow(oscope::oscopeWindow, [](frmTime& t) { t.TimerDraw(); });
    v.OscopeScrollToEnd = onWindow(oscope::oscopeWindow, [](frmTime& t) { t.HS()->setValue(t.HS()->maximum()); });
    v.ClearPhase = onWindow(phase::phaseWindow, [](frmFasa& p) { clearPlot(p.picF(), cs().st.F_BackColor); });
    v.Fasa_Draw_s = onWindow(phase::phaseWindow, [](frmFasa& p) { p.Draw_s(); });
    using waterfall::WaterfallWindow;
    v.ScrallBScan = [] { callHook(hooks().ScrallBScan); };
    v.WaterfallFirst = onWindow(waterfall::openWaterfall, [](WaterfallWindow& w) { w.PlayerFirst(); });
    v.WaterfallEnd = onWindow(waterfall::openWaterfall, [](WaterfallWindow& w) { w.PlayerEnd(); });
    v.WaterfallForward = onWindow(waterfall::openWaterfall, [](WaterfallWindow& w) { w.PlayerForward(); });
    v.WaterfallDrawBMP = onWindow(waterfall::openWaterfall, [](WaterfallWindow& w) { w.DrawBMP(); });
}

} // namespace

PlayerViews& playerViews() {
    static PlayerViews views;
    return views;
}

int playerLoops() { return gLoops; }

bool stopPlayerThen(std::function<void()> after) {
    if (gLoops == 0) return false;
    cs().ws.PlayPause = kTrue;
    if (after) gAfterPlay.push_back(std::move(after));
    return true;
}

void PlayerFirst() {
    if (!dataSetLoaded()) return;
    auto& c = cs();
    PlayerViews& v = playerViews();
    c.ws.PlayPause = kTrue;
    c.sp.ScrollBack = kFalse;
    // Indices 0 .. N/2, the half of an odd N rounded to the even neighbour.
    const double half = std::nearbyint(c.ds.Sp_Samples / 2.0);
    c.sp.PeakHold.assign(static_cast<size_t>(std::max(half, 0.0)) + 1, 0.0f);
    if (c.st.ModeFFT == FftMode::PeakHold) {
        c.ws.PeakHoldPaused = kTrue;
        c.st.ModeFFT = FftMode::SingleTrace;
    }
    cursorsOff();
    markerModeOff();
    c.ct.CurTrace = 0;
    computeCurrent();
    c.ws.ScrollOn = kFalse;
    if (c.ws.SpOpen == kTrue) {
        if (c.st.ModeFFT == FftMode::Stacked) call(v.ClearSpectrum);
        call(v.DrawTimer);
    }
    if (c.ws.OsOpen == kTrue) call(v.TimerDraw);
    if (c.ws.PhOpen == kTrue) {
        call(v.ClearPhase);
        call(v.Fasa_Draw_s);
    }
    if (waterfallOpen()) call(v.WaterfallFirst);
    c.ws.ScrollOn = kTrue;
}

void PlayerEnd() {
    if (!dataSetLoaded()) return;
    auto& c = cs();
    PlayerViews& v = playerViews();
    c.ws.PlayPause = kTrue;
    c.sp.ScrollBack = kFalse;
    markerModeOff();
    cursorsOff();
    c.ct.CurTrace = c.ct.ScrollMax;
    computeCurrent();
    c.ws.ScrollOn = kFalse;
    if (c.ws.SpOpen == kTrue) call(v.DrawTimer);
    c.ws.ScrollOn = kTrue;
    // With change handling on, the O-scope's bar moves as under the user's hand.
    if (c.ws.OsOpen == kTrue) call(v.OscopeScrollToEnd);
    if (c.ws.PhOpen == kTrue) {
        call(v.ClearPhase);
        call(v.Fasa_Draw_s);
    }
    if (waterfallOpen()) call(v.WaterfallEnd);
}

void PlayerPause() {
    auto& c = cs();
    PlayerViews& v = playerViews();
    c.ws.PlayPause = kTrue;
    c.sp.ScrollBack = kFalse;
    c.ws.ScrollOn = kTrue;
    if (c.ws.SpOpen != kTrue || !dataSetLoaded()) return;
    call(v.ShowMax);
    if (c.sp.AnActive == kTrue) call(v.NewValue);
    if (c.st.ModeFFT != FftMode::Stacked) {   // a stack stays
        call(v.ClearSpectrum);
        call(v.Draw_s);
    }
}

void PlayerRew() {
    if (!dataSetLoaded()) return;
    auto& c = cs();
    if (c.st.ModeFFT == FftMode::PeakHold) {
        c.st.ModeFFT = FftMode::SingleTrace;
        c.ws.PeakHoldPaused = kTrue;
        c.sp.PeakHold.assign(static_cast<size_t>(std::max(c.sp.HoldBins, 0)) + 1, 0.0f);
    }
    c.sp.ScrollBack = kTrue;
    c.ws.PlayPause = kFalse;
    if (c.ws.SpOpen == kTrue) c.ws.MarkersFixed = kFalse;
    markerModeOff();
    cursorsOff();
    if (waterfallOpen()) call(playerViews().WaterfallDrawBMP);
    PlayBackward();
}

void PlayerFwd() {
    if (!dataSetLoaded()) return;
    auto& c = cs();
    c.sp.ScrollBack = kFalse;
    c.ws.PlayPause = kFalse;
    if (c.ws.PeakHoldPaused == kTrue) c.st.ModeFFT = FftMode::PeakHold;
    markerModeOff();
    if (c.ws.SpOpen == kTrue) c.ws.MarkersFixed = kFalse;
    cursorsOff();
    if (waterfallOpen()) call(playerViews().WaterfallForward);
    PlayForward();
}

void installPlayer(MainWindow& w) {
    fillViews();
    w.onCommand(Button::First, [] { PlayerFirst(); });
    w.onCommand(Button::Rew, [] { PlayerRew(); });
    w.onCommand(Button::Pause, [] { PlayerPause(); });
    w.onCommand(Button::Fwd, [] { PlayerFwd(); });
    w.onCommand(Button::End, [] { PlayerEnd(); });
    // A view window closed during play stops the player; the loop then ends at its next test
    // and calls nothing in the closed window.
    w.keepAnswer(notices().ViewClosed.answer([](View) {
        if (gLoops > 0) cs().ws.PlayPause = kTrue;
    }));
}

} // namespace tq
