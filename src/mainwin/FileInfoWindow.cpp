/*
 * Builds the modal File Info dialog from twip coordinates converted to pixels. It fills the dialog
 * with the texts import::ComposeFileInfo composes and places it over the Spectrum window's plot
 * when one is shown. The constructor creates the captions, value boxes, list and OK button before
 * Form_Load runs, because Form_Load writes into them. FileInfoPlacement holds the placement rule
 * apart from any widget.
 */
#include "mainwin/FileInfoWindow.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cstdint>
#include <optional>

#include "core/CommonSettings.h"
#include "import/FileInfo.h"
#include "mainwin/MainWindow.h"
#include "views/common/OverPlot.h"

namespace tq {

namespace {

// Fifteen twips make one pixel here; for example, the 6885 x 4275 twip window becomes 459 x 285
// pixels.
constexpr int kTwips = 15;
constexpr int kWidth = 6885;
constexpr int kHeight = 4275;

// Integer division drops any remainder from each of the four values.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}

QFont arial9() {
    QFont f("Liberation Sans");
    f.setPointSize(9);
    return f;
}

// A framed label with the base (text-field) background, starting 1080 twips from the left and 5655
// twips wide, level with its caption.
QLabel* valueBox(QWidget* parent, const char* name, int top) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(arial9());
    l->setAutoFillBackground(true);
    l->setBackgroundRole(QPalette::Base);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setGeometry(twips(1080, top, 5655, 255));
    return l;
}

void caption(QWidget* parent, const char* text, int top) {
    auto* l = new QLabel(text, parent);
    l->setFont(arial9());
    // Right-aligned against the value boxes, which begin at 1080 twips.
    l->setGeometry(0, top / kTwips, 1080 / kTwips - 3, 255 / kTwips);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

FileInfoWindow::FileInfoWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmFileInfo");
    setWindowTitle("File Info");
    setModal(true);
    setFixedSize(kWidth / kTwips, kHeight / kTwips);
    caption(this, "File name:", 120);
    caption(this, "Path:", 480);
    caption(this, "File size:", 840);
    lblFN = valueBox(this, "lblFN", 120);
    lblFD = valueBox(this, "lblFD", 480);
    lblFS = valueBox(this, "lblFS", 840);
    List1 = new QListWidget(this);
    List1->setObjectName("List1");
    List1->setFont(arial9());
    List1->setGeometry(twips(120, 1320, 6615, 2310));
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(twips(5400, 3720, 1215, 375));
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    Form_Load();
}

void FileInfoWindow::Form_Load() {
    // Without a main window the dialog keeps its default position, but it is still filled.
    MainWindow* main = mainWindowOrNull();
    if (main) {
        // Twips relative to the main window's top-left corner.
        int left = 2760, top = 3750;
        if (const std::optional<views::PlotPlace> plot = views::plotPlaceOf(View::Spectrum)) {
            const FileInfoPlace p =
                FileInfoPlacement(*plot, kWidth, kHeight, main->height() * kTwips, cs().ws.FormTopOffset);
            left = p.left;
            top = p.top;
        }
        move(main->frameGeometry().topLeft() + QPoint(left / kTwips, top / kTwips));
    }

    const import::FileInfoTexts t = import::ComposeFileInfo();
    lblFN->setText(QString::fromStdString(t.fileName));
    lblFD->setText(QString::fromStdString(t.path));
    lblFS->setText(QString::fromStdString(t.size));
    for (const auto& line : t.lines) List1->addItem(QString::fromStdString(line));
}

// The window lives on the stack, so exec blocks until OK or close and the window is destroyed on
// return.
void ShowFileInfo() {
    FileInfoWindow w(mainWindowOrNull());
    w.exec();
}

FileInfoPlace FileInfoPlacement(const views::PlotPlace& plot, int width, int height, int mainHeight,
                                int formTopOffset) {
    const views::TwipsPoint at = views::OverPlot(plot, width, formTopOffset);
    FileInfoPlace p;
    p.left = at.left;
    // The sum is taken in 64 bits. For example, a height of 4275, at.top 3000 and mainHeight 6000
    // give 7275, which is not below 6000, so top becomes formTopOffset + 100.
    p.top = int64_t(height) + at.top < mainHeight ? at.top : formTopOffset + 100;
    return p;
}

} // namespace tq
