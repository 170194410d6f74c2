/*
 * Widens fixed-width dialogs so that their bold title fits in the title bar. An event filter on
 * the application catches each dialog's Show, and FitTitle measures the title with TitleBarWidth,
 * widens the dialog and shifts its controls. A dialog that has already been moved then moves left
 * by the added width.
 */
#include "platform/WindowTitle.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>

namespace tq::platform {

namespace {

class TitleFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() != QEvent::Show) return false;
        auto* d = qobject_cast<QDialog*>(obj);
        // Only top-level dialogs whose minimum and maximum widths are equal are fitted. Returning
        // false lets the Show go on as usual.
        if (!d || !d->isWindow() || d->minimumWidth() != d->maximumWidth()) return false;
        const int added = FitTitle(*d);
        // For example, if the title needs 300 pixels and the dialog is 181 wide, 119 is added and
        // the dialog moves 119 left, so its right edge stays put.
        if (added > 0 && d->testAttribute(Qt::WA_Moved)) d->move(d->x() - added, d->y());
        return false;
    }
};
} // namespace

int TitleBarWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 160;
}

int FitTitle(QWidget& dialog) {
    const int need = TitleBarWidth(dialog.windowTitle());
    const int extra = need - dialog.width();
    if (extra <= 0) return 0;
    // The controls move by half the added width, rounded down, so 119 extra moves each direct
    // child 59 pixels.
    for (QWidget* c : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isWindow()) c->move(c->x() + extra / 2, c->y());
    if (dialog.minimumWidth() == dialog.maximumWidth()) {
        dialog.setFixedWidth(need);
    } else {
        dialog.setMinimumWidth(need);
        dialog.resize(need, dialog.height());
    }
    return extra;
}

QObject* FitDialogTitles() {
    auto* f = new TitleFitter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(f);
    return f;
}

} // namespace tq::platform
