#pragma once
// dlgExport: the progress window of the own-file and GSSI-compatible writers. A top-level
// window of its own (not a child of the main window, not in the taskbar) with a fixed border,
// no close, minimise or maximise buttons, and one progress bar PB over the traces. Created
// when a writer loads it and destroyed when the writer unloads it.
#include <QPointer>
#include <memory>
#include <string>

#include "platform/ProgressWindow.h"

#include <QDialog>
class QProgressBar;

namespace tq {

class ExportProgressWindow : public platform::ProgressWindow {
public:
    ExportProgressWindow() = default;
    ~ExportProgressWindow() override;
    void load(const std::string& caption, int maximum) override;
    void setValue(int value) override;
    void unload() override;
    bool isLoaded() const override;

    QDialog* window() const { return dlg_; }
    QProgressBar* bar() const { return pb_; }

private:
    QPointer<QDialog> dlg_;
    QProgressBar* pb_ = nullptr;
};

// Makes the writers show this window.
void installExportProgressWindow();

class MainWindow;
// The main window's data-file commands: File > Export to .. (mnuExport, and the toolbar's
// Export button through it), File > Open Tolmarquesta File (mnuOimp, and the toolbar's Open
// button through it), the writers' progress window and busy pointer. Called at start-up.
void installDataFileCommands(MainWindow& w);

} // namespace tq
