/*
 * Builds and runs the print dialog. The constructor lays out the printer list, the orientation
 * buttons with the copies list, the header and footer fields and the two buttons, then Form_Load
 * fills the lists, preselects a printer and takes the snapshot of the front view. Print checks the
 * copies text and the snapshot, then DoMyPrint paints one page through PaintPrintPage, either into
 * a PDF file named in a save dialog or to the chosen system printer. Choosing a printer stores it
 * in programPrinter, one static string shared by every dialog opened during the run.
 */
#include "mainwin/PrintDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/CommonSettings.h"
#include "mainwin/OutputCommands.h"
#include "options/PageControls.h"
#include "platform/Printers.h"
#include "platform/Ui.h"
#include "views/common/ViewRoutines.h"

namespace tq {

const char* const dlgPrinter::kPdfEntry = "Print to PDF file";

// A function-local static: created on the first call, it lives for the whole run and stays empty
// until a printer is chosen in the list.
std::string& dlgPrinter::programPrinter() {
    static std::string name;
    return name;
}

namespace {

QLabel* caption(const char* text, QWidget* parent, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// Every refusal carries the application's title and the critical icon.
void refuse(const std::string& text) { platform::MsgBox(text, kOutputTitle, platform::MsgIcon::Critical); }

// A cursor shown while the page is made and sent, restored however the printing ends.
struct BusyCursor {
    // Pushed here and popped in the destructor, so any return from DoMyPrint, including one after
    // a failure, restores the cursor.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

dlgPrinter::dlgPrinter(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("dlgPrinter");
    setWindowTitle("Print");
    setModal(true);

    // A screen reader names the two lists by their captions, not by the values they show.
    auto* printerList = new options::NamedList(this, false);
    printerList->setCaption("Printer");
    cboPrinter = printerList;
    cboPrinter->setObjectName("cboPrinter");
    lblLabels0 = caption(" Printer: ", this, cboPrinter);

    auto* fraOrientation = new QFrame(this);
    fraOrientation->setFrameStyle(QFrame::Box | QFrame::Sunken);
    optOrien[0] = new QRadioButton("Portrait", fraOrientation);
    optOrien[1] = new QRadioButton("Landscape", fraOrientation);
    auto* orientation = new QButtonGroup(this);
    // The ids are not read back; DoMyPrint asks optOrien[0] directly.
    orientation->addButton(optOrien[0], 1);
    orientation->addButton(optOrien[1], 2);
    auto* copiesList = new options::NamedList(fraOrientation, true);
    copiesList->setCaption("Copies");
    cmbCopies = copiesList;
    cmbCopies->setObjectName("cmbCopies");
    auto* frame = new QHBoxLayout(fraOrientation);
    frame->addWidget(optOrien[0]);
    frame->addWidget(optOrien[1]);
    frame->addStretch(1);
    frame->addWidget(caption("Copies", fraOrientation, cmbCopies));
    frame->addWidget(cmbCopies);

    txtHeader = new QLineEdit(this);
    txtHeader->setObjectName("txtHeader");
    txtHeader->setMaxLength(100);
    txtHeader->setAccessibleName("Header text");
    txtFot = new QLineEdit(this);
    txtFot->setObjectName("txtFot");
    txtFot->setMaxLength(100);
    txtFot->setAccessibleName("Footer text");
    lblH = new QLabel(this);
    lblH->setFont(views::viewFont(14.25));
    lblH->hide();
    lblF = new QLabel(this);
    lblF->setFont(views::viewFont(11.25));
    lblF->hide();
    // Each edit resizes the hidden label to its text in the view font, so its size always matches
    // the current header.
    connect(txtHeader, &QLineEdit::textChanged, lblH, [this](const QString& t) {
        lblH->setText(t);
        lblH->adjustSize();
    });
    connect(txtFot, &QLineEdit::textChanged, lblF, [this](const QString& t) {
        lblF->setText(t);
        lblF->adjustSize();
    });

    Command2 = new QPushButton("Cancel", this);
    Command1 = new QPushButton("Print", this);
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cboPrinter, &QComboBox::activated, this, [this](int) { cboPrinter_Click(); });

    auto* grid = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(lblLabels0);
    row->addWidget(cboPrinter, 1);
    grid->addLayout(row);
    grid->addWidget(fraOrientation);
    grid->addWidget(caption("Header text (max 100 characters)", this, txtHeader));
    grid->addWidget(txtHeader);
    grid->addWidget(caption("Footer  text (max 100 characters)", this, txtFot));
    grid->addWidget(txtFot);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    grid->addLayout(buttons);
    // Form_Load centres the dialog using this fixed width.
    setFixedWidth(420);

    Form_Load();
}

void dlgPrinter::Form_Load() {
    // The dialog is centred only when it has an owner; with a main window 1000 wide, it sits (1000
    // - 420) / 2 = 290 from the owner's left edge.
    if (QWidget* main = parentWidget()) {
        adjustSize();
        move(main->frameGeometry().topLeft() + QPoint((main->width() - width()) / 2, (main->height() - height()) / 2));
    }
    for (const std::string& n : platform::printers().names()) cboPrinter->addItem(QString::fromStdString(n));
    cboPrinter->addItem(kPdfEntry);
    // The program's printer is preselected, the system's default until one is chosen here;
    // without a printer the PDF file.
    const int pdf = cboPrinter->count() - 1;
    // An empty name returns -1 without searching, and the range test rejects a match on the PDF
    // entry itself. With printers A and B, pdf is 2; an empty program printer and a default of "B"
    // select index 1.
    auto find = [this, pdf](const std::string& name) {
        const int at = name.empty() ? -1 : cboPrinter->findText(QString::fromStdString(name), Qt::MatchExactly);
        return at >= 0 && at < pdf ? at : -1;
    };
    int at = find(programPrinter());
    if (at < 0) at = find(platform::printers().defaultName());
    cboPrinter->setCurrentIndex(at >= 0 ? at : pdf);
    // Landscape is preselected each time the dialog opens.
    optOrien[1]->setChecked(true);
    CreatePicture();
    // The entries run from "1" to "20", but Print reads the edit text, so a typed value is parsed
    // by CopiesOf.
    for (int i = 1; i <= 20; ++i) cmbCopies->addItem(QString::number(i));
    cmbCopies->setCurrentIndex(0);
    cmbCopies->setEditText("1");
}

void dlgPrinter::CreatePicture() {
    picture_ = QImage();
    pictureFailure_.clear();
    // Without a front view the picture stays null and no cause is stored, so Print refuses without
    // a second line.
    QMdiSubWindow* view = frontView();
    if (!view || !view->widget()) return;
    // The view is maximised and has redrawn itself before its snapshot is taken.
    view->showMaximized();
    // Maximising posts its resize and paint work; delivering those events first lets the capture
    // show the view at its new size.
    QApplication::sendPostedEvents();
    // Taken in memory: printing writes nothing but the page.
    picture_ = views::PrintNu(view->widget());
    if (picture_.isNull()) pictureFailure_ = kNoPictureCause;   // Print says so, and why
}

void dlgPrinter::cboPrinter_Click() {
    const std::string name = cboPrinter->currentText().toStdString();
    // Picking the PDF entry leaves programPrinter unchanged, so the next dialog still preselects
    // the last real printer chosen.
    if (cboPrinter->currentIndex() == cboPrinter->count() - 1 || name.empty()) return;   // the PDF file
    programPrinter() = name;
    // A failure here is only reported; the printer is already stored as the program's printer.
    if (!platform::printers().makeDefault(name))
        platform::MsgBox(name + " could not be made the default printer.", kOutputTitle,
                         platform::MsgIcon::Information);
}

void dlgPrinter::Command1_Click() {
    // The copies text is checked before the snapshot, so a bad number is reported first even when
    // there is no picture.
    const std::optional<int> copies = CopiesOf(cmbCopies->currentText().toStdString());
    if (!copies) {
        refuse("Copies must be a number from 1 to 20.");
        return;
    }
    if (picture_.isNull()) {
        refuse("There is no picture of a view window to print." +
               (pictureFailure_.empty() ? std::string() : "\n" + pictureFailure_));
        return;
    }
    // On a failure or a cancelled PDF save the dialog stays open for another try.
    if (DoMyPrint(*copies)) accept();
}

void dlgPrinter::Command2_Click() { reject(); }

bool dlgPrinter::DoMyPrint(int copies) {
    platform::PrintJob job;
    job.copies = copies;
    job.orientation = optOrien[0]->isChecked() ? platform::PageOrientation::Portrait
                                               : platform::PageOrientation::Landscape;
    const std::string header = txtHeader->text().toStdString();
    const std::string footer = txtFot->text().toStdString();
    const QImage picture = picture_;
    // The painter captures locals by reference, so it may only be used while DoMyPrint runs.
    const platform::PagePainter paint = [&](QPainter& p, const QRectF& printable, double dpi) {
        PaintPrintPage(p, printable, dpi, picture, header, footer);
    };
    std::string why;
    if (cboPrinter->currentIndex() == cboPrinter->count() - 1) {
        platform::FileDialogRequest req;
        req.save = true;
        req.title = kPdfEntry;
        req.filter = "PDF Files(*.pdf)|*.pdf";
        req.id = "printpdf";
        req.overwritePrompt = true;
        req.pathMustExist = true;
        const platform::FileDialogResult res = platform::ui().fileDialog(req);
        if (res.cancelled || res.path.empty()) return false;
        std::string path = res.path;
        // A path without a suffix gets one: "report" becomes "report.pdf", while "report.PDF" is
        // kept as it is.
        if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty()) path += ".pdf";
        // The wait cursor starts only after the file dialog has closed, so choosing the file uses
        // the normal cursor.
        BusyCursor busy;
        if (platform::PrintToPdfFile(path, job, paint, &why)) return true;
        refuse(why);   // the file and the cause
        return false;
    }
    job.printer = cboPrinter->currentText().toStdString();
    BusyCursor busy;
    if (platform::printers().print(job, paint, &why)) return true;
    refuse("Printing failed: " + why + ".");
    return false;
}

void ShowPrintDialog(QWidget* owner) {
    // The dialog lives on the stack; exec blocks until Print accepts it or Cancel rejects it, and
    // the dialog is destroyed on return.
    dlgPrinter dlg(owner);
    dlg.exec();
}

} // namespace tq
