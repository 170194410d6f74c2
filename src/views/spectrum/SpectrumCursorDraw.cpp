// The Spectrum window's tools over its plot: the level line with its value label, and the
// crosshair with the frequency and level readouts while a mouse button is held on the plot.
// The plot's mouse events also drive the markers (SpectrumMarkerDraw.cpp).
#include <QLabel>
#include <QScrollBar>
#include <vector>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "views/common/InvertLines.h"
#include "views/common/OverlayShapes.h"
#include "views/common/ViewRoutines.h"
#include "views/spectrum/frmFFT_A.h"

namespace tq::spectrum {

namespace {
int whole(double v) { return static_cast<int>(PixelOf(v)); }
constexpr QRgb kLevelColor = 0xFF0000;   // red
constexpr double kReadoutGap = 6;          // pixels kept between the readouts and other labels
} // namespace

void frmFFT_A::makeTools() {
    overlay_ = new views::OverlayShapes(picFFT_);
    lnTest_ = overlay_->addLine(kLevelColor, true);
    const QRgb inv = views::rgbOfColorText(cs().ws.InvColor);
    for (size_t i = 0; i <= kMaxMarkers; ++i) {
        lnCL_[i] = overlay_->addLine(inv);
        lnCR_[i] = overlay_->addLine(inv);
    }
    for (size_t i = 0; i <= kMaxMarkers; ++i) SelM_[i] = overlay_->addCircle(inv);
    crosshair_ = new views::InvertLines(picFFT_, 2);
    for (QLabel*& l : lblMC_) {
        l = views::NewViewLabel(picFFT_);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    lbldbS_ = views::NewViewLabel(this);
    lblDb_s_ = views::NewViewLabel(this);
    lblDb_s_->setText(QStringLiteral("dB"));
    lblDb_s_->adjustSize();
    lbldB_ = views::NewViewLabel(this);
    // The readouts live while a button is held on the plot (or a marker is being placed).
    views::MarkTransient(lbldB_);
    views::MarkTransient(lblMyFr_);
    picFFT_->setMouseTracking(true);
    picFFT_->installEventFilter(this);
}

// ---- level line ----

void frmFFT_A::VisaDb() {
    const auto& c = cs();
    LevelY_ = LevelRow(c.ws.LevelDb, c.st.ShowdBFS == kTrue, c.st.Offset_Log, c.st.PlotRange, layout_.PlotHeight);
    const int y = whole(LevelY_);
    overlay_->setLine(lnTest_, QLine(0, y, layout_.PlotWidth, y));
    overlay_->setShapeVisible(lnTest_, true);
    const LevelLabels l = PlaceLevelLabels(c.ws.LevelDb, LevelY_, layout_.picLeft, layout_.picTop, layout_.picWidth,
                                           labelHeight(), outerSize().width(), labelWidth());
    lbldbS_->setText(QString::fromStdString(l.text));
    lbldbS_->adjustSize();
    lbldbS_->move(whole(l.left), whole(l.top));
    lbldbS_->show();
    // The unit under the value only while the value alone fits.
    if (l.unitBelow) lblDb_s_->move(whole(l.unitLeft), whole(l.unitTop));
    lblDb_s_->setVisible(l.unitBelow);
}

void frmFFT_A::HideLevel() {
    overlay_->setShapeVisible(lnTest_, false);
    lbldbS_->hide();
    lblDb_s_->hide();
}

// ---- crosshair and readouts ----

CursorAxis frmFFT_A::cursorAxis() const {
    const auto& c = cs();
    CursorAxis a;
    a.DrSet = c.st.DrSet;
    a.spanMode = c.sp.SpanMode == kTrue;
    a.MaxFreq = c.sp.MaxFreq;
    a.BinWidth = c.sp.BinWidth;
    a.SpanStart = c.sp.SpanStart;
    a.SpanEnd = c.sp.SpanEnd;
    a.Sp_Samples = c.ds.Sp_Samples;
    a.W = layout_.PlotWidth;
    a.SW = picFFT_->innerWidth();
    return a;
}

LevelAxis frmFFT_A::levelAxis() const {
    const auto& c = cs();
    LevelAxis a;
    a.yLinear = c.st.YLinear == kTrue;
    a.dBFS = c.st.ShowdBFS == kTrue;
    a.Offset_Lin = c.st.Offset_Lin;
    a.Offset_Log = c.st.Offset_Log;
    a.PlotRange = c.st.PlotRange;
    a.H = layout_.PlotHeight;
    a.SH = picFFT_->innerHeight();
    return a;
}

// The frequency under the mouse and the crosshair lines (hidden while a marker is placed,
// when they stand on the snapped point). False, with nothing moved, off the plot.
bool frmFFT_A::CursorFreq() {
    const int32_t W = layout_.PlotWidth, H = layout_.PlotHeight;
    if (!OnPlot(MouseX_, MouseY_, W, H)) return false;
    const bool placing = cs().ws.MarkerMode == kTrue;
    const int x = whole(MouseX_), y = whole(placing ? SnapY_ : MouseY_);
    crosshair_->setLine(0, QLine(x, 0, x, H));
    crosshair_->setLine(1, QLine(0, y, W, y));
    crosshair_->setLineVisible(0, !placing);
    crosshair_->setLineVisible(1, !placing);
    cursor_ = spectrum::CursorFreq(cursorAxis(), MouseX_);
    return true;
}

void frmFFT_A::ShowCursorReadout() {
    if (!CursorFreq()) return;
    const bool placing = cs().ws.MarkerMode == kTrue;
    // While a marker is placed the level is the one the point it snapped to reads.
    const std::string level = placing ? LevelReadoutText(levelAxis(), SnapLevel_, true)
                                      : CursorLevelText(levelAxis(), MouseY_, false);
    ReadoutHz_ = static_cast<float>(cursor_.hz);
    lblTime_ = CursorFreqNumber(cursor_);
    lblMyFr_->setText(QString::fromStdString(CursorFreqText(cursor_)));
    lblMyFr_->adjustSize();
    lbldB_->setText(QString::fromStdString(level));
    lbldB_->adjustSize();
    // The level and the frequency side by side above the plot's right end, clear of the labels
    // standing there (the peak readout, the level line's value, the measurements).
    std::vector<LabelBox> taken;
    for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l != lblMyFr_ && l != lbldB_ && l->isVisible() && !l->text().isEmpty())
            taken.push_back({double(l->x()), double(l->y()), double(l->width()), double(l->height())});
    const auto [left, top] =
        PlaceCursorReadouts(layout_.picLeft + layout_.picWidth, layout_.picTop - lblMyFr_->height(),
                            lbldB_->width() + lblMyFr_->width(), lblMyFr_->height(), taken, kReadoutGap);
    lbldB_->move(whole(left), whole(top));
    lblMyFr_->move(lbldB_->x() + lbldB_->width(), lbldB_->y());
    lblMyFr_->show();
    lbldB_->show();
}

void frmFFT_A::hideCrosshair() {
    crosshair_->setLineVisible(0, false);
    crosshair_->setLineVisible(1, false);
    lbldB_->hide();
    lblMyFr_->hide();
}

void frmFFT_A::plotMouseDown(Qt::MouseButton button, QPointF pos) {
    auto& ws = cs().ws;
    if (!layout_.usable()) return;
    MouseX_ = static_cast<float>(pos.x());
    MouseY_ = static_cast<float>(pos.y());
    if (ws.MarkersOn == kTrue) {
        for (size_t i = 0; i <= kMaxMarkers; ++i) overlay_->setShapeVisible(SelM_[i], false);
        if (button == Qt::RightButton) {
            const QPoint at = picFFT_->mapToGlobal(pos.toPoint() + QPoint(kPlotBorder, kPlotBorder));
            notices().PopupRequested(PopupMenu::Markers, at.x(), at.y());
            // The popup takes the button and its release: no crosshair or readout is shown,
            // for none would be taken away again.
            hideCrosshair();
            return;
        }
    }
    // A placement that meets the 20-marker cap ends placing mode and shows no readout.
    if (button == Qt::LeftButton && ws.MarkerMode == kTrue && !placeMarker()) return;
    ShowCursorReadout();
}

void frmFFT_A::plotMouseMove(Qt::MouseButtons buttons, QPointF pos) {
    auto& ws = cs().ws;
    if (!layout_.usable()) return;
    MouseX_ = static_cast<float>(pos.x());
    MouseY_ = static_cast<float>(pos.y());
    hideCrosshair();
    if (buttons == Qt::LeftButton) ShowCursorReadout();
    if (ws.MarkerMode != kTrue) return;
    if (ws.MarkerCount >= kMaxMarkers) {
        ws.MarkerMode = kFalse;
        enableScroll();
        return;
    }
    // The readouts follow the point the pending cross has just snapped to.
    SnapMarker();
    ShowCursorReadout();
}

void frmFFT_A::plotMouseUp() { hideCrosshair(); }

} // namespace tq::spectrum
