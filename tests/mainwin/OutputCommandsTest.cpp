// Saving the window in front as a picture, printing it on one page (to a printer and to a PDF
// file), screen text on the view in front, help and the About box.
#include <gtest/gtest.h>

#include <QAccessible>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QComboBox>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

#include "core/CommonSettings.h"
#include "mainwin/AboutBox.h"
#include "mainwin/OutputCommands.h"
#include "mainwin/PrintDialog.h"
#include "mainwin/ScreenTextWindow.h"
#include "platform/Printers.h"
#include "platform/SystemInfo.h"
#include "support/FileSizeLimit.h"
#include "support/MainWindowSession.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/SpectrumWindow.h"
#include "views/waterfall/Waterfalls.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {

// ---- helpers ------------------------------------------------------------------------------

// A poppler tool's standard output; nullopt when the tool is not installed or fails.
std::optional<std::string> runTool(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput().toStdString();
}

// The plot of the Spectrum window as the saved picture shows it: the mean absolute difference
// per channel between the picture's plot area and the plot canvas.
double plotDifference(const QImage& saved, const spectrum::frmFFT_A& w) {
    const views::PlotCanvas* plot = w.picFFT();
    const QImage& canvas = plot->image();
    const QPoint at = plot->mapTo(&w, QPoint(plot->border(), plot->border()));
    double sum = 0;
    long n = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb a = saved.pixel(at.x() + x, at.y() + y), b = canvas.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            n += 3;
        }
    return n ? sum / static_cast<double>(n) : 1e9;
}

// Every file and folder under a folder, by its path below it.
std::set<std::string> filesUnder(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(e.path(), folder).string());
    return names;
}

// A data set loaded with the Spectrum window in front.
class Output : public ::testing::Test {
protected:
    void SetUp() override {
        test::DztSpec spec;
        spec.scans = 6;
        spec.sample = [](int, int i) { return static_cast<uint16_t>(32768 + 12000 * std::sin(2 * M_PI * 20 * i / 512.0)); };
        s.import(s.dzt("line.dzt", spec));
        sp = spectrum::spectrumWindow();
        ASSERT_TRUE(sp);
        ASSERT_EQ(cs().ws.ActiveView, View::Spectrum);
    }
    const test::ScriptedUi& ui() const { return *s.ui.ui; }
    test::MainWindowSession s;
    spectrum::frmFFT_A* sp = nullptr;
};

// Printers as a test sees them: a fixed list, the default, and every job kept as a PDF page.
struct FakePrinters : platform::Printers {
    std::vector<std::string> list{"Office", "Plotter"};
    std::string def = "Plotter";
    std::vector<std::string> madeDefault;
    std::vector<platform::PrintJob> jobs;
    std::string pdf;   // where each job's page is also written, when set
    std::vector<std::string> names() override { return list; }
    std::string defaultName() override { return def; }
    bool makeDefault(const std::string& n) override {
        madeDefault.push_back(n);
        def = n;
        return true;
    }
    bool print(const platform::PrintJob& job, const platform::PagePainter& paint, std::string* error) override {
        jobs.push_back(job);
        return pdf.empty() || platform::PrintToPdfFile(pdf, job, paint, error);
    }
};

class PrintOutput : public Output {
protected:
    void SetUp() override {
        Output::SetUp();
        auto p = std::make_unique<FakePrinters>();
        fake = p.get();
        prev_ = platform::setPrinters(std::move(p));
        dlgPrinter::programPrinter().clear();
    }
    void TearDown() override {
        platform::setPrinters(std::move(prev_));
        dlgPrinter::programPrinter().clear();
    }
    FakePrinters* fake = nullptr;

private:
    std::unique_ptr<platform::Printers> prev_;
};

} // namespace

// ---- pure rules ---------------------------------------------------------------------------

TEST(OutputRules, PictureKindByTheEndingOfTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"plot.bmp", "BMP"}, {"plot.Bmp", "BMP"}, {"x.JPG", "JPG"}, {"x.jPg", "JPG"}, {"x.jpeg", "JPG"},
        {"x.JPEG", "JPG"},   {"x.png", ""},       {"noext", ""},    {"bmp", ""},     {"xbmp", ""},
        {".bmp", ""},        {"a.b.bmp", "BMP"},  {"jp", ""},       {"", ""}};
    for (const auto& [name, kind] : cases) EXPECT_EQ(PictureKind(name), kind) << name;
}

