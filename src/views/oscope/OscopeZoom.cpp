#include "views/oscope/OscopeZoom.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/NumText.h"
#include "views/common/AxisMaths.h"
#include "views/common/InvertLines.h"
#include "views/common/ViewRoutines.h"
#include "views/oscope/OscopeWindow.h"

namespace tq::oscope {

namespace {
int whole(double v) { return static_cast<int>(views::PixelOf(v)); }

// The status bar's time range of the window on show.
void tellTimeRange(const std::string& range) { notices().TimeRangeShown(range); }
} // namespace

OscopeZoom::OscopeZoom(frmTime& w) : w_(w) {
    lblMyTm_ = views::NewViewLabel(&w);
    lbldB_ = views::NewViewLabel(&w);
    views::MarkTransient(lblMyTm_);   // the crosshair's readouts, shown while the button is held
    views::MarkTransient(lbldB_);
    imgZoom_ = new QLabel(&w);
    imgZoom_->setGeometry(4, 4, kHandleSize, kHandleSize);
    imgZoom_->setScaledContents(true);
    imgZoom_->hide();
}

void OscopeZoom::makeLines() {
    crosshair_ = new views::InvertLines(w_.picGraph(), 2);
    band_ = new views::InvertLines(w_.picGraph(), 4);
}

void OscopeZoom::startWhole(int32_t samples) {
    ZoomFirst_ = 0;
    ZoomEnd_ = samples - 1;
    ZoomSamples_ = samples;
}

void OscopeZoom::placeReadouts() {
    const Layout& l = w_.layout();
    lblMyTm_->adjustSize();
    lblMyTm_->move(whole(kPlotLeft + l.GraphW - lblMyTm_->width()), kPlotTop - lblMyTm_->height());
    lbldB_->adjustSize();
    lbldB_->move(lblMyTm_->x() - lbldB_->width(), lblMyTm_->y());
}

// ---- crosshair and band ----

// The end time of the window on show, as its right-hand time label reads.
float OscopeZoom::shownEnd() const { return static_cast<float>(Val(w_.lblX(10)->text().toStdString())); }

// The readouts over the plot's right corner: the time under the pointer and the amplitude of
// row y.
void OscopeZoom::showCrossReadouts(float t, float y, bool blank) {
    const auto& c = cs();
    const Layout& l = w_.layout();
    const float a = AmpAtRow(l.MidY, y, w_.ampPerPix());
    lblMyTm_->setText(QString::fromStdString(CrossTimeText(t, w_.timeAxis().unit.unit, blank)));
    lbldB_->setText(QString::fromStdString(CrossAmpText(AmpText(a, c.st.ShowVertical), w_.lblText())));
    lblMyTm_->adjustSize();
    lbldB_->adjustSize();
    lblMyTm_->move(whole(kPlotLeft + l.GraphW - lblMyTm_->width()), kPlotTop - lblMyTm_->height());
    lbldB_->move(lblMyTm_->x() - lbldB_->width() - 10, kPlotTop - lbldB_->height());
}

// The band from its left edge to column `right` (no width while right is not past the left),
// across the plot's height.
void OscopeZoom::setBand(float right) {
    const int l = whole(bandLeft_), r = std::max(l, whole(right)), h = whole(w_.layout().GraphH) - 1;
    band_->setLine(0, QLine(l, 0, r, 0));
    band_->setLine(1, QLine(l, h, r, h));
    band_->setLine(2, QLine(l, 0, l, h));
    band_->setLine(3, QLine(r, 0, r, h));
}

void OscopeZoom::mouseDown(Qt::MouseButton button, QPointF pos) {
    const Layout& lay = w_.layout();
    if (!lay.usable()) return;
    auto& c = cs();
    const float x = static_cast<float>(pos.x()), y = static_cast<float>(pos.y());
    const bool zoom = c.ws.TimeZoom == kTrue;
    if (button == Qt::RightButton && zoom) {
        BandStart_ = BandSample(ZoomSamples_, lay.GraphW, x);
        // The band ends where it starts until the pointer moves: a click zooms nothing.
        BandEnd_ = BandStart_;
        bandLeft_ = x;
        setBand(x);
        for (int i = 0; i < 4; ++i) band_->setLineVisible(i, true);
    }
    if (button == Qt::LeftButton) {
        c.ws.TimeCross = kTrue;
        crosshair_->setLine(0, QLine(whole(x), 0, whole(x), whole(lay.GraphH)));
        crosshair_->setLine(1, QLine(0, whole(y), whole(lay.GraphW), whole(y)));
        crosshair_->setLineVisible(0, true);
        crosshair_->setLineVisible(1, true);
    }
    // In zoom mode the window's length is read from its right-hand label, as a move reads it.
    const float L = zoom ? shownEnd() - c.ws.ZoomStart : w_.timeAxis().WinSpan;
    const float t = TimeAt(L, lay.GraphW, x, c.ws.ZoomStart);
    if (zoom) BandStartTime_ = BandEndTime_ = BandTime(t);
    showCrossReadouts(t, y, true);
    lblMyTm_->show();
    lbldB_->show();
}

void OscopeZoom::mouseMove(Qt::MouseButtons buttons, QPointF pos) {
    const Layout& lay = w_.layout();
    if (!lay.usable()) return;
    auto& c = cs();
    const float x = static_cast<float>(pos.x()), y = static_cast<float>(pos.y());
    if (x < 0 || y < 0 || y > lay.GraphH || x > lay.GraphW) return;
    const bool zoom = c.ws.TimeZoom == kTrue;
    if (buttons == Qt::RightButton && zoom) {
        if (x > bandLeft_) setBand(x);
        BandEnd_ = BandSample(ZoomSamples_, lay.GraphW, x);
    }
    const float t = TimeAt(shownEnd() - c.ws.ZoomStart, lay.GraphW, x, c.ws.ZoomStart);
    if (zoom && buttons == Qt::RightButton) BandEndTime_ = BandTime(t);
    if (c.ws.TimeCross != kTrue) return;
    crosshair_->setLine(0, QLine(whole(x), 0, whole(x), whole(lay.GraphH)));
    crosshair_->setLine(1, QLine(0, whole(y), whole(lay.GraphW), whole(y)));
    showCrossReadouts(t, y, false);
}

void OscopeZoom::mouseUp(Qt::MouseButton button) {
    auto& c = cs();
    lbldB_->hide();
    lblMyTm_->hide();
    crosshair_->setLineVisible(0, false);
    crosshair_->setLineVisible(1, false);
    for (int i = 0; i < 4; ++i) band_->setLineVisible(i, false);
    if (c.ws.TimeZoom == kTrue && button == Qt::RightButton && w_.layout().usable()) {
        const auto e = CommitBand(ZoomFirst_, BandStart_, BandEnd_, c.ds.Sp_Samples, BandStartTime_, BandEndTime_);
        if (e) {
            history_.push_back(*e);
            restoreZoom(*e);
            if (c.ws.OscRefOn == kTrue) w_.cutRefsToZoom(e->startTime, e->endTime);
            w_.Draw();
            if (c.ws.CursorOn == kTrue) w_.KursorUpdate();
        }
    }
    c.ws.TimeCross = kFalse;
}

// ---- the zoom history ----

// Shows the window of a history entry (the band's times, the axis, the samples).
void OscopeZoom::restoreZoom(const ZoomEntry& e) {
    auto& c = cs();
    BandStartTime_ = e.startTime;
    BandEndTime_ = e.endTime;
    c.ws.ZoomStart = e.startTime;
    w_.showZoomAxis(e.startTime, e.endTime);
    tellTimeRange(c.ws.TimeRange);
    ZoomFirst_ = e.first;
    ZoomEnd_ = e.end;
    ZoomSamples_ = e.end - e.first;
}

void OscopeZoom::ZoomIn() {
    auto& c = cs();
    c.ws.TimeZoom = kTrue;
    if (history_.empty()) history_.push_back({0, c.ds.Sp_Samples - 1, c.ws.ZoomStart, shownEnd()});
    c.ws.TimeCross = kTrue;
}

void OscopeZoom::ShowZoomIcon(const QImage& icon) {
    imgZoom_->setPixmap(QPixmap::fromImage(icon));
    imgZoom_->show();
    imgZoom_->raise();
}

void OscopeZoom::ZoomBack() {
    auto& c = cs();
    // Back to the first window: the whole trace as the unzoomed view draws it.
    if (history_.size() <= 2) {
        if (history_.size() == 2) history_.pop_back();
        NoZoom();
        c.ws.TimeZoom = kFalse;
        w_.CountTime();
        tellTimeRange(c.ws.TimeRange);
        return;
    }
    history_.pop_back();
    const ZoomEntry e = history_.back();
    restoreZoom(e);
    w_.dec_.XStep = static_cast<float>(SafeDiv(w_.layout().GraphW, ZoomSamples_));
    w_.YPix_ = YPixOf(w_.layout().GraphH, c.ds.VertRange);
    if (c.ws.OscRefOn == kTrue) w_.cutRefsToZoom(e.startTime, e.endTime);
    w_.Draw();
    if (c.ws.CursorOn == kTrue) w_.KursorUpdate();
}

void OscopeZoom::NoZoom() {
    auto& c = cs();
    if (!history_.empty()) {
        const ZoomEntry first = history_.front();
        restoreZoom(first);
        history_.clear();
        ZoomSamples_ = c.ds.Sp_Samples;
        w_.decimate(ZoomSamples_);
        if (c.ws.OscRefOn == kTrue) {
            w_.CreateRef();
            w_.GridLines();
        }
        c.ws.TimeZoom = kFalse;
        if (c.ws.OscRefOn == kTrue) w_.cutRefsToZoom(first.startTime, first.endTime);
        w_.Draw();
    }
    // The whole trace, also for a data set of another length.
    ZoomFirst_ = 0;
    ZoomEnd_ = c.ds.Sp_Samples - 1;
    ZoomSamples_ = c.ds.Sp_Samples;
    c.ws.ZoomStart = 0;
    c.ws.TimeZoom = kFalse;
    imgZoom_->hide();
    if (w_.HS()->maximum() > 1) w_.HS()->setEnabled(true);
    notices().OscopeUnzoomed(false);
    if (c.ws.CursorOn == kTrue) w_.KursorUpdate();
}

} // namespace tq::oscope
