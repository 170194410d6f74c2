#pragma once
// Where the view windows live: the main window's MDI area. The main window registers it;
// without one (tests, tools) a view window is a top-level window of its own.
class QMdiArea;

namespace tq::views {

QMdiArea* viewHost();
void setViewHost(QMdiArea* area);

} // namespace tq::views
