#pragma once
// Where the view windows live: the main window's MDI area. The main window registers it;
// without one (tests, tools) a view window is a top-level window of its own.
#include <QPointer>
#include <QWidget>

#include "core/Codes.h"

class QMdiArea;

namespace tq::views {

class ViewWindow;

// The view window of a kind while it lives (the one made last), else null. Every view window
// registers itself when it is made.
ViewWindow* openView(View v);
void registerView(View v, ViewWindow* w);

QMdiArea* viewHost();
void setViewHost(QMdiArea* area);

// The window that owns the views' tool windows and dialogs: the main window (null without one).
QWidget* toolOwner();

} // namespace tq::views
