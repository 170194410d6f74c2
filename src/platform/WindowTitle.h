#pragma once
// Small fixed-size dialogs and their title bars: the desktop draws a window's title in a bar
// that also holds its icon and buttons, and cuts a title that does not fit ("Lin… olor"). A
// dialog is made at least as wide as its title needs.
#include <QString>

class QObject;
class QWidget;

namespace tq::platform {

// The width a window needs to show `title` whole in its title bar: the title as title bars set
// it (bold), and room for the bar's icon, buttons and margins.
int TitleBarWidth(const QString& title);

// Widens a dialog narrower than its title needs to that width, its own controls moved right by
// half the added width so that they stay centred. A dialog of a fixed size keeps it fixed.
// Returns the width added.
int FitTitle(QWidget& dialog);

// From now on every dialog of a fixed width is fitted to its title as it is shown; one that
// has placed itself keeps its right edge where it was placed. Returns the filter that does it
// (owned by the application; deleting it ends the fitting).
QObject* FitDialogTitles();

} // namespace tq::platform
