#include "views/spectrum/SpectrumMarkerSet.h"

#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "views/common/InvertLines.h"
#include "views/common/OverlayShapes.h"
#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpanSetup.h"
#include "views/spectrum/MarkerListDialog.h"
#include "views/spectrum/SpectrumCrosshair.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::spectrum {

namespace {
int whole(double v) { return static_cast<int>(PixelOf(v)); }
QRgb curveColor() { return views::rgbOfColorText(cs().st.FFT_LineColor); }
int64_t wholeOf(double v) { return std::isfinite(v) ? static_cast<int64_t>(Fix(std::clamp(v, -1e15, 1e15))) : 0; }
} // namespace

SpectrumMarkerSet::SpectrumMarkerSet(frmFFT_A& w, views::OverlayShapes* overlay) : w_(w), overlay_(overlay) {
    const QRgb inv = views::rgbOfColorText(cs().ws.InvColor);
    for (size_t i = 0; i <= kMaxMarkers; ++i) {
        lnCL_[i] = overlay_->addLine(inv);
        lnCR_[i] = overlay_->addLine(inv);
    }
    for (size_t i = 0; i <= kMaxMarkers; ++i) SelM_[i] = overlay_->addCircle(inv);
    for (QLabel*& l : lblMC_) {
        l = views::NewViewLabel(w.picFFT());
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void SpectrumMarkerSet::setColor(QRgb c) {
    for (QLabel* l : lblMC_) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor::fromRgb(c));
        l->setPalette(p);
    }
    for (int i = 0; i <= kMaxMarkers; ++i)
        for (int shape : {lnCL_[size_t(i)], lnCR_[size_t(i)], SelM_[size_t(i)]}) overlay_->setColor(shape, c);
}

void SpectrumMarkerSet::hideSelection() {
    for (size_t i = 0; i <= kMaxMarkers; ++i) overlay_->setShapeVisible(SelM_[i], false);
}

void SpectrumMarkerSet::drawCross(int i, int32_t x, int32_t y) {
    overlay_->setLine(lnCL_[size_t(i)], QLine(x - 4, y + 4, x + 4, y - 4));
    overlay_->setLine(lnCR_[size_t(i)], QLine(x - 4, y - 4, x + 4, y + 4));
    overlay_->setShapeVisible(lnCL_[size_t(i)], true);
    overlay_->setShapeVisible(lnCR_[size_t(i)], true);
}

void SpectrumMarkerSet::hideCross(int i) {
    if (i < 0 || i > kMaxMarkers) return;
    overlay_->setShapeVisible(lnCL_[size_t(i)], false);
    overlay_->setShapeVisible(lnCR_[size_t(i)], false);
    lblMC_[size_t(i)]->hide();
}

void SpectrumMarkerSet::enableScroll() { w_.HS()->setEnabled(w_.HS()->maximum() > 0); }

// A marker reads the curve shown where it stands: on the linear frequency axis with a dB scale
// the curve's point that holds the marker's bin, in the span the point drawn at its column,
// elsewhere (a percent scale, the logarithmic axis) the topmost pixel of the curve's colour in
// its column. The pending cross, the placing click and every later re-placing read it so, so
// a marker keeps its level whatever happens to the other markers.
std::optional<SpectrumMarkerSet::MarkerSpot> SpectrumMarkerSet::markerSpot(int32_t x, double hz) const {
    const auto& c = cs();
    const int32_t W = w_.layout().PlotWidth, H = w_.layout().PlotHeight;
    if (c.st.YLinear == kTrue || (c.st.DrSet == FreqAxis::Log && c.sp.SpanMode != kTrue)) {
        const std::optional<int32_t> y = CurveRow(w_.picFFT()->image(), x, H, curveColor());
        if (!y) return std::nullopt;
        return MarkerSpot{*y, RowLevel(w_.cursorTool().levelAxis(), *y)};
    }
    const DbScale db{c.st.ShowdBFS == kTrue, c.sp.PeakdB, c.st.Offset_Log, c.st.PlotRange, H};
    const std::optional<MarkerLevel> m = c.sp.SpanMode == kTrue
                                             ? LevelInSpan(x, c.sp.SpanDrawAmp, c.sp.SpanDrawCount, W, db)
                                             : LevelAtBin(hz, c.sp.BinWidth, c.sp.DrawStep, c.sp.DrawAmp, db);
    if (!m) return std::nullopt;
    return MarkerSpot{m->y, wholeOf(m->level)};
}

