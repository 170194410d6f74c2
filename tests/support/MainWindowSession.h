#pragma once
// A main window for one test: a fresh program folder and state, scripted dialogs, and the
// data-set commands (File > Import, File > Open Tolmarquesta File, the re-import, the export,
// closing and resetting) run as the user runs them. Readers yield on every trace, so a
// scripted Stop lands on a known trace.
#include <QCoreApplication>
#include <QEvent>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "import/ExportProgress.h"
#include "import/ReaderToolkit.h"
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

    // shown: the main window is shown at 1280 x 900 pixels, so the view windows lay out as
    // on a screen.
    explicit MainWindowSession(bool shown = true) {
        platform::setRegistryFile(folder.file("registry.ini"));
        import::ImportProgress::yieldEveryTrace = true;
        w = std::make_unique<MainWindow>();
        if (shown) {
            w->resize(1280, 900);
            w->show();
        }
    }
    ~MainWindowSession() {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
        import::ImportProgress::yieldEveryTrace = false;
        platform::setProgressWindow(nullptr);
        import::setExportWindow(nullptr);
        platform::setRegistryFile("");
    }
    MainWindowSession(const MainWindowSession&) = delete;
    MainWindowSession& operator=(const MainWindowSession&) = delete;

    // A file of the program folder with the given contents; its full path.
    std::string put(const std::string& name, const std::string& bytes) const {
        const std::string p = folder.file(name);
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    std::string dzt(const std::string& name, const DztSpec& spec = {}) const {
        const std::string p = folder.file(name);
        writeFile(p, makeDzt(spec));
        return p;
    }

    // File > Import of a file chosen under a filter entry.
    void import(const std::string& path, int filterIndex = 1) {
        ui.ui->chooseFile(path, filterIndex);
        w->runCommand(Menu::mnuOpen);
    }
    // Writes the GSSI file and imports it, the file dialog answering with it.
    void importDzt(const DztSpec& spec, const std::string& name = "line.dzt") { import(dzt(name, spec)); }
    // File > Open Tolmarquesta File.
    void openOwn(const std::string& path) {
        ui.ui->chooseFile(path);
        w->runCommand(Menu::mnuOimp);
    }
    // File > Export to .. under a chosen name.
    void exportTo(const std::string& path, int filterIndex = 1) {
        ui.ui->chooseFile(path, filterIndex);
        w->runCommand(Menu::mnuExport);
    }

    bool loaded() const { return !cs().ds.TempFile.empty(); }
    std::string caption() const { return w->windowTitle().toStdString(); }
    std::string panel(StatusPanel p) const { return w->statusPanel(p).toStdString(); }
    std::vector<std::string> messages() const {
        std::vector<std::string> m;
        for (const auto& s : ui.ui->messages) m.push_back(s.text);
        return m;
    }

    // A mark in the spectrum's time array that only a new spectrum computation replaces.
    static void markSpectrum() { cs().sp.TimeData.assign(3, -12345.0f); }
    static bool spectrumMarked() {
        const auto& t = cs().sp.TimeData;
        return t.size() == 3 && t[0] == -12345.0f;
    }
    // The spectrum now shown was computed from trace 0 of the work file: its time array holds
    // that trace's samples.
    static bool spectrumOfTraceZero() {
        const auto& d = cs().ds;
        std::ifstream in(d.CurTempFile, std::ios::binary);
        std::vector<float> trace(static_cast<size_t>(d.Sp_Samples));
        in.read(reinterpret_cast<char*>(trace.data()), static_cast<std::streamsize>(trace.size() * 4));
        const auto& t = cs().sp.TimeData;
        if (!in || trace.empty() || t.size() < trace.size()) return false;
        return std::memcmp(t.data(), trace.data(), trace.size() * 4) == 0;
    }
};

} // namespace tq::test
