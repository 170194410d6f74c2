#include <QApplication>
#include <QScreen>

#include "mainwin/MainWindow.h"
#include "mainwin/StartUp.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramIcon.h"
#include "platform/WindowTitle.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setWindowIcon(tq::platform::programIcon());   // every window and dialog
    tq::platform::FitDialogTitles();                   // no dialog's title is cut
    tq::platform::setProgramFolder(QCoreApplication::applicationDirPath().toStdString());
    // A write past a file-size limit fails and is reported like a full disk.
    tq::platform::IgnoreFileSizeSignal();
    // The work files live in the program folder: without it, or with another program running
    // on it, this one cannot run.
    if (!tq::PrepareProgramFolder()) return 1;
    tq::MainWindow w;
    // Maximised, with a normal size to restore to that lies wholly on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(tq::NormalGeometry(screen->availableGeometry()));
    w.showMaximized();
    // A stored setting outside what the program takes is read otherwise, and the user told so.
    tq::CheckStoredSettings();
    return app.exec();
}
