#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>

#include "core/CommonSettings.h"
#include "mainwin/FileInfoWindow.h"
#include "mainwin/ImportProgressWindow.h"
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

TEST(ImportRoad, DamagedFileFromTheToolbarLeavesNoDataSet) {
    test::MainWindowSession s(false);
    s.ui.ui->chooseFile(s.dzt("good.dzt"));
    s.w->clickTb(Button::Import);
    ASSERT_FALSE(cs().ds.TempFile.empty());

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