TEST(OutputRules, CopiesAreAWholeNumberFromOneToTwenty) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"1", 1}, {"20", 20}, {"2.9", 2}, {" 3 ", 3}, {"0", std::nullopt}, {"0.9", std::nullopt},
        {"21", std::nullopt}, {"-2", std::nullopt}, {"abc", std::nullopt}, {"2x", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, n] : cases) EXPECT_EQ(CopiesOf(text), n) << '"' << text << '"';
}

TEST(OutputRules, FitToPageFillsOneSideAndCentresTheOther) {
    struct Case {
        double w, h, W, H;   // snapshot twips, printable printer twips
        double k;
        bool widthFills;
    };
    const Case cases[] = {
        {12000, 6000, 15840, 11520, 1.32, true},          // wider than the page (11 x 8 inches)
        {6000, 12000, 15840, 11520, 0.96, false},         // taller than the page
        {12000, 9000, 16000, 12000, 16000.0 / 12000, true},   // equal ratios: the width
        {3000, 3000, 11520, 15840, 3.84, true},           // portrait page, square picture
    };
    for (const Case& c : cases) {
        const auto f = FitToPage(c.w, c.h, c.W, c.H, 1500);
        ASSERT_TRUE(f);
        EXPECT_NEAR(f->k, c.k, 1e-9) << c.w << "x" << c.h;
        // Centred both ways: the printable area's centre is the picture's centre.
        EXPECT_NEAR(f->originX + c.W / (2 * f->k), c.w / 2, 1e-6);
        EXPECT_NEAR(f->originY + c.H / (2 * f->k), c.h / 2, 1e-6);
        // The filled side spans the printable area exactly.
        if (c.widthFills) EXPECT_NEAR(f->originX, 0, 1e-6);
        else EXPECT_NEAR(f->originY, 0, 1e-6);
        EXPECT_DOUBLE_EQ(f->headerX, c.w / 2 - 750);
        EXPECT_DOUBLE_EQ(f->headerY, -400);
        EXPECT_DOUBLE_EQ(f->footerX, 200);
        EXPECT_DOUBLE_EQ(f->footerY, c.h + 20);
    }
    EXPECT_FALSE(FitToPage(0, 100, 100, 100, 0));
    EXPECT_FALSE(FitToPage(100, 100, 100, -1, 0));
    EXPECT_EQ(FooterLine(""), "Tolmarquesta\u00ae VELD  ");
}

// ---- saving -------------------------------------------------------------------------------

