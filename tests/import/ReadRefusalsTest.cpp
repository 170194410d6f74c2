// The refusals of the CSV, SEG-Y and SEG-2 readers and their messages: a table not in the layout
// read gets the layout message at any row count, a row limit that is not a number is named, and a
// sample format that is not read names the code the file holds and the codes that are read.
// Every refused file leaves nothing: no data set, no work file, the description as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "import/ReadCSV.h"
#include "import/ReadSEG2.h"
#include "import/ReadSEGY.h"
#include "platform/Registry.h"
#include "SeismicFixture.h"

using namespace tq;
using namespace tq::import;
using test::Bytes;

namespace {

// Copies the text byte for byte into a Bytes file, adding no terminator.
Bytes textFile(const std::string& s) {
    Bytes f;
    f.b.assign(s.begin(), s.end());
    return f;
}

// Formats one number with a printf format into a 48-character buffer and returns it as a string.
std::string num(const char* format, double x) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, x);
    return buf;
}
// Times start 250 µs before zero and step by 4 µs, the "Sample Interval" written beside them. Zero
// falls at sample 62.5 (2.5e-4 / 4e-6), the "Trigger Point" setting.
double sampleTime(int i) { return -2.5e-4 + i * 4e-6; }
// A sine of amplitude 0.5 with a step of 0.07 rises for only about 22 samples before it falls,
// since half a period is about 45 steps.
double sampleVolt(int i) { return 0.5 * std::sin(i * 0.07); }

// A scope export with its settings in the first two columns beside time and value in the 4th
// and 5th, every row ending in a comma.
std::string settingsBeside(int rows) {
    // Six settings fill the first six rows; from the seventh row on, both setting columns are
    // empty.
    const char* settings[][2] = {{"Record Length", "2.500000e+03"}, {"Sample Interval", "4.000000e-06"},
                                 {"Trigger Point", "6.250000000000e+01"}, {"Source", "CH1"},
                                 {"Vertical Units", "V"}, {"Vertical Scale", "1.000000e-01"}};
    std::string t;
    for (int i = 0; i < rows; ++i) {
        // Every row has six fields: name, setting, an empty column, time, value, and the empty
        // field after the last comma. Row 0, for example, is "Record
        // Length,2.500000e+03,,-0.000250000000,0.00000,".
        if (i < 6) t += std::string(settings[i][0]) + "," + settings[i][1] + ",,";
        else t += ",,,";
        t += num("%.12f", sampleTime(i)) + "," + num("%.5f", sampleVolt(i)) + ",\r\n";
    }
    return t;
}

// One header row, then rows of the given fields per sample.
std::string rowsOf(const std::string& header, int rows, const std::function<std::string(int)>& row) {
    // Every line ends in CR LF, the header included. row(i) gives the fields of sample i without
    // the line end.
    std::string t = header + "\r\n";
    for (int i = 0; i < rows; ++i) t += row(i) + "\r\n";
    return t;
}

// A header block of settings, then the "TIME,CH1" header and the samples.
std::string headerBlock(int rows) {
    // Ten setting lines come before the "TIME,CH1" header, one of them a lone comma and one with
    // an empty value. "Record Length" states how many sample rows follow.
    std::string t = "Model,MSO-X\r\nFirmware Version,1.26\r\n,\r\nWaveform Type,ANALOG\r\nPoint Format,Y\r\n"
                    "Horizontal Units,s\r\nSample Interval,4e-06\r\nRecord Length," + std::to_string(rows) +
                    "\r\nVertical Units,V\r\nLabel,\r\n";
    return t + rowsOf("TIME,CH1", rows, [](int i) { return num("%.7e", sampleTime(i)) + "," + num("%.4e", sampleVolt(i)); });
}

// The layout text starts with ".\n" so that it closes the sentence notLayout opens with the reason
// found.
const std::string kLayout =
    ".\nA .csv table is read as one header row, then rows of a time and a value (t,v) or of several such pairs "
    "(t,v,t,v,...), each time and value a plain decimal number (a point before the decimals) and the times rising. "
    "Tables with more header rows, settings beside the samples or a value column first are not read.";
// Builds the whole expected CSV refusal: the fixed opening, the reason the reader names, then the
// layout description.
std::string notLayout(const std::string& found) { return "This table is not in a layout Tolmarquesta reads: " + found + kLayout; }

const std::string kUnsupported = "Data format not supported by Tolmarquesta!\n";
// This list follows the held code in the SEG-Y message, which is kUnsupported, then the sentence
// naming the code held, then this list; kSeg2Read plays the same part for SEG-2.
const std::string kSegyRead = "; SEG-Y files of data format code 1 (4-byte IBM floating point), 3 (2-byte integers) "
                              "or 5 (4-byte IEEE floating point) are read.";
const std::string kSeg2Read = "; SEG-2 files of data format code 1 (2-byte integers), 2 (4-byte integers), "
                              "4 (4-byte IEEE floating point) or 5 (8-byte IEEE floating point) are read.";

