/*
 * Provides the readers' progress window. ImportProgressDialog is the widget with the bar, the Stop
 * button and the count label. ImportProgressWindow creates that widget on load, moves the bar on
 * setValue and deletes it on unload. Stop only calls the onStop callback, and Esc and the window
 * manager's close are both refused, so the dialog stays until the reader unloads it or its parent
 * goes.
 */
#include "mainwin/ImportProgressWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "core/NumText.h"
#include "mainwin/MainWindow.h"

namespace tq {

namespace {
constexpr int kTwips = 15;
}

ImportProgressDialog::ImportProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("dlgImportFile");
    // Non-modal, so input to the main window is not blocked while the dialog is shown.
    setModal(false);
    // 4620 x 1095 twips of client area; the count label lies below it.
    setFixedSize(4620 / kTwips, 1095 / kTwips);
    PB = new QProgressBar(this);
    PB->setObjectName("PB");
    PB->setTextVisible(false);
    PB->setAccessibleName("Traces read");
    PB->setGeometry(120 / kTwips, 240 / kTwips, 3135 / kTwips, 375 / kTwips);
    Command1 = new QPushButton("Stop", this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(3480 / kTwips, 240 / kTwips, 1005 / kTwips, 375 / kTwips);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(120 / kTwips, 1200 / kTwips, 1500 / kTwips, 255 / kTwips);
}

// Ignoring the event keeps the dialog open when the window manager asks to close it.
void ImportProgressDialog::closeEvent(QCloseEvent* e) { e->ignore(); }

ImportProgressWindow::~ImportProgressWindow() { unload(); }

void ImportProgressWindow::load(const std::string& caption, int maximum) {
    if (dlg_) return;   // a Load while loaded does not run the load again
    dlg_ = new ImportProgressDialog(mainWindowOrNull());
    dlg_->setWindowTitle(QString::fromStdString(caption));
    // A negative maximum is clamped to 0, and Qt shows a 0..0 range as a busy indicator. The label
    // below still shows the unclamped maximum.
    dlg_->PB->setRange(0, std::max(maximum, 0));
    dlg_->PB->setValue(0);
    dlg_->Label1->setText(QString::fromStdString(NumText(static_cast<int64_t>(maximum))));
    // The dialog is the connection's context, so the connection ends when unload deletes the
    // dialog. An unset onStop makes Stop do nothing.
    QObject::connect(dlg_->Command1, &QPushButton::clicked, dlg_, [this] {
        if (onStop) onStop();
    });
    dlg_->show();
}

void ImportProgressWindow::setValue(int value) {
    if (dlg_) dlg_->PB->setValue(value);
}

void ImportProgressWindow::unload() {
    // The QPointer is null when nothing is loaded, so a repeated unload, including the one in the
    // destructor, deletes nothing.
    delete dlg_.data();
    dlg_ = nullptr;
}

bool ImportProgressWindow::isLoaded() const { return dlg_ != nullptr; }

void installImportProgressWindow() { platform::setProgressWindow(std::make_unique<ImportProgressWindow>()); }

} // namespace tq
