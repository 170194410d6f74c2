/*
 * Specialises the shared waterfall window for time samples. It supplies the row width (samples per
 * trace), the halftone stretch, the rows for the current and entering positions, and the time and
 * amplitude readouts. UppdateTime_w lays out the colour legend and DrawTimeX the time axis.
 * UpdateSamp redoes both along with the counters and, when rows are shown, rebuilds them from the
 * work file through ResizeRows. One instance is tracked by a guarded pointer that the destructor
 * and unloadKind clear, so timeWaterfall() gives null once the window goes.
 */
#include "views/waterfall/TimeWaterfallWindow.h"

#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <exception>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/TimeRows.h"
#include "views/common/ViewRoutines.h"
#include "views/waterfall/WaterfallAxes.h"
#include "views/waterfall/TimeRebuild.h"

namespace tq::waterfall {

namespace {
QPointer<frmBscan_Time>& instance() {
    // QPointer turns null by itself when the window is deleted, so the static pointer cannot be
    // left pointing at a destroyed window.
    static QPointer<frmBscan_Time> w;
    return w;
}
} // namespace

frmBscan_Time::frmBscan_Time() : WaterfallWindow(View::TimeWaterfall, QStringLiteral("Waterfall"), 11, 2) {
    readout(1)->setAccessibleName(QStringLiteral("Time at the cursor"));
    readout(2)->setAccessibleName(QStringLiteral("Amplitude at the cursor"));
    for (auto& l : lbly_) l = makeLabel(this);
    lblSc_ = makeLabel(this);
    lblSc_->setFont(views::viewFont(8.25, true));
}

void frmBscan_Time::layoutKind() {
    UppdateTime_w();
    DrawTimeX();
}

void frmBscan_Time::UppdateTime_w() {
    auto& c = cs();
    TimeLegendInput in;
    in.volts = SamplesInVolts(c.ds);
    in.ShowVertical = UnitShown(c.ds);
    in.VoltRange = c.ws.VoltRange;
    in.VertRange = c.ds.VertRange;
    const TimeLegend g = waterfall::UppdateTime_w(layout_, in, labelHeight(), labelWidth());
    // RefDel in the shared settings takes the legend's division only when the amplitude axis calls
    // for it.
    if (g.setsRefDel) c.st.RefDel = g.LegendDiv;
    for (size_t i = 0; i < lbly_.size(); ++i) {
        const AxisLabel& a = g.labels[i];
        placeLabel(lbly_[i], a.text, a.left, a.top, a.width);
        lbly_[i]->setVisible(a.shown);
    }
    if (!g.unit.empty()) lblSc_->setText(QString::fromStdString(g.unit));
    lblSc_->adjustSize();
    // The unit caption is moved after the labels are placed, because it sits one caption height
    // above the top legend label.
    lblSc_->move(static_cast<int>(g.unitLabel.left), lbly_[0]->y() - lblSc_->height());
    lblSc_->show();
}

void frmBscan_Time::DrawTimeX() {
    auto& c = cs();
    const TimeXAxis ax = waterfall::DrawTimeX(layout_, c.ds.Sp_Samples, c.ds.SampleRate, labelHeight(), labelWidth());
    c.ws.TimeSpan = ax.time.TimeSpan;
    c.ws.TimeRange = ax.time.TimeRange;
    // Keeping the length and rate the axis was drawn for lets followTraces notice traces that
    // changed since.
    axisSamples_ = c.ds.Sp_Samples;
    axisRate_ = c.ds.SampleRate;
    unit_ = ax.time.unit;
    showAxis({ax.labels.begin(), ax.labels.end()}, {ax.ticks.begin(), ax.ticks.end()}, ax.time.caption);
    lblSX()->move(lblSX()->x(), static_cast<int>(ax.captionTop));
}

void frmBscan_Time::UpdateSamp() {
    try {
        // Nothing is done before load or while the layout cannot hold a plot.
        if (!loaded_ || !layout_.usable()) return;
        UppdateTime_w();
        // The counters take the new inner height before the rows are rebuilt, because shown()
        // reads rows_.
        rows_.resize(picOriginal_->innerHeight());
        DrawBMP();
        DrawTimeX();
        showCounters();
        if (rows_.ScanRows != 0) ResizeRows();
    } catch (const std::exception&) {   // the rows keep what they show
    }
}

// Traces of another length or rate than the axis was drawn for (a length applied in the
// Options, then cancelled): axis, legend and rows made for them before the row of the step.
void frmBscan_Time::followTraces() {
    const auto& d = cs().ds;
    // Either a new sample count or a new rate redraws everything; the rate is widened to double to
    // match how axisRate_ is stored.
    if (d.Sp_Samples != axisSamples_ || static_cast<double>(d.SampleRate) != axisRate_) UpdateSamp();
}

std::vector<std::string> frmBscan_Time::readoutTexts(int32_t position, float x) {
    return {TimeReadout(unit_, x, static_cast<float>(layout_.plotWidth)), ampAt(position, x)};
}

std::string frmBscan_Time::ampAt(int32_t position, float x) {
    auto& c = cs();
    const int32_t N = c.ds.Sp_Samples;
    // The row's trace, read only while the work file holds it.
    const int64_t trace = int64_t(position) * std::max<int32_t>(c.ct.TraceStep, 1);
    if (N < 1 || position < 0 || trace >= c.ds.NoTraces) return {};
    auto& b = engineBuffers();
    b.CursorTrace.assign(size_t(N) + 1, 0.0f);
    // A short read means the trace is not wholly in the file, so no amplitude is shown.
    if (workFile().readAt(TraceOffset(trace), b.CursorTrace.data(), N) < N) return {};
    WindowBScanTime();
    // CursorSampleOf gives a 1-based sample number, hence the k - 1 index below.
    const int32_t k = CursorSampleOf(x, N, layout_.plotWidth);
    if (k >= N) return {};
    // Samples in volts read as they are: their full range of 2 FullScale units is 2 FullScale volts.
    const float volts = SamplesInVolts(c.ds) ? 2.0f * c.ds.FullScale : c.ws.VoltRange;
    return AmpReadout(b.CursorTrace[size_t(k) - 1], UnitShown(c.ds), volts, c.ds.FullScale);
}

frmBscan_Time::~frmBscan_Time() {
    if (instance() == this) instance() = nullptr;
}

void frmBscan_Time::loadKind() {
    auto& c = cs();
    c.ws.VoltRange = SamplesInVolts(c.ds) ? 2.0f * c.ds.VertRange : c.ds.Reference;
}

void frmBscan_Time::unloadKind() {
    if (instance() == this) instance() = nullptr;
}

int32_t frmBscan_Time::rowWidth() const { return std::max<int32_t>(cs().ds.Sp_Samples, 0); }

std::vector<uint8_t> frmBscan_Time::currentRow() { return TimeIndexRow(cs().sp.TimeData); }

// The entering position's samples go through the engine's entering-trace buffer.
bool frmBscan_Time::enteringRow(int32_t position, std::vector<uint8_t>& row) {
    auto& sp = cs().sp;
    // The entering samples go to TimeData2, which keeps them apart from TimeData, the buffer that
    // currentRow reads.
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
    if (!RebuildTimeRows(s.first, s.last, made)) return false;
    QImage& img = picOriginal_->image();
    QImage next(img.size(), img.format());
    // The new image starts white, so rows outside the band of positions made stay blank.
    fillWhite(next);
    for (int32_t p = made.first; p <= made.last; ++p)
        drawRow(next, s.topRow + (made.last - p), made.row(p), size_t(made.width));
    // The image is replaced only after a successful rebuild; a failed read has already returned
    // and leaves the old picture.
    img = next;
    picOriginal_->update();
    return true;
}

void frmBscan_Time::keepRows(const QImage&, const RowCounters&) {
    // The previous picture and counters passed in go unused; the rows come again from the work
    // file.
    if (rows_.ScanRows != 0) ResizeRows();
}

// ---- the one window ----

frmBscan_Time* timeWaterfall() { return instance().data(); }

void ShowBscanTime() { views::showView(instance(), {kDesignWidth, kDesignHeight}); }

} // namespace tq::waterfall
