#pragma once
#include <QMainWindow>

namespace tq {

// The main window frmMain: the program's only top-level window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace tq
