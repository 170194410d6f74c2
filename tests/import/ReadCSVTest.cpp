#include <gtest/gtest.h>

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
                   Case{"a\"b,c\"d,e", V{"ab,c", "", "e"}}, Case{" 7 , 8", V{" 7 ", " 8"}}})
        EXPECT_EQ(CsvSplitRow(c.line), c.fields) << c.line;
    // With a field limit the row stops one field beyond it, so the reader still sees it is too wide.
    EXPECT_EQ(CsvSplitRow(std::string(1 << 20, ','), 3).size(), 4u);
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
    EXPECT_TRUE(ui.ui->messages.empty());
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
    text.insert(text.find('\n', 40) + 1, "\n\r\n\"\n");   // empty lines, and one whose lone quote holds no field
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
    std::string huge = good;
    huge.replace(huge.find("\n", 300) + 1, 0, "0.5,-1e39\n");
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
        {"times apart beyond single precision", "t,v\n0,1\n1,1\n2,1\n-3e38,1\n3e38,1\n6,1\n7,1\n", "File corrupted!"},
        {"rows of four fields fill the lists", wide, "File corrupted!"},
        {"one field per line", "1\n2\n3\n4\n5\n6\n7\n8\n", notLayout("rows without a value")},
        {"empty file", "", notLayout("fewer than three rows")},
        {"a line of commas", "t,v\n" + std::string(1 << 22, ',') + "\n0,1\n1,1\n2,1\n3,1\n4,1\n5,1\n", "File corrupted!"},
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
