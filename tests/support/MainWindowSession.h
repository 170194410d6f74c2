#pragma once
// A main window for one test: a fresh program folder and state, scripted dialogs, the main
// window shown at 1280 x 900, and a data file imported through File > Import.
#include <QCoreApplication>
#include <memory>
#include <string>

#include "core/WorkFile.h"
#include "mainwin/MainWindow.h"
#include "platform/ProgressWindow.h"
#include "platform/Registry.h"
#include "support/DztFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace tq::test {

struct MainWindowSession {
    TempFolder folder;
    UiScope ui;
    std::unique_ptr<MainWindow> w;
    MainWindowSession() {
        platform::setRegistryFile(folder.file("registry.ini"));
        w = std::make_unique<MainWindow>();
        w->resize(1280, 900);
        w->show();
    }
    ~MainWindowSession() {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
        platform::setProgressWindow(nullptr);
        platform::setRegistryFile("");
    }
    // Writes the GSSI file and imports it, the file dialog answering with it.
    void importDzt(const DztSpec& spec, const std::string& name = "line.dzt") {
        const std::string p = folder.file(name);
        writeFile(p, makeDzt(spec));
        ui.ui->chooseFile(p);
        w->runCommand(Menu::mnuOpen);
    }
};

} // namespace tq::test
