#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "core/CommonSettings.h"
#include "core/Settings.h"
#include "core/SettingsLimits.h"
#include "platform/Profile.h"
#include "support/TempFolder.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {


class SettingsLimitsTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::string ini = folder.file("SP.ini");
    void put(const std::string& text) { std::ofstream(ini, std::ios::binary | std::ios::trunc) << text; }
    // The file read as at start: ReadINI, then the limits.
    std::vector<SettingTaken> start(const std::string& text) {
        put(text);
        resetCommonSettings();
        ReadINI();
        return TakeStoredSettings();
    }
};

} // namespace

// Each damaged key: what the file holds, what is read (and written back whole), and what is
// said of it (nothing for a value the program takes as stored).
TEST_F(SettingsLimitsTest, EachStoredValueOutsideWhatTheProgramTakesIsReadOtherwiseSaidAndWrittenBack) {
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
        const char* read;      // the value in use, as SaveOptions writes it back
        const char* allowed;   // what is said of it; nullptr: nothing
    };
    const char* const kLength = "a power of two from 128 to 65536";
    const char* const kFlag = "0 or 1";
    const char* const kColour = "a colour number from 0 to 16777215";
    const char* const kReference = "a number above 0, at most 3E+38";
    const char* const kPalette = "the name of a file in the folder pal, without a folder part";
    const Case cases[] = {
        {"Gen", "Sp_Samples", "1000", "1024", kLength},
        {"Gen", "Sp_Samples", "3", "128", kLength},
        {"Gen", "Sp_Samples", "0", "128", kLength},
        {"Gen", "Sp_Samples", "70000", "65536", kLength},
        {"Gen", "Sp_Samples", "1536", "2048", kLength},
        {"Gen", "Sp_Samples", "1e12", "65536", kLength},
        {"Gen", "Sp_Samples", "abc", "1024", kLength},
        {"Gen", "Sp_Samples", "", "1024", kLength},
        {"Gen", "Sp_Samples", "4096", "4096", nullptr},
        {"Gen", "Sp_Samples", "2048.0", "2048", nullptr},
        // A whole number stored with a fraction: read rounded (halves to even), and said.
        {"Gen", "Sp_Samples", "2048.5", "2048", kLength},
        {"Gen", "Sp_Samples", "1536.5", "2048", kLength},
        {"Gen", "Fil", "2.5", "2", "a whole number from 1 to 12"},
        {"Gen", "StSp", "0.5", "0", kFlag},
        {"Gen", "Fil", "999", "3", "a whole number from 1 to 12"},
        {"Gen", "Fil", "12", "12", nullptr},
        {"Gen", "NewDS", "0", "1", "a whole number from 1 to 20"},
        {"Gen", "NewDS", "25", "20", "a whole number from 1 to 20"},
        {"Gen", "Padding_Int", "7", "1", kFlag},
        {"Gen", "Padding_Int", "0", "0", nullptr},
        {"Gen", "BscanShow", "2", "0", kFlag},
        {"Gen", "StSp", "7", "1", kFlag},
        {"TimeWindow", "Time_BackColor", "abc", "0", kColour},
        {"TimeWindow", "Time_BackColor", "12.5", "0", kColour},
        {"TimeWindow", "Time_BackColor", "16777216", "0", kColour},
        {"TimeWindow", "Time_BackColor", "16777215", "16777215", nullptr},
        {"TimeWindow", "ShowGrid", "-32768", "1", kFlag},
        {"TimeWindow", "Reference", "-5", "1", kReference},
        {"TimeWindow", "Reference", "0", "1", kReference},
        {"TimeWindow", "Reference", "1e39", "1", kReference},
        {"TimeWindow", "Reference", "0.25", "0.25", nullptr},
        {"TimeWindow", "ShowVertical", "0", "2", "1 or 2"},
        {"TimeWindow", "RefDel", "-1", "4096", "a number above 0, at most 3.402823E+38"},
        {"TimeWindow", "RefDel", "0.001", "0.001", nullptr},
        {"FFT", "DrSet", "3", "1", "1 or 2"},
        {"FFT", "FFT_Window", "99", "7", "a whole number from 1 to 10"},
        {"FFT", "FFT_Window", "0", "10", "a whole number from 1 to 10"},   // below 1: the Uniform window
        {"FFT", "FFT_Window", "10", "10", nullptr},
        {"FFT", "AverVal", "1", "2", "a whole number from 2 to 20"},
        {"FFT", "AverVal", "21", "20", "a whole number from 2 to 20"},
        {"FFT", "YScale", "3", "2", "1 or 2"},
        {"FFT", "As_Bar", "2", "0", kFlag},
        // An axis out of range is read as the default one, which shows the data: a nearest limit
        // would draw 1 dB of it, or a top of 200 dB above it.
        {"FFT", "PlotRange", "5000", "150", "a whole number from 1 to 1000"},
        {"FFT", "PlotRange", "0", "150", "a whole number from 1 to 1000"},
        {"FFT", "PlotRange", "-40", "150", "a whole number from 1 to 1000"},
        {"FFT", "PlotRange", "1000", "1000", nullptr},
        {"FFT", "PlotRange", "1", "1", nullptr},
        {"FFT", "PlotRange", "99.5", "100", "a whole number from 1 to 1000"},
        {"FFT", "Offset_Log", "-1e9", "0", "a whole number from -200 to 200"},
        {"FFT", "Offset_Log", "500", "0", "a whole number from -200 to 200"},
        {"FFT", "Offset_Log", "-200", "-200", nullptr},
        {"FFT", "Offset_Lin", "NaN", "100", "a number from 0.1 to 10000"},
        {"FFT", "Offset_Lin", "0", "100", "a number from 0.1 to 10000"},
        {"FFT", "Offset_Lin", "20000", "100", "a number from 0.1 to 10000"},
        {"FFT", "Offset_Lin", "1e39", "100", "a number from 0.1 to 10000"},
        {"FFT", "Offset_Lin", "0.1", "0.1", nullptr},
        {"FFT", "Offset_Lin", "12.5", "12.5", nullptr},
        {"FFT", "ModeFFT", "-1", "1", "1, 2, 3 or 4"},
        {"FFT", "ModeFFT", "4", "4", nullptr},
        {"FFT", "dBFS", "2", "1", kFlag},
        {"Fasa", "F_ShowGrid", "5", "1", kFlag},
        {"Fasa", "Ph1Color", "red", "65535", kColour},
        {"AnFFT", "THDdB", "-1", "1", kFlag},
        {"AnFFT", "Bred", "5", "3", "3 or 10"},
        {"BScan", "IndP", "9", "0", "a whole number from 0 to 7"},
        // A palette is named by its file in the folder pal: a name with a folder part is refused.
        {"BScan", "PalAd", "../../../../etc/passwd", "pal_1.pal", kPalette},
        {"BScan", "PalAd", "/tmp/x.pal", "pal_1.pal", kPalette},
        {"BScan", "pal_3", "..", "pal_3.pal", kPalette},
        {"BScan", "pal_8", "sub\\x.pal", "pal_8.pal", kPalette},
        {"BScan", "pal_8", "", "pal_8.pal", kPalette},
        {"BScan", "PalAd", "my own.pal", "my own.pal", nullptr},
        // Read as 0 whatever it holds, and never used: said of neither.
        {"TimeWindow", "TimeWindowed", "7", "0", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.key) + "=" + k.stored);
        const auto taken = start(std::string("[") + k.section + "]\n" + k.key + "=" + k.stored + "\n");
        if (k.allowed) {
            ASSERT_EQ(taken.size(), 1u);
            EXPECT_EQ(taken[0].stored, k.stored);
            EXPECT_EQ(taken[0].taken, k.read);
            EXPECT_EQ(taken[0].allowed, k.allowed);
            EXPECT_EQ(SettingsTakenText(taken, ini),
                      "Some settings stored in " + ini + " lie outside what Tolmarquesta takes and are read otherwise:\n[" +
                          k.section + "] " + taken[0].key + "=" + k.stored + " is read as " + k.read + " (" +
                          k.allowed + ").");
        } else {
            EXPECT_TRUE(taken.empty()) << (taken.empty() ? "" : taken[0].key);
        }
        ASSERT_TRUE(SaveOptions().ok());
        EXPECT_EQ(platform::GetProfileString(ini, k.section, k.key), k.read);
    }
}

