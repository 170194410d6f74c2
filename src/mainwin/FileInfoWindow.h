#pragma once
// frmFileInfo: the modal File Info window (Tools > File Info, F3, and the toolbar's Info
// button). It shows the loaded data set's file name, path and size and the page of values
// that the reader of its kind found; it changes nothing.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace tq {

class FileInfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit FileInfoWindow(QWidget* owner);
    QLabel* lblFN = nullptr;
    QLabel* lblFD = nullptr;
    QLabel* lblFS = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* OKButton = nullptr;

private:
    void Form_Load();
};

// Shows the window modally, owned by the main window (a new window at every opening).
void ShowFileInfo();

} // namespace tq
