#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/NumText.h"
#include "import/ReadCSV.h"
#include "platform/Registry.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "ReaderFixtures.h"

using namespace tq;
using namespace tq::import;

namespace {

// A header line, then one "time,value" line per sample: time i/1000, value value(i).
std::string pairs(int lines, const std::function<double(int)>& value) {
    std::string s = "Time,Volt\n";
    for (int i = 0; i < lines - 1; ++i) s += NumText(i / 1000.0) + "," + NumText(value(i)) + "\n";
    return s;
}
double wave(int i) { return (i % 40) * 0.5 - 9.0; }   // -9 .. 10.5

struct CsvTest : ::testing::Test {
    test::TempFolder tf;
    test::UiScope ui;
    std::string path = tf.file("scope.csv");
    CsvTest() { platform::setRegistryFile(tf.file("registry.ini")); }
    ~CsvTest() override { platform::setRegistryFile(""); }
    void import(const std::string& text) {
        test::writeText(path, text);
        test::prepareImport(tf, path);
        test::lastRead() = test::runReader(ReadCSV);
    }
};

} // namespace

TEST(CsvSplitRow, QuotingAndSeparators) {
    using V = std::vector<std::string>;
    struct Case { const char* line; V fields; };
    for (auto c : {Case{"1.5,\"2,5\"", V{"1.5", "2,5"}}, Case{"\"say \"\"hi\"\"\",2", V{"say \"hi\"", "2"}},
                   Case{"1,,3", V{"1", "", "3"}}, Case{"1,2,", V{"1", "2"}}, Case{"\"\",4", V{"", "4"}},
                   Case{"a\"b,c\"d,e", V{"ab,c", "", "e"}}, Case{" 7 , 8", V{" 7 ", " 8"}},
                   // Empty fields at the end of a line are no fields, quoted or not.
                   Case{"1,2,,", V{"1", "2"}}, Case{"1,2,\"\",,", V{"1", "2"}}, Case{",,,", V{}},
                   Case{",,3,,", V{"", "", "3"}}})
        EXPECT_EQ(CsvSplitRow(c.line), c.fields) << c.line;
    // With a field limit the row stops one field beyond it, so the reader still sees it is too wide.
    EXPECT_EQ(CsvSplitRow(std::string(1 << 20, ',') + "9", 3).size(), 4u);
    EXPECT_TRUE(CsvSplitRow(std::string(1 << 20, ','), 3).empty());
    EXPECT_EQ(CsvSplitRow("1,\"2,3\",4", 3), (V{"1", "2,3", "4"}));
    EXPECT_EQ(CsvSplitRow("1,2,3,4,5", 2), (V{"1", "2", "3"}));
}

TEST_F(CsvTest, RowsUpToTheLimitBecomeOneTrace) {
    struct Case { int lines; Flag pad; int32_t N; int stored; };
    // 2000 lines with the limit 1000: rows 2 to 999 give 998 values.
    for (auto c : {Case{2000, kTrue, 1024, 998}, Case{2000, kFalse, 512, 512}, Case{500, kTrue, 512, 498},
                   Case{500, kFalse, 256, 256}, Case{6, kTrue, 4, 4}}) {
        cs().ds.PadZero = c.pad;
        import(pairs(c.lines, wave));
        ASSERT_TRUE(test::loaded()) << c.lines;
        auto& ds = cs().ds;
        EXPECT_EQ(ds.Sp_Samples, c.N) << c.lines;
        EXPECT_EQ(ds.NoTraces, 1);
        EXPECT_DOUBLE_EQ(ds.SampleRate, 1.0 / static_cast<double>(static_cast<float>(0.005 - 0.004)));
        EXPECT_EQ(ds.DataFileLen, static_cast<int32_t>(std::filesystem::file_size(path)));
        auto w = test::readFloats(ds.TempFile);
        ASSERT_EQ(w.size(), static_cast<size_t>(c.N) + 1) << c.lines;
        EXPECT_EQ(ds.TempFileLen, 4 * (c.N + 1));
        // Value i of the trace is line i + 2's value, that is sample i of the list.
        for (int i = 0; i < c.stored; ++i) ASSERT_EQ(w[i], static_cast<float>(wave(i))) << c.lines << " " << i;
        for (size_t i = static_cast<size_t>(c.stored); i < w.size(); ++i) ASSERT_EQ(w[i], 0.0f) << i;
    }
}

