/*
 * Base of the view windows. It hosts itself in the MDI area or as a top-level window, and turns
 * Qt's show, resize, activation and close events into the Form_Load, Form_Resize, Form_Activate
 * and Form_Unload hooks. It routes the plot's mouse events to plotMouseEvent and presses on screen
 * texts to a LabelDragger. watchPlot needs plot() to return the canvas already made.
 */
#include "views/common/ViewWindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "views/common/LabelDrag.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ViewRoutines.h"
#include "views/common/ViewHost.h"

namespace tq::views {

namespace {
// Rounds half to even and clamps to ±1e9, so the int cast cannot overflow.
int whole(double v) { return static_cast<int>(std::clamp(RoundHalfEven(v), -1e9, 1e9)); }
} // namespace

ViewWindow::ViewWindow(View kind, const QString& caption) : kind_(kind) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFont(viewFont(9));
    // Registered while the window is still being built, so from here on openView returns the
    // newest window of this kind.
    registerView(kind, this);
}

QSize ViewWindow::outerSize() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub->size();
    return size();
}

ViewWindow::Placement ViewWindow::placement() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return {sub->isMaximized() ? sub->normalGeometry() : sub->geometry(), sub->isMaximized()};
    return {isMaximized() ? normalGeometry() : geometry(), isMaximized()};
}

void ViewWindow::setPlacement(const Placement& p) {
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame) frame = this;
    // A maximized placement ignores its rectangle. A normal placement leaves the maximized state
    // before the rectangle is set.
    if (p.maximized) {
        frame->showMaximized();
        return;
    }
    if (frame->isMaximized()) frame->showNormal();
    frame->setGeometry(p.rect);
}

void ViewWindow::hostAndShow(QSize size) {
    if (QMdiArea* host = viewHost()) {
        QMdiSubWindow* sub = host->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setMinimumSize(kViewMinWidth, kViewMinHeight);
        sub->resize(size);
        // Connected with this view as the context, so the connection ends with the view; only
        // activation of its own frame calls Form_Activate.
        connect(host, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* s) {
            if (s == sub) Form_Activate();
        });
        // Form_Load runs after the size is set and before the first show, whose showEvent then
        // calls Form_Resize.
        Form_Load();
        sub->show();
    } else {
        resize(size);
        Form_Load();
        show();
    }
}

void ViewWindow::bringToFront() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* host = sub->mdiArea()) host->setActiveSubWindow(sub);
    } else {
        activateWindow();
    }
}

void ViewWindow::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

double ViewWindow::labelHeight() const { return QFontMetricsF(font()).height(); }

std::function<double(const std::string&)> ViewWindow::labelWidth() const {
    QFont f = font();
    // The font is copied into the lambda, so later font changes do not alter the widths it
    // measures.
    return [f](const std::string& s) { return QFontMetricsF(f).horizontalAdvance(QString::fromStdString(s)); };
}

QLabel* ViewWindow::makeLabel(QWidget* parent) { return NewViewLabel(parent); }

void ViewWindow::placeLabel(QLabel* l, const std::string& text, double left, double top, double width) const {
    l->setText(QString::fromStdString(text));
    l->setGeometry(whole(left), whole(top), static_cast<int>(std::ceil(width)),
                   static_cast<int>(std::ceil(labelHeight())));
}

void ViewWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Form_Resize();
}

void ViewWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Resizes before the first show, such as the one in hostAndShow, do not reach Form_Resize
    // ahead of Form_Load.
    if (isVisible()) Form_Resize();
}

void ViewWindow::closeEvent(QCloseEvent* e) {
    // The flag makes Form_Unload run at most once, however many close events arrive; the close
    // itself is always accepted.
    if (!unloaded_) {
        unloaded_ = true;
        Form_Unload();
    }
    e->accept();
}

void ViewWindow::changeEvent(QEvent* e) {
    // A window of its own (no MDI area) comes to the front through activation.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !parentWidget()) Form_Activate();
    QWidget::changeEvent(e);
}

// ---- the plot's mouse and the screen texts ----

void ViewWindow::watchPlot() {
    watched_ = plot();
    watched_->installEventFilter(this);
    dragger_ = new LabelDragger(this, watched_);
}

void ViewWindow::watchScreenText(QLabel* l) {
    l->installEventFilter(this);
    // The order of these calls gives each text its index, which is passed to screenTextPressed and
    // stored as TextIndex.
    screenTexts_.push_back(l);
}

void ViewWindow::screenTextPressed(int i, Qt::MouseButton) { cs().ws.TextIndex = static_cast<int16_t>(i); }

void ViewWindow::mouseMoveEvent(QMouseEvent* e) {
    try {
        if (dragger_ && dragger_->dragging()) dragger_->move(e->globalPosition().toPoint(), e->buttons());
    } catch (const std::exception&) {   // the dragged label stays where it was
    }
    QWidget::mouseMoveEvent(e);
}

void ViewWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && dragger_ && dragger_->dragging()) dragger_->drop();
    QWidget::mouseReleaseEvent(e);
}

bool ViewWindow::eventFilter(QObject* obj, QEvent* ev) {
    const QEvent::Type t = ev->type();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease;
    if (PlotCanvas* p = watched_; p && obj == p) {
        if (!mouse) return QWidget::eventFilter(obj, ev);
        auto* me = static_cast<QMouseEvent*>(ev);
        PlotMouse m;
        m.kind = t == QEvent::MouseButtonPress ? PlotMouse::Kind::Press
                 : t == QEvent::MouseMove      ? PlotMouse::Kind::Move
                                               : PlotMouse::Kind::Release;
        m.button = me->button();
        m.buttons = me->buttons();
        // Positions become relative to the plot's inner corner: with a border of 2, a press at
        // (12, 7) arrives as (10, 5).
        m.pos = me->position() - QPointF(p->border(), p->border());
        bool own = true;
        try {
            own = plotMouseEvent(m);
        } catch (const std::exception&) {   // a failed mouse action ends quietly; the event stays handled
        }
        // When plotMouseEvent returns false, the plot gets the event as usual.
        return own || QWidget::eventFilter(obj, ev);
    }
    if (t == QEvent::MouseButtonPress) {
        for (size_t i = 0; i < screenTexts_.size(); ++i) {
            if (obj != screenTexts_[i]) continue;
            auto* me = static_cast<QMouseEvent*>(ev);
            screenTextPressed(static_cast<int>(i), me->button());
            // A press with any button records the text's index. Only the left button starts a drag
            // and consumes the press; other buttons reach the label.
            if (me->button() == Qt::LeftButton && dragger_) {
                dragger_->begin(screenTexts_[i], me->globalPosition().toPoint());
                return true;
            }
            break;
        }
    }
    return QWidget::eventFilter(obj, ev);
}

} // namespace tq::views
