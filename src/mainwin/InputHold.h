#pragma once
// Windows held still: while an InputHold lives, the windows that were there when it was made
// take no input (mouse buttons and moves, the wheel, keys, shortcuts, context menus, touch,
// tablets, drops). Windows made later (a progress window, a message box) take theirs. Nothing
// is disabled, so the windows keep their look and need no repaint, neither when the hold
// starts nor when it ends.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace tq {

class InputHold : public QObject {
public:
    InputHold();
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // The event would be input to a window held.
    bool holds(const QObject* receiver, const QEvent* e) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool heldWindow(const QWidget* window) const;
    std::vector<QPointer<QWidget>> windows_;
};

} // namespace tq
