#include "engine/TraceStep.h"

#include <algorithm>

#include "core/CommonSettings.h"
#include "engine/EngineInternal.h"

namespace tq {

namespace {

int gLoops = 0;

// While a reader writes a data set or a writer reads one out, yielding to the message loop, the
// data set's description may already be half that of the file being read: no trace is computed
// then, whoever asks (a screen reader can set a trace bar's value without any input, and the
// windows' input hold does not see that).
bool readerAtWork() { return cs().ws.ReaderBusy == kTrue; }

bool compute(const StepReport& r) { return !readerAtWork() && FyllSpData(r); }

// The Spectrum, O-scope or Phase window is open.
bool viewOpen(View view) {
    const WindowState& w = cs().ws;
    const Flag open = view == View::Oscope ? w.OsOpen : view == View::Phase ? w.PhOpen : w.SpOpen;
    return open != kFalse;
}

} // namespace

bool StepTo(int32_t position, StepKind kind) {
    if (readerAtWork()) return false;
    CommonSettings& c = cs();
    const int32_t from = c.ct.CurTrace;
    if (kind == StepKind::Scroll) HandMoveRules(from, position);
    c.ct.CurTrace = position;
    c.ct.TracePos = PositionOffset(position);
    return compute(StepReport{kind, from, position, false});
}

bool Recompute(StepKind kind, bool followRange) {
    const int32_t now = cs().ct.CurTrace;
    return compute(StepReport{kind, now, now, followRange});
}

bool Recompute(StepKind kind, uint8_t views, bool newScale, bool restart) {
    const int32_t now = cs().ct.CurTrace;
    StepReport r{kind, now, now, false, views, newScale};
    r.restart = restart;
    return compute(r);
}

namespace {
// A step on the trace on show that one view answers: what changed is in the report's `field`.
bool oneViewStep(View view, StepKind kind, uint8_t StepReport::*field, uint8_t change) {
    if (!viewOpen(view)) return false;   // nobody to draw it
    const int32_t now = cs().ct.CurTrace;
    StepReport r{kind, now, now, false, ViewBit(view)};
    r.*field = change;
    return compute(r);
}
} // namespace

bool ReferencesChanged(View view, uint8_t change) {
    return oneViewStep(view, StepKind::References, &StepReport::refs, change);
}

bool DisplayChanged(View view, uint8_t change) {
    return oneViewStep(view, StepKind::Display, &StepReport::display, change);
}

bool Reload(int32_t to, uint8_t views, bool newScale, bool restart) {
    if (readerAtWork()) return false;
    CommonSettings& c = cs();
    Spectrum& sp = c.sp;
    sp.TimeData.assign(static_cast<size_t>(std::max(c.ds.Sp_Samples, 0)) + 1, 0.0f);
    sp.TimeData2.assign(static_cast<size_t>(std::max(c.ds.Sp_Samples, 0)) + 1, 0.0f);
    const int32_t from = c.ct.CurTrace;
    const int64_t fromPos = c.ct.TracePos;
    if (to != from) HandMoveRules(from, to);
    c.ct.CurTrace = to;
    // Where the position lies now: a new length or display mode cuts the work file anew, so the
    // offset of the position before may lie in another trace even when the position stays.
    c.ct.TracePos = PositionOffset(to);
    StepReport r{StepKind::Reload, from, to, false, views, newScale};
    r.restart = restart;
    if (!compute(r)) {
        c.ct.CurTrace = from;
        c.ct.TracePos = fromPos;
        return false;
    }
    // The views draw the spectrum just computed; the held maxima start again from the next one.
    sp.PeakHold.assign(static_cast<size_t>(std::max(sp.HoldBins, 0)) + 1, 0.0f);
    return true;
}

int PlayLoops() { return gLoops; }

PlayLoop::PlayLoop() { ++gLoops; }
PlayLoop::~PlayLoop() { --gLoops; }

} // namespace tq
