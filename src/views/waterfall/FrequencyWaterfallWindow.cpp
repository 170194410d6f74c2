/*
 * The frequency waterfall window. It turns the current trace's spectrum draw list into one row of
 * palette indices: from the span list, on the logarithmic axis, or on the linear axis. It gives
 * the row of the trace entering from below only once the engine has computed that trace, and it
 * writes the entering position back to the engine's settings. It also draws the colour-scale
 * legend and the frequency axis, and keeps the shown rows when the plot is resized. A single
 * instance is tracked through instance(), which reads null once the window is gone.
 */
#include "views/waterfall/FrequencyWaterfallWindow.h"

#include <QLabel>
#include <QPointer>
#include <algorithm>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "engine/Engine.h"
#include "views/common/ViewRoutines.h"
#include "views/waterfall/PaletteBitmaps.h"
#include "views/waterfall/WaterfallAxes.h"

namespace tq::waterfall {

namespace {
// Held by QPointer, so it reads null after the widget is deleted; the destructor and unloadKind
// also clear it when it points here.
QPointer<frmBscan>& instance() {
    static QPointer<frmBscan> w;
    return w;
}
} // namespace

frmBscan::frmBscan() : WaterfallWindow(View::FreqWaterfall, QStringLiteral("Waterfall"), views::kXLabels, 1) {
    readout(1)->setAccessibleName(QStringLiteral("Frequency at the cursor"));
    for (auto& l : lbldB_) l = makeLabel(this);
    lbldBB_ = makeLabel(this);
    lbldBB_->setFont(views::viewFont(8.25, true));
}

frmBscan::~frmBscan() {
    if (instance() == this) instance() = nullptr;
}

void frmBscan::loadKind() {
    // The time waterfall's entering row is none of this window's business.
    cs().sp.TimeScrollBack = kFalse;
    cs().sp.TimeBottenTrace = 0;
}

void frmBscan::unloadKind() {
    cs().sp.BottenScan = 0;
    if (instance() == this) instance() = nullptr;
}

// On a logarithmic frequency axis the full spectrum row is drawn even while span mode is on.
bool frmBscan::spanRows() const {
    const auto& c = cs();
    return c.sp.SpanMode != 0 && c.st.DrSet != FreqAxis::Log;
}

void frmBscan::DrawBMP() {
    WaterfallWindow::DrawBMP();
    const auto& sp = cs().sp;
    // The width follows the same count as the list currentRow colours, so the row and the bitmap
    // agree.
    RowWidth_ = RowWidthOf(spanRows() ? sp.SpanDrawCount : sp.DrawCount);
}

FreqScale frmBscan::scaleNow() const {
    const auto& c = cs();
    FreqScale s = scale_;
    s.linearAmp = c.st.YLinear != 0;
    // With dBFS shown the scale top is Offset_Log; otherwise it is the spectrum's PeakdB, so rows
    // are coloured relative to the current peak.
    s.TopdB = c.st.ShowdBFS == kTrue ? static_cast<float>(c.st.Offset_Log) : static_cast<float>(c.sp.PeakdB);
    return s;
}

namespace {
// Decimal log of half the FFT size, after CLng: FFTSize 4096 gives log10(2048), about 3.31.
double logBins() { return views::Log10(views::CLng(cs().ds.FFTSize / 2.0)); }
} // namespace

std::vector<uint8_t> frmBscan::currentRow() {
    const auto& sp = cs().sp;
    DrawBMP();
    const FreqScale s = scaleNow();
    if (spanRows()) return FreqRowLinear(sp.SpanDrawAmp, sp.SpanDrawCount - 1, s);
    if (cs().st.DrSet == FreqAxis::Log) return FreqRowLog(sp.DrawAmp, sp.DrawLogX, sp.DrawCount - 1, logBins(), s);
    return FreqRowLinear(sp.DrawAmp, sp.DrawCount - 1, s);
}

bool frmBscan::enteringRow(int32_t position, std::vector<uint8_t>& row) {
    const auto& c = cs();
    const auto& sp = c.sp;
    // The engine has computed the entering trace (in Average mode, group) of this position.
    const int64_t trace = int64_t(position) * c.ct.TraceStep;
    // For example, position 5 with TraceStep 10 needs BottenTrace 50 at TraceOffset(50); until the
    // engine has computed that trace there is no row, and the caller gets false.
    if (sp.BottenTrace != trace || sp.BottenTracePos != TraceOffset(trace))
        return false;
    DrawBMP();
    const FreqScale s = scaleNow();
    if (spanRows()) {
        const std::vector<float> list = SpanDrawList(sp.SpDisplay2);
        // n is the list's size minus 2, so the list's last element is left out of the row.
        row = FreqRowLinear(list, static_cast<int32_t>(list.size()) - 2, s);
    } else {
        const int32_t n = static_cast<int32_t>(sp.DrawAmp2.size()) - 1;
        row = c.st.DrSet == FreqAxis::Log ? FreqRowLog(sp.DrawAmp2, sp.DrawLogX2, n, logBins(), s)
                                          : FreqRowLinear(sp.DrawAmp2, n, s);
    }
    return true;
}

void frmBscan::tellEngine() {
    auto& c = cs();
    const int32_t p = rows_.entering();
    c.sp.BottenScan = p;
    // The product is taken in 64 bits and capped at INT32_MAX before it is stored; position 0
    // leaves BottenTrace as it was.
    if (p > 0) c.sp.BottenTrace = static_cast<int32_t>(std::min<int64_t>(int64_t(p) * c.ct.TraceStep, INT32_MAX));
}

// The colour-scale labels beside the bar; with placeAll also the ticks and the labels' rows.
void frmBscan::legend(bool placeAll) {
    auto& c = cs();
    const FreqLegend g = FreqLegendTexts(c.st.YLinear != 0, c.st.ShowdBFS == kTrue, c.st.Offset_Log, c.st.PlotRange,
                                         c.st.Offset_Lin);
    // The legend texts can ask for Offset_Log to be reset; this happens before the scale factors
    // are set from the settings.
    if (g.clearsOffsetLog) c.st.Offset_Log = 0;
    scale_.DbFactor = DbFactorOf(c.st.PlotRange);
    scale_.LinFactor = LinFactorOf(c.st.Offset_Lin, c.ds.FullScale);
    lbldBB_->setText(QString::fromStdString(g.unit));
    lbldBB_->adjustSize();
    const double h = labelHeight();
    for (size_t k = 0; k < 5; ++k) {
        QLabel* l = lbldB_[k];
        const double left = layout_.legendTickX2 + 4;
        // Without placeAll each label keeps its current row and only its text and width change.
        const double top = placeAll ? layout_.legendY[k] - h / 2 : l->y();
        placeLabel(l, g.labels[k], left, top, labelWidth()(g.labels[k]));
        l->show();
    }
    // The unit caption sits just above the first value label, so it must be placed after the loop.
    lbldBB_->move(lbldB_[0]->x(), lbldB_[0]->y() - lbldBB_->height() - 1);
    lbldBB_->show();
}

void frmBscan::layoutKind() {
    // One horizontal tick per legend row, from legendTickX1 to legendTickX2.
    for (double y : layout_.legendY) ticks_.push_back({layout_.legendTickX1, y, layout_.legendTickX2, y, true});
    legend(true);
    DrawGrid();
}

void frmBscan::DrawGrid() {
    const auto& c = cs();
    FreqAxisInput in;
    in.logAxis = c.st.DrSet == FreqAxis::Log;
    in.spanMode = c.sp.SpanMode != 0;
    in.MaxFreq = c.sp.MaxFreq;
    in.BinWidth = c.sp.BinWidth;
    in.SpanStart = c.sp.SpanStart;
    in.SpanWidth = c.sp.SpanWidth;
    in.WView = c.st.WView;
    in.Sp_Samples = c.ds.Sp_Samples;
    const views::XAxis ax = FreqWaterfallAxis(layout_, in, labelWidth());
    showAxis(ax.labels, ax.ticks, ax.caption);
}

std::vector<std::string> frmBscan::readoutTexts(int32_t, float x) {
    const auto& c = cs();
    FreqReadoutInput in;
    in.logAxis = c.st.DrSet == FreqAxis::Log;
    in.spanMode = c.sp.SpanMode != 0;
    in.MaxFreq = c.sp.MaxFreq;
    in.BinWidth = c.sp.BinWidth;
    in.SpanStart = c.sp.SpanStart;
    in.SpanEnd = c.sp.SpanEnd;
    in.Sp_Samples = c.ds.Sp_Samples;
    return {FreqReadout(in, x, static_cast<float>(layout_.plotWidth))};
}

void frmBscan::ReDrawBscan() {
    // Nothing happens until the layout is usable. After that the bitmap is cleared and the rows
    // restart at position 0, and the engine is then told the new entering position.
    if (!layout_.usable()) return;
    legend(false);
    fillWhite(picOriginal_->image());
    picOriginal_->update();
    rows_.restart(0);
    showCounters();
    tellEngine();
    DrawBMP();
    DrawGrid();
}

// The rows shown keep their height and are stretched to the new width: from the top, or from
// the bottom while the plot fills from there. Rows beyond the new height are dropped.
void frmBscan::keepRows(const QImage& before, const RowCounters& was) {
    QImage& img = picOriginal_->image();
    const QImage old = before;
    fillWhite(img);
    int32_t kept = 0;
    bool fromBottom = was.fillingFromBottom();
    if (fromBottom) kept = was.ScanHeight;
    else if (was.ScanRows != 0) kept = std::min(was.TopScan, was.rows());
    // The clamp keeps the copy inside both the old and the new image heights.
    kept = std::clamp(kept, 0, std::min(old.height(), img.height()));
    if (kept == 0 || old.width() <= 0 || img.width() <= 0) {
        picOriginal_->update();
        return;
    }
    const RowStretcher widen(old.width(), img.width(), Stretch::Repeat);
    for (int32_t k = 0; k < kept; ++k) {
        // From the bottom, the last kept rows of the old image go to the last rows of the new one.
        const int32_t from = fromBottom ? old.height() - kept + k : k;
        const int32_t to = fromBottom ? img.height() - kept + k : k;
        widen(reinterpret_cast<const QRgb*>(old.constScanLine(from)), reinterpret_cast<QRgb*>(img.scanLine(to)));
    }
    picOriginal_->update();
}

// ---- the one window ----

frmBscan* freqWaterfall() { return instance().data(); }

// Opens or raises the window at the design size.
void ShowBscan() { views::showView(instance(), {kDesignWidth, kDesignHeight}); }

} // namespace tq::waterfall
