#pragma once
// dlgImportFile: the import progress window. A child window of the main window with a fixed
// border and no close, minimise or maximise buttons, holding the bar PB (0 .. NoTraces), the
// button "Stop" (Command1) and the label Label1 with the trace count, which lies below the
// visible strip. Shown without blocking while a reader runs; Stop only asks the reader to end,
// the reader unloads the window.
#include <QDialog>
#include <QPointer>
#include <string>

#include "platform/ProgressWindow.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tq {

class ImportProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportProgressDialog(QWidget* parent);
    QProgressBar* PB = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void reject() override {}                  // Esc does not close it
    void closeEvent(QCloseEvent* e) override;  // nor does the window manager
};

class ImportProgressWindow : public platform::ProgressWindow {
public:
    ~ImportProgressWindow() override;
    void load(const std::string& caption, int maximum) override;
    void setValue(int value) override;
    void unload() override;
    bool isLoaded() const override;

    ImportProgressDialog* window() const { return dlg_; }

private:
    QPointer<ImportProgressDialog> dlg_;
};

// Makes the readers show this window (called at start-up).
void installImportProgressWindow();

} // namespace tq
