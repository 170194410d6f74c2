#include "mainwin/Player.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "engine/TraceStep.h"
#include "platform/Ui.h"

namespace tq {

namespace {

std::vector<std::function<void()>> gAfterPlay;    // commands waiting for the loops to end

bool dataSetLoaded() { return !cs().ds.TempFile.empty() && cs().ds.NoTraces > 0; }

// The stop request seen after a yield: the views show what they show at a stop.
bool stopRequested() {
    if (cs().ws.PlayPause != kTrue) return false;
    notices().PlayerActs(PlayerAct::Stopped);
    return true;
}

// Counts a loop in and out; when the outermost one has ended, what waited for the player to
// stop runs.
class LoopScope {
public:
    LoopScope() { loop_.emplace(); }
    ~LoopScope() {
        const bool outermost = PlayLoops() == 1;
        loop_.reset();
        if (!outermost) return;
        std::vector<std::function<void()>> after = std::move(gAfterPlay);
        gAfterPlay.clear();
        for (auto& f : after) {
            try {
                f();
            } catch (...) {
                // This runs in a destructor, which must not throw: a command that waited for
                // the player ends on its own failure road, and the commands after it still run.
            }
        }
    }
    LoopScope(const LoopScope&) = delete;
    LoopScope& operator=(const LoopScope&) = delete;

private:
    std::optional<PlayLoop> loop_;
};

// After a yield a nested command may have moved the trace, closed the data set or run a loop
// of its own: this loop takes back its direction and steps only to a trace that exists.
bool mayStep(bool forward) {
    auto& c = cs();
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
        if (!StepTo(ct.CurTrace + 1, StepKind::Play)) break;
    }
}

void PlayBackward() {
    LoopScope loop;
    auto& ct = cs().ct;
    // The trace on show first, as the views show a play step.
    StepTo(ct.CurTrace, StepKind::Play);
    for (;;) {
        if (ct.CurTrace < 1) break;
        platform::DoEvents();
        if (stopRequested()) break;
        if (!mayStep(false)) break;
        if (!StepTo(ct.CurTrace - 1, StepKind::Play)) break;
    }
}

} // namespace

int playerLoops() { return PlayLoops(); }

bool stopPlayerThen(std::function<void()> after) {
    if (PlayLoops() == 0) return false;
    cs().ws.PlayPause = kTrue;
    if (after) gAfterPlay.push_back(std::move(after));
    return true;
}

void PlayerFirst() {
    if (!dataSetLoaded()) return;
    auto& c = cs();
    c.ws.PlayPause = kTrue;
    c.sp.ScrollBack = kFalse;
    // The held maxima start afresh in every mode: indices 0 .. N/2, the half of an odd N
    // rounded to the even neighbour. Peak-hold itself is suspended as by any move back.
    const double half = std::nearbyint(c.ds.Sp_Samples / 2.0);
    ClearPeakHold(static_cast<size_t>(std::max(half, 0.0)) + 1);
    if (c.st.ModeFFT == FftMode::PeakHold) {
        c.ws.PeakHoldPaused = kTrue;
        c.st.ModeFFT = FftMode::SingleTrace;
    }
    notices().PlayerActs(PlayerAct::First);
    StepTo(0, StepKind::First);
}

void PlayerEnd() {
    if (!dataSetLoaded()) return;
    auto& c = cs();
    c.ws.PlayPause = kTrue;
    c.sp.ScrollBack = kFalse;
    notices().PlayerActs(PlayerAct::End);
    StepTo(c.ct.ScrollMax, StepKind::End);
}

void PlayerPause() {
    auto& c = cs();
    c.ws.PlayPause = kTrue;
    c.sp.ScrollBack = kFalse;
    if (dataSetLoaded()) notices().PlayerActs(PlayerAct::Pause);
}

void PlayerRew() {
    if (!dataSetLoaded()) return;
    auto& c = cs();
    PeakHoldMovedBack();
    c.sp.ScrollBack = kTrue;
    c.ws.PlayPause = kFalse;
    notices().PlayerActs(PlayerAct::Rew);
    PlayBackward();
}

void PlayerFwd() {
    if (!dataSetLoaded()) return;
    auto& c = cs();
    c.sp.ScrollBack = kFalse;
    c.ws.PlayPause = kFalse;
    PeakHoldMovedForward();
    notices().PlayerActs(PlayerAct::Fwd);
    PlayForward();
}

Answer StopPlayWhenAViewCloses() {
    return notices().ViewClosed.answer([](View) {
        if (PlayLoops() > 0) cs().ws.PlayPause = kTrue;
    });
}

} // namespace tq
