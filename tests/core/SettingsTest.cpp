/*
 * Tests that the settings file and the registry values survive a save and a read. SaveOptions
 * writes the shared CommonSettings fields to the fixture's SP.ini in a temporary folder, and
 * ReadINI reads them back. resetCommonSettings runs between the two, so any value that matches
 * must have come from the file. One macro list of non-default values drives both setting and
 * checking, which keeps the two in step. Further tests cover damaged files, conversion rules, the
 * reference-colour save, raw key reads and the settings-read notice.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/CommonSettings.h"
#include "core/Settings.h"
#include "core/Notices.h"
#include "platform/ProgramFolder.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "support/TempFolder.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {

// Every key of the settings file: section and key.
const std::vector<std::pair<std::string, std::string>> kAllKeys = {
    {"Gen", "Sp_Samples"}, {"Gen", "Fil"}, {"Gen", "NewDS"}, {"Gen", "Padding_Int"},
    {"Gen", "BscanShow"}, {"Gen", "StSp"}, {"Gen", "StPh"}, {"Gen", "StOs"}, {"Gen", "StWat"},
    {"TimeWindow", "Time_LineColor"}, {"TimeWindow", "Time_BackColor"},
    {"TimeWindow", "Time_GridColor"}, {"TimeWindow", "ShowGrid"}, {"TimeWindow", "Reference"},
    {"TimeWindow", "ShowVertical"}, {"TimeWindow", "RefDel"}, {"TimeWindow", "TimeWindowed"},
    {"TimeWindow", "Osc1Color"}, {"TimeWindow", "Osc2Color"},
    {"FFT", "DrSet"}, {"FFT", "FFT_LineColor"}, {"FFT", "FFT_BackColor"}, {"FFT", "FFT_GridColor"},
    {"FFT", "FFT_ShowGrid"}, {"FFT", "FFT_Window"}, {"FFT", "AverVal"}, {"FFT", "YScale"},
    {"FFT", "LogSh"}, {"FFT", "AS_Bar"}, {"FFT", "PlotRange"}, {"FFT", "Offset_Log"},
    {"FFT", "Offset_Lin"}, {"FFT", "ModeFFT"}, {"FFT", "dBFS"}, {"FFT", "Line1Color"},
    {"FFT", "Line2Color"},
    {"Fasa", "F_LineColor"}, {"Fasa", "F_BackColor"}, {"Fasa", "F_GridColor"},
    {"Fasa", "F_ShowGrid"}, {"Fasa", "Ph1Color"}, {"Fasa", "Ph2Color"},
    {"AnFFT", "THDdB"}, {"AnFFT", "Bred"},
    {"BScan", "PalAd"}, {"BScan", "IndP"}, {"BScan", "pal_1"}, {"BScan", "pal_2"},
    {"BScan", "pal_3"}, {"BScan", "pal_4"}, {"BScan", "pal_5"}, {"BScan", "pal_6"},
    {"BScan", "pal_7"}, {"BScan", "pal_8"}};

// Every stored field with a value unlike its default (and unlike the other fields').
#define TQ_OTHER_VALUES(X)                                                                      \
    X(st.Sp_Samples, 4096) X(st.Fil, 12) X(st.NewDS, 20) X(st.Padding_Int, 0)                  \
    X(st.BscanShow, 1) X(st.StSp, 0) X(st.StPh, 1) X(st.StOs, 1) X(st.StWat, 1)                \
    X(st.Time_LineColor, "255") X(st.Time_BackColor, "16777215") X(st.Time_GridColor, "1")    \
    X(st.ShowGrid, 0) X(st.Reference, 0.1f) X(st.ShowVertical, VerticalUnit::Volt) X(st.RefDel, 1234.567f)     \
    X(st.Osc1Color, "2") X(st.Osc2Color, "3")                                                  \
    X(st.DrSet, 2) X(st.FFT_LineColor, "4") X(st.FFT_BackColor, "5") X(st.FFT_GridColor, "6") \
    X(st.FFT_ShowGrid, 0) X(st.FFT_Window, 3) X(st.AverVal, 20) X(st.AS_Bar, 1)               \
    X(st.PlotRange, 300) X(st.Offset_Log, -20) X(st.Offset_Lin, 2.5e-7f) X(st.ModeFFT, 4)      \
    X(st.Line1Color, "7") X(st.Line2Color, "8")                                                \
    X(st.F_LineColor, "9") X(st.F_BackColor, "10") X(st.F_GridColor, "11")                    \
    X(st.F_ShowGrid, 0) X(st.Ph1Color, "12") X(st.Ph2Color, "13")                              \
    X(st.THDdB, 0) X(st.Bred, 10) X(st.PalAd, "my pal.pal") X(st.IndP, 7)                       \
    X(st.pal[0], "a.pal") X(st.pal[1], "b.pal") X(st.pal[2], "c.pal") X(st.pal[3], "d.pal")    \
    X(st.pal[4], "e.pal") X(st.pal[5], "f.pal") X(st.pal[6], "g.pal") X(st.pal[7], "h.pal")

// Casts each literal to its field's own type, so enum fields and string colours accept plain
// numbers and text. The four fields set after the list are left out of it because their read-back
// differs: YLinear and ShowdBFS come back through the YScale and dBFS codes, TimeWindowed returns
// 0 and LogSh is never written.
void setOtherValues(CommonSettings& c) {
// remove_reference_t is needed because pal[i] is a subscript, whose decltype is a reference type.
#define TQ_SET(f, v) c.f = std::remove_reference_t<decltype(c.f)>(v);
    TQ_OTHER_VALUES(TQ_SET)
#undef TQ_SET
    c.st.YLinear = kTrue;     // saved as YScale 1
    c.st.ShowdBFS = kFalse;   // saved as dBFS 0
    c.st.TimeWindowed = 1;
    c.st.LogSh = 99.0f;
}

// #f streams the field's own name, so a failure shows which field differs.
void expectOtherValues(const CommonSettings& c) {
#define TQ_CHECK(f, v) EXPECT_EQ(c.f, decltype(c.f)(v)) << #f;
    TQ_OTHER_VALUES(TQ_CHECK)
#undef TQ_CHECK
}

// Reads in binary mode so that line endings reach the exact text comparisons unchanged.
std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Missing keys read as "<missing>", so an absent key is told apart from one with an empty value.
std::map<std::string, std::string> valuesOf(const std::string& file) {
    std::map<std::string, std::string> m;
    for (const auto& [section, key] : kAllKeys)
        m[section + "/" + key] = platform::GetProfileString(file, section, key, "<missing>");
    return m;
}

std::string shippedIni() {
    return (fs::path(TQ_SOURCE_DIR) / "resources/programfolder/SP.ini").string();
}

// folder is declared before ini, so it is built first and ini can name a file inside it.
class SettingsTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::string ini = folder.file("SP.ini");
    // Replaces the whole file with the given text on every call.
    void put(const std::string& text) { std::ofstream(ini, std::ios::binary) << text; }
};

} // namespace

TEST_F(SettingsTest, SavedSettingsReadBackToTheSameFields) {
    setOtherValues(cs());
    SaveOptions();
    const std::string text = readAll(ini);
    // 53 keys, ModeFFT and As_Bar under those texts, LogSh not at all.
    EXPECT_EQ(std::count(text.begin(), text.end(), '='), 53);
    EXPECT_NE(text.find("\nModeFFT=4\n"), std::string::npos);
    // The key is written as As_Bar although kAllKeys says AS_Bar. Reads ignore the case of names,
    // as ReadRules shows with as_bar.
    EXPECT_NE(text.find("\nAs_Bar=1\n"), std::string::npos);
    EXPECT_NE(text.find("\nYScale=1\n"), std::string::npos);
    EXPECT_NE(text.find("\ndBFS=0\n"), std::string::npos);
    // The float 1234.567f must appear as this short text, with no extra digits.
    EXPECT_NE(text.find("\nRefDel=1234.567\n"), std::string::npos);
    EXPECT_EQ(text.find("LogSh"), std::string::npos);

    // Clears the in-memory values first, so a match below proves the value was read from the file.
    resetCommonSettings();
    ReadINI();
    expectOtherValues(cs());
    // YScale Linear and dBFS 0 are the codes that the flags YLinear true and ShowdBFS false were
    // saved as.
    EXPECT_EQ(cs().st.YScale, AmplitudeAxis::Linear);
    EXPECT_EQ(cs().st.YLinear, kTrue);
    EXPECT_EQ(cs().st.dBFS, 0);
    EXPECT_EQ(cs().st.ShowdBFS, kFalse);
    EXPECT_EQ(cs().ds.PadZero, kFalse);
    EXPECT_EQ(cs().st.TimeWindowed, 0);   // written as 1, read as 0
    EXPECT_EQ(cs().st.LogSh, 10.0f);      // not in the file: its default
}

TEST_F(SettingsTest, LogShIsReadButNeverWritten) {
    put("[FFT]\nLogSh=2.5\n");
    ReadINI();
    EXPECT_EQ(cs().st.LogSh, 2.5f);
    // Changing LogSh in memory proves that the save leaves the file's 2.5 alone.
    cs().st.LogSh = 7.0f;
    SaveOptions();
    EXPECT_EQ(platform::GetProfileString(ini, "FFT", "LogSh"), "2.5");
}

// Each damaged file is read over non-default values and then saved to a fresh file. Every saved
// key must equal the shipped default, so a bad value restores the default instead of keeping the
// earlier value.
TEST_F(SettingsTest, ShippedFileHoldsTheDefaultsAndDamagedFilesFallBackToThem) {
    fs::copy_file(shippedIni(), ini);
    const auto shipped = valuesOf(ini);
    // The shipped file must name every key, since its values serve as the expected defaults.
    for (const auto& [key, value] : shipped) EXPECT_NE(value, "<missing>") << key;
    fs::remove(ini);

    std::string empties, junk, huge;
    for (const auto& [section, key] : kAllKeys) {
        empties += "[" + section + "]\n" + key + "=\n";
        junk += "[" + section + "]\n" + key + "=x12\n";
        // 1e40 lies beyond the range of a float.
        huge += "[" + section + "]\n" + key + "=1e40\n";
    }
    // File names are texts and keep whatever the file holds.
    struct Case { const char* name; std::string text; const char* fileNames; };
    for (const Case& c : {Case{"shipped", readAll(shippedIni()), nullptr}, Case{"missing", "", nullptr},
                          Case{"no keys", "[Gen]\n[FFT]\nother=1\n", nullptr},
                          Case{"empty values", empties, ""}, Case{"not numbers", junk, "x12"},
                          Case{"too large", huge, "1e40"}}) {
        SCOPED_TRACE(c.name);
        fs::remove(ini);
        // The missing case writes nothing, because put would create the file.
        if (c.name != std::string("missing")) put(c.text);
        resetCommonSettings();
        // Presetting non-default values means a fallback must actively set each default.
        setOtherValues(cs());
        ReadINI();
        EXPECT_EQ(cs().st.LogSh, 10.0f);
        // Saving into an empty file keeps old keys such as LogSh out of what is compared.
        fs::remove(ini);
        SaveOptions();
        auto saved = valuesOf(ini);
        for (const auto& [key, value] : shipped) {
            // LogSh is never saved, so it would read as "<missing>".
            if (key == "FFT/LogSh") continue;
            // rfind at position 0 tests whether the key starts with BScan/pal.
            bool fileName = key.rfind("BScan/pal", 0) == 0 || key == "BScan/PalAd";
            // For empty, junk and huge texts the file-name keys keep the file's own text. For the
            // other cases they take the shipped value.
            EXPECT_EQ(saved[key], fileName && c.fileNames ? c.fileNames : value) << key;
        }
    }
}

// Each case writes one file and reads it after the three derived flags are preset. Cases whose
// codes fall outside their pairs can then show the flags untouched.
TEST_F(SettingsTest, ReadRules) {
    struct Case { const char* file; std::function<void(const CommonSettings&)> check; };
    const Case cases[] = {
        {"[FFT]\nFFT_Window=0\n", [](auto& c) { EXPECT_EQ(c.st.FFT_Window, WindowFunction::Uniform); }},
        {"[FFT]\nFFT_Window=-5\n", [](auto& c) { EXPECT_EQ(c.st.FFT_Window, WindowFunction::Uniform); }},
        {"[TimeWindow]\nTimeWindowed=1\n", [](auto& c) { EXPECT_EQ(c.st.TimeWindowed, 0); }},
        // Codes outside their pairs leave the derived flags.
        {"[FFT]\nYScale=3\ndBFS=2\n[Gen]\nPadding_Int=2\n",
         [](auto& c) {
             EXPECT_EQ(c.st.YLinear, kTrue);
             EXPECT_EQ(c.st.ShowdBFS, kFalse);
             EXPECT_EQ(c.ds.PadZero, kFalse);
             // The out-of-pair code 3 itself is kept in YScale.
             EXPECT_EQ(code(c.st.YScale), 3);
         }},
        {"[FFT]\nYScale=2\ndBFS=1\n[Gen]\nPadding_Int=1\n",
         [](auto& c) {
             EXPECT_EQ(c.st.YLinear, kFalse);
             EXPECT_EQ(c.st.ShowdBFS, kTrue);
             EXPECT_EQ(c.ds.PadZero, kTrue);
         }},
        // Whole numbers are rounded halves to even; blanks and case of names do not matter.
        {"[ gen ]\n sp_samples = 2048.5 \nfil=2.5\nNewDS=3.5\n[FFT]\nModeFFT=3\nas_bar=1\n",
         [](auto& c) {
             // 2048.5 rounds to 2048, 2.5 to 2 and 3.5 to 4: each half goes to the even neighbour.
             EXPECT_EQ(c.ds.Sp_Samples, 2048);
             EXPECT_EQ(c.st.Fil, FileKind::Sht);
             EXPECT_EQ(c.st.NewDS, 4);
             EXPECT_EQ(c.st.ModeFFT, FftMode::PeakHold);
             EXPECT_EQ(c.st.AS_Bar, CurveStyle::Bar);
         }},
        // Each field's own limit: 16 bits, 32 bits, colours, floats.
        {"[Gen]\nFil=32768\nSp_Samples=40000\n[FFT]\nPlotRange=2147483648\nFFT_LineColor=16777216\n"
         "Offset_Lin=-1e30\n[TimeWindow]\nTime_BackColor=-1\nShowGrid=-32768\n",
         [](auto& c) {
             // Fil at 32768 is one past the 16-bit range and is not taken. Sp_Samples keeps 40000,
             // so that field is wider.
             EXPECT_EQ(c.st.Fil, FileKind::Dzt);
             EXPECT_EQ(c.ds.Sp_Samples, 40000);
             // 2147483648 is one past the signed 32-bit range, so PlotRange is not set to it.
             EXPECT_EQ(c.st.PlotRange, 150);
             EXPECT_EQ(c.st.FFT_LineColor, "65280");
             EXPECT_EQ(c.st.Offset_Lin, -1e30f);
             EXPECT_EQ(c.st.Time_BackColor, "0");
             // -32768, the 16-bit minimum, is kept.
             EXPECT_EQ(c.st.ShowGrid, -32768);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        put(c.file);
        resetCommonSettings();
        // These presets must follow resetCommonSettings, or the reset would overwrite them.
        cs().st.YLinear = kTrue;
        cs().st.ShowdBFS = kFalse;
        cs().ds.PadZero = kFalse;
        ReadINI();
        c.check(cs());
    }
}

TEST_F(SettingsTest, SaveRules) {
    // -5 is a code of no window.
    cs().st.FFT_Window = static_cast<WindowFunction>(-5);
    // Flag values outside kTrue and kFalse make the save write YScale and dBFS as they stand.
    cs().st.YLinear = 1;      // neither flag value: the codes stay
    cs().st.ShowdBFS = 5;
    cs().st.YScale = static_cast<AmplitudeAxis>(3);
    cs().st.dBFS = 2;
    SaveOptions();
    // The window code of no window is not written back as -5.
    EXPECT_EQ(platform::GetProfileString(ini, "FFT", "FFT_Window"), "10");
    EXPECT_EQ(platform::GetProfileString(ini, "FFT", "YScale"), "3");
    EXPECT_EQ(platform::GetProfileString(ini, "FFT", "dBFS"), "2");
}

// Every read tells the windows, with the start-up flags already read (the main window checks
// View > All open from them).
TEST_F(SettingsTest, EachReadIsReportedWithTheStartUpFlagsRead) {
    // Records at each notice whether all four start-up flags were 1. The expected {true, false}
    // then shows one call per read, each made after the flags were read.
    std::vector<bool> allFour;
    // a holds the returned Answer for the rest of the test.
    Answer a = notices().SettingsRead.answer([&] {
        const auto& s = cs().st;
        allFour.push_back(s.StSp == 1 && s.StPh == 1 && s.StOs == 1 && s.StWat == 1);
    });
    put("[Gen]\nStSp=1\nStPh=1\nStOs=1\nStWat=1\n");
    ReadINI();
    put("[Gen]\nStSp=1\nStPh=1\nStOs=1\nStWat=0\n");
    ReadINI();
    EXPECT_EQ(allFour, (std::vector<bool>{true, false}));
}

// Only the six reference colours are written. An existing key keeps its place and its neighbours,
// new keys are added at the end of their section, and new sections follow a blank line.
TEST_F(SettingsTest, ReferenceColoursAloneAreWritten) {
    put("[FFT]\nLine1Color=1\nDrSet=2\n");
    cs().st.Osc1Color = "11";
    cs().st.Osc2Color = "12";
    cs().st.Line1Color = "13";
    cs().st.Line2Color = "14";
    cs().st.Ph1Color = "15";
    cs().st.Ph2Color = "16";
    SaveReferColors_toINI();
    EXPECT_EQ(readAll(ini), "[FFT]\nLine1Color=13\nDrSet=2\nLine2Color=14\n\n[TimeWindow]\n"
                            "Osc1Color=11\nOsc2Color=12\n\n[Fasa]\nPh1Color=15\nPh2Color=16\n");
}

// The value is returned trimmed of surrounding blanks but not converted. An absent key gives an
// empty text.
TEST_F(SettingsTest, ReadIniKeyGivesTheRawText) {
    put("[TimeWindow]\nRefDel= 12.5e0 \n");
    EXPECT_EQ(ReadIniKey("TimeWindow", "RefDel", ini), "12.5e0");
    EXPECT_EQ(ReadIniKey("TimeWindow", "Missing", ini), "");
}

TEST_F(SettingsTest, RegistryValues) {
    const std::string reg = folder.file("registry.ini");
    // Registry values are read from this ini-format file for the rest of the test.
    platform::setRegistryFile(reg);
    struct Case { const char* text; Flag mode; };
    // Absent, empty or unreadable text gives kTrue, as does any non-zero number. "false", "0" and
    // "0.0" give kFalse.
    for (auto c : {Case{nullptr, kTrue}, Case{"True", kTrue}, Case{"false", kFalse}, Case{"0", kFalse},
                   Case{"-1", kTrue}, Case{"2.5", kTrue}, Case{"0.0", kFalse}, Case{"maybe", kTrue},
                   Case{"", kTrue}}) {
        SCOPED_TRACE(c.text ? c.text : "absent");
        std::ofstream(reg) << "[tolmarquesta\\Settings]\n"
                           << (c.text ? std::string("MDIBGMode=") + c.text + "\n" : "");
        // Presetting the opposite value means each case must actually set MDIBGMode.
        cs().st.MDIBGMode = c.mode == kTrue ? kFalse : kTrue;
        ReadRegistryStartValues();
        EXPECT_EQ(cs().st.MDIBGMode, c.mode);
        // With no FormPic entry, the picture path defaults to a file in the program folder.
        EXPECT_EQ(cs().st.FormPic, platform::inProgramFolder("ico/lumivo.gif"));
    }

    struct Lines { const char* text; bool ok; int32_t n; };
    // An absent value gives 1000 and " 12.5 " gives 12. Text, an empty value and 1e12, which lies
    // past 32 bits, set ok to false.
    for (auto c : {Lines{nullptr, true, 1000}, Lines{"250", true, 250}, Lines{" 12.5 ", true, 12},
                   Lines{"abc", false, 0}, Lines{"", false, 0}, Lines{"1e12", false, 0}}) {
        SCOPED_TRACE(c.text ? c.text : "absent");
        std::ofstream(reg) << "[tolmarquesta\\Settings]\nFormPic=/p/x.gif\n"
                           << (c.text ? std::string("MaximumLinesToRead=") + c.text + "\n" : "");
        // ok starts opposite to its expected value, so the call must write it.
        bool ok = !c.ok;
        int32_t n = ReadMaximumLinesToRead(ok);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) { EXPECT_EQ(n, c.n); }
    }
    // Here the registry file holds FormPic, so that path replaces the default.
    ReadRegistryStartValues();
    EXPECT_EQ(cs().st.FormPic, "/p/x.gif");
    platform::setRegistryFile("");
}