TEST_F(CsvTest, LimitComesFromTheUserSettings) {
    test::writeText(tf.file("registry.ini"), "[Tolmarquesta\\Settings]\nMaximumLinesToRead=5000\n");
    import(pairs(6000, wave));
    ASSERT_TRUE(test::loaded());
    EXPECT_EQ(cs().ds.Sp_Samples, 8192);    // 4998 values, padded
    test::writeText(tf.file("registry.ini"), "[Tolmarquesta\\Settings]\nMaximumLinesToRead=many\n");
    import(pairs(6000, wave));
    EXPECT_FALSE(test::loaded());
    ASSERT_EQ(ui.ui->messages.size(), 1u);
    EXPECT_EQ(ui.ui->messages[0].text, "The CSV row limit MaximumLinesToRead in " + tf.file("registry.ini") +
                                           " is not a whole number of rows.\nNo .csv table is read until it is "
                                           "one, such as 1000, or is removed (1000 rows are then read).");
}

TEST_F(CsvTest, DownSamplingDropsTheIncompleteGroup) {
    cs().st.NewDS = 3;
    for (int mode : {0, 1}) {
        cs().ds.DS_Mode = static_cast<DownSampling>(mode);
        import(pairs(1000, wave));                   // 998 values: 332 groups
        ASSERT_TRUE(test::loaded());
        EXPECT_EQ(cs().ds.Sp_Samples, 512);
        auto w = test::readFloats(cs().ds.TempFile);
        for (int i : {0, 1, 331}) {
            double mean = (wave(3 * i) + wave(3 * i + 1) + wave(3 * i + 2)) / 3;
            EXPECT_EQ(w[i], static_cast<float>(mode == 0 ? mean : wave(3 * i))) << mode << " " << i;
        }
        EXPECT_EQ(w[332], 0.0f);
    }
}

// Scope exports in the layout read: one header row, then time and value rows written in
// E-notation, with CR LF or LF line ends, blank fields after the value and no line end after the
// last row. Tables of 200, 1000 and 2500 rows: the longer ones are cut at the row limit.
TEST_F(CsvTest, ScopeExportsOfTimeAndValueRowsAreRead) {
    struct Case { int rows; const char* eol; const char* after; bool lastEol; };
    for (auto c : {Case{200, "\r\n", ",,", false}, Case{1000, "\n", ",", true}, Case{2500, "\r\n", ",,,", false},
                   Case{2500, "\r\n", "", true}}) {
        SCOPED_TRACE(c.rows);
        std::string text = std::string("TIME,CH1") + c.after + c.eol;
        std::vector<float> want;
        char buf[64];
        for (int i = 0; i < c.rows; ++i) {
            std::snprintf(buf, sizeof buf, "%.6e", -2.5e-4 + i * 4e-6);
            text += buf;
            std::snprintf(buf, sizeof buf, ",%.4e", 0.5 * std::sin(i * 0.07));
            text += buf;
            want.push_back(std::strtof(buf + 1, nullptr));
            text += c.after;
            if (i + 1 < c.rows || c.lastEol) text += c.eol;
        }
        import(text);
        ASSERT_TRUE(test::loaded()) << (ui.ui->messages.empty() ? "" : ui.ui->messages[0].text);
        EXPECT_EQ(cs().ds.CsvRowsCut, c.rows + 1 > 1000 ? 1000 : 0);   // the header is a row
        EXPECT_NEAR(cs().ds.SampleRate, 250000.0, 0.5);
        // Rows 2 to R - 1 of the R rows read: the first R - 2 samples of the table.
        const size_t used = static_cast<size_t>(std::min(c.rows + 1, 1000)) - 2;
        auto w = test::readFloats(cs().ds.TempFile);
        ASSERT_GE(w.size(), used);
        for (size_t i = 0; i < used; ++i) ASSERT_EQ(w[i], want[i]) << i;
        EXPECT_EQ(w[used], 0.0f);
    }
}