// Puts the pending cross (index MarkerCount) on the curve at the mouse's column. A column off
// the plot or without the curve, or the curve on the top row, changes nothing.
bool SpectrumMarkerSet::SnapMarker() {
    try {
        const auto& ws = cs().ws;
        const SpectrumCrosshair& cursor = w_.cursorTool();
        const int32_t x = whole(cursor.mouseX());
        if (x < 0 || x > w_.layout().PlotWidth) return false;
        // The frequency as the marker keeps it once placed.
        const float hz = static_cast<float>(spectrum::CursorFreq(cursor.cursorAxis(), cursor.mouseX()).hz);
        const std::optional<MarkerSpot> spot = markerSpot(x, hz);
        if (!spot || spot->y <= 0 || spot->y > w_.layout().PlotHeight) return false;
        const int32_t row = spot->y;
        snapped_ = true;
        SnapY_ = static_cast<float>(row);
        SnapYInt_ = row;
        SnapLevel_ = spot->level;
        const int i = std::clamp<int32_t>(ws.MarkerCount, 0, kMaxMarkers);
        drawCross(i, x, row);
        QLabel* n = lblMC_[size_t(i)];
        n->setText(QString::number(i + 1));
        n->adjustSize();
        n->move(kPlotBorder + x + 4 + n->width(), kPlotBorder + row - 4 - n->height());
        n->show();
        overlay_->setBox(SelM_[size_t(i)], QRect(x - 7, row - 7, 14, 14));
        if (ws.SelMarker >= 1 && ws.SelMarker <= kMaxMarkers + 1)
            overlay_->setShapeVisible(SelM_[size_t(ws.SelMarker - 1)], true);
        return true;
    } catch (const std::exception&) {   // no place for the cross: it is not pinned
        return false;
    }
}

// A left click in placing mode: the pending cross becomes the next marker when it sits on
// the curve. False when the click met the 20-marker cap (placing mode ends, no readout).
bool SpectrumMarkerSet::placeMarker() {
    auto& c = cs();
    auto& ws = c.ws;
    SpectrumCrosshair& cursor = w_.cursorTool();
    w_.HS()->setEnabled(false);
    // Off the plot there is no frequency to keep.
    if (!cursor.CursorFreq()) return true;
    const bool found = SnapMarker();
    for (int i = 0; i <= std::min<int32_t>(ws.MarkerCount, kMaxMarkers); ++i)
        overlay_->setShapeVisible(SelM_[size_t(i)], false);
    if (!found) return true;
    if (ws.MarkerCount >= kMaxMarkers) {
        ws.MarkerMode = kFalse;
        hideCross(kMaxMarkers);
        enableScroll();
        return false;
    }
    const int i = ws.MarkerCount;
    const int32_t x = whole(cursor.mouseX());
    QLabel* n = lblMC_[size_t(i)];
    n->move(kPlotBorder + x + 4, kPlotBorder + whole(SnapY_ - 4) - n->height());

    // The row of the list: the frequency as the readout shows it and the level the marker
    // reads on the curve, the same level every later re-placing finds.
    cursor.takeReadout();
    MarkerEntry e;
    e.hz = Val(cursor.readoutNumber()) * UnitFactor(cursor.cursor().unit);
    e.levelText = NumText(SnapLevel_);
    e.x = x;
    e.y = SnapYInt_;
    ws.FrUnit = "( " + cursor.cursor().unit + " )";
    if (dlgMarkers* l = markerList()) {
        l->AddPlaced(e, e.levelText);
        l->activateWindow();
    }
    const bool byFreq = PositionIsFrequency(c.st.DrSet, c.sp.SpanMode == kTrue);
    if (ws.MarkerPos.size() < size_t(i) + 1) ws.MarkerPos.resize(size_t(i) + 1, 0.0);
    ws.MarkerPos[size_t(i)] = MarkerPosition(byFreq, cursor.readoutHz(), cursor.mouseX(), w_.layout().PlotWidth);
    ws.MarkerCount = i + 1;
    if (ws.MarkerCount <= kMaxMarkers) lblMC_[size_t(ws.MarkerCount)]->hide();
    cursor.lines()->setLineVisible(0, false);
    cursor.lines()->setLineVisible(1, false);
    return true;
}

