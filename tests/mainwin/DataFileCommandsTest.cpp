#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/CommonSettings.h"
#include "import/ExportProgress.h"
#include "mainwin/ExportProgressWindow.h"
#include "mainwin/MainWindow.h"
#include "platform/Registry.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

using namespace tq;

TEST(DataFileCommands, ExportAndOpenFromTheMenuAndTheToolbar) {
    test::TempFolder folder;
    test::UiScope ui;
    platform::setRegistryFile(folder.file("registry.ini"));
    {
        MainWindow w;
        EXPECT_NE(dynamic_cast<ExportProgressWindow*>(&import::exportWindow()), nullptr);
        auto& ds = cs().ds;
        ds.Sp_Samples = 4;
        ds.NoTraces = 2;
        ds.SampleRate = 1e6;
        ds.FullScale = 32767;
        ds.TempFile = ds.CurTempFile = folder.file("temp.sp");
        std::ofstream(ds.TempFile, std::ios::binary) << std::string(32, '\0');

        ui.ui->chooseFile(folder.file("a.tmq"));
        EXPECT_TRUE(w.runCommand(Menu::mnuExport));
        EXPECT_EQ(std::filesystem::file_size(folder.file("a.tmq")), 59u + 32);
        ui.ui->chooseFile(folder.file("b.dzt"));
        w.clickTb(Button::Export);
        EXPECT_EQ(std::filesystem::file_size(folder.file("b.dzt")), 1028u + 16);
        EXPECT_FALSE(import::exportWindow().isLoaded());

        // The toolbar's Open button opens it again.
        ui.ui->chooseFile(folder.file("a.tmq"));
        w.clickTb(Button::Open);
        EXPECT_EQ(ds.IsOwnFile, kTrue);
        EXPECT_EQ(ds.TempFile, folder.file("temp.sp"));
        EXPECT_EQ(ds.FileTitle, "a.tmq");
        EXPECT_TRUE(w.menuEnabled(Menu::mnuExport));
        EXPECT_TRUE(ui.ui->messages.empty());
    }
    import::setExportWindow(nullptr);
    platform::setRegistryFile("");
}
