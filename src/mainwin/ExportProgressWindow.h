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

} // namespace tq
