#include "views/spectrum/SpectrumCrosshair.h"

#include <QLabel>
#include <vector>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "views/common/InvertLines.h"
#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpectrumMarkerSet.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::spectrum {

namespace {
int whole(double v) { return static_cast<int>(PixelOf(v)); }
constexpr double kReadoutGap = 6;          // pixels kept between the readouts and other labels
} // namespace

SpectrumCrosshair::SpectrumCrosshair(frmFFT_A& w, QLabel* lblMyFr) : w_(w), lblMyFr_(lblMyFr) {
    crosshair_ = new views::InvertLines(w.picFFT(), 2);
    lbldB_ = views::NewViewLabel(&w);
    // The readouts live while a button is held on the plot (or a marker is being placed).
    views::MarkTransient(lbldB_);
    views::MarkTransient(lblMyFr_);
}

CursorAxis SpectrumCrosshair::cursorAxis() const {
    const auto& c = cs();
    const Layout& layout = w_.layout();
    CursorAxis a;
    a.DrSet = c.st.DrSet;
    a.spanMode = c.sp.SpanMode == kTrue;
    a.MaxFreq = c.sp.MaxFreq;
    a.BinWidth = c.sp.BinWidth;
    a.SpanStart = c.sp.SpanStart;
    a.SpanEnd = c.sp.SpanEnd;
    a.Sp_Samples = c.ds.Sp_Samples;
    a.W = layout.PlotWidth;
    a.SW = w_.picFFT()->innerWidth();
    return a;
}

LevelAxis SpectrumCrosshair::levelAxis() const {
    const auto& c = cs();
    LevelAxis a;
    a.yLinear = c.st.YLinear == kTrue;
    a.dBFS = c.st.ShowdBFS == kTrue;
    a.Offset_Lin = c.st.Offset_Lin;
    a.Offset_Log = c.st.Offset_Log;
    a.PlotRange = c.st.PlotRange;
    a.H = w_.layout().PlotHeight;
    a.SH = w_.picFFT()->innerHeight();
    return a;
}

bool SpectrumCrosshair::CursorFreq() {
    const int32_t W = w_.layout().PlotWidth, H = w_.layout().PlotHeight;
    if (!OnPlot(MouseX_, MouseY_, W, H)) return false;
    const bool placing = cs().ws.MarkerMode == kTrue;
    const int x = whole(MouseX_), y = whole(placing ? w_.markerSet().snapY() : MouseY_);
    crosshair_->setLine(0, QLine(x, 0, x, H));
    crosshair_->setLine(1, QLine(0, y, W, y));
    crosshair_->setLineVisible(0, !placing);
    crosshair_->setLineVisible(1, !placing);
    cursor_ = spectrum::CursorFreq(cursorAxis(), MouseX_);
    return true;
}

void SpectrumCrosshair::takeReadout() {
    ReadoutHz_ = static_cast<float>(cursor_.hz);
    lblTime_ = CursorFreqNumber(cursor_);
}

void SpectrumCrosshair::ShowCursorReadout() {
    if (!CursorFreq()) return;
    const bool placing = cs().ws.MarkerMode == kTrue;
    // While a marker is placed the level is the one the point it snapped to reads.
    const std::string level = placing ? LevelReadoutText(levelAxis(), w_.markerSet().snapLevel(), true)
                                      : CursorLevelText(levelAxis(), MouseY_, false);
    takeReadout();
    lblMyFr_->setText(QString::fromStdString(CursorFreqText(cursor_)));
    lblMyFr_->adjustSize();
    lbldB_->setText(QString::fromStdString(level));
    lbldB_->adjustSize();
    // The level and the frequency side by side above the plot's right end, clear of the labels
    // standing there (the peak readout, the level line's value, the measurements).
    std::vector<LabelBox> taken;
    for (QLabel* l : w_.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l != lblMyFr_ && l != lbldB_ && l->isVisible() && !l->text().isEmpty())
            taken.push_back({double(l->x()), double(l->y()), double(l->width()), double(l->height())});
    const Layout& layout = w_.layout();
    const auto [left, top] =
        PlaceCursorReadouts(layout.picLeft + layout.picWidth, layout.picTop - lblMyFr_->height(),
                            lbldB_->width() + lblMyFr_->width(), lblMyFr_->height(), taken, kReadoutGap);
    lbldB_->move(whole(left), whole(top));
    lblMyFr_->move(lbldB_->x() + lbldB_->width(), lbldB_->y());
    lblMyFr_->show();
    lbldB_->show();
}

void SpectrumCrosshair::hideCrosshair() {
    crosshair_->setLineVisible(0, false);
    crosshair_->setLineVisible(1, false);
    lbldB_->hide();
    lblMyFr_->hide();
}

void SpectrumCrosshair::plotMouseDown(Qt::MouseButton button, QPointF pos) {
    auto& ws = cs().ws;
    if (!w_.layout().usable()) return;
    MouseX_ = static_cast<float>(pos.x());
    MouseY_ = static_cast<float>(pos.y());
    SpectrumMarkerSet& markers = w_.markerSet();
    if (ws.MarkersOn == kTrue) {
        markers.hideSelection();
        if (button == Qt::RightButton) {
            const QPoint at = w_.picFFT()->mapToGlobal(pos.toPoint() + QPoint(kPlotBorder, kPlotBorder));
            notices().PopupRequested(PopupMenu::Markers, at.x(), at.y());
            // The popup takes the button and its release: no crosshair or readout is shown,
            // for none would be taken away again.
            hideCrosshair();
            return;
        }
    }
    // A placement that meets the 20-marker cap ends placing mode and shows no readout.
    if (button == Qt::LeftButton && ws.MarkerMode == kTrue && !markers.placeMarker()) return;
    ShowCursorReadout();
}

void SpectrumCrosshair::plotMouseMove(Qt::MouseButtons buttons, QPointF pos) {
    auto& ws = cs().ws;
    if (!w_.layout().usable()) return;
    MouseX_ = static_cast<float>(pos.x());
    MouseY_ = static_cast<float>(pos.y());
    hideCrosshair();
    if (buttons == Qt::LeftButton) ShowCursorReadout();
    if (ws.MarkerMode != kTrue) return;
    SpectrumMarkerSet& markers = w_.markerSet();
    if (ws.MarkerCount >= kMaxMarkers) {
        ws.MarkerMode = kFalse;
        markers.enableScroll();
        return;
    }
    // The readouts follow the point the pending cross has just snapped to.
    markers.SnapMarker();
    ShowCursorReadout();
}

void SpectrumCrosshair::plotMouseUp() { hideCrosshair(); }

} // namespace tq::spectrum
