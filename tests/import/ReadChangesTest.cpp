// What a read refuses or changes of its file, through the data part of File > Import and File >
// Open Tolmarquesta File: samples that are NaN or infinite become 0, counted and said; a header
// whose sampling rate no file can have is damaged; a CSV table longer than the row limit is
// cut, and a file shorter than its header says gives what it holds: each read says so.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/NumText.h"
#include "import/DataSetState.h"
#include "import/FileInfo.h"
#include "import/FileIO.h"
#include "import/OwnFile.h"
#include "import/ReaderToolkit.h"
#include "platform/Registry.h"
#include "support/ReadFloats.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "RadarFixtures.h"
#include "ReaderFixtures.h"
#include "SeismicFixture.h"

using namespace tq;
using namespace tq::import;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct ReadChanges : ::testing::Test {
    test::TempFolder tf;
    test::UiScope ui;
    ReadChanges() { platform::setRegistryFile(tf.file("registry.ini")); }
    ~ReadChanges() override { platform::setRegistryFile(""); }

    LoadResult importFile(const std::string& name) { return ImportDataFile(tf.file(name), name, 1); }
    std::vector<std::string> messages() const {
        std::vector<std::string> m;
        for (const auto& s : ui.ui->messages) m.push_back(s.text);
        return m;
    }
    bool fileInfoHas(const std::string& line) const {
        for (const std::string& l : ComposeFileInfo().lines)
            if (l == line) return true;
        return false;
    }
};

// A waveform sheet of 2500 samples whose samples 100 .. 102 are NaN, +Inf and -Inf.
std::vector<unsigned char> sheetWithNonFinite() {
    std::vector<unsigned char> b = test::sheetBytes({});
    const size_t first = b.size() - 4 * 2500;
    const float bad[3] = {kNaN, kInf, -kInf};
    for (int k = 0; k < 3; ++k) {
        unsigned char w[4];
        putLEf(w, bad[k]);
        std::copy(w, w + 4, b.begin() + static_cast<std::ptrdiff_t>(first + 4 * (100 + k)));
    }
    return b;
}

} // namespace

TEST_F(ReadChanges, NonFiniteSamplesBecomeZeroAndAreCounted) {
    test::writeBytes(tf.file("scope.SHT"), sheetWithNonFinite());
    ASSERT_EQ(importFile("scope.SHT"), LoadResult::Loaded);
    const auto& ds = cs().ds;
    EXPECT_EQ(ds.NonFiniteSamples, 3);
    const std::vector<float> w = test::readFloats(ds.TempFile);
    ASSERT_GT(w.size(), 103u);
    for (size_t i = 0; i < w.size(); ++i) ASSERT_TRUE(std::isfinite(w[i])) << i;
    EXPECT_EQ(w[100], 0.0f);
    EXPECT_EQ(w[101], 0.0f);
    EXPECT_EQ(w[102], 0.0f);
    EXPECT_EQ(w[99], test::sampleValue(99));
    const std::string said = "3 samples of this file are not a number (NaN), infinite or beyond ±1E+30 and read as 0.";
    EXPECT_EQ(messages(), std::vector<std::string>{said});
    EXPECT_TRUE(fileInfoHas(said));

    // A whole file read again counts anew: a clean sheet says nothing.
    ui.ui->messages.clear();
    test::writeBytes(tf.file("clean.SHT"), test::sheetBytes({}));
    ASSERT_EQ(importFile("clean.SHT"), LoadResult::Loaded);
    EXPECT_EQ(cs().ds.NonFiniteSamples, 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(fileInfoHas(said));
}

TEST_F(ReadChanges, OwnFileWithNonFiniteSamplesOrAnImpossibleRate) {
    // A .tmq of one trace of 8 samples, two of them NaN, written by hand.
    auto own = [](double rate, std::vector<float> samples) {
        OwnFileHeader h;
        h.N = static_cast<int32_t>(samples.size());
        h.T = 1;
        h.bitsPerWord = 16;
        h.sampleRate = rate;
        h.fullScale = 100.0f;
        std::vector<unsigned char> b;
        const auto head = OwnFileHeaderBytes(h);
        b.insert(b.end(), head.begin(), head.end());
        for (float f : samples) test::appendLEf(b, f);
        return b;
    };
    const std::vector<float> samples = {1, 2, kNaN, 4, 5, kNaN, 7, 8};
    test::writeBytes(tf.file("good.tmq"), own(1000.0, samples));
    ASSERT_EQ(OpenOwnDataFile(tf.file("good.tmq"), "good.tmq"), LoadResult::Loaded);
    EXPECT_EQ(cs().ds.NonFiniteSamples, 2);
    EXPECT_EQ(test::readFloats(cs().ds.TempFile), (std::vector<float>{1, 2, 0, 4, 5, 0, 7, 8}));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "2 samples of this file are not a number (NaN), infinite or beyond ±1E+30 and read as 0.");

    for (double rate : {1e41, 1e-9, 0.0}) {
        ui.ui->messages.clear();
        test::writeBytes(tf.file("bad.tmq"), own(rate, samples));
        EXPECT_EQ(OpenOwnDataFile(tf.file("bad.tmq"), "bad.tmq"), LoadResult::Refused) << rate;
        EXPECT_EQ(messages(), std::vector<std::string>{"File corrupted!"}) << rate;
        // The data set on show stays, its work file as it was.
        EXPECT_EQ(cs().ds.FileTitle, "good.tmq") << rate;
        EXPECT_EQ(test::readFloats(cs().ds.TempFile), (std::vector<float>{1, 2, 0, 4, 5, 0, 7, 8})) << rate;
    }
}

