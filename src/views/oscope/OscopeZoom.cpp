#include "views/oscope/OscopeZoom.h"

#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "views/common/AxisMaths.h"
#include "views/common/InvertLines.h"
#include "views/common/ViewRoutines.h"

namespace tq::oscope {

namespace {
int whole(double v) { return static_cast<int>(views::PixelOf(v)); }
} // namespace

OscopeZoom::OscopeZoom(QWidget& w) {
    lblMyTm_ = views::NewViewLabel(&w);
    lbldB_ = views::NewViewLabel(&w);
    views::MarkTransient(lblMyTm_);   // the crosshair's readouts, shown while the button is held
    views::MarkTransient(lbldB_);
    imgZoom_ = new QLabel(&w);
    imgZoom_->setGeometry(4, 4, kHandleSize, kHandleSize);
    imgZoom_->setScaledContents(true);
    imgZoom_->hide();
}

void OscopeZoom::makeLines(views::PlotCanvas* plot) {
    crosshair_ = new views::InvertLines(plot, 2);
    band_ = new views::InvertLines(plot, 4);
}

void OscopeZoom::startWhole(int32_t samples) {
    ZoomFirst_ = 0;
    ZoomEnd_ = samples - 1;
    ZoomSamples_ = samples;
}

void OscopeZoom::placeReadouts(const Layout& l) {
    lblMyTm_->adjustSize();
    lblMyTm_->move(whole(kPlotLeft + l.GraphW - lblMyTm_->width()), kPlotTop - lblMyTm_->height());
    lbldB_->adjustSize();
    lbldB_->move(lblMyTm_->x() - lbldB_->width(), lblMyTm_->y());
}

// ---- crosshair and band ----

// The readouts over the plot's right corner: the time under the pointer and the amplitude of
// row y.
void OscopeZoom::showCrossReadouts(float t, float y, bool blank, const ZoomView& v) {
    const auto& c = cs();
    const Layout& l = v.layout;
    const float a = AmpAtRow(l.MidY, y, v.ampPerPix);
    lblMyTm_->setText(QString::fromStdString(CrossTimeText(t, v.timeUnit, blank)));
    lbldB_->setText(QString::fromStdString(CrossAmpText(AmpText(a, UnitShown(c.ds)), v.unitText)));
    lblMyTm_->adjustSize();
    lbldB_->adjustSize();
    lblMyTm_->move(whole(kPlotLeft + l.GraphW - lblMyTm_->width()), kPlotTop - lblMyTm_->height());
    lbldB_->move(lblMyTm_->x() - lbldB_->width() - 10, kPlotTop - lbldB_->height());
}

// The band from its left edge to column `right` (no width while right is not past the left),
// across the plot's height.
void OscopeZoom::setBand(float right, float GraphH) {
    const int l = whole(bandLeft_), r = std::max(l, whole(right)), h = whole(GraphH) - 1;
    band_->setLine(0, QLine(l, 0, r, 0));
    band_->setLine(1, QLine(l, h, r, h));
    band_->setLine(2, QLine(l, 0, l, h));
    band_->setLine(3, QLine(r, 0, r, h));
}

void OscopeZoom::mouseDown(Qt::MouseButton button, QPointF pos, const ZoomView& v) {
    const Layout& lay = v.layout;
    if (!lay.usable()) return;
    auto& c = cs();
    const float x = static_cast<float>(pos.x()), y = static_cast<float>(pos.y());
    const bool zoom = c.ws.TimeZoom == kTrue;
    if (button == Qt::RightButton && zoom) {
        BandStart_ = BandSample(ZoomSamples_, lay.GraphW, x);
        // The band ends where it starts until the pointer moves: a click zooms nothing.
        BandEnd_ = BandStart_;
        bandLeft_ = x;
        setBand(x, lay.GraphH);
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
    const float L = zoom ? v.shownEnd - c.ws.ZoomStart : v.WinSpan;
    const float t = TimeAt(L, lay.GraphW, x, c.ws.ZoomStart);
    if (zoom) BandStartTime_ = BandEndTime_ = BandTime(t);
    showCrossReadouts(t, y, true, v);
    lblMyTm_->show();
    lbldB_->show();
}

void OscopeZoom::mouseMove(Qt::MouseButtons buttons, QPointF pos, const ZoomView& v) {
    const Layout& lay = v.layout;
    if (!lay.usable()) return;
    auto& c = cs();
    const float x = static_cast<float>(pos.x()), y = static_cast<float>(pos.y());
    if (x < 0 || y < 0 || y > lay.GraphH || x > lay.GraphW) return;
    const bool zoom = c.ws.TimeZoom == kTrue;
    if (buttons == Qt::RightButton && zoom) {
        if (x > bandLeft_) setBand(x, lay.GraphH);
        BandEnd_ = BandSample(ZoomSamples_, lay.GraphW, x);
    }
    const float t = TimeAt(v.shownEnd - c.ws.ZoomStart, lay.GraphW, x, c.ws.ZoomStart);
    if (zoom && buttons == Qt::RightButton) BandEndTime_ = BandTime(t);
    if (c.ws.TimeCross != kTrue) return;
    crosshair_->setLine(0, QLine(whole(x), 0, whole(x), whole(lay.GraphH)));
    crosshair_->setLine(1, QLine(0, whole(y), whole(lay.GraphW), whole(y)));
    showCrossReadouts(t, y, false, v);
}

std::optional<ZoomEntry> OscopeZoom::mouseUp(Qt::MouseButton button, const Layout& l) {
    auto& c = cs();
    lbldB_->hide();
    lblMyTm_->hide();
    crosshair_->setLineVisible(0, false);
    crosshair_->setLineVisible(1, false);
    for (int i = 0; i < 4; ++i) band_->setLineVisible(i, false);
    std::optional<ZoomEntry> e;
    if (c.ws.TimeZoom == kTrue && button == Qt::RightButton && l.usable()) {
        e = CommitBand(ZoomFirst_, BandStart_, BandEnd_, c.ds.Sp_Samples, BandStartTime_, BandEndTime_);
        if (e) {
            history_.push_back(*e);
            restoreZoom(*e);
        }
    }
    c.ws.TimeCross = kFalse;
    return e;
}

// ---- the zoom history ----

// The window of a history entry on show: the band's times, the zoom start, the samples.
void OscopeZoom::restoreZoom(const ZoomEntry& e) {
    BandStartTime_ = e.startTime;
    BandEndTime_ = e.endTime;
    cs().ws.ZoomStart = e.startTime;
    ZoomFirst_ = e.first;
    ZoomEnd_ = e.end;
    ZoomSamples_ = e.end - e.first;
}

void OscopeZoom::ZoomIn(float shownEnd) {
    auto& c = cs();
    c.ws.TimeZoom = kTrue;
    if (history_.empty()) history_.push_back({0, c.ds.Sp_Samples - 1, c.ws.ZoomStart, shownEnd});
    c.ws.TimeCross = kTrue;
}

void OscopeZoom::ShowZoomIcon(const QImage& icon) {
    imgZoom_->setPixmap(QPixmap::fromImage(icon));
    imgZoom_->show();
    imgZoom_->raise();
}

std::optional<ZoomEntry> OscopeZoom::stepBack() {
    // Back to the first window: the whole trace as the unzoomed view draws it.
    if (history_.size() <= 2) {
        if (history_.size() == 2) history_.pop_back();
        return std::nullopt;
    }
    history_.pop_back();
    restoreZoom(history_.back());
    return history_.back();
}

std::optional<ZoomEntry> OscopeZoom::leaveHistory(int32_t samples) {
    if (history_.empty()) return std::nullopt;
    const ZoomEntry first = history_.front();
    restoreZoom(first);
    history_.clear();
    ZoomSamples_ = samples;
    return first;
}

void OscopeZoom::showWhole(int32_t samples) {
    auto& c = cs();
    // The whole trace, also for a data set of another length.
    startWhole(samples);
    c.ws.ZoomStart = 0;
    c.ws.TimeZoom = kFalse;
    imgZoom_->hide();
}

} // namespace tq::oscope