// A default SEG-2 file whose only change is the data format code.
Bytes seg2WithCode(uint8_t code) {
    test::Seg2 g;
    g.code = code;
    return g.make();
}

} // namespace

TEST(ReadRefusals, EachRefusalSaysWhyAndLoadsNothing) {
    struct Case {
        std::string what;
        std::function<Bytes()> file;
        // The reader function itself, called by the run with its Reading.
        LoadResult (*reader)(Reading&);
        std::string limit;                  // MaximumLinesToRead as stored, "" for none
        // The expected message is built from the run, because several messages name the
        // registry.ini in that run's own folder, which is known only once the run exists.
        std::function<std::string(const test::ReaderRun&)> message;
        platform::MsgIcon icon;
    };
    using platform::MsgIcon;
    // Wraps a fixed message in the form the cases hold, ignoring the run.
    auto is = [](std::string m) { return [m](const test::ReaderRun&) { return m; }; };
    std::vector<Case> cases;
    // The same four tables at three sizes must give the same reason each time. 2500 rows lies
    // beyond the 1000 rows that, by the limit messages below, are read when no limit is set.
    for (int rows : {200, 1000, 2500}) {
        const std::string n = " (" + std::to_string(rows) + " rows)";
        // The first column holds setting text on six rows, so the reader meets a value that is not
        // a number.
        cases.push_back({"settings beside the samples" + n, [rows] { return textFile(settingsBeside(rows)); }, ReadCSV, "",
                         is(notLayout("a value that is not a number")), MsgIcon::Critical});
        cases.push_back({"a value column before the time" + n,
                         [rows] {
                             // Header and fields are swapped, so the first column holds the sine
                             // values, which fall after about 22 rows: the times do not rise.
                             return textFile(rowsOf("CH1,TIME", rows, [](int i) {
                                 return num("%.4e", sampleVolt(i)) + "," + num("%.7e", sampleTime(i));
                             }));
                         },
                         ReadCSV, "", is(notLayout("times that do not rise")), MsgIcon::Critical});
        cases.push_back({"two channels on a row" + n,
                         [rows] {
                             // The third column is shifted by nine samples and raised by 0.25, so
                             // that it differs from the second.
                             return textFile(rowsOf("TIME,CH1,CH2", rows, [](int i) {
                                 return num("%.7e", sampleTime(i)) + "," + num("%.4e", sampleVolt(i)) + "," +
                                        num("%.4e", 0.25 + sampleVolt(i + 9));
                             }));
                         },
                         ReadCSV, "", is(notLayout("rows of 3 columns, a time and 2 values (2 channels)")), MsgIcon::Critical});
        cases.push_back({"a header block before TIME,CH1" + n, [rows] { return textFile(headerBlock(rows)); }, ReadCSV, "",
                         is(notLayout("a value that is not a number")), MsgIcon::Critical});
    }
    // The limit is quoted as 1001, one more than MaximumLinesToRead, even though no limit is
    // written to registry.ini for this case.
    const std::string overLimit = "This table holds more times or values than Tolmarquesta reads: at most 1001 of "
                                  "each, one more than the row limit MaximumLinesToRead in ";
    cases.push_back({"pairs a row beyond the limit's lists",
                     [] {
                         // 600 rows of two pairs hold 1200 times and 1200 values, more than the
                         // 1001 of each allowed. The times run 0, 1, 2, 3 ms across the pairs, so
                         // they rise.
                         return textFile(rowsOf("t,v", 600, [](int i) {
                             return num("%.4f", 2 * i * 1e-3) + ",1," + num("%.4f", (2 * i + 1) * 1e-3) + ",2";
                         }));
                     },
                     ReadCSV, "",
                     [overLimit](const test::ReaderRun& r) {
                         return overLimit + r.folder.file("registry.ini") +
                                ".\nA table of several time and value pairs a row is read only within it: raise the "
                                "limit or keep one time and value a row.";
                     },
                     MsgIcon::Critical});
    // A scope's two channels, as its export heads them.
    cases.push_back({"a scope table of two channels",
                     [] {
                         // A table of the same shape as the TIME,CH1,CH2 one under a different
                         // header must get the same three-column message.
                         return textFile(rowsOf("X,CH 1 (V),CH 2 (V)", 600, [](int i) {
                             return num("%.7e", sampleTime(i)) + "," + num("%.4e", sampleVolt(i)) + "," +
                                    num("%.4e", sampleVolt(i + 3));
                         }));
                     },
                     ReadCSV, "", is(notLayout("rows of 3 columns, a time and 2 values (2 channels)")), MsgIcon::Critical});
    // A good table of 601 rows cut at a row limit too low to read any table.
    for (const auto& [limit, rowsRead, few] : {std::tuple{"5", "5 rows", "fewer than six times"},
                                               std::tuple{"2", "2 rows", "fewer than three rows"},
                                               std::tuple{"0", "0 rows", "fewer than three rows"}})
        cases.push_back({std::string("a row limit of ") + limit,
                         [] { return textFile(rowsOf("t,v", 600, [](int i) { return num("%.4f", i * 1e-3) + ",1"; })); },
                         ReadCSV, std::string("MaximumLinesToRead=") + limit,
                         [rowsRead, few](const test::ReaderRun& r) {
                             // Each limit is quoted back with the rows it allowed and the
                             // shortfall: 5 rows give fewer than six times, 2 or 0 rows give fewer
                             // than three rows.
                             return "This table is cut at the CSV row limit MaximumLinesToRead in " +
                                    r.folder.file("registry.ini") + " (" + rowsRead + "), and the rows read are too few: " +
                                    few + ".\nRaise the limit, such as to 1000, or remove it (1000 rows are then read).";
                         },
                         MsgIcon::Critical});
    // The table is 50 rows of rising whole-number times; the refusal comes from the limit text
    // abc.
    cases.push_back({"a row limit that is not a number",
                     [] { return textFile(rowsOf("t,v", 50, [](int i) { return std::to_string(i) + ",1"; })); }, ReadCSV,
                     "MaximumLinesToRead=abc",
                     [](const test::ReaderRun& r) {
                         return "The CSV row limit MaximumLinesToRead in " + r.folder.file("registry.ini") +
                                " is not a whole number of rows.\nNo .csv table is read until it is one, such as 1000, "
                                "or is removed (1000 rows are then read).";
                     },
                     MsgIcon::Critical});
    // le chooses the byte order the segy builder writes. held is the code as the message must name
    // it, with a description only for codes that have one.
    struct Format { bool le; uint32_t code; const char* held; };
    // Codes 2 and 8 are refused in both byte orders; 0 and 13 carry no description, 6, 9 and 16
    // do.
    for (auto f : {Format{true, 2, "2 (4-byte integers)"}, Format{false, 2, "2 (4-byte integers)"},
                   Format{true, 8, "8 (1-byte integers)"}, Format{false, 8, "8 (1-byte integers)"},
                   Format{false, 6, "6 (8-byte IEEE floating point)"}, Format{true, 0, "0"}, Format{false, 13, "13"},
                   // Codes above 8 tell a little-endian file as well as codes up to 8 do.
                   Format{true, 9, "9 (8-byte integers)"}, Format{true, 13, "13"},
                   Format{true, 16, "16 (1-byte unsigned integers)"}})
        cases.push_back({std::string("SEG-Y code ") + f.held + (f.le ? " little-endian" : " big-endian"),
                         [f] { return test::segy(f.le, f.code, 10, 250, 2, 4); }, ReadSEGY, "",
                         is(kUnsupported + "This SEG-Y file holds samples of data format code " + f.held + kSegyRead),
                         MsgIcon::Information});
    // For SEG-2, codes 3, 0 and 8 are refused; only 3 is named with a description.
    for (auto [code, held] : {std::pair{3, "3 (20-bit packed floating point)"}, std::pair{0, "0"}, std::pair{8, "8"}})
        cases.push_back({std::string("SEG-2 code ") + held, [code] { return seg2WithCode(static_cast<uint8_t>(code)); },
                         ReadSEG2, "", is(kUnsupported + "This SEG-2 file holds samples of data format code " + held + kSeg2Read),
                         MsgIcon::Information});

    // Each case runs in a fresh ReaderRun, so each has its own folder, registry.ini and work file
    // path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ReaderRun r;
        const std::string registry = r.folder.file("registry.ini");
        // Without a limit the registry file is written empty; with one, it holds the setting under
        // the [Tolmarquesta\Settings] section.
        std::ofstream(registry) << (c.limit.empty() ? "" : "[Tolmarquesta\\Settings]\n" + c.limit + "\n");
        // Points the platform at this run's registry file for the read only, so the setting
        // reaches no other case or test.
        platform::setRegistryFile(registry);
        // 777 and 9 are marks that a refused read must leave as they were.
        cs().ds.Sp_Samples = 777;
        cs().ds.NoTraces = 9;
        r.run(c.file(), c.reader);
        // Cleared before the checks, because the ASSERT below returns from the test and would
        // otherwise leave the file in force.
        platform::setRegistryFile("");
        EXPECT_FALSE(r.loaded());
        EXPECT_EQ(test::lastRead(), LoadResult::Refused);
        EXPECT_EQ(r.cleanSets, 1);
        EXPECT_EQ(cs().ds.Sp_Samples, 777);
        EXPECT_EQ(cs().ds.NoTraces, 9);
        EXPECT_FALSE(std::filesystem::exists(r.work));
        // An ASSERT, so a case that shows no message, or several, stops before message() is read.
        ASSERT_EQ(r.ui.ui->messages.size(), 1u);
        EXPECT_EQ(r.message(), c.message(r));
        EXPECT_EQ(r.icon(), c.icon);
    }
}
