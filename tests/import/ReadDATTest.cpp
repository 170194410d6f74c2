/*
 * Drives ReadDAT on a two-line header, a sample count and then a sampling interval, and a list of
 * one value per line, and checks the common data set and the work file of floats it leaves. The
 * fixture writes both files into a temporary folder, prepares the import for the list and keeps
 * the reader's result for test::loaded(). DatTracePlan is checked on its own for the values,
 * groups and lines one trace takes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/NumText.h"
#include "import/ReadDAT.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "ReaderFixtures.h"

using namespace tq;
using namespace tq::import;

namespace {

// One value a line, written through NumText and ended by CRLF.
std::string list(int n, const std::function<double(int)>& value) {
    std::string s;
    for (int i = 0; i < n; ++i) s += NumText(value(i)) + "\r\n";
    return s;
}
// A sawtooth from -6.0 up to 6.25 over 50 lines (49 x 0.25 - 6), so its largest magnitude, and the
// full scale expected, is 6.25.
double wave(int i) { return (i % 50) * 0.25 - 6.0; }

struct DatTest : ::testing::Test {
    test::TempFolder tf;
    test::UiScope ui;
    std::string path = tf.file("Run1.DAT");
    // headerName lets a test give the header another case of extension, or another name than the
    // list's.
    void import(const std::string& header, const std::string& data, const std::string& headerName = "Run1.hdr") {
        test::writeText(tf.file(headerName), header);
        test::writeText(path, data);
        test::prepareImport(tf, path);
        test::lastRead() = test::runReader(ReadDAT);
    }
};

} // namespace

TEST(DatTracePlan, ValuesGroupsAndLines) {
    struct Case { double S; int D, mode; bool pad; int32_t N; int64_t values, groups, lines; };
    // With 1000 and 1, every line is kept: padded, 1000 values fit 1024 samples; unpadded, 512 are
    // taken and only 512 lines read. With 1000 and 3 there are 333 groups: averaging (mode 0)
    // reads 3 x 333 = 999 lines, picking (mode 1) stops at the first line of the last group, 3 x
    // 332 + 1 = 997, and unpadded the values are capped at 256 while the groups stay 333. 10.6
    // with 3 gives 3 whole groups of 3 lines.
    for (auto c : {Case{1000, 1, 0, true, 1024, 1000, 0, 1000}, Case{1000, 1, 0, false, 512, 512, 0, 512},
                   Case{1000, 3, 0, true, 512, 333, 333, 999}, Case{1000, 3, 1, false, 256, 256, 333, 997},
                   Case{10.6, 3, 0, true, 4, 3, 3, 9}}) {
        auto p = DatTracePlan(c.S, c.D, static_cast<DownSampling>(c.mode), c.pad, c.N);
        ASSERT_TRUE(p) << c.S << " " << c.D;
        EXPECT_EQ(p->values, c.values) << c.S << " " << c.D;
        EXPECT_EQ(p->groups, c.groups) << c.S << " " << c.D;
        EXPECT_EQ(p->lines, c.lines) << c.S << " " << c.D;
    }
    EXPECT_FALSE(DatTracePlan(70000, 1, DownSampling::Mean, true, 65536));   // more values than the trace holds
    EXPECT_FALSE(DatTracePlan(1e300, 2, DownSampling::Mean, true, 65536));
}

TEST_F(DatTest, ListBecomesOneTraceWithTheHeaderRate) {
    struct Case { Flag pad; int32_t N; int stored; };
    // Padded, 1000 values become 1024 samples ending in 24 zeros; unpadded, only the first 512 are
    // kept.
    for (auto c : {Case{kTrue, 1024, 1000}, Case{kFalse, 512, 512}}) {
        cs().ds.PadZero = c.pad;
        std::string data = list(1000, wave);
        import("1000\n0.001\n", data);
        ASSERT_TRUE(test::loaded()) << c.pad;
        auto& ds = cs().ds;
        EXPECT_EQ(ds.Sp_Samples, c.N);
        EXPECT_EQ(ds.NoTraces, 1);
        EXPECT_DOUBLE_EQ(ds.SampleRate, 1000.0);
        EXPECT_EQ(ds.DataBits, 16);
        EXPECT_EQ(ds.DataFileLen, static_cast<int32_t>(data.size()));
        EXPECT_EQ(ds.FullScale, 6.25f);   // -6 .. 6.25
        EXPECT_EQ(ds.Reference, 6.25f);
        EXPECT_EQ(cs().st.Reference, 1.0f);   // the list's, not a setting
        auto w = test::readFloats(ds.TempFile);
        // The work file holds one float beyond the trace, 0, and TempFileLen counts it: 4 x (N +
        // 1) bytes.
        ASSERT_EQ(w.size(), static_cast<size_t>(c.N) + 1);
        EXPECT_EQ(ds.TempFileLen, 4 * (c.N + 1));
        for (int i = 0; i < c.stored; ++i) ASSERT_EQ(w[i], static_cast<float>(wave(i))) << i;
        for (size_t i = static_cast<size_t>(c.stored); i < w.size(); ++i) ASSERT_EQ(w[i], 0.0f) << i;
    }
}

TEST_F(DatTest, DownSamplingAveragesOrPicksGroups) {
    cs().st.NewDS = 3;
    cs().ds.PadZero = kTrue;
    for (int mode : {0, 1}) {
        cs().ds.DS_Mode = static_cast<DownSampling>(mode);
        import("1000\n1e-3 s\n", list(1000, wave));
        ASSERT_TRUE(test::loaded()) << mode;
        EXPECT_EQ(cs().ds.Sp_Samples, 512);
        EXPECT_DOUBLE_EQ(cs().ds.SampleRate, 1000.0);
        auto w = test::readFloats(cs().ds.TempFile);
        ASSERT_EQ(w.size(), 513u);
        for (int i : {0, 1, 100, 332}) {
            double mean = (wave(3 * i) + wave(3 * i + 1) + wave(3 * i + 2)) / 3;
            EXPECT_EQ(w[i], mode == 0 ? static_cast<float>(mean) : static_cast<float>(wave(3 * i))) << mode << " " << i;
        }
        EXPECT_EQ(w[333], 0.0f);
    }
}

TEST_F(DatTest, FullScaleIsTheLargestMagnitude) {
    struct Case { double from, step; float fs; };
    // Eleven values each: -0.5 .. 0.5 gives 0.5, 2 .. 7 gives 7, -20 .. -15 gives 20 from its
    // negative end, and an all-zero list gives 1, not 0.
    for (auto c : {Case{-0.5, 0.1, 0.5f}, Case{2, 0.5, 7.0f}, Case{0, 0, 1.0f}, Case{-20, 0.5, 20.0f}}) {
        import("11\n0.5\n", list(11, [&](int i) { return c.from + c.step * i; }));
        ASSERT_TRUE(test::loaded()) << c.from;
        EXPECT_FLOAT_EQ(cs().ds.FullScale, c.fs) << c.from;
    }
}

TEST_F(DatTest, HeaderIsFoundBesideTheListWhateverTheCaseOfItsExtension) {
    import("16\n0.25\n", list(16, wave), "Run1.HDR");
    EXPECT_TRUE(test::loaded());
    // A folder whose name also contains the list's name does not move the header.
    auto dir = tf.path() / "Run1.DAT files";
    std::filesystem::create_directories(dir);
    path = (dir / "Run1.DAT").string();
    test::writeText((dir / "Run1.hdr").string(), "16\n0.25\n");
    test::writeText(path, list(16, wave));
    test::prepareImport(tf, path);
    test::lastRead() = test::runReader(ReadDAT);
    EXPECT_TRUE(test::loaded());
    EXPECT_DOUBLE_EQ(cs().ds.SampleRate, 4.0);
}

TEST_F(DatTest, DamagedHeadersAndListsLeaveNoDataSet) {
    // Each says what is wrong: the header missing, the header line that gives no count or no
    // interval above 0, a list that does not hold its values, a count no trace length holds.
    struct Case { const char* name; std::string header, data, headerName, message; platform::MsgIcon icon = platform::MsgIcon::Critical; };
    const std::string line1 = "Header Not Usable!\nLine 1 of the header", line2 = "Header Not Usable!\nLine 2 of the header";
    std::string good = list(1000, wave);
    std::string letters = good;
    // abc goes in as a whole line after the one holding character 500, so the list holds 1001
    // lines, one not a number.
    letters.replace(letters.find('\n', 500) + 1, 0, "abc\n");
    std::string huge = good;
    // 1e39 is a valid double but beyond the largest float, about 3.4e38.
    huge.replace(huge.find('\n', 500) + 1, 0, "1e39\n");
    std::vector<Case> cases = {
        {"no header", "1000\n0.001\n", good, "Run2.hdr", "Header Not Found!\n"},
        {"one header line", "1000\n", good, "Run1.hdr", line2 + " (\"\")"},
        {"count not a number", "1000 samples\n0.001\n", good, "Run1.hdr", line1 + " (\"1000 samples\")"},
        {"interval 0", "1000\nnone\n", good, "Run1.hdr", line2 + " (\"none\")"},
        {"interval below 0", "1000\n-0.001\n", good, "Run1.hdr", line2 + " (\"-0.001\")"},
        {"count 0", "0\n0.001\n", good, "Run1.hdr", line1 + " (\"0\")"},
        {"fewer lines than the count", "1000\n0.001\n", list(999, wave), "Run1.hdr", "File corrupted!"},
        {"letters among the values", "1000\n0.001\n", letters, "Run1.hdr", "File corrupted!"},
        {"count beyond any trace", "1e12\n0.001\n", good, "Run1.hdr", "Too many samples/trace!\n", platform::MsgIcon::Information},
        {"a value beyond single precision", "1000\n0.001\n", huge, "Run1.hdr", "File corrupted!"},
        {"an interval whose rate overflows", "1000\n1e-320\n", good, "Run1.hdr", line2 + " (\"1e-320\")"},
    };
    cs().ds.PadZero = kTrue;
    for (auto& c : cases) {
        ui.ui->messages.clear();
        // Removed before each case, so the case that writes only Run2.hdr finds no header left
        // from the case before.
        std::filesystem::remove(tf.file("Run1.hdr"));
        import(c.header, c.data, c.headerName);
        EXPECT_FALSE(test::loaded()) << c.name;
        ASSERT_EQ(ui.ui->messages.size(), 1u) << c.name;
        // rfind at position 0 checks only that the message starts with the expected text.
        EXPECT_EQ(ui.ui->messages[0].text.rfind(c.message, 0), 0u) << c.name << ": " << ui.ui->messages[0].text;
        EXPECT_EQ(ui.ui->messages[0].icon, c.icon) << c.name;
        EXPECT_FALSE(std::filesystem::exists(tf.file("temp.sp"))) << c.name;
    }
}
