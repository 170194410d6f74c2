/*
 * Tests the program's own data file and the GSSI export, both written from the data set in cs()
 * and its work file. WriteDataFile writes a 59-byte header followed by the work file's floats;
 * openOwn reads such a file back through runReader and ReadOwnFile. WriteDztFile writes a
 * 1024-byte header and one 16-bit word per sample. LoadedSet builds a data set to export, and
 * ReaderRun imports test files of other kinds. The tests check byte images, the capping of lying
 * counts, the refusal of damaged headers, messages, the removal of partial files, and round trips
 * through both exports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "import/ExportDzt.h"
#include "import/ExportProgress.h"
#include "import/FileIO.h"
#include "import/OwnFile.h"
#include "import/ReadDZT.h"
#include "import/ReadRD3.h"
#include "import/ReadSEGY.h"
#include "import/RadarFixtures.h"
#include "platform/ProgressWindow.h"
#include "SeismicFixture.h"
#include "support/DztFixture.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

using namespace tq;
using namespace tq::import;
using namespace tq::test;

namespace {

// The own data file at path opened as File > Open Tolmarquesta File reads it, without windows.
LoadResult openOwn(const std::string& path) {
    // Only SourcePath is set here, and runReader takes the rest from cs(), so callers set TempFile
    // first, as the tests do after resetCommonSettings.
    cs().ds.SourcePath = path;
    return test::runReader(ReadOwnFile);
}

// A loaded data set of T traces of N floats in the program folder's work file.
struct LoadedSet {
    TempFolder tf;
    UiScope ui;
    std::vector<float> work;
    // sample(t, i) gives sample i of trace t. The work file is written trace after trace, N floats
    // each, as their raw 4-byte images from memory, and CurTempFile names that same file.
    LoadedSet(int N, int T, double rate, float fullScale, const std::function<float(int, int)>& sample) {
        auto& ds = cs().ds;
        ds.Sp_Samples = N;
        ds.NoTraces = T;
        ds.SampleRate = rate;
        ds.FullScale = fullScale;
        ds.BitsPerWord = 16;
        ds.TempFile = ds.CurTempFile = tf.file("temp.sp");
        for (int t = 0; t < T; ++t)
            for (int i = 0; i < N; ++i) work.push_back(sample(t, i));
        writeBytes(ds.TempFile, std::string(reinterpret_cast<const char*>(work.data()), work.size() * 4));
    }
};

// Both helpers read little-endian values at a byte offset in b: word reads 16 bits and floatAt
// reads a 4-byte float.
uint16_t word(const std::string& b, size_t at) { return getLE16(reinterpret_cast<const unsigned char*>(b.data() + at)); }
float floatAt(const std::string& b, size_t at) { return getLEf(reinterpret_cast<const unsigned char*>(b.data() + at)); }

} // namespace

// 1024 samples × 3 traces × 4 bytes = 12288 data bytes plus the 59-byte header make 12347. The
// header holds the tag at 4, the sample and trace counts at 19 and 29, BitsPerWord at 39, the rate
// as a double at 41 and FullScale at 49.
TEST(OwnFile, WrittenByteImage) {
    LoadedSet set(1024, 3, 44100, 32767, [](int t, int i) { return static_cast<float>(t * 1000 + i) - 0.5f; });
    const std::string path = set.tf.file("out.tmq");
    ASSERT_TRUE(WriteDataFile(path));
    const std::string b = readBytes(path);
    ASSERT_EQ(b.size(), 12347u);
    EXPECT_EQ(b.substr(0, 4), std::string("\x08\x00\x10\x00", 4));
    EXPECT_EQ(b.substr(4, 15), "TolmarquestaVEL");
    EXPECT_EQ(b.substr(19, 4), std::string("\x00\x04\x00\x00", 4));
    EXPECT_EQ(b.substr(23, 6), std::string(6, '\0'));
    EXPECT_EQ(b.substr(29, 4), std::string("\x03\x00\x00\x00", 4));
    EXPECT_EQ(b.substr(33, 6), std::string(6, '\0'));
    EXPECT_EQ(word(b, 39), 16);
    double rate;
    std::memcpy(&rate, b.data() + 41, 8);
    EXPECT_EQ(rate, 44100.0);
    EXPECT_EQ(floatAt(b, 49), 32767.0f);
    EXPECT_EQ(b.substr(53, 6), std::string(6, '\0'));
    EXPECT_EQ(b.substr(59), readBytes(cs().ds.TempFile));
    EXPECT_TRUE(set.ui.ui->messages.empty());
    EXPECT_FALSE(exportWindow().isLoaded());
    EXPECT_EQ(cs().ws.ReaderBusy, kFalse);

    // A down-sampled data set stores the rate of its work file.
    cs().st.NewDS = 2;
    ASSERT_TRUE(WriteDataFile(path));
    std::memcpy(&rate, readBytes(path).data() + 41, 8);
    EXPECT_EQ(rate, 22050.0);
}

TEST(OwnFile, OpenCopiesTheTracesAndCapsALyingCount) {
    LoadedSet set(1024, 3, 44100, 32767, [](int t, int i) { return static_cast<float>(t * 1000 + i); });
    const std::string path = set.tf.file("out.tmq");
    ASSERT_TRUE(WriteDataFile(path));
    const std::string written = readBytes(path);
    // Resetting clears the written set, so everything checked afterwards comes from the file;
    // removing temp.sp shows the open creates the work file again.
    resetCommonSettings();
    auto& ds = cs().ds;
    ds.TempFile = set.tf.file("temp.sp");
    std::filesystem::remove(ds.TempFile);
    ASSERT_EQ(openOwn(path), LoadResult::Loaded);
    EXPECT_EQ(ds.Sp_Samples, 1024);
    EXPECT_EQ(ds.FFTSize, 1024);
    EXPECT_EQ(ds.NoTraces, 3);
    EXPECT_EQ(ds.FileSamples, 1024);
    EXPECT_EQ(ds.FileTraces, 3);
    EXPECT_EQ(ds.DataFileLen, 59 + 12288);   // the file's own length, header and traces, as File Info shows it
    EXPECT_EQ(ds.TempFileLen, 12288);
    EXPECT_EQ(ds.SampleRate, 44100.0);
    EXPECT_EQ(ds.FullScale, 32767.0f);
    EXPECT_EQ(readBytes(ds.TempFile), written.substr(59));
    EXPECT_FALSE(platform::progressWindow().isLoaded());

    // A header that counts 10 traces over two and a half: three, the last ending in zeros.
    std::string lying = written.substr(0, 59 + 4096 * 2 + 2048);
    lying[29] = 10;
    writeBytes(path, lying);
    ASSERT_EQ(openOwn(path), LoadResult::Loaded);
    EXPECT_EQ(ds.NoTraces, 3);
    EXPECT_EQ(readBytes(ds.TempFile), lying.substr(59) + std::string(2048, '\0'));

    // A stored full scale of 0 reads as 1: every level is relative to it.
    std::string zeroScale = written;
    // The four bytes at 49 hold the stored FullScale float.
    zeroScale.replace(49, 4, std::string(4, '\0'));
    writeBytes(path, zeroScale);
    ASSERT_EQ(openOwn(path), LoadResult::Loaded);
    EXPECT_EQ(ds.FullScale, 1.0f);
}

// Whatever trace length a reader gives, the data set opens again from its own file: one-sample
// traces come from a SEG-Y file (either kind) cut to a power of two when none fits, and from a
// GSSI file whose scans hold one sample.
TEST(OwnFile, EveryImportedTraceLengthOpensAgain) {
    // Each case gives a file builder, its reader, whether PadZero is on, and the expected N and T.
    // Six SEG-Y samples with padding become 8, a power of two.
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        LoadResult (*reader)(Reading&);
        bool pad;
        int32_t N, T;
    };
    // Each sample k of trace t gets 10·t + k + 0.5, so every stored value is distinct and can be
    // told apart after the round trip.
    auto floats = [](Bytes f, uint32_t S, int T) {
        for (int t = 0; t < T; ++t)
            for (uint32_t k = 0; k < S; ++k) f.f32(sampleAt(S, 4, t, static_cast<int>(k)), 10.0f * t + k + 0.5f, true);
        return f;
    };
    const Case cases[] = {
        {"SEG-Y, one sample, cut", [&] { return floats(segy(true, 5, 1, 250, 4, 4), 1, 4); }, ReadSEGY, false, 1, 4},
        {"Radsys, one sample, cut",
         [] { Bytes f = segy(true, 3, 1, 7, 4, 2); f.u16(3714, 1, true); f.u16(3716, 50000, true); f.u16(sampleAt(1, 2, 2, 0), 1234, true); return f; },
         ReadRadsys, false, 1, 4},
        {"GSSI, one sample a scan",
         [] { DztSpec d; d.samples = 1; d.scans = 5; Bytes f; f.b = makeDzt(d); return f; }, ReadDZT, true, 1, 4},
        {"SEG-Y, six samples padded", [&] { return floats(segy(true, 5, 6, 250, 3, 4), 6, 3); }, ReadSEGY, true, 8, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetCommonSettings();
        ReaderRun r;
        cs().ds.PadZero = c.pad ? kTrue : kFalse;
        r.run(c.make(), c.reader);
        ASSERT_TRUE(r.loaded()) << r.message();
        auto& ds = cs().ds;
        ASSERT_EQ(ds.Sp_Samples, c.N);
        ASSERT_EQ(ds.NoTraces, c.T);
        // Only the first N × T floats are kept, and the work file after reopening must equal them
        // exactly, so nothing past them reaches the own file.
        const std::string work = readBytes(r.work).substr(0, 4 * static_cast<size_t>(c.N * c.T));
        const DataSet was = ds;
        ds.CurTempFile = ds.TempFile;   // as the import command leaves it

        ASSERT_TRUE(WriteDataFile(r.folder.file("set.tmq")));
        ASSERT_EQ(openOwn(r.folder.file("set.tmq")), LoadResult::Loaded);
        EXPECT_EQ(readBytes(r.work), work);
        EXPECT_EQ(ds.Sp_Samples, was.Sp_Samples);
        EXPECT_EQ(ds.NoTraces, was.NoTraces);
        EXPECT_EQ(ds.SampleRate, was.SampleRate);
        EXPECT_EQ(ds.FullScale, was.FullScale);
        EXPECT_TRUE(r.ui.ui->messages.empty());
    }
}

// Each file changes one field of a good header (8 samples, 2 traces) followed by 8 × 2 × 4 = 64
// data bytes. A header with no samples and one cut to 40 of its 59 bytes are also tried. Every
// file is refused, NoTraces keeps its 77, and a missing file is refused too.
TEST(OwnFile, DamagedHeadersLeaveTheDataSetAlone) {
    TempFolder tf;
    UiScope ui;
    OwnFileHeader good{8, 2, 16, 1000.0, 100.0f};
    const std::string data(4 * 8 * 2, '\x01');
    auto with = [&](auto change) {
        OwnFileHeader h = good;
        change(h);
        return OwnFileHeaderBytes(h) + data;
    };
    const std::string files[] = {
        with([](OwnFileHeader& h) { h.N = 0; }),
        with([](OwnFileHeader& h) { h.N = -8; }),
        with([](OwnFileHeader& h) { h.N = 1 << 30; }),
        with([](OwnFileHeader& h) { h.T = 0; }),
        with([](OwnFileHeader& h) { h.T = -1; }),
        with([](OwnFileHeader& h) { h.sampleRate = 0.0; }),
        with([](OwnFileHeader& h) { h.sampleRate = NAN; }),
        with([](OwnFileHeader& h) { h.fullScale = -1.0f; }),
        with([](OwnFileHeader& h) { h.fullScale = INFINITY; }),
        OwnFileHeaderBytes(good),                       // no samples
        OwnFileHeaderBytes(good).substr(0, 40),         // no whole header
    };
    for (const auto& f : files) {
        resetCommonSettings();
        cs().ds.TempFile = tf.file("temp.sp");
        cs().ds.NoTraces = 77;
        writeBytes(tf.file("bad.tmq"), f);
        EXPECT_EQ(openOwn(tf.file("bad.tmq")), LoadResult::Refused);
        EXPECT_EQ(cs().ds.NoTraces, 77);
    }
    EXPECT_EQ(openOwn(tf.file("missing.tmq")), LoadResult::Refused);
}

// 0 maps to the middle word 32768 for every full scale, including 0. Values beyond ±fs are clamped
// to 0 or 65535, and with fs 128, 127 gives 65280.
TEST(DztExport, SampleWords) {
    struct Case { float x, fs; uint16_t v; };
    for (auto c : {Case{-32768, 32767, 0}, Case{0, 32767, 0x8000}, Case{32767, 32767, 0xFFFF},
                   Case{-1.5f, 32767, 32766}, Case{-0.5f, 32767, 32768},        // halves to even
                   Case{40000, 32767, 65535}, Case{-40000, 32767, 0},           // clamped, not wrapped
                   Case{-128, 128, 0}, Case{0, 128, 32768}, Case{127, 128, 65280},
                   Case{100, 100, 65535}, Case{-300, 100, 0}, Case{0, 0, 32768}})
        EXPECT_EQ(DztWord(c.x, c.fs), c.v) << c.x << " fs " << c.fs;
}

// 1024 header bytes + 2 zero bytes + 100 × 512 × 2 sample bytes + 2 closing zero bytes = 103428.
// The float at 26 is the trace's time span: 512 samples at 1.024e10 Hz last 50 ns.
TEST(DztExport, WrittenByteImage) {
    LoadedSet set(512, 100, 1.024e10, 32767, [](int t, int i) { return static_cast<float>(sampleValue(t, i)); });
    const std::string path = set.tf.file("out.dzt");
    ASSERT_TRUE(WriteDztFile(path));
    const std::string b = readBytes(path);
    ASSERT_EQ(b.size(), 103428u);
    const std::pair<size_t, int> fields[] = {{0, 255}, {2, 1024}, {4, 512}, {6, 16}, {10, 0}, {40, 400}, {46, 600}, {52, 1}};
    for (auto [at, v] : fields) EXPECT_EQ(word(b, at), v) << at;
    EXPECT_FLOAT_EQ(floatAt(b, 26), 50.0f);
    EXPECT_EQ(b.substr(1024, 2), std::string(2, '\0'));
    for (int t = 0; t < 100; ++t)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(word(b, 1026 + 2 * (512 * t + i)), sampleValue(t, i) + 32768);
    EXPECT_EQ(b.substr(b.size() - 2), std::string(2, '\0'));
    EXPECT_FALSE(exportWindow().isLoaded());

    // At half the rate the same 512 samples span 100 ns.
    cs().st.NewDS = 2;   // the range of the work file's samples
    ASSERT_TRUE(WriteDztFile(path));
    EXPECT_FLOAT_EQ(floatAt(readBytes(path), 26), 100.0f);
}

TEST(DztExport, RefusalsAndFailuresLeaveNoFile) {
    {
        // A trace of 32768 samples is refused before any file is opened, with an information
        // message and no file written.
        LoadedSet set(32768, 1, 1e6, 32767, [](int, int) { return 0.0f; });
        EXPECT_FALSE(WriteDztFile(set.tf.file("big.dzt")));
        ASSERT_EQ(set.ui.ui->messages.size(), 1u);
        EXPECT_EQ(set.ui.ui->messages[0].text, "Too many samples/trace!");
        EXPECT_EQ(set.ui.ui->messages[0].icon, platform::MsgIcon::Information);
        EXPECT_FALSE(std::filesystem::exists(set.tf.file("big.dzt")));
    }
    for (bool dzt : {true, false}) {
        LoadedSet set(8, 4, 1e6, 32767, [](int, int) { return 1.0f; });
        const std::string path = set.tf.file(dzt ? "x.dzt" : "x.tmq");
        // A work file shorter than the data set says: nothing written, an existing file kept.
        writeBytes(path, "keep");
        writeBytes(cs().ds.TempFile, std::string(4 * 8 * 3, '\0'));
        WorkFileChanged();
        EXPECT_FALSE(dzt ? WriteDztFile(path) : WriteDataFile(path));
        EXPECT_EQ(readBytes(path), "keep");
        // A folder that does not exist.
        const std::string nowhere = set.tf.file("no/such/x.dat");
        // The work file is made whole again so the missing folder is the only failure left for the
        // second write.
        writeBytes(cs().ds.TempFile, std::string(4 * 8 * 4, '\0'));
        WorkFileChanged();
        EXPECT_FALSE(dzt ? WriteDztFile(nowhere) : WriteDataFile(nowhere));
        ASSERT_EQ(set.ui.ui->messages.size(), 2u);
        EXPECT_EQ(set.ui.ui->messages[0].text,
                  "Cannot write file!\n" + path + "\nThe data set's work file cannot be read.");
        EXPECT_EQ(set.ui.ui->messages[1].text, "Cannot write file!\n" + nowhere + "\nIts folder does not exist.");
        for (const auto& m : set.ui.ui->messages) EXPECT_EQ(m.icon, platform::MsgIcon::Critical);
        EXPECT_EQ(cs().ws.ReaderBusy, kFalse);
    }
}

// 1024 × 8 × 4 = 32768 data bytes cannot fit under the 4000-byte limit, so the write fails
// partway; the partial file is removed and the message names the size limit.
TEST(DztExport, AWriteThatFailsHalfwayRemovesThePartialFile) {
    for (bool dzt : {true, false}) {
        LoadedSet set(1024, 8, 1e6, 32767, [](int, int i) { return static_cast<float>(i); });
        const std::string path = set.tf.file(dzt ? "x.dzt" : "x.tmq");
        bool ok = true;
        {
            // The file may grow to 4000 bytes only: the writes after that fail.
            FileSizeLimit limit(4000);
            ASSERT_TRUE(limit.active());
            ok = dzt ? WriteDztFile(path) : WriteDataFile(path);
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_EQ(set.ui.ui->messages.size(), 1u);
        EXPECT_EQ(set.ui.ui->messages[0].text,
                  "Cannot write file!\n" + path + "\nThe file would be larger than the system allows.");
        EXPECT_FALSE(exportWindow().isLoaded());
    }
}

TEST(RoundTrip, MalaDataSetThroughBothExports) {
    LoadedSet none(2, 1, 1, 1, [](int, int) { return 0.0f; });   // folder and scripted dialogs
    auto& ds = cs().ds;
    // Six traces of 300 int16 samples, with the .rad header giving 300 samples and a 60 time
    // window; PadZero makes the reader pad each trace to 512 samples.
    writeBytes(none.tf.file("line1.rd3"), int16Traces(6, 300));
    writeBytes(none.tf.file("line1.rad"), "SAMPLES:300\r\nTIMEWINDOW:60\r\n");
    ds.SourcePath = none.tf.file("line1.rd3");
    ds.TempFile = ds.CurTempFile = none.tf.file("temp.sp");
    ds.PadZero = kTrue;
    ASSERT_EQ(test::runReader(ReadRD3), LoadResult::Loaded);
    ASSERT_FALSE(ds.TempFile.empty());
    const std::string imported = readBytes(ds.TempFile);

    ASSERT_TRUE(WriteDataFile(none.tf.file("r.tmq")));
    ASSERT_TRUE(WriteDztFile(none.tf.file("r.dzt")));
    const double rate = ds.SampleRate;
    resetCommonSettings();
    cs().ds.TempFile = none.tf.file("temp.sp");
    ASSERT_EQ(openOwn(none.tf.file("r.tmq")), LoadResult::Loaded);
    EXPECT_EQ(readBytes(cs().ds.TempFile), imported.substr(0, imported.size() - 4));
    EXPECT_EQ(cs().ds.SampleRate, rate);
    EXPECT_EQ(cs().ds.NoTraces, 6);
    EXPECT_EQ(cs().ds.Sp_Samples, 512);

    const std::string dzt = readBytes(none.tf.file("r.dzt"));
    EXPECT_FLOAT_EQ(floatAt(dzt, 26), 60.0f * 512 / 300);   // the padded trace's time span
    // The padded samples 300 to 511 are written as the middle word 32768.
    for (int t = 0; t < 6; ++t)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(word(dzt, 1026 + 2 * (512 * t + i)), (i < 300 ? sampleValue(t, i) : 0) + 32768);
}