// What the program reads the corrected codes as: the flags derived from them, and the length in
// force before any data set.
TEST_F(SettingsLimitsTest, TheDerivedFlagsAndTheLengthInForceFollowTheValuesRead) {
    const auto taken = start("[Gen]\nSp_Samples=1000\nPadding_Int=7\n[FFT]\nYScale=3\ndBFS=2\n");
    EXPECT_EQ(taken.size(), 4u);
    const CommonSettings& c = cs();
    EXPECT_EQ(c.st.Sp_Samples, 1024);
    EXPECT_EQ(c.ds.Sp_Samples, 1024);
    EXPECT_EQ(c.ds.PadZero, kTrue);
    EXPECT_EQ(c.st.YLinear, kFalse);
    EXPECT_EQ(c.st.ShowdBFS, kTrue);
}

// One message for many keys, in the file's order; the shipped file and a missing one say nothing.
TEST_F(SettingsLimitsTest, ManyKeysAreListedInTheFilesOrderAndGoodFilesSayNothing) {
    const auto taken = start("[FFT]\nModeFFT=-1\nOffset_Log=-1e9\n[Gen]\nSp_Samples=abc\n");
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].key, "Sp_Samples");
    EXPECT_EQ(taken[1].key, "Offset_Log");
    EXPECT_EQ(taken[2].key, "ModeFFT");

    fs::remove(ini);
    fs::copy_file(fs::path(TQ_SOURCE_DIR) / "resources/programfolder/SP.ini", ini);
    resetCommonSettings();
    ReadINI();
    EXPECT_TRUE(TakeStoredSettings().empty());
    fs::remove(ini);
    resetCommonSettings();
    ReadINI();
    EXPECT_TRUE(TakeStoredSettings().empty());
    EXPECT_FALSE(SettingsFileUnreadable(ini));
}

