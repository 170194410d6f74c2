#pragma once
// frmFileInfo: the modal File Info window (Tools > File Info, F3, and the toolbar's Info
// button). It shows the loaded data set's file name, path and size and the page of values
// that the reader of its kind found; it changes nothing.
#include <QDialog>

#include "views/common/OverPlot.h"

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

// Where the window opens over the Spectrum window's plot (in twips from the main window's
// corner): where OverPlot puts a window `width` twips wide (its right edge 100 twips right of
// the plot's right edge, Left 20 when that would be negative, its top 100 twips below the
// plot's top), unless it would then reach below the main window (`mainHeight` twips), when
// its top is 100 twips below FormTopOffset.
struct FileInfoPlace {
    int left = 0;
    int top = 0;
};
FileInfoPlace FileInfoPlacement(const views::PlotPlace& plot, int width, int height, int mainHeight,
                                int formTopOffset);

} // namespace tq
