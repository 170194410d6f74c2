/*
 * Tests for the SHT sheet reader. The first test checks how ShtFields splits header fields. The
 * rest run whole imports through ShtTest, which writes bytes to scope.SHT in a temp folder,
 * prepares the import, marks it as a mono sheet, runs ReadSHT and keeps the result in lastRead.
 * For sheets that load, the tests check the trace length fitted to the point count, the header
 * values and the float work file. For refused sheets, they check for a single critical message and
 * no temp.sp, and in the damaged cases that neither the data set's trace length nor the Reference
 * setting changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "import/ReadSHT.h"
#include "import/ReaderToolkit.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "ReaderFixtures.h"

using namespace tq;
using namespace tq::import;
using tq::test::sampleValue;
using tq::test::SheetSpec;
using tq::test::sheetBytes;

namespace {

struct ShtTest : ::testing::Test {
    test::TempFolder tf;
    test::UiScope ui;
    std::string path = tf.file("scope.SHT");
    void import(const std::vector<unsigned char>& bytes) {
        test::writeBytes(path, bytes);
        test::prepareImport(tf, path);
        // These are set after prepareImport and just before the reader runs, so ReadSHT always
        // sees a mono sheet import.
        cs().ds.IsSht = kTrue;
        cs().ds.Stereo = 0;
        // lastRead keeps the reader's LoadResult, so a test can tell a read that ended itself or
        // was stopped from one that loaded.
        test::lastRead() = test::runReader(ReadSHT);
    }
};

} // namespace

TEST(ShtFields, RunsOfCommasAreOneSeparator) {
    using V = std::vector<std::string>;
    struct Case { const char* text; V fields; };
    // Interior runs of commas count as one separator, but a space between commas is a field. A
    // leading comma gives an empty first field and a trailing one an empty last field. Eleven
    // fields split normally, while twelve give an empty vector, the sign of a header holding too
    // many.
    for (auto c : {Case{"a,,b", V{"a", "b"}}, Case{"a, ,b", V{"a", " ", "b"}}, Case{",a", V{"", "a"}},
                   Case{"a,b,", V{"a", "b", ""}}, Case{"0,1,2,3,4,5,6,7,8,9,10", V{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
                   Case{"0,1,2,3,4,5,6,7,8,9,10,11", V{}}})
        EXPECT_EQ(ShtFields(c.text), c.fields) << c.text;
}

TEST_F(ShtTest, SheetBecomesOneTraceFittedToThePointCount) {
    struct Case { Flag pad; int32_t N; };
    // PadZero picks how the header's 2500 points are fitted to a power of two: kTrue rounds up to
    // 4096 and pads with zeros, kFalse rounds down to 2048 and keeps only that many.
    for (auto c : {Case{kTrue, 4096}, Case{kFalse, 2048}}) {
        cs().ds.PadZero = c.pad;
        import(sheetBytes(SheetSpec{}));
        ASSERT_TRUE(test::loaded()) << c.pad;
        auto& ds = cs().ds;
        EXPECT_EQ(ds.Sp_Samples, c.N);
        EXPECT_EQ(ds.NoTraces, 1);
        EXPECT_EQ(ds.FileTraces, 1);
        EXPECT_EQ(ds.TekChannel, 2);
        EXPECT_EQ(ds.TekVoltPerDiv, 0.2f);
        EXPECT_EQ(ds.Reference, 1.6f);
        EXPECT_EQ(cs().st.Reference, 1.0f);   // the sheet's, not a setting
        // The interval is ten divisions times seconds a division over the point count, rounded to
        // float before it is inverted: 10 × 0.0005 / 2500 = 2e-6 s, about 500000 Hz.
        EXPECT_EQ(ds.SampleRate, 1.0 / static_cast<double>(static_cast<float>(10.0 * 0.0005f / 2500)));
        EXPECT_NEAR(ds.SampleRate, 500000.0, 0.1);
        EXPECT_EQ(ds.FullScale, 20.0f);
        EXPECT_EQ(ds.BitsPerWord, 8);
        EXPECT_EQ(ds.DataFileLen, static_cast<int32_t>(std::filesystem::file_size(path)));
        auto w = test::readFloats(ds.TempFile);
        // The work file holds one float more than the trace length (4097 for 4096), and
        // TempFileLen counts those floats at 4 bytes each.
        ASSERT_EQ(w.size(), static_cast<size_t>(c.N) + 1);
        EXPECT_EQ(ds.TempFileLen, 4 * (c.N + 1));
        // Slots past the 2500 points held are zero. With N 2048 the zero loop covers only the
        // extra float at index 2048.
        int stored = std::min(2500, c.N);
        for (int i : {0, 1, stored - 1}) EXPECT_EQ(w[i], sampleValue(i)) << i;
        for (size_t i = static_cast<size_t>(stored); i < w.size(); ++i) ASSERT_EQ(w[i], 0.0f) << i;
    }
}

TEST_F(ShtTest, DownSamplingKeepsTheFittedLength) {
    cs().ds.PadZero = kTrue;
    // NewDS 2 halves the samples, but the trace stays 4096 long, fitted to the 2500 points before
    // down-sampling, so only 1250 slots are filled.
    cs().st.NewDS = 2;
    for (int mode : {0, 1}) {
        cs().ds.DS_Mode = static_cast<DownSampling>(mode);
        import(sheetBytes(SheetSpec{}));
        ASSERT_TRUE(test::loaded());
        EXPECT_EQ(cs().ds.Sp_Samples, 4096);
        auto w = test::readFloats(cs().ds.TempFile);
        ASSERT_EQ(w.size(), 4097u);
        for (int i : {0, 17, 1249}) {
            // Mode 0 averages each pair, summed in double and then rounded to float. Mode 1 keeps
            // the first sample of each pair.
            float want = mode == 0 ? static_cast<float>((static_cast<double>(sampleValue(2 * i)) + sampleValue(2 * i + 1)) / 2)
                                   : sampleValue(2 * i);
            EXPECT_EQ(w[i], want) << mode << " " << i;
        }
        // 2500 / 2 = 1250 is the first padded slot.
        EXPECT_EQ(w[1250], 0.0f);
    }
}

// A sheet cut short of its point count gives a trace fitted to the points it holds (not one
// padded out to the header's count), at the interval its header gives, and says so.
TEST_F(ShtTest, ASheetCutShortIsFittedToThePointsItHolds) {
    SheetSpec s;
    s.points = 2000;                                        // the header says 2500
    cs().ds.PadZero = kTrue;
    import(sheetBytes(s));
    ASSERT_TRUE(test::loaded());
    // 2000 points round up to 2048, while the sampling rate still comes from the header's 2500
    // points.
    EXPECT_EQ(cs().ds.Sp_Samples, 2048);
    EXPECT_NEAR(cs().ds.SampleRate, 500000.0, 0.1);
    EXPECT_EQ(cs().ds.ShortFile, "This file is shorter than its header says: its header counts 2500 points, the file "
                                 "holds 2000 of them. Read: 1 trace of 2000 samples.");
    auto w = test::readFloats(cs().ds.TempFile);
    ASSERT_EQ(w.size(), 2049u);
    EXPECT_EQ(w[1999], sampleValue(1999));
    EXPECT_EQ(w[2000], 0.0f);
}

TEST_F(ShtTest, NotASheetStopsTheImport) {
    SheetSpec s;
    // One changed letter in the identification makes the file no sheet at all, so the reader ends
    // the command itself rather than reporting corruption.
    s.ident = "Waveform Tabular Dokument";
    import(sheetBytes(s));
    EXPECT_FALSE(test::loaded());
    EXPECT_EQ(test::lastRead(), LoadResult::Ended);   // the reader ended the command itself
    EXPECT_FALSE(std::filesystem::exists(tf.file("temp.sp")));
    ASSERT_EQ(ui.ui->messages.size(), 1u);
    EXPECT_EQ(ui.ui->messages[0].text, "This is not a Waveform Tabular Document!");
    EXPECT_EQ(ui.ui->messages[0].icon, platform::MsgIcon::Critical);
}

TEST_F(ShtTest, DamagedSheetsLeaveNoDataSet) {
    // with applies one change to a default SheetSpec, so each case differs from a good sheet in a
    // single field.
    auto with = [](auto change) { SheetSpec s; change(s); return sheetBytes(s); };
    struct Case { const char* name; std::vector<unsigned char> bytes; Flag pad; std::string message; };
    const std::string corrupted = "File corrupted!\n";
    // A zero or negative time base gives no interval, and so does 10 × 3e38 over 1 point, which
    // exceeds the largest float. 9e12 points does not fit 32 bits. 40000 points padded round up to
    // 65536, past the 65000 limit, while the same points truncated at the end of the test round
    // down to 32768 and load.
    std::vector<Case> cases = {
        {"identification before 2000", with([](SheetSpec& s) { s.identAt = 1500; }), kTrue,
         corrupted + "It holds no identification of a waveform sheet (\"Waveform Tabular Document\") after its first "
                     "2000 bytes."},
        {"no TEKTRONIX", with([](SheetSpec& s) { s.tek = "TEKTRONIC"; }), kTrue, corrupted + "It holds no TEKTRONIX header."},
        {"no unit marker", with([](SheetSpec& s) { s.marker = "usecuu"; }), kTrue,
         corrupted + "It holds no unit mark (\"usecuv\") before its samples."},
        {"channel not a digit", with([](SheetSpec& s) { s.fields = "Chx,Volts,0.2,0.0005,2500,"; }), kTrue,
         corrupted + "Its header names no channel (\"Ch\" and a digit)."},
        {"no points", with([](SheetSpec& s) { s.fields = "Ch1,Volts,0.2,0.0005,0,"; }), kTrue,
         corrupted + "Its header gives 0 points."},
        {"points beyond 32 bits", with([](SheetSpec& s) { s.fields = "Ch1,Volts,0.2,0.0005,9e12,"; }), kTrue,
         corrupted + "Its header gives 9000000000000 points."},
        {"time base 0", with([](SheetSpec& s) { s.fields = "Ch1,Volts,0.2,0,2500,"; }), kTrue,
         corrupted + "Its header gives 0 seconds a division over 2500 points, which gives no sampling interval."},
        {"time base below 0", with([](SheetSpec& s) { s.fields = "Ch1,Volts,0.2,-0.0005,2500,"; }), kTrue,
         corrupted + "Its header gives -0.0005 seconds a division over 2500 points, which gives no sampling interval."},
        {"volts per division beyond single", with([](SheetSpec& s) { s.fields = "Ch1,Volts,1e39,0.0005,2500,"; }), kTrue,
         corrupted + "Its header gives 1E+39 volts a division."},
        {"time base beyond single", with([](SheetSpec& s) { s.fields = "Ch1,Volts,0.2,-1e39,2500,"; }), kTrue,
         corrupted + "Its header gives -1E+39 seconds a division."},
        {"interval beyond single", with([](SheetSpec& s) { s.fields = "Ch1,Volts,0.2,3e38,1,"; }), kTrue,
         corrupted + "Its header gives 3E+38 seconds a division over 1 point, which gives no sampling interval."},
        {"too many fields", with([](SheetSpec& s) { s.fields = "Ch1,a,0.2,0.0005,2500,5,6,7,8,9,10,11"; }), kTrue,
         corrupted + "Its header holds more than 11 fields."},
        {"empty file", {}, kTrue,
         corrupted + "This file ends after 0 bytes, before the identification of a waveform sheet (\"Waveform Tabular "
                     "Document\"), which stands after its first 2000 bytes."},
        {"no point after the unit mark", with([](SheetSpec& s) { s.points = 0; }), kTrue,
         corrupted + "This file is shorter than its header says: its header counts 2500 points, the file holds none of "
                     "them."},
        {"40000 points padded", with([](SheetSpec& s) { s.fields = "Ch1,V,0.2,0.0005,40000,"; s.points = 40000; }), kTrue,
         "Too many samples/trace!\nThis sheet holds 40000 points; its trace would be 65536 samples long, and a sheet "
         "is read up to 65000 samples a trace."},
    };
    for (auto& c : cases) {
        ui.ui->messages.clear();
        cs().ds.PadZero = c.pad;
        // Both values are reset before each case so the checks below catch any change a refused
        // sheet makes.
        cs().ds.Sp_Samples = 1024;
        cs().st.Reference = 1.0f;
        import(c.bytes);
        EXPECT_FALSE(test::loaded()) << c.name;
        // A refused sheet changes neither the trace length of the next WAVE import nor a setting.
        EXPECT_EQ(cs().ds.Sp_Samples, 1024) << c.name;
        EXPECT_EQ(cs().st.Reference, 1.0f) << c.name;
        ASSERT_EQ(ui.ui->messages.size(), 1u) << c.name;
        EXPECT_EQ(ui.ui->messages[0].text, c.message) << c.name;
        EXPECT_EQ(ui.ui->messages[0].icon, platform::MsgIcon::Critical) << c.name;
        EXPECT_FALSE(std::filesystem::exists(tf.file("temp.sp"))) << c.name;
    }
    // A folder named like a sheet is refused as a folder (its reported length is no file's).
    ui.ui->messages.clear();
    // A directory goes through the same prepareImport and ReadSHT steps as a file, but no bytes
    // are written to it first.
    std::filesystem::create_directory(tf.file("folder.SHT"));
    test::prepareImport(tf, tf.file("folder.SHT"));
    test::lastRead() = test::runReader(ReadSHT);
    EXPECT_FALSE(test::loaded());
    ASSERT_EQ(ui.ui->messages.size(), 1u);
    EXPECT_EQ(ui.ui->messages[0].text, "This is a folder, not a data file:\n" + tf.file("folder.SHT"));

    // The same 40000 points truncated fit 32768.
    cs().ds.PadZero = kFalse;
    SheetSpec s;
    s.fields = "Ch1,V,0.2,0.0005,40000,";
    s.points = 40000;
    import(sheetBytes(s));
    ASSERT_TRUE(test::loaded());
    EXPECT_EQ(cs().ds.Sp_Samples, 32768);
}
