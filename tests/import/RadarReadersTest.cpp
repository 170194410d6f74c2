/*
 * Runs the three radar readers (RD3 with its .rad text header, DT1 with its .hd header, Zond in a
 * single file) and their header parsers against generated files. Each run builds a ReaderRun,
 * which points the shared description cs().ds at a fresh folder, then stores what test::runReader
 * returns in lastRead(). The checks then read back the description fields, the work file of floats
 * with its closing zero, and the messages the scripted UI collected. A refusal must leave one
 * message, an emptied TempFile, one DataSetRefused notice and no temp.sp, including when Stop is
 * pressed or the source shrinks mid-read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "import/RadarTraces.h"
#include "import/ReadDT1.h"
#include "import/ReadRD3.h"
#include "import/ReadZond.h"
#include "import/ReaderToolkit.h"
#include "platform/ProgressWindow.h"
#include "import/LastRead.h"
#include "import/RadarFixtures.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

using namespace tq;
using namespace tq::import;
using namespace tq::test;

namespace {

// One reader run in a fresh program folder, with the state the Import command sets up.
struct ReaderRun {
    // Holds the source, its companion header and temp.sp, so every run starts from an empty
    // folder.
    TempFolder tf;
    // Collects each message box in ui.ui->messages and lets a test hook onDoEvents to act in the
    // middle of a read.
    UiScope ui;
    int cleaned = 0;   // the refusals the main window was told of
    // Registers a handler for the DataSetRefused notice; refusedWith requires that it ran exactly
    // once.
    Answer refused = notices().DataSetRefused.answer([this] { ++cleaned; });
    // Sets the paths and padding the import sets up before a reader runs. lastRead starts as
    // Refused so no earlier run's result carries over.
    explicit ReaderRun(const std::string& source, bool pad = true) {
        cs().ds.SourcePath = tf.file(source);
        cs().ds.TempFile = tf.file("temp.sp");
        cs().ds.PadZero = pad ? kTrue : kFalse;
        lastRead() = import::LoadResult::Refused;
    }
    // Refused with one message that begins with `text`, nothing kept.
    bool refusedWith(const std::string& text, platform::MsgIcon icon = platform::MsgIcon::Critical) const {
        // rfind(text, 0) == 0 is a prefix test, so extra explanatory lines after `text` are
        // allowed. A refusal must also have emptied TempFile and left no temp.sp on disk.
        return ui.ui->messages.size() == 1 && ui.ui->messages[0].text.rfind(text, 0) == 0 &&
               ui.ui->messages[0].icon == icon && cs().ds.TempFile.empty() &&
               lastRead() == import::LoadResult::Refused && cleaned == 1 &&
               !std::filesystem::exists(tf.file("temp.sp"));
    }
    // Unlike refusedWith, demands the bare text with nothing after it.
    bool failedCorrupted() const { return refusedWith("File corrupted!") && ui.ui->messages[0].text == "File corrupted!"; }
    // A load shows no message at all and names a work file.
    bool loaded() const {
        return ui.ui->messages.empty() && !cs().ds.TempFile.empty() && lastRead() == import::LoadResult::Loaded;
    }
};

// The work file of T traces of N floats (plus the closing zero), sample(k, i) giving what
// trace k's sample i must hold.
void expectWorkFile(const std::string& path, int T, int N, const std::function<float(int, int)>& sample) {
    // Traces are stored back to back at the stored length N, not the file's length, then one
    // closing zero. For example, T = 100 and N = 512 give 51201 floats.
    auto w = readFloats(path);
    ASSERT_EQ(w.size(), static_cast<size_t>(T) * N + 1);
    for (int k = 0; k < T; ++k)
        for (int i = 0; i < N; ++i)
            ASSERT_EQ(w[static_cast<size_t>(k) * N + i], sample(k, i)) << "trace " << k << " sample " << i;
    EXPECT_EQ(w.back(), 0.0f);
}

// Six KEY:value lines joined by the given line ending, with the sample count and the whole
// time-window line replaceable.
std::string radText(const std::string& eol, const std::string& samples = "512", const std::string& tw = "TIMEWINDOW:51.200000") {
    return "SAMPLES:" + samples + eol + "FREQUENCY:10000.000000" + eol + "FREQUENCY STEPS:1" + eol +
           "SIGNAL POSITION:0.000000" + eol + tw + eol + "LAST TRACE:100" + eol;
}

} // namespace

// Every case parses, the empty text included; a key that is absent or not in upper case leaves its
// value 0. The window is read to ten characters, so "1234.567890123" gives 1234.56789.
TEST(RadHeader, ValuesFromTheTextHeader) {
    struct Case { std::string text; int32_t S; double W; };
    const Case cases[] = {
        {radText("\r\n"), 512, 51.2},
        {radText("\r\r\n"), 512, 51.2},
        {radText("\n", "300"), 300, 51.2},
        {radText("\r\n", "512", "TIMEWINDOW:1234.567890123"), 512, 1234.56789},   // ten characters
        {radText("\r\n", "512", "timewindow:51.2"), 512, 0.0},                   // upper case only
        {radText("\r\n", "512", "WINDOW:51.2"), 512, 0.0},
        {"", 0, 0.0},
    };
    for (const auto& c : cases) {
        RadHeader h;
        ASSERT_TRUE(ParseRadHeader(c.text, h));
        EXPECT_EQ(h.samples, c.S) << c.text;
        EXPECT_DOUBLE_EQ(h.timeWindow, c.W) << c.text;
    }
}

// The folder is itself named survey.rd3, so only the last extension may be replaced. An existing
// companion is found in any case ("LINE1.Rd3" with "rad" finds LINE1.RAD); when none exists, the
// path is returned with the extension as passed.
TEST(CompanionPath, ReplacesOnlyTheExtensionAndFindsAnyCase) {
    TempFolder tf;
    std::filesystem::create_directories(tf.path() / "survey.rd3");
    const std::string dir = (tf.path() / "survey.rd3").string();
    writeBytes(dir + "/LINE1.RAD", "x");
    writeBytes(dir + "/line2.hd", "x");
    EXPECT_EQ(CompanionPath(dir + "/LINE1.Rd3", "rad"), dir + "/LINE1.RAD");
    EXPECT_EQ(CompanionPath(dir + "/line2.DT1", "HD"), dir + "/line2.hd");
    EXPECT_EQ(CompanionPath(dir + "/line3.rd3", "rad"), dir + "/line3.rad");   // missing: as named
}

TEST(ReadRD3, TraceCountFitAndPartialTrace) {
    // N is the stored trace length: S = 300 becomes 512 when padded and 256 when cut. T is the
    // trace count: 102912 / (2 * 512) = 100.5 gives 100, 103936 / 1024 = 101.5 gives 102 (halves
    // go to even).
    struct Case { int S; bool pad; int64_t bytes; int N; int T; };
    // 100.5 traces round to 100; 101.5 round to 102, the last completed with zeros.
    const Case cases[] = {{512, true, 102912, 512, 100}, {512, false, 103936, 512, 102},
                          {300, true, 600 * 5, 512, 5}, {300, false, 600 * 5, 256, 5}};
    for (const auto& c : cases) {
        ReaderRun run("line1.rd3", c.pad);
        // Generates one trace more than the size needs, then cuts to c.bytes so the last trace can
        // be partial.
        std::string data = int16Traces(static_cast<int>(c.bytes / (2 * c.S)) + 1, c.S).substr(0, c.bytes);
        writeBytes(run.tf.file("line1.rd3"), data);
        writeBytes(run.tf.file("line1.rad"), radText("\r\n", std::to_string(c.S)));
        lastRead() = test::runReader(ReadRD3);
        ASSERT_TRUE(run.loaded());
        const auto& ds = cs().ds;
        EXPECT_EQ(ds.Sp_Samples, c.N);
        EXPECT_EQ(ds.NoTraces, c.T);
        EXPECT_EQ(ds.FileTraces, c.T);
        EXPECT_EQ(ds.FileSamples, c.S);
        EXPECT_EQ(ds.DataFileLen, c.bytes);
        // RD3 gets the fixed 16-bit full scale whatever the samples hold.
        EXPECT_EQ(ds.FullScale, 32767.0f);
        EXPECT_EQ(ds.DataBits, 16);
        EXPECT_FLOAT_EQ(ds.TotalTimeWindow, 51.2f);
        // The rate is samples over the window in seconds: 512 / 51.2e-9 = 1e10 Hz.
        EXPECT_NEAR(ds.SampleRate, c.S / 51.2e-9, 1.0);
        // Four bytes per float plus the closing zero, for example 4 * 512 * 102 + 4 = 208900
        // bytes.
        EXPECT_EQ(ds.TempFileLen, 4 * c.N * c.T + 4);
        expectWorkFile(ds.TempFile, c.T, c.N, [&](int k, int i) {
            int64_t at = 2 * (static_cast<int64_t>(k) * c.S + i);
            // The file's sample sits at byte 2 * (k * S + i). A sample past S (padding) or past
            // the end of the file (the partial trace) must read as 0.
            return i < c.S && at < c.bytes ? static_cast<float>(sampleValue(k, i)) : 0.0f;
        });
    }
}

// Each damaged header gives only the bare "File corrupted!". 1e-300 makes 512 / 1e-309 overflow,
// and 1e39 exceeds the largest float, about 3.4e38.
TEST(ReadRD3, DamagedHeadersAreRefused) {
    const std::string headers[] = {
        radText("\r\n", "512", "timewindow:51.2"),       // no time window
        radText("\r\n", "0"),                            // no samples
        radText("\r\n", "-512"),
        radText("\r\n", "512", "TIMEWINDOW:1e-300"),     // the rate overflows
        radText("\r\n", "512", "TIMEWINDOW:1e39"),       // beyond single precision
    };
    for (const auto& header : headers) {
        ReaderRun run("line1.rd3");
        writeBytes(run.tf.file("line1.rd3"), int16Traces(4, 512));
        writeBytes(run.tf.file("line1.rad"), header);
        lastRead() = test::runReader(ReadRD3);
        EXPECT_TRUE(run.failedCorrupted()) << header;
    }
    // No trace length holds 99999 samples with padding: the message says so.
    ReaderRun tooLong("line1.rd3");
    writeBytes(tooLong.tf.file("line1.rd3"), int16Traces(4, 512));
    writeBytes(tooLong.tf.file("line1.rad"), radText("\r\n", "99999"));
    lastRead() = test::runReader(ReadRD3);
    // This refusal is informational, not critical, and its text goes on beyond the prefix checked.
    EXPECT_TRUE(tooLong.refusedWith("Too many samples/trace!\nA trace of this file holds 99999 samples",
                                    platform::MsgIcon::Information));
    // No .rad file beside the data.
    ReaderRun missing("line1.rd3");
    writeBytes(missing.tf.file("line1.rd3"), int16Traces(4, 512));
    lastRead() = test::runReader(ReadRD3);
    EXPECT_TRUE(missing.refusedWith("Header Not Found!\n"));
    ReaderRun empty("line1.rd3");
    // Two bytes, far short of one 1024-byte trace of 512 samples.
    writeBytes(empty.tf.file("line1.rd3"), "\x01\x02");
    writeBytes(empty.tf.file("line1.rad"), radText("\r\n"));
    lastRead() = test::runReader(ReadRD3);
    EXPECT_TRUE(empty.failedCorrupted());
}

// Stop cancels the read: nothing of the file is kept, no work file.
TEST(ReadRD3, StopCancelsTheRead) {
    ReaderRun run("line1.rd3");
    writeBytes(run.tf.file("line1.rd3"), int16Traces(10, 512));
    writeBytes(run.tf.file("line1.rad"), radText("\r\n"));
    // Makes the reader pump events on every trace, so onDoEvents runs mid-read; on its fourth call
    // it presses Stop through the progress window's handler.
    ImportProgress::yieldEveryTrace = true;
    run.ui.ui->onDoEvents = [](int n) { if (n == 4 && platform::progressWindow().onStop) platform::progressWindow().onStop(); };
    lastRead() = test::runReader(ReadRD3);
    // The flag is static, so it is reset here, before later tests run.
    ImportProgress::yieldEveryTrace = false;
    // Stopped is not a refusal: there is no message, the window is closed, and neither a length
    // nor a work file is kept.
    EXPECT_TRUE(run.ui.ui->messages.empty());
    EXPECT_FALSE(platform::progressWindow().isLoaded());
    EXPECT_EQ(lastRead(), import::LoadResult::Stopped);
    EXPECT_EQ(cs().ds.TempFileLen, 0);
    EXPECT_FALSE(std::filesystem::exists(run.tf.file("temp.sp")));
}

namespace {
// Eight header lines; the traces, points and window lines are replaceable.
std::string hdText(const std::string& eol, const std::string& tracesLine = "NUMBER OF TRACES   = 500",
                   const std::string& pointsLine = "NUMBER OF PTS/TRC  = 250",
                   const std::string& windowLine = "TOTAL TIME WINDOW  = 50") {
    return "1234" + eol + "Data Collected with GPR" + eol + "2024-05-01" + eol + tracesLine + eol +
           pointsLine + eol + "TIMEZERO AT POINT  = 25" + eol + windowLine + eol +
           "STARTING POSITION  = 0.000000" + eol;
}
} // namespace

// Keys match in any case and a value is taken after "=" wherever it stands; the "1500.5" line
// rounds to 1500. PTS/TRC has no other spelling, a count beyond int32 is refused, and so is text
// 33000 characters longer.
TEST(HdHeader, KeysAndValues) {
    struct Case { std::string text; bool ok; int32_t T, S; double W; };
    const Case cases[] = {
        {hdText("\r\n"), true, 500, 250, 50},
        {hdText("\r\r\n"), true, 500, 250, 50},
        {hdText("\n", "number of traces   = 500", "number of pts/trc  = 250", "total time window  = 50"), true, 500, 250, 50},
        {hdText("\r\n", "NUMBER OF TRACES = 500"), true, 500, 250, 50},            // value after "=", not column 21
        {hdText("\r\n", "NUMBER OF TRACES     1500.5"), true, 1500, 250, 50},      // no "=": column 21, halves to even
        {hdText("\r\n", "NUMBER OF TRACES   = 500", "NUMBER OF PTS/TRC  = 250", "TOTAL TIME WINDOW  = 51.2E+0"), true, 500, 250, 51.2},
        {hdText("\r\n", "NUMBER OF TRACES   = 500", "NUMBER OF SAMPLES  = 250"), false, 0, 0, 0},   // no PTS/TRC
        {hdText("\r\n", "TRACES = 500"), false, 0, 0, 0},
        {hdText("\r\n", "NUMBER OF TRACES   = 500", "NUMBER OF PTS/TRC  = 250", "TOTAL TIME     = 50"), false, 0, 0, 0},
        {"NUMBER OF TRACES   = 99999999999", false, 0, 0, 0},
        {hdText("\r\n") + std::string(33000, ' '), false, 0, 0, 0},               // longer than a header can be
    };
    for (const auto& c : cases) {
        HdHeader h;
        ASSERT_EQ(ParseHdHeader(c.text, h), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(h.traces, c.T) << c.text;
        EXPECT_EQ(h.samples, c.S) << c.text;
        EXPECT_DOUBLE_EQ(h.timeWindow, c.W) << c.text;
    }
}

TEST(ReadDT1, ReadsTracesBehindTheirHeadersAndCapsTheCount) {
    struct Case { bool pad; int headerTraces; int64_t traceBytes; int N; int T; };
    // Each DT1 trace is a 128-byte trace header followed by S 16-bit samples: 128 + 500 = 628
    // bytes.
    const int S = 250, rec = 2 * S + 128;
    // The header may count more traces than the data file holds; a partial last trace is
    // completed with zeros.
    const Case cases[] = {{true, 5, 5 * rec, 256, 5}, {false, 5, 5 * rec, 128, 5},
                          {true, 500, 4 * rec, 256, 4}, {true, 500, 3 * rec + 128 + 100, 256, 4}};
    for (const auto& c : cases) {
        ReaderRun run("line2.dt1", c.pad);
        // The 128 gap bytes before each trace stand for its trace header; at most 10 traces are
        // made before cutting.
        writeBytes(run.tf.file("line2.dt1"), int16Traces(c.headerTraces < 10 ? c.headerTraces : 10, S, 128).substr(0, c.traceBytes));
        // The header's name differs in case from the data file's, so it is found only through the
        // case-insensitive lookup.
        writeBytes(run.tf.file("LINE2.HD"), hdText("\r\n", "NUMBER OF TRACES   = " + std::to_string(c.headerTraces)));
        lastRead() = test::runReader(ReadDT1);
        ASSERT_TRUE(run.loaded());
        const auto& ds = cs().ds;
        EXPECT_EQ(ds.Sp_Samples, c.N);
        EXPECT_EQ(ds.NoTraces, c.T);
        EXPECT_EQ(ds.FileSamples, S);
        EXPECT_EQ(ds.TotalTimeWindow, 50.0f);
        EXPECT_NEAR(ds.SampleRate, 4999999933.24, 0.01);   // from the interval held in single precision
        float mx = 0, mn = 0;
        expectWorkFile(ds.TempFile, c.T, c.N, [&](int k, int i) {
            // A sample counts only when both of its bytes, from k * 628 + 128 + 2i, lie within the
            // file.
            int64_t at = static_cast<int64_t>(k) * rec + 128 + 2 * i;
            float v = i < S && at + 2 <= c.traceBytes ? static_cast<float>(sampleValue(k, i)) : 0.0f;
            // mx and mn start at 0, so zeros of padding take part just as they do in the reader.
            mx = std::max(mx, v);
            mn = std::min(mn, v);
            return v;
        });
        // Unlike RD3 and Zond, DT1's full scale follows the samples read.
        EXPECT_EQ(ds.FullScale, FullScaleRule(mx, mn));
    }
}

TEST(ReadDT1, RateFromTheSingleTimeWindowAndInterval) {
    // The window is a single-precision value before the interval is formed: 99.9 and 60.1 ns
    // give other rates than their exact decimal values would.
    struct Case { int S; const char* window; double rate; };
    const Case cases[] = {{250, "50", 4999999933.242841}, {1000, "99.9", 10010009515.512135},
                          {400, "60.1", 6655574353.212201}};
    for (const auto& c : cases) {
        ReaderRun run("w.dt1");
        writeBytes(run.tf.file("w.dt1"), int16Traces(1, c.S, 128));
        writeBytes(run.tf.file("w.hd"), hdText("\r\n", "NUMBER OF TRACES   = 1",
                                              "NUMBER OF PTS/TRC  = " + std::to_string(c.S),
                                              std::string("TOTAL TIME WINDOW  = ") + c.window));
        lastRead() = test::runReader(ReadDT1);
        ASSERT_TRUE(run.loaded()) << c.window;
        EXPECT_NEAR(cs().ds.SampleRate, c.rate, 1e-3) << c.window;
    }
}

TEST(ReadDT1, AllZeroDataHasFullScaleOneAndDamagedHeadersAreRefused) {
    ReaderRun zero("a.dt1");
    // Two traces of 8 samples with 128-byte headers: 2 * (128 + 16) = 288 bytes.
    writeBytes(zero.tf.file("a.dt1"), std::string(2 * (128 + 2 * 8), '\0'));
    writeBytes(zero.tf.file("a.HD"), hdText("\r\n", "NUMBER OF TRACES   = 2", "NUMBER OF PTS/TRC  = 8"));
    lastRead() = test::runReader(ReadDT1);
    ASSERT_TRUE(zero.loaded());
    EXPECT_EQ(cs().ds.FullScale, 1.0f);   // not 0, which would make every level infinite

    // The full scale follows the samples, up to the 16-bit full scale of every radar kind: data
    // reaching -32768 read ±32767, not ±32768.
    for (const auto& [low, fs] : {std::pair{int16_t{-500}, 500.0f}, std::pair{int16_t{-32768}, 32767.0f}}) {
        ReaderRun full("f.dt1");
        std::string bytes(2 * (128 + 2 * 8), '\0');
        // Bytes 134 and 135 hold sample 3 of trace 0, little-endian.
        bytes[128 + 6] = static_cast<char>(low & 0xFF);
        bytes[128 + 7] = static_cast<char>((low >> 8) & 0xFF);
        writeBytes(full.tf.file("f.dt1"), bytes);
        writeBytes(full.tf.file("f.HD"), hdText("\r\n", "NUMBER OF TRACES   = 2", "NUMBER OF PTS/TRC  = 8"));
        lastRead() = test::runReader(ReadDT1);
        ASSERT_TRUE(full.loaded());
        // -500 gives 500, so the magnitude counts; -32768 is held to 32767.
        EXPECT_EQ(cs().ds.FullScale, fs) << low;
    }

    // Zero traces, zero samples, a zero window, and a window beyond single precision.
    const std::string headers[] = {hdText("\r\n", "NUMBER OF TRACES   = 0"),
                                   hdText("\r\n", "NUMBER OF TRACES   = 2", "NUMBER OF PTS/TRC  = 0"),
                                   hdText("\r\n", "NUMBER OF TRACES   = 2", "NUMBER OF PTS/TRC  = 8", "TOTAL TIME WINDOW  = 0"),
                                   hdText("\r\n", "NUMBER OF TRACES   = 2", "NUMBER OF PTS/TRC  = 8", "TOTAL TIME WINDOW  = 1e39"),
                                   };
    for (const auto& header : headers) {
        ReaderRun run("a.dt1");
        writeBytes(run.tf.file("a.dt1"), std::string(2 * (128 + 2 * 8), '\0'));
        if (!header.empty()) writeBytes(run.tf.file("a.hd"), header);
        lastRead() = test::runReader(ReadDT1);
        EXPECT_TRUE(run.failedCorrupted()) << header;
    }
    ReaderRun tooLong("a.dt1");
    writeBytes(tooLong.tf.file("a.dt1"), std::string(2 * (128 + 2 * 8), '\0'));
    // 70000 samples a trace over a 288-byte file.
    writeBytes(tooLong.tf.file("a.hd"), hdText("\r\n", "NUMBER OF TRACES   = 2", "NUMBER OF PTS/TRC  = 70000"));
    lastRead() = test::runReader(ReadDT1);
    EXPECT_TRUE(tooLong.refusedWith("Too many samples/trace!\nA trace of this file holds 70000 samples",
                                    platform::MsgIcon::Information));
    ReaderRun missing("a.dt1");
    writeBytes(missing.tf.file("a.dt1"), std::string(2 * (128 + 2 * 8), '\0'));
    lastRead() = test::runReader(ReadDT1);
    EXPECT_TRUE(missing.refusedWith("Header Not Found!\n"));
    ReaderRun noData("a.dt1");
    // 100 bytes hold less than even the first 128-byte trace header.
    writeBytes(noData.tf.file("a.dt1"), std::string(100, '\0'));   // not even one trace's samples
    writeBytes(noData.tf.file("a.hd"), hdText("\r\n", "NUMBER OF TRACES   = 2", "NUMBER OF PTS/TRC  = 8"));
    lastRead() = test::runReader(ReadDT1);
    // The full text gives both header counts.
    EXPECT_TRUE(noData.refusedWith("File corrupted!\nThis file is shorter than its header says: its header counts 2 "
                                   "traces of 8 samples, the file holds none of them."));
}

// The signature is found by searching: bytes sig..sig+3, the sample count at sig + 13, the window
// as the third period's number from sig + 35, then the marker. dataStart lies just past the four
// marker bytes, so byte dataStart - 4 must be 0x52.
TEST(ZondHeader, FindsItsItems) {
    struct Case { std::string bytes; bool ok; int32_t S; float W; };
    const std::string noMarker = zondFile(512, 2, "51.2000E-09", 99, std::string("\x52\x3A\x00\x00", 4));
    const Case cases[] = {
        {zondFile(512, 2), true, 512, static_cast<float>(51.2 * 1e-9)},
        {zondFile(512, 2, "51.2000E-09", 99, std::string("\x52\x37\x00\x00", 4)), true, 512, static_cast<float>(51.2e-9)},
        {noMarker.substr(0, noMarker.size() - 2 * 512 * 2 - 8), false, 0, 0},   // 52 3A 00 00 is no marker
        {zondFile(512, 2, "51.2000e-09"), false, 0, 0},                          // lower-case e
        {zondFile(512, 2, "51.2000E-x9"), false, 0, 0},                          // exponent no number
        {zondFile(512, 2, "51.2000E-09", 98).substr(98), false, 0, 0},           // signature before 99
        {zondFile(0, 2), false, 0, 0},
        {zondFile(-5, 2), false, 0, 0},
        {zondFile(512, 2, "00.0000E-09"), false, 0, 0},
        {std::string(300, '\0'), false, 0, 0},
    };
    for (const auto& c : cases) {
        ZondHeader h;
        ASSERT_EQ(ParseZondHeader(c.bytes, h), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(h.samples, c.S);
        // The window is compared as a float in seconds.
        EXPECT_EQ(h.timeWindow, c.W);
        EXPECT_EQ(static_cast<unsigned char>(c.bytes[static_cast<size_t>(h.dataStart) - 4]), 0x52);
    }
}

// Each trace in zondFile is followed by 4 bytes, yet the expected samples run on without gaps, so
// the reader must skip them.
TEST(ReadZond, ReadsTracesAfterTheMarker) {
    ReaderRun run("line1.dt");
    writeBytes(run.tf.file("line1.dt"), zondFile(512, 100));
    lastRead() = test::runReader(ReadZond);
    ASSERT_TRUE(run.loaded());
    const auto& ds = cs().ds;
    EXPECT_EQ(ds.NoTraces, 100);
    EXPECT_EQ(ds.Sp_Samples, 512);
    EXPECT_EQ(ds.FileSamples, 512);
    EXPECT_EQ(ds.FullScale, 32767.0f);
    EXPECT_EQ(ds.TotalTimeWindow, static_cast<float>(5.12e-8));
    // 512 / 5.12e-8 would be exactly 1e10; the float-held window makes it 9999999866.5.
    EXPECT_NEAR(ds.SampleRate, 9999999866.5, 0.1);
    expectWorkFile(ds.TempFile, 100, 512, [](int k, int i) { return static_cast<float>(sampleValue(k, i)); });

    ReaderRun damaged("line2.dt");
    // 150 bytes end inside the header, before the marker.
    writeBytes(damaged.tf.file("line2.dt"), zondFile(512, 100).substr(0, 150));
    lastRead() = test::runReader(ReadZond);
    EXPECT_TRUE(damaged.failedCorrupted());
}

// A source that fails to read part-way through the trace loop (here it shrinks while the loop
// yields) is refused and leaves the description as it was: the next import finds the trace
// length and count of before.
TEST(RadarReaders, ReadFailureInsideTheLoopLeavesTheDescriptionAsItWas) {
    // The reader is passed as a function; Zond gets an empty header name and no companion is
    // written.
    struct Case { const char* file; std::string data; const char* header; std::string headerText; import::LoadResult (*reader)(import::Reading&); };
    const Case cases[] = {
        {"big.rd3", int16Traces(1200, 512), "big.rad", radText("\r\n"), ReadRD3},
        {"big.dt1", int16Traces(2000, 250, 128), "big.hd", hdText("\r\n", "NUMBER OF TRACES   = 2000"), ReadDT1},
        {"big.dt", zondFile(512, 1100), "", "", ReadZond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ReaderRun run(c.file);
        writeBytes(run.tf.file(c.file), c.data);
        if (*c.header) writeBytes(run.tf.file(c.header), c.headerText);
        // A previous description that a failed read must leave untouched.
        cs().ds.Sp_Samples = 777;
        cs().ds.NoTraces = 9;
        ImportProgress::yieldEveryTrace = true;
        // At the third yield the source shrinks to 4096 bytes. Every case's file is far larger
        // (1200 traces of 1024 bytes for RD3), so later trace reads fail inside the loop.
        run.ui.ui->onDoEvents = [&](int n) { if (n == 3) std::filesystem::resize_file(run.tf.file(c.file), 4096); };
        lastRead() = test::runReader(c.reader);
        ImportProgress::yieldEveryTrace = false;
        EXPECT_TRUE(run.failedCorrupted());
        EXPECT_EQ(cs().ds.Sp_Samples, 777);
        EXPECT_EQ(cs().ds.NoTraces, 9);
        // The progress window is closed after a failure as after a Stop.
        EXPECT_FALSE(platform::progressWindow().isLoaded());
    }
}
