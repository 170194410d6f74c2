#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/Settings.h"
#include "core/SettingsLimits.h"
#include "mainwin/StartUp.h"
#include "platform/Profile.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {

const char* const kTitle = "Tolmarquesta\u00ae VELD";

class StartUpSettingsTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::UiScope ui;
    std::string ini = folder.file("SP.ini");
    void put(const std::string& text) { std::ofstream(ini, std::ios::binary | std::ios::trunc) << text; }
};

} // namespace

TEST_F(StartUpSettingsTest, ValuesReadOtherwiseAreSaidOnceAndWrittenBackWhole) {
    int reads = 0;
    bool allOpen = false;
    Answer a = notices().SettingsRead.answer([&] {
        const auto& s = cs().st;
        ++reads;
        allOpen = s.StSp == 1 && s.StPh == 1 && s.StOs == 1 && s.StWat == 1;
    });
    put("[Gen]\nSp_Samples=1000\nStSp=7\nStPh=1\nStOs=1\nStWat=1\n[FFT]\nOffset_Log=500\nFFT_Window=99\nPlotRange=-20\n");
    ReadINI();
    EXPECT_FALSE(allOpen);
    CheckStoredSettings();
    ASSERT_EQ(ui.ui->messages.size(), 1u);
    const auto& m = ui.ui->messages[0];
    EXPECT_EQ(m.title, kTitle);
    EXPECT_EQ(m.icon, platform::MsgIcon::Information);
    EXPECT_EQ(m.text, "Some settings stored in " + ini +
                          " lie outside what Tolmarquesta takes and are read otherwise:\n"
                          "[Gen] Sp_Samples=1000 is read as 1024 (a power of two from 128 to 65536).\n"
                          "[Gen] StSp=7 is read as 1 (0 or 1).\n"
                          "[FFT] FFT_Window=99 is read as 7 (a whole number from 1 to 10).\n"
                          "[FFT] PlotRange=-20 is read as 150 (a whole number from 1 to 1000).\n"
                          "[FFT] Offset_Log=500 is read as 0 (a whole number from -200 to 200).\n"
                          "They are stored so.");
    // The dB axis read otherwise, from 0 down to -150 dBFS, shows the data (its nearest limits,
    // 200 down to 199 dBFS, would show none of it).
    EXPECT_EQ(cs().st.Offset_Log, 0);
    EXPECT_EQ(cs().st.PlotRange, 150);
    // The windows hear of the flags read: all four now open at start.
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(allOpen);
    // Written back whole: the values read, and every key the file lacked.
    EXPECT_EQ(platform::GetProfileString(ini, "Gen", "Sp_Samples"), "1024");
    EXPECT_EQ(platform::GetProfileString(ini, "FFT", "Offset_Log"), "0");
    EXPECT_EQ(platform::GetProfileString(ini, "FFT", "FFT_Window"), "7");
    EXPECT_EQ(platform::GetProfileString(ini, "BScan", "pal_8"), "pal_8.pal");
    EXPECT_TRUE(SettingsSaved());

    // The next start reads them as stored, without a word.
    resetCommonSettings();
    ReadINI();
    CheckStoredSettings();
    EXPECT_EQ(ui.ui->messages.size(), 1u);
    EXPECT_EQ(cs().st.Sp_Samples, 1024);
}

TEST_F(StartUpSettingsTest, AGoodOrMissingFileSaysNothingAndIsLeftAsItIs) {
    CheckStoredSettings();
    EXPECT_FALSE(fs::exists(ini));
    put("[Gen]\nSp_Samples=2048\n");
    ReadINI();
    CheckStoredSettings();
    EXPECT_TRUE(ui.ui->messages.empty());
    std::ifstream in(ini);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "[Gen]\nSp_Samples=2048\n");
}

// A settings file that is no regular file (a folder, a fifo, a link to a device) is named at
// start and never opened for reading, so the start goes on at once; the defaults are in use and
// nothing is written over it.
TEST_F(StartUpSettingsTest, AnUnreadableFileIsNamedAtStartAndNothingIsWrittenOverIt) {
    const std::string kNoFile = "It is not a file that can be read (a fifo, a device or a socket).";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string cause;
        fs::file_type type;
    };
    const Case cases[] = {
        {"folder", [&] { fs::create_directories(ini); }, "It is a folder.", fs::file_type::directory},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }, kNoFile, fs::file_type::fifo},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", ini); }, kNoFile, fs::file_type::character},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ini);
        resetCommonSettings();
        ui.ui->messages.clear();
        c.make();
        ReadINI();
        CheckStoredSettings();
        ASSERT_EQ(ui.ui->messages.size(), 1u);
        const auto& m = ui.ui->messages[0];
        EXPECT_EQ(m.title, kTitle);
        EXPECT_EQ(m.icon, platform::MsgIcon::Exclamation);
        EXPECT_EQ(m.text, SettingsUnreadableText(ini, c.cause));
        EXPECT_EQ(fs::status(ini).type(), c.type);
        EXPECT_EQ(cs().st.Sp_Samples, 1024);
        EXPECT_TRUE(SettingsSaved());
        // A save later on (OK in the Options) fails and says so; the file stays what it was.
        EXPECT_FALSE(SaveOptions().ok());
        EXPECT_EQ(fs::status(ini).type(), c.type);
    }
    fs::remove_all(ini);
}