TEST_F(Output, SavedBmpAndJpegArePicturesOfTheWindowWithThePlotColours) {
    struct Case {
        const char* name;
        int filterIndex;      // the type chosen in the dialog: 1 BMP, 2 JPEG
        const char* written;  // the file written; nullptr: refused with a message
        const char* format;
    };
    // The ending of the name chooses the type; a bare name takes the type chosen in the dialog.
    const Case cases[] = {{"plot.bmp", 2, "plot.bmp", "bmp"},   {"Plot.JPG", 1, "Plot.JPG", "jpeg"},
                          {"plot.jpeg", 1, "plot.jpeg", "jpeg"}, {"bare", 1, "bare.bmp", "bmp"},
                          {"plot.png", 1, nullptr, ""},         {"plot", 2, "plot.jpg", "jpeg"}};
    for (const Case& c : cases) {
        const std::string path = s.folder.file(c.name);
        const size_t told = ui().messages.size();
        // The window is taken in memory: while the dialog is up nothing has been written, and
        // afterwards the file chosen is the only new one.
        const std::set<std::string> before = filesUnder(s.folder.path());
        s.ui.ui->onFileDialog = [&](const platform::FileDialogRequest&) {
            EXPECT_EQ(filesUnder(s.folder.path()), before) << c.name;
        };
        s.ui.ui->chooseFile(path, c.filterIndex);
        s.w->runCommand(Menu::mnuSw);
        s.ui.ui->onFileDialog = nullptr;
        std::set<std::string> after = before;
        if (c.written) after.insert(c.written);
        EXPECT_EQ(filesUnder(s.folder.path()), after) << c.name;
        ASSERT_FALSE(s.ui.ui->dialogRequests.empty());
        EXPECT_EQ(s.ui.ui->dialogRequests.back().title, "Save window as");
        EXPECT_EQ(s.ui.ui->dialogRequests.back().filter, kPictureFilter);
        if (!c.written) {
            EXPECT_FALSE(fs::exists(path)) << c.name;
            ASSERT_EQ(ui().messages.size(), told + 1) << c.name;
            EXPECT_EQ(ui().messages.back().text, kPictureTypesText);
            EXPECT_NE(ui().messages.back().text.find(".bmp"), std::string::npos);
            EXPECT_NE(ui().messages.back().text.find(".jpeg"), std::string::npos);
            continue;
        }
        EXPECT_EQ(ui().messages.size(), told) << c.name;
        const std::string out = s.folder.file(c.written);
        QImageReader reader(QString::fromStdString(out));
        EXPECT_EQ(reader.format().toStdString(), c.format) << c.name;
        const QImage saved = reader.read();
        ASSERT_FALSE(saved.isNull()) << c.name;
        EXPECT_EQ(saved.size(), sp->size()) << c.name;
        // A lossless copy of the plot in BMP; JPEG at quality 75 stays close to it.
        EXPECT_LT(plotDifference(saved, *sp), std::string(c.format) == "bmp" ? 1e-9 : 6.0) << c.name;
    }
    s.ui.ui->messages.clear();
    // The dialog opens on the last file chosen; the toolbar button saves the same way, over an
    // existing file without a question.
    const std::string again = s.folder.file("plot.bmp");
    s.ui.ui->chooseFile(again);
    s.w->clickTb(Button::SaveAs);
    EXPECT_EQ(s.ui.ui->dialogRequests.back().fileName, s.folder.file("plot"));
    EXPECT_FALSE(QImage(QString::fromStdString(again)).isNull());
    EXPECT_TRUE(ui().messages.empty());
}

// A chosen file that cannot be written is named with the cause once the dialog has answered
// (the window was taken before it, in memory, so not even a full disk stops Ctrl+S before the
// dialog); nothing is left at its place, and nothing anywhere in the program folder.
TEST_F(Output, SaveNamesTheCauseWhenTheChosenFileCannotBeWritten) {
    // Cancelled: nothing written.
    s.w->runCommand(Menu::mnuSw);
    EXPECT_TRUE(ui().messages.empty());

    fs::create_directory(s.folder.file("shots.bmp"));
    fs::create_directory(s.folder.file("shots.jpg"));
    struct Case {
        const char* name;
        const char* cause;
        rlim_t diskRoom;   // bytes a file may grow to while the command runs; 0: no limit
    };
    const Case cases[] = {
        {"missing/plot.bmp", "Its folder does not exist.", 0},
        {"missing/plot.jpg", "Its folder does not exist.", 0},
        {"line.dzt/plot.bmp", "A file stands where its folder should be.", 0},
        {"line.dzt/plot.jpg", "A file stands where its folder should be.", 0},
        {"shots.bmp", "A folder has that name.", 0},
        {"shots.jpg", "A folder has that name.", 0},
        {"full.bmp", "The file would be larger than the system allows.", 1024},
        {"full.jpg", "The file would be larger than the system allows.", 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = s.folder.file(c.name);
        const std::set<std::string> before = filesUnder(s.folder.path());
        const size_t dialogs = s.ui.ui->dialogRequests.size();
        s.ui.ui->messages.clear();
        s.ui.ui->chooseFile(path);
        {
            std::optional<test::FileSizeLimit> full;
            if (c.diskRoom) full.emplace(c.diskRoom);
            s.w->runCommand(Menu::mnuSw);
        }
        EXPECT_EQ(s.ui.ui->dialogRequests.size(), dialogs + 1);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages.back().text, "Cannot write file!\n" + path + "\n" + c.cause);
        EXPECT_EQ(ui().messages.back().title, kPictureErrorTitle);
        EXPECT_EQ(filesUnder(s.folder.path()), before);
    }

    // No view window in front: refused before the dialog.
    const size_t dialogs = s.ui.ui->dialogRequests.size();
    s.w->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sp = nullptr;
    s.w->runCommand(Menu::mnuSw);
    EXPECT_EQ(s.ui.ui->dialogRequests.size(), dialogs);
    EXPECT_EQ(ui().messages.back().text, "There is no view window in front to save.");
    EXPECT_EQ(ui().messages.back().title, kOutputTitle);
}

