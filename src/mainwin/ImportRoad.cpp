#include "mainwin/ImportRoad.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/CommonSettings.h"
#include "core/WindowHooks.h"
#include "engine/Engine.h"
#include "import/DataSetState.h"
#include "import/ImportCommand.h"
#include "mainwin/FileInfoWindow.h"
#include "mainwin/ImportProgressWindow.h"
#include "mainwin/MainWindow.h"
#include "views/spectrum/frmFFT_A.h"

namespace tq {

namespace {

QString viewName(int view) {
    switch (view) {
    case 1: return "frmTime";
    case 2: return "frmFFT_A";
    case 3: return "frmFasa";
    case 4: return "frmBscan";
    case 5: return "frmBscan_Time";
    default: return {};
    }
}

} // namespace

bool isView(const QMdiSubWindow* w, const QString& name) {
    const QWidget* v = w->widget();
    if (w->objectName() == name || (v && v->objectName() == name)) return true;
    if (!v) return false;
    const QString cls = QString::fromLatin1(v->metaObject()->className());
    return cls == name || cls.endsWith("::" + name);
}

QMdiSubWindow* viewWindow(int view) {
    MainWindow* m = mainWindowOrNull();
    if (!m || !m->mdiArea()) return nullptr;
    const QString name = viewName(view);
    for (QMdiSubWindow* w : m->mdiArea()->subWindowList())
        if (isView(w, name)) return w;
    return nullptr;
}

namespace {

// Runs a main-window command when there is a main window.
void run(Menu command) {
    if (MainWindow* m = mainWindowOrNull()) m->runCommand(command);
}

} // namespace

void installImportRoad(MainWindow& w) {
    installImportProgressWindow();
    w.onCommand(Menu::mnuOpen, [] { import::mnuOpen_Click(); });
    w.onCommand(Menu::mnuFInf, [] {
        if (!cs().ds.TempFile.empty()) ShowFileInfo();
    });

    auto& h = hooks();
    h.CleanSet = [] { import::CleanSet(); };
    h.SetCaption = [](const std::string& c) {
        if (MainWindow* m = mainWindowOrNull()) m->setWindowTitle(QString::fromStdString(c));
    };
    h.SetMenuEnabled = [](const std::string& name, bool on) {
        if (MainWindow* m = mainWindowOrNull())
            if (QAction* a = m->menuAction(QString::fromStdString(name))) a->setEnabled(on);
    };
    h.SetMenuChecked = [](const std::string& name, bool on) {
        if (MainWindow* m = mainWindowOrNull())
            for (const MenuEntry& e : menuTable())
                if (name == e.name) m->setMenuChecked(e.id, on);
    };
    h.SetTBVisible = [](int b, bool on) {
        if (MainWindow* m = mainWindowOrNull()) m->setTbVisible(static_cast<Button>(b), on);
    };
    h.SetTBPressed = [](int b, bool on) {
        if (MainWindow* m = mainWindowOrNull()) m->setTbPressed(static_cast<Button>(b), on);
    };
    h.MaximizeView = [](int view) {
        if (QMdiSubWindow* s = viewWindow(view)) s->showMaximized();
    };
    h.TileHorizontal = [] { run(Menu::mnuHor); };
    h.mnuBscan_Click = [] { run(Menu::mnuBscan); };
    // The view windows open through their View menu commands unless a window answers itself.
    if (!h.OpenSpectrum) h.OpenSpectrum = [] { run(Menu::mnuFFT); };
    if (!h.OpenOscope) h.OpenOscope = [] { run(Menu::mnuTime); };
    if (!h.OpenPhase) h.OpenPhase = [] { run(Menu::mnuPhase); };

    h.SetFFTRes = [] { SetFFTRes(); };
    h.FyllSpData = [] { return spectrum::ComputeSpectrum(); };
}

} // namespace tq
