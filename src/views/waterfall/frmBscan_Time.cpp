/*
 * Keeps at most one time waterfall in a function-local QPointer, which timeWaterfall reads and the
 * destructor and unloadKind clear. The live row comes from the settings' TimeData. An entering row
 * loads its position into TimeData2 first. ResizeRows rebuilds every shown row from the work file
 * into a fresh white image, and keepRows runs it after a resize once rows exist.
 */
#include "views/waterfall/frmBscan_Time.h"

#include <QPointer>
#include <algorithm>

#include "core/CommonSettings.h"
#include "engine/TimeRows.h"
#include "views/waterfall/TimeRebuild.h"

namespace tq::waterfall {

namespace {
QPointer<frmBscan_Time>& instance() {
    // A QPointer turns null by itself when its window is destroyed.
    static QPointer<frmBscan_Time> w;
    return w;
}
} // namespace

frmBscan_Time::frmBscan_Time() : WaterfallWindow(View::TimeWaterfall, QStringLiteral("Waterfall")) {}

frmBscan_Time::~frmBscan_Time() {
    // The pointer is cleared only when it still names this window.
    if (instance() == this) instance() = nullptr;
}

void frmBscan_Time::loadKind() { cs().ws.VoltRange = cs().st.Reference; }

void frmBscan_Time::unloadKind() {
    if (instance() == this) instance() = nullptr;
}

// A negative sample count gives a zero-width row.
int32_t frmBscan_Time::rowWidth() const { return std::max<int32_t>(cs().ds.Sp_Samples, 0); }

std::vector<uint8_t> frmBscan_Time::currentRow() { return TimeIndexRow(cs().sp.TimeData); }

// The entering position's samples go through the engine's entering-trace buffer.
bool frmBscan_Time::enteringRow(int32_t position, std::vector<uint8_t>& row) {
    auto& sp = cs().sp;
    // When the samples at the position cannot be read, `row` is left as it was.
    if (!TimeSamplesAt(position, sp.TimeData2)) return false;
    row = TimeIndexRow(sp.TimeData2);
    return true;
}

// The engine computes no entering row for this window: the window asks for its own.
void frmBscan_Time::tellEngine() {
    auto& sp = cs().sp;
    sp.BottenScan = 0;
    sp.TimeScrollBack = kFalse;
    sp.TimeBottenTrace = 0;
}

bool frmBscan_Time::ResizeRows() {
    const RowCounters::Shown s = rows_.shown();
    TimeIndexRows made;
    // Failure returns before the image is touched, so the plot keeps its rows.
    if (!RebuildTimeRows(s.first, s.last, made)) return false;
    QImage& img = picOriginal_->image();
    QImage next(img.size(), img.format());
    fillWhite(next);
    for (int32_t p = made.first; p <= made.last; ++p)
        drawRow(next, s.topRow + (made.last - p), made.row(p), size_t(made.width));
    img = next;
    picOriginal_->update();
    return true;
}

void frmBscan_Time::keepRows(const QImage&, const RowCounters&) {
    // Without rows there is nothing to rebuild, and both arguments go unused.
    if (rows_.ScanRows != 0) ResizeRows();
}

// ---- the one window ----

frmBscan_Time* timeWaterfall() { return instance().data(); }

void ShowBscanTime() { views::showView(instance(), {kDesignWidth, kDesignHeight}); }

} // namespace tq::waterfall
