#pragma once
// The main window's part of the import road: File > Export to .., Tools > File Info and the
// import and export progress windows (File > Import and File > Open Tolmarquesta File are the
// data-set commands'). Called once at start-up.
#include "core/Codes.h"

class QMdiSubWindow;
class QString;

namespace tq {

class MainWindow;
void installImportRoad(MainWindow& w);

// Whether an MDI child holds the view window of that name ("frmFFT_A", "frmTime", ...): by
// object name or by class name.
bool isView(const QMdiSubWindow* w, const QString& name);
// The MDI child of a view window, or nullptr.
QMdiSubWindow* viewWindow(View view);

} // namespace tq
