#pragma once
// Runs Tools > Options (or another command that shows the Options dialog) with a script that
// works the modal dialog as a user would; the dialog is closed by its close box afterwards
// when the script leaves it open.
#include <QApplication>
#include <QTimer>
#include <functional>

#include "mainwin/MainWindow.h"
#include "options/OptionsDialog.h"
#include "support/ListPick.h"

namespace tq::test {

// Whether the command showed the dialog.
inline bool runOptions(MainWindow& w, const std::function<void(options::dlgSettings&)>& script,
                       CommandId command = Menu::mnuOp) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<options::dlgSettings*>(QApplication::activeModalWidget());
        if (!d) return;
        shown = true;
        script(*d);
        if (d->isVisible()) d->close();
    });
    w.runCommand(command);
    return shown;
}

} // namespace tq::test