void SpectrumMarkerSet::NyttPosY() {
    auto& c = cs();
    if (c.ws.MarkersFixed == kTrue) return;
    for (int i = 0; i <= kMaxMarkers; ++i) hideCross(i);
    dlgMarkers* l = markerList();
    const bool byFreq = PositionIsFrequency(c.st.DrSet, c.sp.SpanMode == kTrue);
    const int32_t W = w_.layout().PlotWidth;
    const int n = std::min<int>({c.ws.MarkerCount, static_cast<int>(c.ws.MarkerPos.size()), kMaxMarkers});
    for (int i = 0; i < n; ++i) {
        MarkerEntry* e = l && size_t(i) < l->table().size() ? &l->table()[size_t(i)] : nullptr;
        const double P = c.ws.MarkerPos[size_t(i)];
        // A marker whose place lies beyond the range shown, or where the curve has no point,
        // is not drawn; it comes back when a later curve has it.
        // Frequencies map onto the drawing area as the curve and the readout do.
        const std::optional<int32_t> x = MarkerColumn(P, byFreq, byFreq ? w_.picFFT()->innerWidth() : W, c.sp.MaxFreq);
        const std::optional<MarkerSpot> spot = x ? markerSpot(*x, P) : std::nullopt;
        if (!spot) {
            if (e) e->shown = false;
            continue;
        }
        const int32_t y = spot->y;
        if (e) {
            e->levelText = NumText(spot->level);
            e->x = *x;
            e->y = y;
            e->shown = true;
        }
        drawCross(i, *x, y);
        QLabel* num = lblMC_[size_t(i)];
        num->setText(QString::number(i + 1));
        num->adjustSize();
        num->move(kPlotBorder + *x + 4, kPlotBorder + y - 4 - num->height());
        num->show();
        overlay_->setBox(SelM_[size_t(i)], QRect(*x - 7, y - 7, 14, 14));
    }
    if (l) l->UpdateList();
}

// The crosses where the list last put them (the markers are fixed and do not follow the curve).
void SpectrumMarkerSet::redrawMarkersFromList() {
    for (int i = 0; i <= kMaxMarkers; ++i) hideCross(i);
    dlgMarkers* l = markerList();
    if (!l) return;
    const auto& t = l->table();
    for (size_t i = 0; i < t.size() && i <= kMaxMarkers; ++i) {
        if (!t[i].shown) continue;
        drawCross(int(i), t[i].x, t[i].y);
        QLabel* num = lblMC_[i];
        num->setText(QString::number(i + 1));
        num->adjustSize();
        num->move(kPlotBorder + t[i].x + 4, kPlotBorder + t[i].y - 4 - num->height());
        num->show();
        overlay_->setBox(SelM_[i], QRect(t[i].x - 7, t[i].y - 7, 14, 14));
    }
}

void SpectrumMarkerSet::MarkerModeOn() {
    cs().ws.MarkerMode = kTrue;
    w_.HS()->setEnabled(false);
}

void SpectrumMarkerSet::LeavePlacing() {
    auto& ws = cs().ws;
    ws.MarkerMode = kFalse;
    hideCross(ws.MarkerCount);
    enableScroll();
}

void SpectrumMarkerSet::ExitMarkerMode() {
    LeavePlacing();
    if (cs().ws.MarkerCount <= 0) NoMarkers(&w_);
}

void SpectrumMarkerSet::DeleteMarker() {
    auto& ws = cs().ws;
    try {
        const int s = ws.SelMarker;
        LeavePlacing();
        if (s < 1 || s > ws.MarkerCount) return;
        hideCross(s - 1);
        ws.MarkerCount -= 1;
        if (dlgMarkers* l = markerList()) {
            auto& t = l->table();
            if (size_t(s - 1) < t.size()) t.erase(t.begin() + (s - 1));
            l->UpdateList();
        }
        for (size_t i = 0; i <= kMaxMarkers; ++i) overlay_->setShapeVisible(SelM_[i], false);
        if (size_t(s - 1) < ws.MarkerPos.size()) ws.MarkerPos.erase(ws.MarkerPos.begin() + (s - 1));
        ws.MarkerPos.resize(size_t(ws.MarkerCount) + 1, 0.0);
        ws.MarkerPos.back() = 0.0;
        // Fixed markers keep their places; the crosses follow their rows.
        if (cs().ws.MarkersFixed == kTrue) redrawMarkersFromList();
        else NyttPosY();
        ws.SelMarker = 0;
        if (ws.MarkerCount < 1) NoMarkers(&w_);
    } catch (const std::exception&) {   // the list keeps the markers deleted so far
    }
}

void SpectrumMarkerSet::ClearMarkers() {
    for (int i = 0; i <= kMaxMarkers; ++i) {
        hideCross(i);
        overlay_->setShapeVisible(SelM_[size_t(i)], false);
        overlay_->setBox(SelM_[size_t(i)], QRect(-20, overlay_->box(SelM_[size_t(i)]).top(), 14, 14));
    }
    lblMC_[kMaxMarkers + 1]->hide();
    enableScroll();
}

void SpectrumMarkerSet::ShowSelMarker() {
    const int sel = cs().ws.SelMarker;
    for (size_t i = 0; i <= kMaxMarkers; ++i) overlay_->setShapeVisible(SelM_[i], false);
    if (sel >= 1 && sel <= kMaxMarkers + 1) overlay_->setShapeVisible(SelM_[size_t(sel - 1)], true);
}

} // namespace tq::spectrum
