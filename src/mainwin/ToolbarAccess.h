#pragma once
// What a screen reader or an automation tool sees of the main window's toolbar buttons: a
// button that never shows a pressed look is a push button, one that does (a check-style
// button, or one the program keeps pressed while its function is on) is a check box with its
// pressed state. Pressing or toggling a button through its accessible action is a click: the
// button's command runs.
class QAccessibleInterface;
class QObject;
class QString;

namespace tq {

// The accessible interface of a button of the main window's toolbar TB; nullptr for any other
// object, which leaves it to Qt's own interfaces. Installed once as an accessibility factory.
QAccessibleInterface* ToolbarButtonAccessible(const QString& className, QObject* object);
void InstallToolbarAccess();

} // namespace tq
