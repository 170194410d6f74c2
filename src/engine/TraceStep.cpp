#include "engine/TraceStep.h"

#include "core/CommonSettings.h"
#include "engine/Engine.h"

namespace tq {

namespace {

StepReport gPending;    // the step asked for, until FyllSpData takes it
bool gHasPending = false;
int gLoops = 0;

bool compute(const StepReport& r) {
    gPending = r;
    gHasPending = true;
    const bool done = FyllSpData();
    gHasPending = false;   // a failed run leaves no report for the next computation
    return done;
}

} // namespace

StepReport TakeStepReport() {
    if (gHasPending) {
        gHasPending = false;
        return gPending;
    }
    const int32_t now = cs().ct.CurTrace;
    return StepReport{StepKind::None, now, now, false};
}

bool StepTo(int32_t position, StepKind kind) {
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

int PlayLoops() { return gLoops; }

PlayLoop::PlayLoop() { ++gLoops; }
PlayLoop::~PlayLoop() { --gLoops; }

} // namespace tq
