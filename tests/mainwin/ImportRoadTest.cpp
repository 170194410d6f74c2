#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "core/CommonSettings.h"
#include "mainwin/FileInfoWindow.h"
#include "mainwin/ImportProgressWindow.h"
#include "mainwin/ImportRoad.h"
#include "views/spectrum/SpectrumWindow.h"
#include "support/MainWindowSession.h"

using namespace tq;

namespace {

// The main window's import progress window while it is loaded.
ImportProgressDialog* progress(const test::MainWindowSession& s) {
    return s.w->findChild<ImportProgressDialog*>("dlgImportFile");
}

} // namespace

TEST(ImportRoad, FileImportLoadsAGssiFileThroughTheMainWindow) {
    test::MainWindowSession s(false);
    s.ui.ui->chooseFile(s.dzt("line.dzt"));
    bool shown = false;
    s.ui.ui->onDoEvents = [&](int n) {
        if (n != 1) return;
        ImportProgressDialog* p = progress(s);
        ASSERT_NE(p, nullptr);
        shown = p->isVisible();
        EXPECT_EQ(p->windowTitle(), "Import file");
        EXPECT_EQ(p->PB->maximum(), 100);
        EXPECT_EQ(p->Label1->text(), "100");
        EXPECT_EQ(p->Command1->text(), "Stop");
    };
    s.w->menuAction(Menu::mnuOpen)->trigger();

    EXPECT_TRUE(shown);
    EXPECT_EQ(progress(s), nullptr);
    EXPECT_TRUE(s.ui.ui->messages.empty());
    // A maximised view window adds its own caption behind the main window's.
    EXPECT_EQ(s.caption().rfind("Tolmarquesta\u00ae VELD   line.dzt", 0), 0u) << s.caption();
    EXPECT_TRUE(cs().ws.SpOpen);
    EXPECT_EQ(s.w->statusPanel(StatusPanel::FftBins).toStdString(), "FFT Bins: 256");
    EXPECT_EQ(s.w->statusPanel(StatusPanel::Maker).toStdString(), "Brindlewood AB");
    EXPECT_EQ(std::filesystem::file_size(s.folder.file("temp.sp")), 100u * 512u * 4u);
    EXPECT_EQ(cs().ds.TempFile, s.folder.file("temp.sp"));
    EXPECT_TRUE(s.w->menuEnabled(Menu::mnuFInf));
    EXPECT_TRUE(s.w->tbVisible(Button::Info));
    // The toolbar is the Spectrum window's: its own buttons, not those of the other windows.
    EXPECT_EQ(s.w->statusPanel(StatusPanel::ViewName).toStdString(), "Spectrum view");
    for (int b : {35, 36, 37, 38, 40, 49, 50, 51, 57, 73, 105}) EXPECT_FALSE(s.w->tbVisible(static_cast<Button>(b))) << b;
    for (int b : {21, 34, 39, 41, 48, 52, 56}) EXPECT_TRUE(s.w->tbVisible(static_cast<Button>(b))) << b;

    // The first spectrum was computed from trace 0.
    ASSERT_GE(cs().sp.SpMag.size(), 257u);
    EXPECT_GT(cs().sp.SpMag[cs().sp.PeakBin], 0.0f);
    EXPECT_EQ(cs().sp.TimeData.size(), 513u);

    FileInfoWindow info(s.w.get());
    EXPECT_EQ(info.windowTitle(), "File Info");
    EXPECT_EQ(info.lblFN->text(), "line.dzt");
    EXPECT_EQ(info.lblFD->text().toStdString(), s.folder.file("line.dzt"));
    EXPECT_EQ(info.lblFS->text(), "103424 bytes");
    ASSERT_EQ(info.List1->count(), 6);
    EXPECT_EQ(info.List1->item(0)->text(), "Samples/scan : 512");
    EXPECT_EQ(info.List1->item(4)->text(), "Sample Rate(Hz) : 10240.00 MHz");
    EXPECT_EQ(info.List1->item(5)->text(), "Amount of scans : 100");
}

TEST(ImportRoad, DamagedFileWithNothingOnShowLeavesNoDataSet) {
    test::MainWindowSession s(false);
    test::DztSpec bad;
    bad.scans = 0;
    bad.extraBytes = 100;   // less than half a scan
    s.ui.ui->chooseFile(s.dzt("bad.dzt", bad));
    s.w->clickTb(Button::Import);
    ASSERT_EQ(s.ui.ui->messages.size(), 1u);
    EXPECT_EQ(s.ui.ui->messages[0].text, "File corrupted!");
    EXPECT_TRUE(cs().ds.TempFile.empty());
    EXPECT_EQ(s.caption(), "Tolmarquesta\u00ae VELD");
    EXPECT_FALSE(s.w->menuEnabled(Menu::mnuFInf));
    EXPECT_TRUE(s.w->tbVisible(Button::Import) && s.w->tbVisible(Button::Open) && s.w->tbVisible(Button::Options));
    EXPECT_FALSE(s.w->tbVisible(Button::Info));
    EXPECT_EQ(progress(s), nullptr);
}

