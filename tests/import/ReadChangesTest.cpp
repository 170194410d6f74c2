// What a read refuses or changes of its file, through the data part of File > Import and File >
// Open Tolmarquesta File: samples that are NaN or infinite become 0, counted and said; a header
// whose sampling rate no file can have is damaged; a CSV table longer than the row limit is
// cut, and the read says so.
#include <gtest/gtest.h>

#include <cmath>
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
#include "ReaderFixtures.h"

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
    };
    // Times 1e-41 s apart give 1e41 Hz; a WAVE header of 0 Hz gives none.
    std::string csv = "Time,Volt\n";
    for (int i = 0; i < 40; ++i) csv += NumText(i * 1e-41) + "," + NumText(i % 5 * 0.5) + "\n";
    test::WavSpec wav;
    wav.rate = 0;
    for (int i = 0; i < 4096; ++i) test::appendLE16(wav.data, static_cast<uint16_t>(i % 300));
    const Case cases[] = {
        {"1e41 Hz", "fast.csv", std::vector<unsigned char>(csv.begin(), csv.end())},
        {"0 Hz", "still.wav", test::wavBytes(wav)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.ui->messages.clear();
        test::writeBytes(tf.file(c.name), c.bytes);
        EXPECT_EQ(importFile(c.name), LoadResult::Refused);
        EXPECT_EQ(messages(), std::vector<std::string>{"File corrupted!"});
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