// A key given again: the first line is read, each later one is named and not read, and the
// settings written back hold the key once, so the next start says nothing.
TEST_F(SettingsLimitsTest, AKeyGivenAgainIsReadFromItsFirstLineAndSaid) {
    const auto taken = start("[Gen]\nSp_Samples=2048\n[FFT]\nDrSet=2\nLogSh=5\n[Gen]\nSp_Samples=99999\nsp_samples = 1000\n"
                             "[ fft ]\nDrSet=7\nLogSh=6\n");
    EXPECT_EQ(cs().st.Sp_Samples, 2048);
    EXPECT_EQ(cs().st.DrSet, FreqAxis::Log);
    EXPECT_EQ(cs().st.LogSh, 5.0f);
    // LogSh is never written, so its later line stays and is not named.
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(SettingsTakenText(taken, ini),
              "Some settings stored in " + ini + " lie outside what Tolmarquesta takes and are read otherwise:\n"
              "[Gen] Sp_Samples=99999 repeats the key and is not read: a key is read from its first line.\n"
              "[Gen] Sp_Samples=1000 repeats the key and is not read: a key is read from its first line.\n"
              "[FFT] DrSet=7 repeats the key and is not read: a key is read from its first line.");
    ASSERT_TRUE(SaveOptions().ok());
    EXPECT_EQ(platform::ProfileReader(ini).values("Gen", "Sp_Samples"), std::vector<std::string>{"2048"});
    EXPECT_EQ(platform::ProfileReader(ini).values("FFT", "DrSet"), std::vector<std::string>{"2"});
    resetCommonSettings();
    ReadINI();
    EXPECT_TRUE(TakeStoredSettings().empty());
}

// A file that is not a regular file is never opened for reading (a fifo would hold the start
// until something writes to it, /dev/zero never ends): it is unreadable, and says why.
TEST_F(SettingsLimitsTest, AFileThatIsNotARegularFileIsUnreadable) {
    const std::string kNoFile = "It is not a file that can be read (a fifo, a device or a socket).";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string cause;
    };
    const Case cases[] = {
        {"folder", [&] { fs::create_directories(ini); }, "It is a folder."},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }, kNoFile},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", ini); }, kNoFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ini);
        c.make();
        const auto cause = SettingsFileUnreadable(ini);
        ASSERT_TRUE(cause);
        EXPECT_EQ(*cause, c.cause);
        EXPECT_EQ(SettingsUnreadableText(ini, *cause), "The settings file cannot be read!\n" + ini + "\n" + c.cause +
                                                           "\nTolmarquesta starts with its default settings.");
        resetCommonSettings();
        cs().st.Sp_Samples = 4096;
        ReadINI();
        EXPECT_EQ(cs().st.Sp_Samples, 1024);   // the defaults
    }
    fs::remove_all(ini);
    EXPECT_FALSE(SettingsFileUnreadable(folder.file("other.ini")));
}