// ---- printing -----------------------------------------------------------------------------

TEST_F(PrintOutput, DialogOffersThePrintersAndAPdfFileWithTheDefaultPreselected) {
    dlgPrinter dlg(s.w.get());
    ASSERT_EQ(dlg.cboPrinter->count(), 3);
    EXPECT_EQ(dlg.cboPrinter->itemText(2), dlgPrinter::kPdfEntry);
    EXPECT_EQ(dlg.cboPrinter->currentText(), "Plotter");
    EXPECT_TRUE(dlg.optOrien[1]->isChecked());
    EXPECT_EQ(dlg.cmbCopies->currentText(), "1");
    EXPECT_EQ(dlg.cmbCopies->count(), 20);
    EXPECT_EQ(dlg.snapshot().size(), sp->size());
    EXPECT_TRUE(s.w->mdiArea()->activeSubWindow() && s.w->mdiArea()->activeSubWindow()->isMaximized());

    // Choosing a printer makes it the default and the program's printer, also when the dialog
    // is then cancelled; the next dialog preselects it.
    dlg.cboPrinter->setCurrentIndex(0);
    dlg.cboPrinter_Click();
    EXPECT_EQ(fake->madeDefault, std::vector<std::string>{"Office"});
    dlg.Command2_Click();
    dlgPrinter next(s.w.get());
    EXPECT_EQ(next.cboPrinter->currentText(), "Office");

    // With no printer at all the PDF file is preselected.
    fake->list.clear();
    fake->def.clear();
    dlgPrinter none(s.w.get());
    EXPECT_EQ(none.cboPrinter->count(), 1);
    EXPECT_EQ(none.cboPrinter->currentText(), dlgPrinter::kPdfEntry);
}

// A screen reader names the printer and copies lists by their captions and reads the text they
// show as their values.
TEST_F(PrintOutput, TheListsAreNamedByTheirCaptions) {
    dlgPrinter dlg(s.w.get());
    const struct {
        QComboBox* list;
        const char* name;
        const char* value;
    } lists[] = {{dlg.cboPrinter, "Printer", "Plotter"}, {dlg.cmbCopies, "Copies", "1"}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(l.list);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), l.name);
        EXPECT_EQ(a->text(QAccessible::Value), l.value);
    }
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(dlg.cmbCopies->lineEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(QAccessible::Name), "Copies");
    dlg.cmbCopies->setEditText("3");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dlg.cmbCopies)->text(QAccessible::Value), "3");
    dlg.Command2_Click();
}

