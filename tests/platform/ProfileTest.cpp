#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Profile.h"
#include "platform/Registry.h"

using namespace tq::platform;
namespace fs = std::filesystem;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tq_profile_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "SP.ini").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    void put(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string content() {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    std::string file;
};

} // namespace

TEST_F(ProfileTest, NamesMatchWithoutCaseAndBlanks) {
    put("[Gen]\r\nSp_Samples = 2048 \r\n  [ FFT ]  \r\nModeFFT=3\r\nAS_Bar=1\r\n"
        "empty=\r\n[Other]\r\nModeFFT=9\r\n");
    struct Case { const char* section; const char* key; const char* value; };
    for (auto c : {Case{"Gen", "Sp_Samples", "2048"}, Case{"gen", " SP_SAMPLES", "2048"},
                   Case{"FFT", "ModeFFT ", "3"}, Case{"fft", "As_Bar", "1"},
                   Case{"Other", "modefft", "9"}, Case{"FFT", "empty", ""},
                   Case{"FFT", "Sp_Samples", "def"}, Case{"Missing", "ModeFFT", "def"}})
        EXPECT_EQ(GetProfileString(file, c.section, c.key, "def"), c.value) << c.section << "/" << c.key;
    EXPECT_EQ(GetProfileString((dir / "none.ini").string(), "Gen", "Sp_Samples"), "");
}

TEST_F(ProfileTest, LongValuesReadAsTheirFirst254Characters) {
    const std::string v(300, 'x');
    ASSERT_TRUE(WriteProfileString(file, "BScan", "PalAd", v));
    EXPECT_EQ(GetProfileString(file, "BScan", "PalAd"), v.substr(0, 254));
}

TEST_F(ProfileTest, WritesUpdateInPlaceAndKeepEveryOtherLine) {
    put("; my settings\n[Gen]\nFil=3\nNewDS=1\n\n[FFT]\nModeFFT =2\nodd line\n");
    ASSERT_TRUE(WriteProfileString(file, "gen", "NewDS", "4"));          // existing line
    ASSERT_TRUE(WriteProfileString(file, "FFT", "ModeFFT", "4"));        // blanks around the name
    ASSERT_TRUE(WriteProfileString(file, "Gen", "StSp", "1"));           // new line in a section
    ASSERT_TRUE(WriteProfileString(file, "AnFFT", "Bred", "10"));        // new section
    EXPECT_EQ(content(), "; my settings\n[Gen]\nFil=3\nNewDS=4\nStSp=1\n\n[FFT]\nModeFFT=4\n"
                         "odd line\n\n[AnFFT]\nBred=10\n");
}

// A key given more than once in the sections of its name: a read gives the first line, every
// line is listed in the file's order, and a write sets the first line and drops the others.
TEST_F(ProfileTest, AKeyGivenAgainIsReadFromItsFirstLineAndWrittenOnce) {
    put("[Gen]\nFil=3\nSp_Samples=2048\n[FFT]\nDrSet=1\n[ gen ]\nSP_SAMPLES = 99999\nNewDS=2\n[Gen]\nsp_samples=7\n");
    const ProfileReader ini(file);
    EXPECT_EQ(ini.get("Gen", "Sp_Samples"), "2048");
    EXPECT_EQ(ini.values("Gen", "Sp_Samples"), (std::vector<std::string>{"2048", "99999", "7"}));
    EXPECT_EQ(ini.values("Gen", "NewDS"), std::vector<std::string>{"2"});
    EXPECT_TRUE(ini.values("FFT", "Fil").empty());
    EXPECT_EQ(ini.unreadable(), "");
    ASSERT_TRUE(WriteProfileString(file, "Gen", "Sp_Samples", "4096"));
    // A key only a later section of the name holds is set where it stands.
    ASSERT_TRUE(WriteProfileString(file, "GEN", "NewDS", "3"));
    EXPECT_EQ(content(), "[Gen]\nFil=3\nSp_Samples=4096\n[FFT]\nDrSet=1\n[ gen ]\nNewDS=3\n[Gen]\n");
}

