/*
 * Gives assistive tools a view of the main toolbar's buttons. A factory answers only for
 * QToolButtons on the toolbar named TB that have a default action. The interface it returns
 * reports a checkable button as a check box with checked and pressed states, takes its name from
 * the action's tooltip, and turns press and toggle into a click. The factory is registered once.
 */
#include "mainwin/ToolbarAccess.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace tq {

namespace {

class ToolbarButton : public QAccessibleWidget {
public:
    explicit ToolbarButton(QToolButton* b) : QAccessibleWidget(b, QAccessible::Button) {}

    QAccessible::Role role() const override {
        // The role follows isCheckable only, so a button can change role when its checkability
        // changes.
        return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        return s;
    }

    // The button's caption is its tooltip (the toolbar shows icons only).
    QString text(QAccessible::Text t) const override {
        const QAction* a = button()->defaultAction();
        switch (t) {
        case QAccessible::Name:
            // An explicit accessible name wins over the trimmed tooltip, which in turn wins over
            // the button text.
            if (!button()->accessibleName().isEmpty()) return button()->accessibleName();
            return a ? a->toolTip().trimmed() : button()->text();
        case QAccessible::Description: return a ? a->toolTip() : button()->toolTip();
        default: return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override {
        QStringList names;
        // A disabled button offers neither press nor toggle, only the base actions.
        if (button()->isEnabled()) {
            names << pressAction();
            if (button()->isCheckable()) names << toggleAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    // Press and toggle are a click: a check-style button flips its pressed look, then the
    // button's command runs.
    void doAction(const QString& name) override {
        if (!button()->isEnabled()) return;
        // Toggle on a button that is not checkable falls through to the base class.
        if (name == pressAction() || (name == toggleAction() && button()->isCheckable())) button()->click();
        else QAccessibleWidget::doAction(name);
    }

private:
    // The static_cast holds because the factory only builds this class for a QToolButton.
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
};

} // namespace

QAccessibleInterface* ToolbarButtonAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("QToolButton")) return nullptr;
    auto* b = qobject_cast<QToolButton*>(object);
    auto* bar = b ? qobject_cast<QToolBar*>(b->parentWidget()) : nullptr;
    // Returning nullptr leaves every other button to Qt's own interface.
    if (!bar || bar->objectName() != QLatin1String("TB") || !b->defaultAction()) return nullptr;
    return new ToolbarButton(b);
}

void InstallToolbarAccess() {
    // The static initialiser runs the registration once, however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(&ToolbarButtonAccessible);
        return true;
    }();
    (void)installed;
}

} // namespace tq
