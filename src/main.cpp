#include <QApplication>

#include "mainwin/MainWindow.h"
#include "platform/ProgramFolder.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tq::platform::setProgramFolder(QCoreApplication::applicationDirPath().toStdString());
    tq::MainWindow w;
    w.showMaximized();
    return app.exec();
}