TEST_F(CsvTest, FullScaleIsNeverBelowTen) {
    struct Case { double from, to; float fs; };
    for (auto c : {Case{-3, 3, 10.0f}, Case{-300, 250, 300.0f}, Case{-2, 12.5, 12.5f}}) {
        // Rows 2 to 99 are used: samples 0 to 97 run from `from` to `to`.
        import(pairs(100, [&](int i) { return c.from + (c.to - c.from) * std::min(i, 97) / 97.0; }));
        ASSERT_TRUE(test::loaded());
        EXPECT_EQ(cs().ds.FullScale, c.fs) << c.from;
        EXPECT_EQ(cs().ds.VertRange, c.fs) << c.from;
    }
}

TEST_F(CsvTest, EmptyLinesAreSkipped) {
    std::string text = pairs(101, wave);
    // Empty lines, one whose lone quote holds no field, and one of commas only.
    text.insert(text.find('\n', 40) + 1, "\n\r\n\"\n,,,\n");
    import(text);
    ASSERT_TRUE(test::loaded());
    auto w = test::readFloats(cs().ds.TempFile);
    for (int i = 0; i < 99; ++i) ASSERT_EQ(w[i], static_cast<float>(wave(i))) << i;
    EXPECT_EQ(w[99], 0.0f);                  // the last row read is still the one left out
}

TEST_F(CsvTest, DamagedFilesLeaveNoDataSet) {
    std::string good = pairs(100, wave);
    std::string letters = good;
    letters.replace(letters.find("\n", 300) + 1, 0, "0.5,abc\n");
    std::string huge = good;                 // one row's value beyond single precision, its time in order
    const size_t row = huge.find("\n", 300) + 1, comma = huge.find(',', row);
    huge.replace(comma + 1, huge.find('\n', row) - comma - 1, "-1e39");
    std::string equalTimes = "t,v\n0,1\n0,1\n0,1\n0.1,1\n0.1,2\n0.1,3\n";
    std::string wide = "t,v\n";
    for (int i = 0; i < 600; ++i) wide += "1,2,3,4\n";
    // A table not in the layout read says what was found and which layout is read; a damaged
    // one is "File corrupted!".
    const std::string layout = ".\nA .csv table is read as one header row, then rows of a time and a value (t,v) or of "
                               "several such pairs (t,v,t,v,...), each time and value a plain decimal number (a point "
                               "before the decimals) and the times rising. Tables with more header rows, settings "
                               "beside the samples or a value column first are not read.";
    auto notLayout = [&](const char* found) {
        return "This table is not in a layout Tolmarquesta reads: " + std::string(found) + layout;
    };
    struct Case { const char* name; std::string text; std::string message; };
    std::vector<Case> cases = {
        {"five lines", pairs(5, wave), notLayout("fewer than six times")},
        {"a value that is not a number", letters, notLayout("a value that is not a number")},
        {"a time that is not a number", "t,v\n0,1\n1,1\n2,1\nx,1\n5,1\n6,1\n7,1\n", notLayout("a time that is not a number")},
        {"equal times", equalTimes, notLayout("times that do not rise")},
        {"times that decrease", "t,v\n0,1\n1,1\n2,1\n5,1\n4,1\n6,1\n7,1\n", notLayout("times that do not rise")},
        {"a value beyond single precision", huge, "File corrupted!"},
        {"times apart beyond single precision", "t,v\n-3e38,1\n-2.5e38,1\n-2e38,1\n-1e38,1\n3e38,1\n3.1e38,1\n3.2e38,1\n",
         "File corrupted!"},
        {"rows of four fields fill the lists", wide, notLayout("times that do not rise")},
        {"one field per line", "1\n2\n3\n4\n5\n6\n7\n8\n", notLayout("rows without a value")},
        {"empty file", "", notLayout("fewer than three rows")},
        {"a line of commas before a value", "t,v\n" + std::string(1 << 22, ',') + "5\n0,1\n1,1\n2,1\n3,1\n4,1\n5,1\n",
         notLayout("a value that is not a number")},
    };
    for (auto& c : cases) {
        ui.ui->messages.clear();
        import(c.text);
        EXPECT_FALSE(test::loaded()) << c.name;
        ASSERT_EQ(ui.ui->messages.size(), 1u) << c.name;
        EXPECT_EQ(ui.ui->messages[0].text, c.message) << c.name;
        EXPECT_EQ(ui.ui->messages[0].icon, platform::MsgIcon::Critical) << c.name;
        EXPECT_TRUE(cs().ds.TempFile.empty()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(tf.file("temp.sp"))) << c.name;
    }
}
