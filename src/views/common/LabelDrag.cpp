/*
 * Drags a label or a line control over a plot with the mouse and shows a 2-pixel XOR frame while
 * it moves. begin or beginLine reads the control's place into a CRect in screen pixels, keeps the
 * cursor's offset and grabs the mouse. move recomputes the rectangle through DragMove or
 * DragLineMove within the plot's limits and keeps the cursor inside the window. drop converts the
 * rectangle back, moves the control and ends the drag. The calls must run in that order, since
 * label_ marks a drag in progress.
 */
#include "views/common/LabelDrag.h"

#include <QCursor>
#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include "core/NumText.h"
#include "views/common/PlotCanvas.h"

namespace tq::views {

namespace {
// Unlike CRect's conversion, an out-of-range value saturates at the 32-bit ends instead of
// throwing.
int32_t whole(double v) {
    auto r = ToInt32(v);
    return r ? *r : (v < 0 ? INT32_MIN : INT32_MAX);
}

// A 2-pixel frame that inverts what lies beneath it.
class DragFrame : public QWidget {
public:
    explicit DragFrame(QWidget* parent) : QWidget(parent) {
        // Mouse events pass through the frame, so the window holding the grab keeps receiving
        // them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const int w = width(), h = height();
        // The side bars skip the top and bottom 2 pixels, so no corner is inverted twice, which
        // would cancel out.
        p.drawRect(0, 0, w, 2);
        p.drawRect(0, h - 2, w, 2);
        p.drawRect(0, 2, 2, h - 4);
        p.drawRect(w - 2, 2, 2, h - 4);
    }
};
} // namespace

namespace {
// The sideways move of a drag, kept between the plot's left and right edges.
void moveAcross(CRect& r, QPoint mouse, QPoint grab, const DragLimits& lim, double dragW) {
    const double x0 = lim.clientOrigin.x();
    // x1 is the plot's inner right edge in screen pixels, rounded half to even.
    const double x1 = RoundHalfEven(lim.plotInnerWidth + x0);
    // The left edge follows the mouse minus the grab offset and is then held at the plot's left
    // edge.
    if (r.left >= x0) r.left = whole(static_cast<double>(mouse.x()) - grab.x());
    if (x0 > r.left) r.left = whole(x0);
    if (r.right <= x1) r.right = whole(r.left + dragW);
    // Past the right edge, the right edge is pinned and the left edge set one drag width before
    // it.
    if (r.right > x1) {
        r.right = whole(x1);
        r.left = whole(x1 - dragW);
    }
}
} // namespace

void DragLineMove(CRect& r, QPoint mouse, QPoint grab, const DragLimits& lim) {
    const double dragW = static_cast<double>(r.right) - r.left;
    moveAcross(r, mouse, grab, lim, dragW);
    // A line always spans the plot's full height from the client origin down.
    r.top = whole(lim.clientOrigin.y());
    r.right = whole(r.left + dragW);
    r.bottom = whole(r.top + lim.plotOuterHeight);
}

void DragMove(CRect& r, QPoint mouse, QPoint grab, const DragLimits& lim) {
    const double dragW = static_cast<double>(r.right) - r.left;
    const double dragH = static_cast<double>(r.bottom) - r.top;
    moveAcross(r, mouse, grab, lim, dragW);
    const double y0 = lim.clientOrigin.y();
    const double yt = y0 + dragH / 2;
    // The top may not rise above half the label's height below the origin. The bottom stops half
    // its height, plus 2 pixels, short of the plot's outer height.
    const double yb = y0 + lim.plotOuterHeight - dragH / 2 - 2;
    double t = static_cast<double>(mouse.y()) - grab.y();
    if (yt > t) t = yt;
    r.top = whole(t);
    r.right = whole(r.left + dragW);
    r.bottom = whole(r.top + dragH);
    // An overshoot pins the bottom at yb and keeps the height by raising the top.
    if (t + dragH > yb) {
        r.bottom = whole(yb);
        r.top = whole(yb - dragH);
    }
}

LabelDragger::LabelDragger(QWidget* form, PlotCanvas* plot)
    : QObject(form), form_(form), plot_(plot) {}

LabelDragger::~LabelDragger() = default;

QPoint LabelDragger::origin() const { return form_->mapToGlobal(QPoint(0, 0)); }

void LabelDragger::begin(QLabel* label, QPoint cursor) {
    line_ = false;
    start(label, cursor);
}

void LabelDragger::beginLine(QWidget* line, QPoint cursor) {
    if (!line) return;
    line_ = true;
    // Resizing first makes the measured box carry the plot's height.
    line->resize(line->width(), plot_->height());   // the line as tall as the plot
    start(line, cursor);
}

void LabelDragger::start(QWidget* control, QPoint cursor) {
    if (!control) return;
    label_ = control;
    // Pixels are turned into twips at 15 per pixel, so the default factor of TwipsToScreen gives
    // back pixels offset by the window's screen origin.
    BoxControl box{control->x() * 15.0, control->y() * 15.0, control->width() * 15.0,
                   control->height() * 15.0};
    rect_.SetRectToCtrl(box);
    rect_.TwipsToScreen(origin());
    // The offset from the rectangle's corner keeps the control from jumping to the cursor as the
    // drag starts.
    grab_ = cursor - QPoint(rect_.left, rect_.top);
    if (!frame_) frame_ = new DragFrame(form_);
    placeFrame();
    frame_->show();
    frame_->raise();
    // The window grabs the mouse, so moves outside it still arrive until drop releases it.
    form_->grabMouse();
}

void LabelDragger::placeFrame() {
    if (!frame_ || !label_) return;
    // The rectangle lies off the control by the plot's place in the window: add it back.
    const QPoint o = origin();
    frame_->setGeometry(rect_.left - o.x() + plot_->x(), rect_.top - o.y() + plot_->y(),
                        label_->width(), label_->height());
}

void LabelDragger::move(QPoint cursor, Qt::MouseButtons buttons) {
    // A move counts only while the left button alone is held.
    if (!label_ || buttons != Qt::LeftButton) return;
    DragLimits lim{origin(), static_cast<double>(plot_->innerWidth()),
                   static_cast<double>(plot_->height())};
    if (line_) DragLineMove(rect_, cursor, grab_, lim);
    else DragMove(rect_, cursor, grab_, lim);
    placeFrame();
    // Keep the cursor inside the view window while the label is held.
    QRect screenRect(form_->mapToGlobal(QPoint(0, 0)), form_->size());
    if (!screenRect.contains(cursor)) {
        QPoint c(std::clamp(cursor.x(), screenRect.left(), screenRect.right()),
                 std::clamp(cursor.y(), screenRect.top(), screenRect.bottom()));
        QCursor::setPos(c);
    }
}

void LabelDragger::drop() {
    if (!label_) return;
    if (frame_) frame_->hide();
    // A copy is converted, so rect_ stays in screen pixels.
    CRect r = rect_;
    r.ScreenToTwips(origin());
    BoxControl box;
    r.SetCtrlToRect(box);
    // A line moves sideways only.
    label_->move(whole(box.Left / 15.0), line_ ? label_->y() : whole(box.Top / 15.0));
    form_->releaseMouse();
    // Clearing label_ ends the drag; later moves and drops return at once.
    label_ = nullptr;
}

} // namespace tq::views