TEST_F(PrintOutput, CopiesAndAMissingSnapshotAreRefusedAndTheDialogStaysOpen) {
    {
        dlgPrinter dlg(s.w.get());
        for (const char* copies : {"abc", "0", "21", ""}) {
            dlg.cmbCopies->setEditText(copies);
            dlg.Command1_Click();
            EXPECT_EQ(ui().messages.back().text, "Copies must be a number from 1 to 20.") << copies;
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
        }
        EXPECT_TRUE(fake->jobs.empty());
        dlg.cmbCopies->setEditText("2.9");
        dlg.optOrien[0]->setChecked(true);
        dlg.Command1_Click();
        ASSERT_EQ(fake->jobs.size(), 1u);
        EXPECT_EQ(fake->jobs[0].copies, 2);
        EXPECT_EQ(fake->jobs[0].printer, "Plotter");
        EXPECT_EQ(fake->jobs[0].orientation, platform::PageOrientation::Portrait);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    {
        // The snapshot is taken in memory: printing writes nothing in the program folder.
        const std::set<std::string> before = filesUnder(s.folder.path());
        dlgPrinter dlg(s.w.get());
        EXPECT_EQ(dlg.snapshot().size(), sp->size());
        dlg.Command1_Click();
        EXPECT_EQ(fake->jobs.size(), 2u);
        EXPECT_EQ(filesUnder(s.folder.path()), before);
    }
    // No view in front: no snapshot to print, and the dialog says so.
    cs().ws.ActiveView = View::None;
    dlgPrinter dlg(s.w.get());
    EXPECT_TRUE(dlg.snapshot().isNull());
    const size_t shown = ui().messages.size();
    dlg.Command1_Click();
    ASSERT_EQ(ui().messages.size(), shown + 1);
    EXPECT_EQ(ui().messages.back().text, "There is no picture of a view window to print.");
    EXPECT_EQ(fake->jobs.size(), 2u);
}

TEST_F(PrintOutput, APdfFileHoldsOnePageWithHeaderPictureAndFooter) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    dlgPrinter dlg(s.w.get());
    dlg.cboPrinter->setCurrentIndex(dlg.cboPrinter->count() - 1);
    dlg.cboPrinter_Click();
    EXPECT_TRUE(fake->madeDefault.empty());
    dlg.txtHeader->setText("Line 7 north");
    dlg.txtFot->setText("site Alpha");
    const std::string pdf = s.folder.file("page");   // ".pdf" is added
    s.ui.ui->chooseFile(pdf);
    dlg.Command1_Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(fake->jobs.empty());
    ASSERT_TRUE(fs::exists(pdf + ".pdf"));

    const auto info = runTool("pdfinfo", {QString::fromStdString(pdf + ".pdf")});
    ASSERT_TRUE(info);
    EXPECT_TRUE(QString::fromStdString(*info).contains(QRegularExpression("\\nPages: +1\\n"))) << *info;
    const auto text = runTool("pdftotext", {"-layout", QString::fromStdString(pdf + ".pdf"), "-"});
    ASSERT_TRUE(text);
    const size_t header = text->find("Line 7 north");
    // The footer: the title, two blanks and the footer text (the text extraction may show the
    // blanks as one).
    const QRegularExpressionMatch m =
        QRegularExpression(QString::fromUtf8("Tolmarquesta\u00ae VELD +site Alpha")).match(QString::fromStdString(*text));
    const size_t footer = m.hasMatch() ? QString::fromStdString(*text).left(m.capturedStart()).toStdString().size()
                                       : std::string::npos;
    ASSERT_NE(header, std::string::npos) << *text;
    ASSERT_NE(footer, std::string::npos) << *text;
    EXPECT_LT(header, footer);
    const auto images = runTool("pdfimages", {"-list", QString::fromStdString(pdf + ".pdf")});
    ASSERT_TRUE(images);
    // A header line, a rule line, then one line per picture: the snapshot, pixel for pixel.
    const QStringList lines = QString::fromStdString(*images).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << *images;
    const QStringList fields = lines[2].split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(fields.size(), 5);
    EXPECT_EQ(fields[3].toInt(), sp->width());
    EXPECT_EQ(fields[4].toInt(), sp->height());

    // A PDF file that cannot be written is reported and the dialog stays open.
    dlgPrinter again(s.w.get());
    again.cboPrinter->setCurrentIndex(again.cboPrinter->count() - 1);
    s.ui.ui->chooseFile(s.folder.file("missing/page.pdf"));
    again.Command1_Click();
    EXPECT_EQ(ui().messages.back().text,
              "Cannot write file!\n" + s.folder.file("missing/page.pdf") + "\nIts folder does not exist.");
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

// ---- screen text --------------------------------------------------------------------------

TEST_F(Output, ScreenTextIsWrittenOnThePlotOfTheViewInFront) {
    cs().st.FFT_BackColor = "0";   // black plot
    s.w->runCommand(Menu::mnuTextEdit);
    dlgText* t = screenTextWindow();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->windowTitle(), "Screen Text");
    // Four lines stack at tops 0, 10, 20 and 30 pixels, 20 pixels from the plot's left edge;
    // black on the black plot is written white, and white stays the colour of the next line.
    for (int i = 0; i < 4; ++i) {
        t->Text_GotFocus(i);
        EXPECT_EQ(cs().ws.TextIndex, i);
        t->Text[static_cast<size_t>(i)]->setText(QString("line %1").arg(i));
        t->mnuWrite_Click();
        QLabel* l = sp->lblSText(i);
        EXPECT_EQ(l->parentWidget(), sp->picFFT());
        EXPECT_EQ(l->text(), QString("line %1").arg(i));
        EXPECT_EQ(l->pos(), QPoint(20, 10 * i));
        EXPECT_TRUE(l->isVisible());
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    }
    EXPECT_EQ(t->txtFont().color, 16777215);

    // Clear moves the line off the plot and empties it; writing it again brings it back.
    t->Text_GotFocus(2);
    t->mnuClean_Click();
    EXPECT_EQ(sp->lblSText(2)->text(), "");
    EXPECT_EQ(sp->lblSText(2)->x(), -100);
    EXPECT_EQ(t->Text[2]->text(), "");
    t->Text[2]->setText("again");
    t->mnuWrite_Click();
    EXPECT_EQ(sp->lblSText(2)->pos(), QPoint(20, 20));
    // An empty line empties the label where it stands.
    t->Text_GotFocus(3);
    sp->lblSText(3)->move(50, 60);
    t->Text[3]->clear();
    t->mnuWrite_Click();
    EXPECT_EQ(sp->lblSText(3)->text(), "");
    EXPECT_EQ(sp->lblSText(3)->pos(), QPoint(50, 60));

    // A cancelled font dialog changes nothing; a chosen font goes to the current line.
    const QFont before = sp->lblSText(1)->font();
    t->Text_GotFocus(1);
    t->Command1_Click();
    EXPECT_EQ(sp->lblSText(1)->font(), before);
    EXPECT_EQ(t->txtFont().color, 16777215);
    platform::FontChoice big;
    big.name = "Liberation Serif";
    big.size = 18;
    big.bold = big.underline = true;
    big.color = 255;   // red
    s.ui.ui->fontResults.push_back({true, big});
    t->Command1_Click();
    EXPECT_EQ(s.ui.ui->fontRequests.back().color, 16777215);
    const QFont f = sp->lblSText(1)->font();
    EXPECT_TRUE(f.bold() && f.underline() && !f.italic());
    EXPECT_EQ(f.pixelSize(), 24);
    EXPECT_EQ(sp->lblSText(1)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(sp->lblSText(1)->text(), "line 1");
    t->Command2_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screenTextWindow());
    EXPECT_EQ(sp->lblSText(0)->text(), "line 0");
}

