#include "views/common/TraceBarKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

namespace tq::views {

namespace {

// Takes the bar's key presses before the bar and runs their actions on it.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(QScrollBar* bar) : QObject(bar), bar_(bar) {}

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (obj != bar_ || ev->type() != QEvent::KeyPress) return QObject::eventFilter(obj, ev);
        const QAbstractSlider::SliderAction a = TraceBarAction(static_cast<QKeyEvent*>(ev)->key());
        if (a == QAbstractSlider::SliderNoAction) return QObject::eventFilter(obj, ev);
        bar_->triggerAction(a);
        return true;
    }

private:
    QScrollBar* bar_;
};

} // namespace

QAbstractSlider::SliderAction TraceBarAction(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up: return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right:
    case Qt::Key_Down: return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp: return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown: return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home: return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End: return QAbstractSlider::SliderToMaximum;
    default: return QAbstractSlider::SliderNoAction;
    }
}

void UseTraceBarKeys(QScrollBar* bar) {
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->installEventFilter(new KeyFilter(bar));
}

} // namespace tq::views
