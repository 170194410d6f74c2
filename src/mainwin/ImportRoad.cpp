/*
 * Wires the main window's part of the import road at start-up and finds view windows among the MDI
 * children. installImportRoad installs both progress windows and binds the Export and File Info
 * commands. viewWindow maps a View to its window name and searches the MDI area's children with
 * isView.
 */
#include "mainwin/ImportRoad.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/CommonSettings.h"
#include "mainwin/ExportProgressWindow.h"
#include "mainwin/FileInfoWindow.h"
#include "mainwin/ImportProgressWindow.h"
#include "mainwin/MainWindow.h"

namespace tq {

namespace {

// View::None, and any value not listed, gives the empty name, which viewWindow answers with
// nullptr.
QString viewName(View view) {
    switch (view) {
    case View::Oscope: return "frmTime";
    case View::Spectrum: return "frmFFT_A";
    case View::Phase: return "frmFasa";
    case View::FreqWaterfall: return "frmBscan";
    case View::TimeWaterfall: return "frmBscan_Time";
    case View::None: break;
    }
    return {};
}

} // namespace

bool isView(const QMdiSubWindow* w, const QString& name) {
    const QWidget* v = w->widget();
    // Object names are checked first. The class-name check also accepts a namespaced class, so
    // "tq::frmFFT_A" matches "frmFFT_A".
    if (w->objectName() == name || (v && v->objectName() == name)) return true;
    if (!v) return false;
    const QString cls = QString::fromLatin1(v->metaObject()->className());
    return cls == name || cls.endsWith("::" + name);
}

QMdiSubWindow* viewWindow(View view) {
    MainWindow* m = mainWindowOrNull();
    const QString name = viewName(view);
    if (!m || !m->mdiArea() || name.isEmpty()) return nullptr;
    // The first matching child in the MDI area's list is returned.
    for (QMdiSubWindow* w : m->mdiArea()->subWindowList())
        if (isView(w, name)) return w;
    return nullptr;
}

void installImportRoad(MainWindow& w) {
    installImportProgressWindow();
    installExportProgressWindow();
    w.onCommand(Menu::mnuExport, [&w] { w.mnuExport_Click(); });
    w.onCommand(Menu::mnuFInf, [] {
        // An empty TempFile means no data set is loaded, and then File Info does nothing.
        if (!cs().ds.TempFile.empty()) ShowFileInfo();
    });
}

} // namespace tq