TEST_F(Output, ScreenTextOpensWithTheTextsOfThePhaseViewInFront) {
    s.w->runCommand(Menu::mnuPhase);
    phase::frmFasa* ph = phase::phaseWindow();
    ASSERT_TRUE(ph);
    ph->lblSText(1)->setText("phase note");
    cs().ws.ActiveView = View::Phase;
    s.w->clickTb(Button::T_P);
    dlgText* t = screenTextWindow();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Text[1]->text(), "phase note");
    EXPECT_EQ(t->Text[0]->text(), "");
    // Writing acts on the Phase view; the Spectrum's labels stay as they were.
    t->Text_GotFocus(0);
    t->Text[0]->setText("on phase");
    t->mnuWrite_Click();
    EXPECT_EQ(ph->lblSText(0)->text(), "on phase");
    EXPECT_EQ(sp->lblSText(0)->text(), "");
    t->close();
}

// Edit > Text Waterfall and the waterfall's text button write on the plot of either waterfall;
// the text keeps its colour even where it equals the plot's.
TEST_F(Output, ScreenTextIsWrittenOnTheWaterfallInFront) {
    struct Case {
        WaterfallKind kind;
        bool fromMenu;
    };
    for (const Case c : {Case{WaterfallKind::Frequency, true}, Case{WaterfallKind::Time, false}}) {
        cs().st.BscanShow = c.kind;
        s.w->runCommand(Menu::mnuBscan);
        waterfall::WaterfallWindow* wf = waterfall::openWaterfall();
        ASSERT_TRUE(wf);
        ASSERT_EQ(s.w->mdiArea()->activeSubWindow()->widget(), wf);
        if (c.fromMenu) s.w->runCommand(Menu::mnuTW);
        else s.w->clickTb(Button::T_W);
        dlgText* t = screenTextWindow();
        ASSERT_TRUE(t);
        t->Text_GotFocus(1);
        t->Text[1]->setText("waterfall note");
        platform::FontChoice white;
        white.name = "Liberation Sans";
        white.size = 10;
        white.color = 16777215;
        s.ui.ui->fontResults.push_back({true, white});
        t->Command1_Click();
        t->mnuWrite_Click();
        QLabel* l = wf->lblSText(1);
        EXPECT_EQ(l->parentWidget(), wf->picOriginal());
        EXPECT_EQ(l->text(), "waterfall note");
        EXPECT_EQ(l->pos(), QPoint(20, 10));
        EXPECT_TRUE(l->isVisible());
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        EXPECT_EQ(sp->lblSText(1)->text(), "");
        t->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s.w->mdiArea()->activeSubWindow()->close();
        QCoreApplication::processEvents();
    }
}

