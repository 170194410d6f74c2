#include "views/common/ViewWindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cmath>

#include "core/NumText.h"
#include "views/common/ViewRoutines.h"
#include "views/common/ViewHost.h"

namespace tq::views {

namespace {
int whole(double v) { return static_cast<int>(std::clamp(RoundHalfEven(v), -1e9, 1e9)); }
} // namespace

ViewWindow::ViewWindow(const QString& caption) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFont(viewFont(9));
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
        sub->resize(size);
        connect(host, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* s) {
            if (s == sub) Form_Activate();
        });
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
    if (isVisible()) Form_Resize();
}

void ViewWindow::closeEvent(QCloseEvent* e) {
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

} // namespace tq::views
