/*
 * Writes GSSI DZT files with makeDzt from a DztSpec, runs ReadDZT on them as the import does and
 * checks the common data set and the work file of floats it leaves. DztRun ties one temporary
 * folder and scripted UI to a read: read() writes the file, sets SourcePath and TempFile, then
 * keeps the reader's result. The tests trace sample layout and centring, the trace count from the
 * file length, the header's rates, refusals, a stop press and a round trip through the DZT export.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/CommonSettings.h"
#include "import/ExportDzt.h"
#include "import/ReadDZT.h"
#include "import/LastRead.h"
#include "import/ReaderToolkit.h"
#include "platform/ProgressWindow.h"
#include "support/DztFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

using namespace tq;
using namespace tq::import;
using tq::test::DztSpec;

namespace {

struct DztRun {
    test::TempFolder folder;
    test::UiScope ui;
    std::string src = folder.file("line.dzt");

    // Writes the file and runs the reader as the import does.
    void read(const DztSpec& spec) {
        test::writeFile(src, test::makeDzt(spec));
        auto& d = cs().ds;
        d.SourcePath = src;
        d.TempFile = folder.file("temp.sp");
        result = test::runReader(ReadDZT);
    }
    // A failure needs both a result other than Loaded and an emptied TempFile; either one alone is
    // not counted as failed.
    bool failed() const { return result != LoadResult::Loaded && cs().ds.TempFile.empty(); }
    LoadResult result = LoadResult::Refused;   // what the reader returned
    std::vector<float> work() const { return test::readFloats(folder.file("temp.sp")); }
};

} // namespace

TEST(ReadDZT, SixteenBitScansBecomeCentredTracesWithLastSampleZero) {
    DztRun r;
    DztSpec s;   // 16-bit, N 512, 100 scans, 50 ns
    r.read(s);
    ASSERT_FALSE(r.failed());
    const auto& d = cs().ds;
    EXPECT_EQ(d.Sp_Samples, 512);
    EXPECT_EQ(d.NoTraces, 100);
    EXPECT_EQ(d.FileTraces, 100);
    // The 1024-byte header plus 100 scans of 512 two-byte words: 1024 + 102400.
    EXPECT_EQ(d.DataFileLen, 103424);
    EXPECT_EQ(d.FullScale, 32767.0f);
    EXPECT_EQ(d.BitsPerWord, 16);
    EXPECT_EQ(d.DataBits, 16);
    // The interval 50 ns / 512 is rounded to float before it is inverted, so only that same float
    // gives the rate exactly, about 1.024e10 Hz.
    EXPECT_DOUBLE_EQ(d.SampleRate, 1.0 / static_cast<double>(static_cast<float>(50e-9 / 512)));
    EXPECT_NEAR(d.SampleRate, 1.024e10, 1e4);
    EXPECT_EQ(d.TempFileLen, 100 * 512 * 4);

    const auto w = r.work();
    ASSERT_EQ(w.size(), 100u * 512u);
    // Sixteen-bit traces are shifted by one word: sample k is word k + 1 of its scan, word 0 is
    // dropped and each trace's last sample is 0.
    for (int t : {0, 57, 99}) {
        for (int k : {0, 1, 300, 510})   // words 1..N-1 of scan t
            EXPECT_EQ(w[t * 512 + k], static_cast<float>(s.sample(t, k + 1)) - 32768.0f) << t << "," << k;
        EXPECT_EQ(w[t * 512 + 511], 0.0f);
    }
    EXPECT_FALSE(platform::progressWindow().isLoaded());
    EXPECT_EQ(cs().ws.ReaderBusy, 0);
}

TEST(ReadDZT, SampleValuesAreCentredOnZero) {
    struct Case { int16_t bits; uint16_t raw; float value; };
    // Words are centred by subtracting 32768 for 16-bit and 128 for 8-bit samples, mapping 0 ..
    // 65535 to -32768 .. 32767 and 0 .. 255 to -128 .. 127.
    const Case cases[] = {{16, 0, -32768}, {16, 0x8000, 0}, {16, 0xFFFF, 32767},
                          {8, 0, -128}, {8, 128, 0}, {8, 255, 127}};
    for (const auto& c : cases) {
        DztRun r;
        DztSpec s;
        s.bits = c.bits;
        s.samples = 4;
        s.scans = 3;
        s.sample = [&](int, int) { return c.raw; };
        r.read(s);
        ASSERT_FALSE(r.failed());
        // Index 4 is the first sample of the second trace; with every word the same, the 16-bit
        // shift does not change it.
        EXPECT_EQ(r.work()[4], c.value) << c.bits << " " << c.raw;
    }
}

TEST(ReadDZT, EightBitTracesHoldTheWholeScan) {
    DztRun r;
    DztSpec s;
    s.bits = 8;
    s.sample = [](int t, int k) { return static_cast<uint16_t>((t + k) & 0xFF); };
    r.read(s);
    ASSERT_FALSE(r.failed());
    EXPECT_EQ(cs().ds.NoTraces, 100);
    EXPECT_EQ(cs().ds.FullScale, 128.0f);
    EXPECT_EQ(cs().ds.DataFileLen, 1024 + 100 * 512);
    const auto w = r.work();
    ASSERT_EQ(w.size(), 100u * 512u);
    // Unlike 16-bit traces there is no shift: sample k is byte k of its scan, none is zeroed, and
    // full scale is 128.
    for (int t : {0, 99})
        for (int k : {0, 255, 511}) EXPECT_EQ(w[t * 512 + k], static_cast<float>((t + k) & 0xFF) - 128.0f);
}

// Trace count (fileLen - 1025) / scan bytes, nearest with halves to even: a final scan counts
// when at least half of it is present, and its missing bytes read as zero.
TEST(ReadDZT, TraceCountRoundsAPartialLastScan) {
    struct Case { int16_t bits; int64_t extra; int traces; };
    // 16-bit scans are 1024 bytes: 10 scans and 513 bytes give (11777 - 1025) / 1024 = 10.5,
    // rounded to 10, and 514 bytes give 10.501, so 11. 8-bit scans are 512 bytes: 300 extra give
    // 5419 / 512 = 10.58, so 11.
    const Case cases[] = {
        {16, 513, 10},    // 10.5 scans after byte 1025: halves go to even
        {16, 514, 11},
        {16, 600, 11},
        {16, 200, 10},
        {8, 300, 11},
        {8, 100, 10},
    };
    for (const auto& c : cases) {
        DztRun r;
        DztSpec s;
        s.bits = c.bits;
        s.scans = 10;
        s.extraBytes = c.extra;
        s.sample = [](int, int) { return uint16_t{0x8000}; };
        r.read(s);
        ASSERT_FALSE(r.failed());
        EXPECT_EQ(cs().ds.NoTraces, c.traces) << c.bits << " +" << c.extra;
        const auto w = r.work();
        ASSERT_EQ(w.size(), static_cast<size_t>(c.traces) * 512u);
        if (c.traces == 11) {
            // The bytes of the partial scan beyond the end of the file read as zero.
            const float missing = c.bits == 8 ? -128.0f : -32768.0f;
            // A 16-bit trace always ends on the zeroed sample, so the one before it, the scan's
            // last word, shows the missing bytes; an 8-bit trace ends on the missing byte itself.
            EXPECT_EQ(c.bits == 8 ? w.back() : w[w.size() - 2], missing);
        }
    }
}

TEST(ReadDZT, HeaderGivesRateAndScansPerSecond) {
    struct Case { float range; int16_t n; float sps; int spsOut; };
    // Scans per second round half to even, 64.5 to 64 and 65.5 to 66.
    const Case cases[] = {{50.0f, 510, 64.5f, 64}, {25.0f, 1024, 65.5f, 66}};
    for (const auto& c : cases) {
        DztRun r;
        DztSpec s;
        s.samples = c.n;
        s.range = c.range;
        s.scansPerSec = c.sps;
        s.scans = 3;
        r.read(s);
        ASSERT_FALSE(r.failed());
        EXPECT_EQ(cs().ds.Sp_Samples, c.n);   // taken as stored, no power-of-two fit
        EXPECT_EQ(cs().ds.ScansPerSec, c.spsOut);
        EXPECT_EQ(cs().ds.DztRange, c.range);
        EXPECT_DOUBLE_EQ(cs().ds.SampleRate, 1.0 / static_cast<double>(static_cast<float>(1e-9 * c.range / c.n)));
        EXPECT_EQ(r.work().size(), 3u * c.n);
    }
}

// Damaged or unsupported headers: the failure road with its message, no work file written,
// no description taken from the bad header, progress window closed.
TEST(ReadDZT, BadHeadersAreRefused) {
    const std::string corrupted = "File corrupted!";
    const std::string unsupported = "Data format not supported by Tolmarquesta!\nThis GSSI file holds ";
    const std::string widths = "-bit samples; GSSI files of 8-bit or 16-bit samples are read.";
    struct Case {
        const char* what; std::function<void(DztSpec&)> edit; std::string msg; platform::MsgIcon icon;
        bool shrinks = false;   // the file shrinks while the scans are read
    };
    // With the header's 1024 bytes: 1000 bytes short leaves 24, and no scans with 400 extra bytes
    // leave less than half of one 1024-byte 16-bit scan.
    const Case cases[] = {
        {"bits 12", [](DztSpec& s) { s.bits = 12; }, unsupported + "12" + widths, platform::MsgIcon::Information},
        {"bits 32", [](DztSpec& s) { s.bits = 32; }, unsupported + "32" + widths, platform::MsgIcon::Information},
        {"bits 29804 (a text)", [](DztSpec& s) { s.bits = 29804; },
         corrupted + "\nIts header gives 29804 bits a sample, which no GSSI file has.", platform::MsgIcon::Critical},
        {"N 0", [](DztSpec& s) { s.samples = 0; }, corrupted + "\nIts header gives 0 samples a scan.", platform::MsgIcon::Critical},
        {"N negative", [](DztSpec& s) { s.samples = -512; }, corrupted + "\nIts header gives -512 samples a scan.",
         platform::MsgIcon::Critical},
        {"range 0", [](DztSpec& s) { s.range = 0.0f; },
         corrupted + "\nIts header gives a range of 0 ns a scan, which gives no sampling rate.", platform::MsgIcon::Critical},
        {"range NaN", [](DztSpec& s) { s.range = std::nanf(""); },
         corrupted + "\nIts header gives a range of NaN ns a scan, which gives no sampling rate.", platform::MsgIcon::Critical},
        {"range negative", [](DztSpec& s) { s.range = -5.0f; },
         corrupted + "\nIts header gives a range of -5 ns a scan, which gives no sampling rate.", platform::MsgIcon::Critical},
        {"less than half a scan", [](DztSpec& s) { s.scans = 0; s.extraBytes = 400; },
         corrupted + "\nIt holds less than half a scan of 1024 bytes after its 1024-byte header: it ends after 1424 bytes.",
         platform::MsgIcon::Critical},
        {"header cut short", [](DztSpec& s) { s.scans = 0; s.extraBytes = -1000; },
         corrupted + "\nThis file ends after 24 bytes, inside the 1024-byte header of a GSSI file.", platform::MsgIcon::Critical},
        {"scans/s out of range", [](DztSpec& s) { s.scansPerSec = 1e30f; },
         corrupted + "\nIts header gives 1E+30 scans per second.", platform::MsgIcon::Critical},
        {"file shrinks while read", [](DztSpec& s) { s.scans = 1100; }, corrupted, platform::MsgIcon::Critical, true},
    };
    for (const auto& c : cases) {
        DztRun r;
        // Preset so a refusal can be seen to leave the data set's sizes as they were.
        cs().ds.Sp_Samples = 777;
        cs().ds.NoTraces = 5;
        DztSpec s;
        s.scans = 4;
        c.edit(s);
        // yieldEveryTrace is shared and static: set only for the shrinking case and reset right
        // after the read, before any ASSERT, so later tests do not yield on every trace.
        ImportProgress::yieldEveryTrace = c.shrinks;
        // At the third yield the 1100-scan file is cut to 4096 bytes, so the reader runs out of
        // file before its counted scans, and says File corrupted! alone.
        if (c.shrinks) r.ui.ui->onDoEvents = [&](int n) { if (n == 3) std::filesystem::resize_file(r.src, 4096); };
        r.read(s);
        ImportProgress::yieldEveryTrace = false;
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(r.failed());
        ASSERT_EQ(r.ui.ui->messages.size(), 1u);
        EXPECT_EQ(r.ui.ui->messages[0].text, c.msg);
        EXPECT_EQ(r.ui.ui->messages[0].icon, c.icon);
        EXPECT_EQ(r.ui.ui->messages[0].title, "Tolmarquesta\u00ae VELD");
        EXPECT_EQ(cs().ds.Sp_Samples, 777);
        EXPECT_EQ(cs().ds.NoTraces, 5);
        EXPECT_FALSE(std::filesystem::exists(r.folder.file("temp.sp")));
        EXPECT_FALSE(platform::progressWindow().isLoaded());
    }
}

// Stop ends the loop before the next trace and cancels the read: no work file, nothing kept.
TEST(ReadDZT, StopEndsTheLoopBeforeTheNextTrace) {
    DztRun r;
    ImportProgress::yieldEveryTrace = true;
    // Kept as a raw pointer to inspect while the installed unique_ptr owns it; the previous window
    // is restored at the end, and only EXPECTs come before that, so the restore always runs.
    auto* win = new platform::SilentProgressWindow;
    auto prev = platform::setProgressWindow(std::unique_ptr<platform::ProgressWindow>(win));
    int loadedMax = -1;
    r.ui.ui->onDoEvents = [&](int n) {
        if (n == 1) loadedMax = win->loaded ? win->max : -1;
        if (n == 4) win->pressStop();   // at the top of trace 3
    };
    DztSpec s;
    r.read(s);
    ImportProgress::yieldEveryTrace = false;
    EXPECT_EQ(loadedMax, 100);
    // Stopped is its own result, not Refused, and keeps nothing: the work file reads back empty
    // and TempFileLen is 0.
    EXPECT_EQ(r.result, LoadResult::Stopped);
    EXPECT_TRUE(r.work().empty());
    EXPECT_EQ(cs().ds.TempFileLen, 0);
    EXPECT_FALSE(win->loaded);
    EXPECT_EQ(cs().ws.ReaderBusy, 0);
    platform::setProgressWindow(std::move(prev));
}

TEST(ReadDZT, MissingFileIsRefusedWithAMessage) {
    DztRun r;
    cs().ds.SourcePath = r.folder.file("none.dzt");
    cs().ds.TempFile = r.folder.file("temp.sp");
    r.result = test::runReader(ReadDZT);
    EXPECT_TRUE(r.failed());
    ASSERT_EQ(r.ui.ui->messages.size(), 1u);
    EXPECT_EQ(r.ui.ui->messages[0].text, "The file cannot be found:\n" + r.folder.file("none.dzt"));
}

// The GSSI-compatible export writes the layout this reader reads, so an imported file comes
// back through an export sample for sample.
TEST(ReadDZT, ExportedFileReadsBackUnchanged) {
    DztRun r;
    DztSpec s;
    s.samples = 510;
    s.scans = 12;
    r.read(s);
    ASSERT_FALSE(r.failed());
    const auto first = r.work();
    const double rate = cs().ds.SampleRate;
    // The export is run with CurTempFile set to the work file this read has just written.
    cs().ds.CurTempFile = cs().ds.TempFile;
    const std::string exported = r.folder.file("export.dzt");
    ASSERT_TRUE(WriteDztFile(exported));

    cs().ds.SourcePath = exported;
    cs().ds.TempFile = r.folder.file("temp.sp");
    r.result = test::runReader(ReadDZT);
    ASSERT_FALSE(r.failed());
    EXPECT_EQ(cs().ds.Sp_Samples, 510);
    EXPECT_EQ(cs().ds.NoTraces, 12);
    EXPECT_EQ(cs().ds.BitsPerWord, 16);
    // The rate passes through the exported header and back through a float interval, so it is
    // compared within 1e-6 of itself, while the samples must match exactly.
    EXPECT_NEAR(cs().ds.SampleRate, rate, rate * 1e-6);
    EXPECT_EQ(r.work(), first);
}