// ---- help and About -----------------------------------------------------------------------

// F1 opens the help page in the desktop's viewer; with none that takes it, in the program's own
// help window; a missing page is named in a message. Something shows in every case.
TEST_F(Output, HelpShowsThePageOrSaysWhyNot) {
    const std::string shipped = std::string(TQ_SOURCE_DIR) + "/resources/programfolder/" + kHelpFile;
    const std::string url = QUrl::fromLocalFile(QString::fromStdString(s.folder.file(kHelpFile))).toString().toStdString();
    ASSERT_TRUE(std::filesystem::is_regular_file(shipped));
    test::ScriptedUi& u = *s.ui.ui;
    struct Case { bool present, viewer; bool opened, window, message; };
    const Case cases[] = {
        {true, true, true, false, false},
        {true, false, true, true, false},
        {false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present << c.viewer);
        std::filesystem::remove(s.folder.file(kHelpFile));
        if (c.present) std::filesystem::copy_file(shipped, s.folder.file(kHelpFile));
        u.openedUrls.clear();
        u.messages.clear();
        u.urlsOpen = c.viewer;
        s.w->menuAction(Menu::mnuTQH)->trigger();
        EXPECT_EQ(ui().openedUrls, c.opened ? std::vector<std::string>{url} : std::vector<std::string>{});
        ASSERT_EQ(helpWindow() != nullptr, c.window);
        if (c.window) {
            EXPECT_TRUE(helpWindow()->isVisible());
            EXPECT_EQ(helpWindow()->parentWidget(), s.w.get());
            EXPECT_TRUE(helpPage()->toPlainText().contains("Importing a data file"));
            helpWindow()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ASSERT_EQ(ui().messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(ui().messages[0].text, "The help file " + s.folder.file(kHelpFile) + " cannot be found.");
            EXPECT_EQ(ui().messages[0].title, "Tolmarquesta\u00ae VELD");
        }
    }
    u.urlsOpen = true;
}

TEST_F(Output, AboutOpensItsLinks) {

    frmAbout1 about(s.w.get());
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("About Tolmarquesta\u00ae VELD"));
    about.lblWeb_Click();
    about.Label3_Click();
    ASSERT_EQ(ui().openedUrls.size(), 2u);
    EXPECT_EQ(ui().openedUrls[0], frmAbout1::kWebAddress);
    EXPECT_EQ(ui().openedUrls[1], std::string("mailto:") + frmAbout1::kSupportAddress);
    // The tool cannot be started (or there is none): the message says so.
    about.cmdSysInfo_Click();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, "System Information Is Unavailable At This Time");
}

TEST(SystemInfoTool, FoundOnlyAsAnExecutableInTheGivenFolders) {
    test::TempFolder dir;
    EXPECT_EQ(platform::FindSysInfoTool({dir.path().string()}), "");
    const std::string tool = dir.file("hardinfo");
    { std::ofstream(tool) << "#!/bin/sh\n"; }
    EXPECT_EQ(platform::FindSysInfoTool({dir.path().string()}), "");   // not executable
    ::chmod(tool.c_str(), 0755);
    EXPECT_EQ(platform::FindSysInfoTool({dir.path().string()}), tool);
}