// A folder, a fifo or a device under the file's name is never opened for reading (a fifo would
// wait for a writer, /dev/zero never ends): it reads as missing, says why, and a write leaves it.
TEST_F(ProfileTest, OnlyARegularFileIsReadOrWritten) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* cause;
        int error;
    };
    const Case cases[] = {
        {"folder", [&] { fs::create_directory(file); }, "It is a folder.", EINVAL},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "It is not a file that can be read (a fifo, a device or a socket).", EINVAL},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); },
         "It is not a file that can be read (a fifo, a device or a socket).", EINVAL},
        {"missing", [] {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        c.make();
        const ProfileReader ini(file);
        EXPECT_EQ(ini.unreadable(), c.cause);
        EXPECT_EQ(ini.get("Gen", "Fil", "def"), "def");
        EXPECT_EQ(GetProfileString(file, "Gen", "Fil", "def"), "def");
        int error = -1;
        const bool written = WriteProfileString(file, "Gen", "Fil", "4", &error);
        EXPECT_EQ(written, c.error == 0);
        if (c.error != 0) {
            EXPECT_NE(error, 0);
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            EXPECT_FALSE(S_ISREG(st.st_mode));
        }
    }
    fs::remove_all(file);
}

TEST_F(ProfileTest, CrlfFilesKeepTheirLineEnds) {
    put("[Gen]\r\nFil=3\r\n[FFT]\r\nDrSet=1");   // no line end after the last line
    ASSERT_TRUE(WriteProfileString(file, "Gen", "Fil", "5"));
    ASSERT_TRUE(WriteProfileString(file, "FFT", "dBFS", "0"));
    EXPECT_EQ(content(), "[Gen]\r\nFil=5\r\n[FFT]\r\nDrSet=1\r\ndBFS=0\r\n");
    EXPECT_EQ(GetProfileString(file, "FFT", "DrSet"), "1");
    EXPECT_EQ(GetProfileString(file, "FFT", "dBFS"), "0");
}

TEST_F(ProfileTest, CreatesTheFile) {
    ASSERT_TRUE(WriteProfileString(file, "Gen", "Fil", "3"));
    EXPECT_EQ(content(), "[Gen]\nFil=3\n");
    EXPECT_TRUE(fs::directory_iterator(dir) != fs::directory_iterator());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(ProfileTest, UnwritablePlacesFailQuietlyAndLeaveTheFile) {
    put("[Gen]\nFil=3\n");
    // A folder that cannot exist: its parent is a file.
    EXPECT_FALSE(WriteProfileString(file + "/SP.ini", "Gen", "Fil", "4"));
    // A read-only file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(WriteProfileString(file, "Gen", "Fil", "4"));
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(content(), "[Gen]\nFil=3\n");
    // A read-only folder (only binding where permissions bind).
    if (::geteuid() != 0) {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(WriteProfileString(file, "Gen", "Fil", "4"));
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(content(), "[Gen]\nFil=3\n");
    }
}

TEST_F(ProfileTest, RegistryValuesComeFromTheirApplicationSection) {
    put("[tolmarquesta\\Settings]\nFormPic=/pics/a.gif\n[Tolmarquesta\\Settings]\nMaximumLinesToRead=50\n");
    setRegistryFile(file);
    EXPECT_EQ(GetSetting("tolmarquesta", "FormPic", "d"), "/pics/a.gif");
    EXPECT_EQ(GetSetting("tolmarquesta", "MDIBGMode", "True"), "True");
    // Both sections have one name, since names are matched without regard to case.
    EXPECT_EQ(GetSetting("Tolmarquesta", "MaximumLinesToRead", "1000"), "50");
    EXPECT_EQ(GetSetting("Tolmarquesta", "FormPic", "d"), "/pics/a.gif");
    setRegistryFile((dir / "none.ini").string());
    EXPECT_EQ(GetSetting("tolmarquesta", "FormPic", "d"), "d");
    setRegistryFile("");
}
