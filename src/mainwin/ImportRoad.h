#pragma once
// The main window's part of the import road: File > Import (mnuOpen, Ctrl+I, toolbar button
// Import), Tools > File Info (mnuFInf, F3, toolbar button Info), the import progress window,
// and the hooks through which the import, the readers and CleanSet reach the main window, its
// view windows and the engine. Called once at start-up.
namespace tq {

class MainWindow;
void installImportRoad(MainWindow& w);

}  // namespace tq

class QMdiSubWindow;
class QString;

namespace tq {

// Whether an MDI child holds the view window of that name ("frmFFT_A", "frmTime", ...): by
// object name or by class name.
bool isView(const QMdiSubWindow* w, const QString& name);
// The MDI child of a view code (1 O-scope, 2 Spectrum, 3 Phase, 4 frequency waterfall,
// 5 time waterfall), or nullptr.
QMdiSubWindow* viewWindow(int view);


} // namespace tq
