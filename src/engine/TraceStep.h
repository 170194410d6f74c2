#pragma once
// One trace step below the windows, and the only road to a computed spectrum. A scroll bar, its
// keys, the player and the tool dialogs ask here for the trace of a position or for the trace on
// show again; the Options, a reload, the reference dialogs and the commands that change an axis,
// a colour or a grid ask for a step of their own kind (StepKind). The step computes the trace (FyllSpData, private to the engine) with its report,
// and the computation ends in the notice SpectrumComputed, which carries that report. Every open
// view answers that notice on its own, in one place: it sets its scroll bar, takes new settings,
// draws and (a waterfall) adds its row. Nobody who asks for a step draws a window.
//
// While a reader or writer is at work (ReaderBusy, from the start of a read or export to its
// end) no step of any kind computes: each is refused (false), the position stays and no view follows.
//
// Where a position lies in the work file and the rules of a move (Peak-hold, ScrollBack) are
// core/TraceGeometry's.
#include <cstdint>

#include "core/TraceGeometry.h"

namespace tq {

// Moves the current position to `position` and computes it. A Scroll step follows the rules of a
// move by hand first (HandMoveRules); the player's steps follow the rules of its buttons, which
// it applies itself. TracePos is the position's byte position (PositionOffset). False when the
// work file cannot be read: no view follows then.
bool StepTo(int32_t position, StepKind kind);

// The position on show computed anew after a tool changed what the engine computes (kind
// Filter, Span or Gain); `followRange`: the amplitude range follows the processed spectrum.
bool Recompute(StepKind kind, bool followRange = false);

// The position on show computed anew for new settings (kind Settings) of the views in `views`
// (ViewBit): each of them takes its settings anew and draws; the others follow as for any
// computation. `newScale` and `restart`: see StepReport.
bool Recompute(StepKind kind, uint8_t views, bool newScale = false, bool restart = false);

// The position on show computed anew after the reference slots of `view` changed (kind
// References, `change` a set of RefChange): that view draws them, the others follow the trace.
// Nothing is computed while that view is not open.
bool ReferencesChanged(View view, uint8_t change);

// The position on show computed anew after a colour or the grid of `view` changed (kind
// Display, `change` a set of DisplayChange): that view draws its plot anew, the others follow
// the trace. Nothing is computed while that view is not open.
bool DisplayChanged(View view, uint8_t change);

// The reload: the time buffers made anew (Sp_Samples + 1 zeros), the current position moved to
// `to` under the rules of a move by hand (TracePos taken anew from the trace geometry in force,
// also when the position stays), the trace computed, and the held maxima made anew for
// the bins just computed (HoldBins + 1 zeros). Every open view answers with its full start
// again (StepKind::Reload); the views in `views` take new settings in it as in a Settings step
// (`newScale`, `restart`: see StepReport). False when the work file cannot be read: the position
// stays where it was, the held maxima as they were, and no view follows.
bool Reload(int32_t to, uint8_t views = 0, bool newScale = false, bool restart = false);

// ---- The player's loops ----------------------------------------------------------------------
// While a play loop runs, the scroll bars are the player's: a move of one by hand only refreshes
// what it shows, and the next step puts it back on the current trace.
int PlayLoops();

// Counts one play loop in while it lives.
class PlayLoop {
public:
    PlayLoop();
    ~PlayLoop();
    PlayLoop(const PlayLoop&) = delete;
    PlayLoop& operator=(const PlayLoop&) = delete;
};

} // namespace tq
