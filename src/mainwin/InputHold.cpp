/*
 * Swallows user input aimed at the top-level windows that existed when the hold was made, through
 * one application-wide event filter that lasts as long as the object. Windows opened later still
 * get their input, and nothing is disabled.
 */
#include "mainwin/InputHold.h"

#include <QApplication>
#include <QEvent>

namespace tq {

namespace {

bool isInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: return false;
    }
}

} // namespace

InputHold::InputHold() {
    // QPointer entries turn null if their window is destroyed, so they then match nothing.
    for (QWidget* w : QApplication::topLevelWidgets()) windows_.emplace_back(w);
    qApp->installEventFilter(this);
}

InputHold::~InputHold() { qApp->removeEventFilter(this); }

bool InputHold::heldWindow(const QWidget* window) const {
    for (const QPointer<QWidget>& w : windows_)
        if (w.data() == window) return true;
    return false;
}

bool InputHold::holds(const QObject* receiver, const QEvent* e) const {
    // Non-input events, and events with no receiver, always pass.
    if (!receiver || !isInput(e->type())) return false;
    // A shortcut goes to its action or QShortcut: the window is that of the widget it belongs to.
    const QObject* o = receiver;
    while (o && !o->isWidgetType()) o = o->parent();
    // A receiver with no widget ancestor has no window to check, so of its input only a Shortcut
    // event is held.
    if (!o) return e->type() == QEvent::Shortcut;   // a shortcut of no window waits too
    return heldWindow(static_cast<const QWidget*>(o)->window());
}

bool InputHold::eventFilter(QObject* watched, QEvent* e) {
    if (holds(watched, e)) {
        // Returning true stops the event from reaching its receiver.
        e->accept();
        return true;
    }
    return QObject::eventFilter(watched, e);
}

} // namespace tq
