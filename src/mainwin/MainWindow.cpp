#include "mainwin/MainWindow.h"

namespace tq {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromUtf8("Tolmarquesta\u00ae VELD"));
}

} // namespace tq
