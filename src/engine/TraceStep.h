#pragma once
// One trace step below the windows. A scroll bar, its keys, the player and the tool dialogs ask
// here for the trace of a position or for the trace on show again; the step computes it
// (FyllSpData), and the computation ends in the notice SpectrumComputed, which carries the
// step's report. Every open view answers that notice on its own: it sets its scroll bar, draws
// and (a waterfall) adds its row. Nobody who asks for a step draws a window.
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

// The report of the step asked for last, taken once: FyllSpData sends it with its notice. A
// computation that no step asked for reports StepKind::None with the position on show.
StepReport TakeStepReport();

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
