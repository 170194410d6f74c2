#pragma once
// The print dialog dlgPrinter: printer list (the system's printers and "print to PDF file"),
// orientation, copies, header and footer. Opening it makes a snapshot of the view in front
// (maximised first); Print puts that snapshot on one page, fitted and centred, with the header
// above it and the footer below it.
#include <QDialog>
#include <QImage>
#include <string>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tq {

class dlgPrinter : public QDialog {
    Q_OBJECT
public:
    explicit dlgPrinter(QWidget* owner);

    // The entry of the printer list that prints into a PDF file, always offered last.
    static const char* const kPdfEntry;

    // The program's printer: the printer last chosen in the dialog ("" for the system's default).
    static std::string& programPrinter();

    // The snapshot taken when the dialog opened (null when there was none).
    const QImage& snapshot() const { return picture_; }

    // Event handlers.
    void cboPrinter_Click();
    void Command1_Click();   // Print
    void Command2_Click();   // Cancel

    QLabel* lblLabels0 = nullptr;
    QComboBox* cboPrinter = nullptr;
    QRadioButton* optOrien[2] = {nullptr, nullptr};
    QComboBox* cmbCopies = nullptr;
    QLineEdit* txtHeader = nullptr;
    QLineEdit* txtFot = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* lblH = nullptr;   // never seen: the header's width centres it
    QLabel* lblF = nullptr;

private:
    void Form_Load();
    void CreatePicture();
    // Prints the page; true when it went out (the dialog then closes).
    bool DoMyPrint(int copies);

    QImage picture_;
    std::string pictureFailure_;   // why the snapshot could not be made ("" when it was)
};

// File > Print: the dialog shown modally over the main window.
void ShowPrintDialog(QWidget* owner);

} // namespace tq
