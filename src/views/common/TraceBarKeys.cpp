/*
 * Maps the trace keys to slider actions in one place, for two users. An event filter runs the
 * actions on a scroll bar, and TraceKeyPosition works out the same moves on plain numbers for
 * views that have no bar.
 */
#include "views/common/TraceBarKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

namespace tq::views {

namespace {

// Takes the bar's key presses before the bar and runs their actions on it.
class KeyFilter : public QObject {
public:
    // Parented to the bar, so the filter is deleted together with it.
    explicit KeyFilter(QScrollBar* bar) : QObject(bar), bar_(bar) {}

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (obj != bar_ || ev->type() != QEvent::KeyPress) return QObject::eventFilter(obj, ev);
        const QAbstractSlider::SliderAction a = TraceBarAction(static_cast<QKeyEvent*>(ev)->key());
        if (a == QAbstractSlider::SliderNoAction) return QObject::eventFilter(obj, ev);
        bar_->triggerAction(a);
        // The press is consumed, so the bar's own key handling never sees a trace key; any other
        // key passes on unchanged.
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

std::optional<int32_t> TraceKeyPosition(int key, int32_t position, int32_t maximum, int32_t page) {
    // Sums in 64 bits so a page step cannot overflow, and a negative maximum counts as 0. For
    // example, position 95, maximum 100 and page 10 with Page Down give 105, clamped to 100.
    const int64_t last = std::max<int32_t>(maximum, 0);
    int64_t to = position;
    switch (TraceBarAction(key)) {
    case QAbstractSlider::SliderSingleStepSub: to -= 1; break;
    case QAbstractSlider::SliderSingleStepAdd: to += 1; break;
    case QAbstractSlider::SliderPageStepSub: to -= page; break;
    case QAbstractSlider::SliderPageStepAdd: to += page; break;
    case QAbstractSlider::SliderToMinimum: to = 0; break;
    case QAbstractSlider::SliderToMaximum: to = last; break;
    default: return std::nullopt;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(to, 0, last));
}

void UseTraceBarKeys(QScrollBar* bar) {
    // StrongFocus takes the focus on a click as well as on Tab.
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->installEventFilter(new KeyFilter(bar));
}

} // namespace tq::views