// A file refused at Import or Open leaves the data set on show as it was: its work file, its
// windows (the same windows, still taking input), its markers and references, the main
// window's look; stepping goes on from where it was.
TEST(ImportRoad, ARefusedFileLeavesTheDataSetOnShow) {
    struct Case {
        const char* what;
        std::function<void(test::MainWindowSession&)> refuse;
        const char* message;
    };
    const Case cases[] = {
        {"damaged GSSI file",
         [](test::MainWindowSession& s) {
             test::DztSpec bad;
             bad.scans = 0;
             bad.extraBytes = 100;
             s.ui.ui->chooseFile(s.dzt("bad.dzt", bad));
             s.w->clickTb(Button::Import);
         },
         "File corrupted!"},
        {"GSSI samples of 12 bits",
         [](test::MainWindowSession& s) {
             test::DztSpec odd;
             odd.bits = 12;
             s.import(s.dzt("odd.dzt", odd));
         },
         "Data format not supported by Tolmarquesta!"},
        {"damaged own file",
         [](test::MainWindowSession& s) { s.openOwn(s.put("bad.tmq", std::string(40, '\x7f'))); }, "File corrupted!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::MainWindowSession s(false);
        s.import(s.dzt("good.dzt"));
        ASSERT_TRUE(s.loaded());
        s.w->runCommand(Menu::mnuTime);
        QMdiSubWindow* spectrum = viewWindow(View::Spectrum);
        QMdiSubWindow* oscope = viewWindow(View::Oscope);
        ASSERT_TRUE(spectrum && oscope);
        auto& c = cs();
        c.ws.MarkerCount = 2;
        c.ws.MarkerPos = {100.0, 200.0};
        c.sp.Ref1On = c.sp.RefOn = kTrue;
        const DataSet ds = c.ds;
        const std::string caption = s.caption();
        const auto work = std::filesystem::file_size(s.folder.file("temp.sp"));
        s.ui.ui->messages.clear();

        k.refuse(s);

        ASSERT_EQ(s.ui.ui->messages.size(), 1u);
        EXPECT_EQ(s.ui.ui->messages[0].text, k.message);
        EXPECT_EQ(c.ds.TempFile, ds.TempFile);
        EXPECT_EQ(c.ds.FileTitle, ds.FileTitle);
        EXPECT_EQ(c.ds.NoTraces, ds.NoTraces);
        EXPECT_EQ(c.ds.Sp_Samples, ds.Sp_Samples);
        EXPECT_EQ(std::filesystem::file_size(s.folder.file("temp.sp")), work);
        EXPECT_EQ(s.caption(), caption);
        EXPECT_EQ(viewWindow(View::Spectrum), spectrum);
        EXPECT_EQ(viewWindow(View::Oscope), oscope);
        EXPECT_TRUE(c.ws.SpOpen && c.ws.OsOpen);
        EXPECT_TRUE(s.w->mdiArea()->isEnabled());
        EXPECT_EQ(c.ws.MarkerCount, 2);
        EXPECT_EQ(c.ws.MarkerPos, (std::vector<double>{100.0, 200.0}));
        EXPECT_TRUE(c.sp.Ref1On && c.sp.RefOn);
        EXPECT_TRUE(s.w->menuEnabled(Menu::mnuFInf) && s.w->menuEnabled(Menu::mnuExport));
        EXPECT_TRUE(s.w->tbVisible(Button::Info));
        EXPECT_EQ(progress(s), nullptr);
        // The data set still steps: trace 1 of its work file.
        test::MainWindowSession::markSpectrum();
        spectrum::spectrumWindow()->HS()->setValue(1);
        EXPECT_FALSE(test::MainWindowSession::spectrumMarked());
    }
}

TEST(ImportRoad, StopButtonEndsTheImport) {
    test::MainWindowSession s(false);
    s.ui.ui->chooseFile(s.dzt("line.dzt"));
    s.ui.ui->onDoEvents = [&](int n) {
        if (n == 3) progress(s)->Command1->click();
    };
    s.w->runCommand(Menu::mnuOpen);
    EXPECT_TRUE(cs().ds.TempFile.empty());
    EXPECT_EQ(progress(s), nullptr);
    EXPECT_TRUE(s.ui.ui->messages.empty());
}

TEST(ImportRoad, CommandsWaitWhileAReaderYields) {
    test::MainWindowSession s(false);
    s.ui.ui->chooseFile(s.dzt("line.dzt"));
    bool closed = true;
    size_t dialogs = 0;
    s.ui.ui->onDoEvents = [&](int n) {
        if (n != 2) return;
        s.w->runCommand(Menu::mnuOpen);
        s.w->runCommand(Menu::mnuExport);
        dialogs = s.ui.ui->dialogRequests.size();
        closed = s.w->close();
    };
    s.w->runCommand(Menu::mnuOpen);
    EXPECT_EQ(dialogs, 1u);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(cs().ds.TempFile.empty());
    EXPECT_EQ(cs().ds.NoTraces, 100);
}
