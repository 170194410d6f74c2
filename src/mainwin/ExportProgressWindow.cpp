/*
 * Shows the writers' progress in a top-level tool dialog with one bar. The dialog is built at the
 * first load, reused by later loads, and deleted by unload. installExportProgressWindow hands an
 * instance to the import layer's export hook.
 */
#include "mainwin/ExportProgressWindow.h"

#include <QDialog>
#include <QProgressBar>
#include <QVBoxLayout>

#include "import/ExportProgress.h"

namespace tq {

ExportProgressWindow::~ExportProgressWindow() { unload(); }

void ExportProgressWindow::load(const std::string& caption, int maximum) {
    if (!dlg_) {
        // With no parent the dialog stays top-level. Turning off delete-on-close leaves unload as
        // the place where it is destroyed.
        dlg_ = new QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        dlg_->setObjectName("dlgExport");
        dlg_->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(dlg_);
        pb_ = new QProgressBar(dlg_);
        pb_->setObjectName("PB");
        pb_->setTextVisible(false);
        pb_->setAccessibleName("Traces written");
        layout->addWidget(pb_);
        dlg_->setFixedSize(320, 56);
    }
    dlg_->setWindowTitle(QString::fromStdString(caption));
    // A maximum of zero or less gives a 0..1 range, because a 0..0 range would make Qt show a busy
    // indicator.
    pb_->setRange(0, maximum > 0 ? maximum : 1);
    pb_->setValue(0);
    dlg_->show();
}

void ExportProgressWindow::setValue(int value) {
    if (pb_ && dlg_) pb_->setValue(value);
}

void ExportProgressWindow::unload() {
    // Deleting a null QPointer target does nothing, so a second unload, including the one in the
    // destructor, is harmless.
    delete dlg_.data();
    dlg_ = nullptr;
    pb_ = nullptr;
}

bool ExportProgressWindow::isLoaded() const { return dlg_ != nullptr; }

void installExportProgressWindow() { import::setExportWindow(std::make_unique<ExportProgressWindow>()); }

} // namespace tq