TEST_F(ReadChanges, ImpossibleSamplingRatesAreDamagedHeaders) {
    struct Case {
        const char* what;
        const char* name;
        std::vector<unsigned char> bytes;
        std::string message;
    };
    // Times 1e-41 s apart give 1e41 Hz; a WAVE header of 0 Hz gives none.
    std::string csv = "Time,Volt\n";
    for (int i = 0; i < 40; ++i) csv += NumText(i * 1e-41) + "," + NumText(i % 5 * 0.5) + "\n";
    test::WavSpec wav;
    wav.rate = 0;
    for (int i = 0; i < 4096; ++i) test::appendLE16(wav.data, static_cast<uint16_t>(i % 300));
    const Case cases[] = {
        {"1e41 Hz", "fast.csv", std::vector<unsigned char>(csv.begin(), csv.end()), "File corrupted!"},
        {"0 Hz", "still.wav", test::wavBytes(wav), "File corrupted!\nIts format chunk gives a sampling rate of 0 Hz."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.ui->messages.clear();
        test::writeBytes(tf.file(c.name), c.bytes);
        EXPECT_EQ(importFile(c.name), LoadResult::Refused);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(cs().ds.TempFile.empty());
    }
    // The bounds themselves are rates a file can have.
    EXPECT_TRUE(PossibleSampleRate(kMinSampleRate));
    EXPECT_TRUE(PossibleSampleRate(kMaxSampleRate));
    EXPECT_FALSE(PossibleSampleRate(std::nan("")));
    EXPECT_FALSE(PossibleSampleRate(kInf));
}

TEST_F(ReadChanges, CsvTableLongerThanTheRowLimitIsCutAndSaysSo) {
    // A square wave of 2500 rows: 1000 rows read hold only its first half period.
    std::string text = "Time,Volt\n";
    for (int i = 0; i < 2499; ++i) text += NumText(i * 1e-3) + "," + (i / 1250 % 2 ? "-1" : "1") + "\n";
    test::writeText(tf.file("square.csv"), text);
    ASSERT_EQ(importFile("square.csv"), LoadResult::Loaded);
    EXPECT_EQ(cs().ds.CsvRowsCut, 1000);
    const std::string said =
        "Only the first 1000 rows of this file were read (MaximumLinesToRead); the rows after them are not shown.";
    EXPECT_EQ(messages(), std::vector<std::string>{said});
    EXPECT_TRUE(fileInfoHas(said));

    // Exactly as many rows as the limit, or a raised limit: nothing is cut.
    for (const char* limit : {"", "MaximumLinesToRead=5000\n"}) {
        ui.ui->messages.clear();
        test::writeText(tf.file("registry.ini"), std::string("[Tolmarquesta\\Settings]\n") + limit);
        std::string whole = "Time,Volt\n";
        const int rows = *limit ? 2500 : 1000;
        for (int i = 0; i < rows - 1; ++i) whole += NumText(i * 1e-3) + ",1\n";
        whole += "\n\n";   // empty lines after the last row are no rows
        test::writeText(tf.file("whole.csv"), whole);
        ASSERT_EQ(importFile("whole.csv"), LoadResult::Loaded) << limit;
        EXPECT_EQ(cs().ds.CsvRowsCut, 0) << limit;
        EXPECT_TRUE(messages().empty()) << limit;
    }
}

// A file cut short of what its header counts gives the whole traces it holds (the last one in part
// where it ends inside it, the rest of that trace 0), never a trace padded out to the header's
// count, and says once that it is shorter than its header and what was read; File Info says it too.
TEST_F(ReadChanges, AFileShorterThanItsHeaderGivesWhatItHoldsAndSaysSo) {
    const std::string shorter = "This file is shorter than its header says: its ";
    struct Case {
        const char* name;
        std::function<void()> write;
        int32_t traces, samples;
        std::string said;
    };
    const Case cases[] = {
        {"cut.wav",   // a mono recording cut to 2000 bytes, its data chunk still counting 65536
         [&] {
             test::WavSpec w;
             for (int i = 0; i < 978; ++i) test::appendLE16(w.data, static_cast<uint16_t>(1000 + i));
             w.dataSizeField = 65536;
             test::writeBytes(tf.file("cut.wav"), test::wavBytes(w));
         },
         1, 1024,
         shorter + "data chunk counts 65536 bytes of samples, the file holds 1956 of them. Read: 1 trace of 1024 "
                   "samples, the first 978 from the file and the rest 0."},
        {"cut.dt1",   // 5 traces of 250 samples counted, 3 whole and 80 samples of the fourth there
         [&] {
             test::writeText(tf.file("cut.hd"), "NUMBER OF TRACES   = 5\r\nNUMBER OF PTS/TRC  = 250\r\n"
                                                "TOTAL TIME WINDOW  = 50\r\n");
             test::writeBytes(tf.file("cut.dt1"), test::int16Traces(4, 250, 128).substr(0, 3 * 628 + 128 + 160));
         },
         4, 256,
         shorter + "header counts 5 traces of 250 samples, the file holds 3 of them whole and part of one more. Read: "
                   "4 traces of 250 samples, the last of them with only its first 80 from the file and the rest 0."},
        {"cut.sg2",   // 4 traces of 100 samples counted, 2 whole and 30 samples of the third there
         [&] {
             test::Seg2 g;
             g.T = 4;
             g.S = 100;
             test::Bytes f = g.make();
             f.b.resize(g.start[2] + 60);
             f.save(tf.file("cut.sg2"));
         },
         3, 128,
         shorter + "header counts 4 traces of 100 samples, the file holds 2 of them whole and part of one more. Read: "
                   "3 traces of 100 samples, the last of them with only its first 30 from the file and the rest 0."},
        {"cut.SHT",   // 5000 points counted, 100 there
         [&] {
             test::SheetSpec sh;
             sh.fields = "Ch2,Volts,0.2,0.0005,5000,";
             sh.points = 100;
             test::writeBytes(tf.file("cut.SHT"), test::sheetBytes(sh));
         },
         1, 128,
         shorter + "header counts 5000 points, the file holds 100 of them. Read: 1 trace of 100 samples."},
    };
    cs().ds.PadZero = kTrue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ui->messages.clear();
        c.write();
        ASSERT_EQ(importFile(c.name), LoadResult::Loaded);
        const auto& d = cs().ds;
        EXPECT_EQ(d.NoTraces, c.traces);
        EXPECT_EQ(d.Sp_Samples, c.samples);
        EXPECT_EQ(test::readFloats(d.TempFile).size() / static_cast<size_t>(c.samples), static_cast<size_t>(c.traces));
        EXPECT_EQ(messages(), std::vector<std::string>{c.said});
        EXPECT_TRUE(fileInfoHas(c.said));
    }
    // The sheet's trace (read last) holds its 100 points and is fitted to them.
    const std::vector<float> sheet = test::readFloats(cs().ds.TempFile);
    EXPECT_EQ(sheet[99], test::sampleValue(99));
    EXPECT_EQ(sheet[100], 0.0f);

    // The own data file: 4 traces of 8 samples counted, 20 samples there.
    OwnFileHeader h;
    h.N = 8;
    h.T = 4;
    h.bitsPerWord = 16;
    h.sampleRate = 1000.0;
    h.fullScale = 100.0f;
    std::string own = OwnFileHeaderBytes(h);
    for (int i = 0; i < 20; ++i) {
        const float v = static_cast<float>(i + 1);
        own.append(reinterpret_cast<const char*>(&v), 4);
    }
    test::writeText(tf.file("cut.tmq"), own);
    ui.ui->messages.clear();
    ASSERT_EQ(OpenOwnDataFile(tf.file("cut.tmq"), "cut.tmq"), LoadResult::Loaded);
    EXPECT_EQ(cs().ds.NoTraces, 3);
    EXPECT_EQ(messages(), std::vector<std::string>{shorter + "header counts 4 traces of 8 samples, the file holds 2 of "
                                                             "them whole and part of one more. Read: 3 traces of 8 "
                                                             "samples, the last of them with only its first 4 from the "
                                                             "file and the rest 0."});

    // A whole file read next says nothing of the one before.
    ui.ui->messages.clear();
    test::writeBytes(tf.file("whole.SHT"), test::sheetBytes({}));
    ASSERT_EQ(importFile("whole.SHT"), LoadResult::Loaded);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(cs().ds.ShortFile.empty());
}
