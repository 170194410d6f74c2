/*
 * Tests for the WAVE reader. The first test checks how WavTraceGeometry splits a data chunk into
 * traces. The rest run whole imports, writing a built or raw file to sound.wav and running ReadWAV
 * through importWav. Each import cuts the samples into traces of the current length, or one fitted
 * trace for a short file, and converts them to floats. Mono goes to one work file and stereo to a
 * left and a right one. The tests check data set fields, floats sample by sample, that chunks
 * around the data are never read as samples, the message and icon for each refused file, and that
 * Stop leaves earlier work files untouched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "import/ReadWAV.h"
#include "import/ReaderToolkit.h"
#include "platform/ProgressWindow.h"
#include "support/ReadFloats.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "ReaderFixtures.h"

using namespace tq;
using namespace tq::import;
using tq::test::appendLE16;
using tq::test::appendLE32;
using tq::test::appendText;
using tq::test::chunk;
using tq::test::WavSpec;
using tq::test::wavBytes;

namespace {

// Sample i is (i × scale) mod 65536 − 32768 as a signed 16-bit value, climbing by scale from
// −32768 and repeating once i × scale passes 65536. rampValue gives the same value as a float for
// comparing the work file.
std::vector<unsigned char> ramp16(int n, int scale = 7) {
    std::vector<unsigned char> d;
    for (int i = 0; i < n; ++i) appendLE16(d, static_cast<uint16_t>(static_cast<int16_t>((i * scale) % 65536 - 32768)));
    return d;
}
float rampValue(int i, int scale = 7) { return static_cast<float>(static_cast<int16_t>((i * scale) % 65536 - 32768)); }

// Runs the WAVE steps as the import does, including its warning for a file that is not RIFF.
void importWav(test::TempFolder& tf, const std::string& path, test::ScriptedUi* ui) {
    test::prepareImport(tf, path);
    test::lastRead() = test::runReader(ReadWAV);
}

struct WavTest : ::testing::Test {
    test::TempFolder tf;
    test::UiScope ui;
    std::string path = tf.file("sound.wav");
    void import(const WavSpec& s) {
        test::writeBytes(path, wavBytes(s));
        importWav(tf, path, ui.ui);
    }
    void importRaw(const std::vector<unsigned char>& bytes) {
        test::writeBytes(path, bytes);
        importWav(tf, path, ui.ui);
    }
};

} // namespace

TEST(WavGeometry, TracesAndShortFileRule) {
    // Inputs are data bytes, bytes per sample B, channels C, trace length N and down-sampling
    // factor D. Expected are traces T, fitted samples n and raw frames per trace R, which is n × D
    // in every case here. Example: 102400 bytes of 16-bit mono are 51200 frames, so 50 traces of
    // 1024, or 25 of 2048 frames at D 2. 1000 bytes are 500 frames, not more than half of 1024,
    // giving 256, the largest power of two within them. 1600 bytes are 800 frames, more than half,
    // giving one padded 1024.
    struct Case { int64_t dataLen; int B, C; int32_t N; int D; int64_t T; int32_t n; int64_t R; };
    for (auto c : {Case{102400, 2, 1, 1024, 1, 50, 1024, 1024},
                   Case{102400, 2, 1, 1024, 2, 25, 1024, 2048},
                   Case{51200, 1, 2, 512, 1, 50, 512, 512},
                   Case{1000, 2, 1, 1024, 1, 1, 256, 256},     // short file: largest power held
                   Case{1600, 2, 1, 1024, 1, 1, 1024, 1024},   // more than half a trace: rounds up
                   Case{1000, 2, 1, 1024, 2, 1, 128, 256},
                   // Never shorter than the shortest FFT length the Options offer: data of
                   // fewer than 128 samples make one padded trace of 128 when they hold at least
                   // half of it, and nothing otherwise.
                   Case{200, 2, 1, 1024, 1, 1, 128, 128},
                   Case{128, 2, 1, 1024, 1, 1, 128, 128},     // 64 frames: exactly half
                   Case{128, 1, 2, 1024, 1, 1, 128, 128},     // 64 stereo frames of 8 bits
                   Case{127, 2, 1, 1024, 1, 0, 1024, 1024},   // 63 frames and a byte
                   Case{256, 2, 1, 1024, 2, 1, 128, 256},     // 128 frames down-sampled by 2
                   Case{200, 2, 1, 1024, 2, 0, 1024, 1024},
                   Case{100, 2, 1, 1024, 1, 0, 1024, 1024},
                   Case{5, 2, 1, 1024, 1, 0, 1024, 1024},
                   Case{4, 2, 1, 1024, 1, 0, 1024, 1024},     // the rule counts one byte less
                   Case{0, 1, 1, 1024, 1, 0, 1024, 1024}}) {
        auto g = WavTraceGeometry(c.dataLen, c.B, c.C, c.N, c.D);
        EXPECT_EQ(g.traces, c.T) << c.dataLen << " D " << c.D;
        EXPECT_EQ(g.samples, c.n) << c.dataLen << " D " << c.D;
        // When no trace fits, samples keeps N and rawPerTrace is not checked.
        if (c.T > 0) {
            EXPECT_EQ(g.rawPerTrace, c.R) << c.dataLen;
        }
    }
}

TEST_F(WavTest, Mono16BitCutIntoTracesOfTheCurrentLength) {
    WavSpec s;
    s.data = ramp16(51200);
    // The trace length comes from the settings and is copied into the data set; 51200 samples give
    // exactly 50 traces.
    cs().st.Sp_Samples = 1024;
    import(s);
    ASSERT_TRUE(test::loaded());
    EXPECT_TRUE(ui.ui->messages.empty());
    auto& ds = cs().ds;
    EXPECT_EQ(ds.NoTraces, 50);
    EXPECT_EQ(ds.FileTraces, 50);
    EXPECT_EQ(ds.Sp_Samples, 1024);
    EXPECT_EQ(ds.SampleRate, 44100.0);
    EXPECT_EQ(ds.FullScale, 32767.0f);
    EXPECT_EQ(ds.BitsPerWord, 16);
    EXPECT_EQ(ds.NoChannels, 1);
    EXPECT_EQ(ds.Stereo, 0);
    // 102444 = 44 header bytes + 102400 bytes of samples.
    EXPECT_EQ(ds.DataFileLen, 102444);
    EXPECT_EQ(ds.TempFileLen, 50 * 1024 * 4);
    auto w = test::readFloats(ds.TempFile);
    ASSERT_EQ(w.size(), 50u * 1024);
    for (int i : {0, 1, 1023, 1024, 3 * 1024 + 17, 51199}) EXPECT_EQ(w[i], rampValue(i)) << i;
    // A mono read writes only TempFile; no left-channel file is made.
    EXPECT_FALSE(std::filesystem::exists(ds.TempFileL));
}

TEST_F(WavTest, DownSamplingTakesNTimesDSamplesPerTrace) {
    WavSpec s;
    s.data = ramp16(51200);
    // NewDS 2 makes each trace take 2048 frames, so 51200 frames give 25 traces of 1024 samples.
    cs().st.NewDS = 2;
    for (int mode : {0, 1}) {
        cs().st.Sp_Samples = 1024;
        cs().ds.DS_Mode = static_cast<DownSampling>(mode);
        import(s);
        ASSERT_TRUE(test::loaded());
        EXPECT_EQ(cs().ds.NoTraces, 25);
        auto w = test::readFloats(cs().ds.TempFile);
        ASSERT_EQ(w.size(), 25u * 1024);
        for (int i : {0, 5, 1024 + 3, 25 * 1024 - 1}) {
            float a = rampValue(2 * i), b = rampValue(2 * i + 1);
            // Mode 0 averages each pair in float and mode 1 keeps the first of the pair. Index
            // 1024 + 3 checks a sample in the second trace.
            EXPECT_EQ(w[i], mode == 0 ? (a + b) / 2.0f : a) << "mode " << mode << " i " << i;
        }
    }
}

TEST_F(WavTest, ShortFilesBecomeOneTrace) {
    WavSpec s;
    s.data = ramp16(500);                    // 1000 bytes: the largest power held is 256
    import(s);
    ASSERT_TRUE(test::loaded());
    EXPECT_EQ(cs().ds.NoTraces, 1);
    EXPECT_EQ(cs().ds.Sp_Samples, 256);
    auto w = test::readFloats(cs().ds.TempFile);
    ASSERT_EQ(w.size(), 256u);
    EXPECT_EQ(w[255], rampValue(255));

    s.data = ramp16(800);                    // more than half a trace: padded with zeros
    // The length is set back to 1024 so the second file is fitted against a 1024-sample trace,
    // whatever the first import left.
    cs().st.Sp_Samples = 1024;
    import(s);
    ASSERT_TRUE(test::loaded());
    w = test::readFloats(cs().ds.TempFile);
    ASSERT_EQ(w.size(), 1024u);
    EXPECT_EQ(w[799], rampValue(799));
    EXPECT_EQ(w[800], 0.0f);
    EXPECT_EQ(w[1023], 0.0f);
}

TEST_F(WavTest, TraceEndingPastTheDataIsPaddedWithSilence) {
    struct Case { int bits, channels; };
    for (auto c : {Case{8, 1}, Case{8, 2}, Case{16, 1}}) {
        WavSpec s;
        s.bits = c.bits;
        s.channels = c.channels;
        for (int i = 0; i < 800 * c.channels; ++i) {
            // An 8-bit byte of 200 reads as 72 once its 128 offset is taken off, the same value
            // the 16-bit case stores directly, so one check serves both widths.
            if (c.bits == 8) s.data.push_back(static_cast<unsigned char>(200));
            else appendLE16(s.data, 72);
        }
        s.afterData = chunk("LIST", std::vector<unsigned char>(4000, 0x11));   // not samples either
        cs().st.Sp_Samples = 1024;
        import(s);                           // 800 of 1024 samples per channel: one trace
        ASSERT_TRUE(test::loaded()) << c.bits;
        ASSERT_EQ(cs().ds.NoTraces, 1);
        // Stereo reads write TempFileL and TempFileR, each padded the same way.
        for (const auto& file : c.channels == 1 ? std::vector{cs().ds.TempFile}
                                                : std::vector{cs().ds.TempFileL, cs().ds.TempFileR}) {
            auto w = test::readFloats(file);
            ASSERT_EQ(w.size(), 1024u);
            EXPECT_EQ(w[799], 72.0f) << c.bits << " " << c.channels;
            for (int i = 800; i < 1024; ++i) ASSERT_EQ(w[i], 0.0f) << c.bits << " " << c.channels << " " << i;
        }
    }
}

TEST_F(WavTest, Stereo8BitSplitsIntoLeftAndRightFiles) {
    WavSpec s;
    s.channels = 2;
    s.bits = 8;
    s.rate = 8000;
    // Even bytes are left frames (f mod 256) and odd bytes right frames (255 − f mod 256), where f
    // is the frame index. With 128 taken off, left frame 0 reads −128 and right frame 0 reads 127.
    for (int i = 0; i < 51200; ++i) s.data.push_back(static_cast<unsigned char>(i % 2 ? 255 - (i / 2) % 256 : (i / 2) % 256));
    // 51200 bytes of 8-bit stereo are 25600 frames, which make 50 traces of 512.
    cs().st.Sp_Samples = 512;
    import(s);
    ASSERT_TRUE(test::loaded());
    auto& ds = cs().ds;
    EXPECT_EQ(ds.NoTraces, 50);
    EXPECT_EQ(ds.Stereo, 1);
    EXPECT_EQ(ds.NoChannels, 2);
    EXPECT_EQ(ds.FullScale, 128.0f);
    auto l = test::readFloats(ds.TempFileL), r = test::readFloats(ds.TempFileR);
    ASSERT_EQ(l.size(), 50u * 512);
    ASSERT_EQ(r.size(), 50u * 512);
    for (int i : {0, 1, 128, 255, 256, 512 * 7 + 3}) {
        EXPECT_EQ(l[i], static_cast<float>(i % 256 - 128)) << i;
        EXPECT_EQ(r[i], static_cast<float>(255 - i % 256 - 128)) << i;
    }
    EXPECT_EQ(ds.TempFileLen, 50 * 512 * 4);
    // A stereo read leaves no mono TempFile.
    EXPECT_FALSE(std::filesystem::exists(ds.TempFile));
}

TEST_F(WavTest, MoreThanTwoChannelsKeepChannelsZeroAndOne) {
    WavSpec s;
    s.channels = 4;
    for (int f = 0; f < 2048; ++f)
        for (int c = 0; c < 4; ++c) appendLE16(s.data, static_cast<uint16_t>(c * 1000 + f % 500));
    cs().st.Sp_Samples = 1024;
    import(s);
    ASSERT_TRUE(test::loaded());
    // 2048 frames make 2 traces of 1024; channels 2 and 3 are skipped.
    EXPECT_EQ(cs().ds.NoTraces, 2);
    auto l = test::readFloats(cs().ds.TempFileL), r = test::readFloats(cs().ds.TempFileR);
    ASSERT_EQ(l.size(), 2048u);
    for (int f : {0, 1, 1500, 2047}) {
        EXPECT_EQ(l[f], static_cast<float>(f % 500));
        EXPECT_EQ(r[f], static_cast<float>(1000 + f % 500));
    }
}

TEST_F(WavTest, ChunksAroundTheDataAreNeverReadAsSamples) {
    WavSpec plain;
    plain.data = ramp16(3000, 13);
    cs().st.Sp_Samples = 1024;
    import(plain);
    ASSERT_TRUE(test::loaded());
    auto expected = test::readFloats(cs().ds.TempFile);
    ASSERT_EQ(expected.size(), 3u * 1024);   // 6000 bytes: 2.93 traces round to 3

    WavSpec other = plain;
    // An extensible format header, an odd-sized chunk with its pad byte, a fact chunk and a
    // trailing id3 chunk must all be stepped over, giving the same floats as the plain file.
    other.fmtSize = 40;                                          // extensible format header
    other.chunksBeforeData = {chunk("LIST", std::vector<unsigned char>(37, 'x')),  // odd size, padded
                              chunk("fact", {1, 2, 3, 4})};
    other.afterData = chunk("id3 ", std::vector<unsigned char>(5000, 0x7F));
    import(other);
    ASSERT_TRUE(test::loaded());
    EXPECT_EQ(cs().ds.NoTraces, 3);
    EXPECT_EQ(test::readFloats(cs().ds.TempFile), expected);

    WavSpec lying = plain;                                      // data size beyond the file
    // A data size far beyond the file is limited to the bytes the file holds, so the read still
    // matches the plain file.
    lying.dataSizeField = 0x7FFFFFF0;
    import(lying);
    ASSERT_TRUE(test::loaded());
    EXPECT_EQ(test::readFloats(cs().ds.TempFile), expected);
}

TEST_F(WavTest, DamagedFilesLeaveNoDataSet) {
    WavSpec good;
    good.data = ramp16(4096);
    auto goodBytes = wavBytes(good);
    auto withFmt = [&](int channels, int bits, int rate) {
        WavSpec s = good;
        s.channels = channels;
        s.bits = bits;
        s.rate = rate;
        return wavBytes(s);
    };
    // The first 36 bytes hold the RIFF header and format chunk, 44 adds the data chunk's header,
    // and 30 stops inside the format chunk.
    std::vector<unsigned char> noData(goodBytes.begin(), goodBytes.begin() + 36);   // ends before "data"
    std::vector<unsigned char> cutFmt(goodBytes.begin(), goodBytes.begin() + 30);   // fmt chunk cut short
    std::vector<unsigned char> notWave = goodBytes;
    // Bytes 8 to 11 hold the form type; overwriting them leaves a RIFF file of another kind.
    std::copy_n("AVI ", 4, notWave.begin() + 8);
    std::vector<unsigned char> notRiff = goodBytes;
    notRiff[0] = 'X';
    WavSpec tiny = good;
    tiny.data = ramp16(1);

    WavSpec floats = good;
    floats.bits = 32;
    // Encoding 3 marks floating-point samples and 7 µ-law. Both are refused with an information
    // icon, as are widths other than 8 and 16 bits and a file too short for one 128-sample trace.
    // Damaged structure gets a critical icon instead.
    floats.encoding = 3;
    WavSpec extensibleFloats = floats;
    extensibleFloats.fmtSize = 40;
    WavSpec muLaw = good;
    muLaw.bits = 8;
    muLaw.encoding = 7;
    std::vector<unsigned char> noSamples(goodBytes.begin(), goodBytes.begin() + 44);   // ends where they begin

    const std::string corrupted = "File corrupted!\n";
    const std::string unsupported = "Data format not supported by Tolmarquesta!\nThis WAVE file holds ";
    const std::string widths = "; WAVE files of 8-bit or 16-bit integer samples are read.";
    const std::string shorter = "This file is shorter than its header says: its ";
    struct Case { const char* name; std::vector<unsigned char> bytes; std::string message; platform::MsgIcon icon; };
    std::vector<Case> cases = {
        {"not RIFF", notRiff, corrupted + "This file does not begin with the RIFF and WAVE marks of a WAVE file.",
         platform::MsgIcon::Critical},
        {"RIFF but not WAVE", notWave, corrupted + "This file does not begin with the RIFF and WAVE marks of a WAVE file.",
         platform::MsgIcon::Critical},
        {"no data chunk", noData,
         corrupted + shorter + "header counts 8236 bytes, the file ends after 36 bytes, before its data chunk.",
         platform::MsgIcon::Critical},
        {"format chunk cut", cutFmt,
         corrupted + shorter + "header counts 8236 bytes, the file ends after 30 bytes, inside its format chunk.",
         platform::MsgIcon::Critical},
        {"cut where the samples begin", noSamples,
         corrupted + shorter + "data chunk counts 8192 bytes of samples, the file ends where they begin.",
         platform::MsgIcon::Critical},
        {"empty file", {}, corrupted + "This file ends after 0 bytes, before the RIFF and WAVE marks a WAVE file begins with.",
         platform::MsgIcon::Critical},
        {"no channels", withFmt(0, 16, 44100), corrupted + "Its format chunk gives 0 channels.", platform::MsgIcon::Critical},
        {"rate 0", withFmt(1, 16, 0), corrupted + "Its format chunk gives a sampling rate of 0 Hz.", platform::MsgIcon::Critical},
        {"one sample", wavBytes(tiny), "File too short for the shortest FFT length (128 samples)!",
         platform::MsgIcon::Information},
        {"24-bit", withFmt(1, 24, 44100), unsupported + "24-bit samples" + widths, platform::MsgIcon::Information},
        {"32-bit", withFmt(2, 32, 44100), unsupported + "32-bit samples" + widths, platform::MsgIcon::Information},
        {"32-bit floating point", wavBytes(floats), unsupported + "32-bit floating-point samples" + widths,
         platform::MsgIcon::Information},
        {"32-bit floating point, extensible form", wavBytes(extensibleFloats),
         unsupported + "32-bit floating-point samples" + widths, platform::MsgIcon::Information},
        {"8-bit \u00b5-law", wavBytes(muLaw), unsupported + "\u00b5-law samples (compressed)" + widths,
         platform::MsgIcon::Information},
    };
    for (auto& c : cases) {
        ui.ui->messages.clear();
        importRaw(c.bytes);
        EXPECT_FALSE(test::loaded()) << c.name;
        // A refused file leaves TempFile empty and makes no temp.sp.
        EXPECT_TRUE(cs().ds.TempFile.empty()) << c.name;
        ASSERT_EQ(ui.ui->messages.size(), 1u) << c.name;
        EXPECT_EQ(ui.ui->messages[0].text, c.message) << c.name;
        EXPECT_EQ(ui.ui->messages[0].icon, c.icon) << c.name;
        EXPECT_FALSE(std::filesystem::exists(tf.file("temp.sp"))) << c.name;
    }
}

// Mono and stereo alike: the copy yields before every trace (the progress window shows the
// trace reached), Stop pressed during a yield ends it before the next trace, and the read is
// cancelled whole: no work file of either channel stays, and the files of those names that
// were there before are as they were.
TEST_F(WavTest, StopEndsTheCopyBeforeTheNextTraceMonoAndStereo) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::string before = "the data set on show";
        // All three work-file names are filled first so that, after Stop, each can be checked to
        // still hold the text it held before.
        for (const char* name : {"temp.sp", "temp_l.sp", "temp_r.sp"}) test::writeText(tf.file(name), before);
        // Once installed, the window is owned by the platform; w keeps a raw pointer so the test
        // can read its bar and press Stop.
        auto* w = new platform::SilentProgressWindow;
        auto prev = platform::setProgressWindow(std::unique_ptr<platform::ProgressWindow>(w));
        // yieldEveryTrace makes the copy run the UI's event loop before each trace, which drives
        // onDoEvents. Both are cleared right after the import so later tests run without yields.
        ImportProgress::yieldEveryTrace = true;
        ui.ui->doEventsCount = 0;
        std::vector<int> shown;   // the bar's value at each yield
        // n counts yields from 1 because doEventsCount was zeroed. The bar reads 0, 1, 2, 3 at
        // yields 1 to 4, and Stop pressed at the fourth ends the copy before the trace that yield
        // precedes, well short of the 10 traces.
        ui.ui->onDoEvents = [&](int n) {
            shown.push_back(w->value);
            if (n == 4) w->pressStop();
        };
        WavSpec s;
        s.channels = channels;
        s.data = ramp16(10 * 1024 * channels);
        cs().st.Sp_Samples = 1024;
        import(s);
        ImportProgress::yieldEveryTrace = false;
        ui.ui->onDoEvents = nullptr;
        // w is checked before the previous window is put back, because the unique_ptr that call
        // returns owns w and is dropped at once.
        EXPECT_FALSE(w->isLoaded());
        platform::setProgressWindow(std::move(prev));
        EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(test::lastRead(), LoadResult::Stopped);
        for (const char* name : {"temp.sp", "temp_l.sp", "temp_r.sp"}) EXPECT_EQ(test::readFile(tf.file(name)), before) << name;
        // TempFileLen 0 shows the data set records no work file after the stopped read.
        EXPECT_EQ(cs().ds.TempFileLen, 0);
    }
}

// A file written by an independent tool (sox, else Python's wave module) reads back sample by
// sample.
TEST_F(WavTest, FilesWrittenByAnotherToolReadBackExactly) {
    // command -v looks for sox through the shell. Failing that, python3 must be able to import
    // wave, or the test is skipped.
    const bool sox = std::system("command -v sox >/dev/null 2>&1") == 0;
    if (!sox && std::system("python3 -c 'import wave' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "neither sox nor python3 installed";
    for (int channels : {1, 2}) {
        std::string raw = tf.file("in.raw"), wav = tf.file("tool.wav");
        // These are 4096 frames per channel of 16-bit little-endian samples at scale 31, given raw
        // to the tool at 22050 Hz, so they make 4 traces of 1024.
        std::vector<unsigned char> bytes = ramp16(4096 * channels, 31);
        test::writeBytes(raw, bytes);
        std::string ch = std::to_string(channels);
        std::string cmd = sox ? "sox -t raw -r 22050 -e signed-integer -b 16 -L -c " + ch + " '" + raw + "' '" + wav + "'"
                              : "python3 -c \"import wave,sys; w=wave.open(sys.argv[2],'wb'); w.setnchannels(" + ch +
                                    "); w.setsampwidth(2); w.setframerate(22050); w.writeframes(open(sys.argv[1],'rb').read()); "
                                    "w.close()\" '" + raw + "' '" + wav + "'";
        ASSERT_EQ(std::system((cmd + " 2>/dev/null").c_str()), 0) << cmd;
        cs().st.Sp_Samples = 1024;
        importWav(tf, wav, ui.ui);
        ASSERT_TRUE(test::loaded()) << channels;
        EXPECT_EQ(cs().ds.SampleRate, 22050.0);
        EXPECT_EQ(cs().ds.NoTraces, 4);
        auto l = test::readFloats(channels == 1 ? cs().ds.TempFile : cs().ds.TempFileL);
        ASSERT_EQ(l.size(), 4096u);
        // Left frame i is interleaved sample i × channels, and the right one is sample 2i + 1.
        for (int i = 0; i < 4096; ++i) ASSERT_EQ(l[i], rampValue(i * channels, 31)) << i;
        if (channels == 2) {
            auto r = test::readFloats(cs().ds.TempFileR);
            for (int i = 0; i < 4096; ++i) ASSERT_EQ(r[i], rampValue(2 * i + 1, 31)) << i;
        }
    }
}
