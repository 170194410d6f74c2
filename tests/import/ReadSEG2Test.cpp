/*
 * Checks the SEG-2 reader on files built by the fixture's Seg2 builder, some of them patched byte
 * by byte afterwards. Each run hands the bytes to ReadSEG2 inside a ReaderRun and then checks
 * three things: the description in cs().ds, the work file of floats, and the messages shown. The
 * parse helper runs ParseSeg2Header alone, so the trace positions it finds can be checked without
 * a full read. Loaded traces are padded with zeros to a power of two, or cut to one, and the work
 * file ends in one extra zero float. A refused file leaves the description as it was, writes no
 * work file and shows one message.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>

#include "import/FileIO.h"
#include "import/ReadSEG2.h"
#include "import/ReaderToolkit.h"
#include "SeismicFixture.h"

using namespace tq;
using namespace tq::import;
using tq::test::Bytes;
using tq::test::ReaderRun;
using tq::test::Seg2;

namespace {

// Writes the bytes to x.sg2 in a temporary folder and runs only the header parser on them, with
// era passed through as its flag. h receives what is found, and the folder and open file last
// until the parser returns.
Seg2Parse parse(const Bytes& b, bool era, Seg2Header& h) {
    test::TempFolder tf;
    b.save(tf.file("x.sg2"));
    SourceFile f;
    EXPECT_TRUE(f.open(tf.file("x.sg2")));
    return ParseSeg2Header(f, era, h);
}

} // namespace

// Every accepted format in both byte orders: samples decoded in the file's byte order,
// converted to single precision, padded to the power of two, one zero float at the end.
TEST(ReadSEG2, SampleFormatsInBothByteOrders) {
    // w is the byte width of one sample for the code, in holds what is written, out holds what the
    // work file must hold as floats, and fs is the expected FullScale.
    struct Case { uint8_t code; int w; std::vector<double> in; std::vector<float> out; float fs; };
    // Single precision keeps 24 bits of mantissa, so 16777217 reads as 16777216 and 2147483647 as
    // 2147483648. fs follows the largest magnitude: 32768 for the 16-bit -32768, 3 for -3.25, and
    // 32767 once the magnitude passes the 16-bit range.
    const std::vector<Case> cases = {
        {1, 2, {0, 32767, -32768, -2, 1, 4660}, {0, 32767, -32768, -2, 1, 4660}, 32768},
        {2, 4, {16777217, -5, 2147483647, 0, 1, -1000000}, {16777216, -5, 2147483648.0f, 0, 1, -1000000}, 32767},
        {4, 4, {0.5, -3.25, 0.0, -0.25, 0.125, 0.75}, {0.5f, -3.25f, 0, -0.25f, 0.125f, 0.75f}, 3},
        // 1e300 lies beyond any measured value: the work file holds it as 0.
        {5, 8, {0.1, 1e300, -2.5, 123456.789, 0, 1}, {0.1f, 0, -2.5f, 123456.789f, 0, 1}, 32767},
    };
    for (const auto& c : cases)
        for (bool le : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "code " << int(c.code) << (le ? " LE" : " BE"));
            ReaderRun r;
            Seg2 g;
            g.le = le;
            g.code = c.code;
            g.w = c.w;
            Bytes f = g.make();
            // Trace t holds the six inputs rotated by t, so a trace read from the wrong place or
            // in the wrong order shows up as a shifted sequence.
            for (int t = 0; t < g.T; ++t)
                for (size_t k = 0; k < 6; ++k) {
                    // g.start[t] is the byte where trace t's samples begin in the built file;
                    // sample k lies k widths further on.
                    size_t at = g.start[t] + k * c.w;
                    double v = c.in[(k + t) % 6];
                    // Integers are written through their signed value: -32768 becomes the word
                    // 0x8000 and -5 the word 0xFFFFFFFB.
                    if (c.code == 1) f.u16(at, static_cast<uint16_t>(static_cast<int16_t>(v)), le);
                    if (c.code == 2) f.u32(at, static_cast<uint32_t>(static_cast<int32_t>(v)), le);
                    if (c.code == 4) f.f32(at, static_cast<float>(v), le);
                    if (c.code == 5) f.f64(at, v, le);
                }
            r.run(f, ReadSEG2);
            ASSERT_TRUE(r.loaded()) << r.message();
            auto& ds = cs().ds;
            // Six samples a trace pad to 8, the next power of two, while FileSamples keeps the 6
            // the file holds.
            EXPECT_EQ(ds.Sp_Samples, 8);
            EXPECT_EQ(ds.FileSamples, 6);
            EXPECT_EQ(ds.NoTraces, 3);
            EXPECT_EQ(ds.FileTraces, 3);
            EXPECT_EQ(ds.DataBits, 16);
            EXPECT_DOUBLE_EQ(ds.SampleRate, 4000.0);
            EXPECT_EQ(ds.FullScale, c.fs);
            EXPECT_EQ(ds.DataFileLen, static_cast<int32_t>(f.b.size()));
            auto all = r.workFloats();
            // 3 traces of 8 floats plus the closing zero make 25 floats, so TempFileLen must be
            // 100 bytes.
            ASSERT_EQ(all.size(), 3u * 8 + 1);
            EXPECT_EQ(ds.TempFileLen, static_cast<int32_t>(all.size() * 4));
            for (int t = 0; t < g.T; ++t) {
                std::vector<float> expect;
                for (size_t k = 0; k < 6; ++k) expect.push_back(c.out[(k + t) % 6]);
                // Samples 6 and 7 of each trace are the zero padding.
                expect.resize(8, 0.0f);
                EXPECT_EQ(r.trace(t), expect) << "trace " << t;
            }
        }
}

// Contiguous traces begin at P + X + k(X + wS); traces laid out otherwise are found through
// the pointer table.
TEST(ReadSEG2, TracesAreWhereThePointerTableSays) {
    // stride is X + wS with S = 1000 and X = 128: 128 + 4·1000 = 4128 and 128 + 8·1000 = 8128.
    struct Case { uint8_t code; int w; size_t stride; };
    for (auto c : {Case{2, 4, 4128}, Case{4, 4, 4128}, Case{5, 8, 8128}}) {
        Seg2 g;
        g.T = 12;
        g.S = 1000;
        g.P0 = 512;
        g.X = 128;
        g.code = c.code;
        g.w = c.w;
        Seg2Header h;
        ASSERT_EQ(parse(g.make(), false, h), Seg2Parse::Ok);
        ASSERT_EQ(h.dataStart.size(), 12u);
        // The first trace's samples begin at P0 + X = 512 + 128 = 640, and each later trace one
        // stride further.
        for (size_t k = 0; k < 12; ++k) EXPECT_EQ(h.dataStart[k], static_cast<int64_t>(640 + c.stride * k));
    }
    ReaderRun r;
    Seg2 g;
    g.T = 4;
    g.gap = 36;
    g.reversed = true;
    Bytes f = g.make();
    for (int t = 0; t < 4; ++t)
        for (size_t k = 0; k < 6; ++k) f.u16(g.start[t] + 2 * k, 100 * t + k, true);
    r.run(f, ReadSEG2);
    ASSERT_TRUE(r.loaded()) << r.message();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(r.trace(t), (std::vector<float>{100.f * t, 100.f * t + 1, 100.f * t + 2, 100.f * t + 3,
                                                  100.f * t + 4, 100.f * t + 5, 0, 0}));
}

TEST(ReadSEG2, SampleIntervalKeyword) {
    struct Case { std::string text; bool era; double rate; };   // rate 0: refused as damaged
    // Either keyword is accepted, in any case, with or without a leading zero or in E notation,
    // the value in seconds: 0.00025 gives 4000. With the era flag, 25000 gives 1e12/25000 = 4e7.
    // Zero, negative or non-numeric values, and SAMPLE_RATE, are refused.
    const std::vector<Case> cases = {
        {"SAMPLE_INTERVAL 0.00025", false, 4000},   {"SAMPLE_INTERVAL .00025", false, 4000},
        {"sample_interval 0.001", false, 1000},     {"SAMPLE_INTERVAL 1E-3", false, 1000},
        {"SAMPLING_INTERVAL 0.001", false, 1000},   {"SAMPLING_INTERVAL .00025", false, 4000},
        {"SAMPLING_INTERVAL 0.00025", false, 4000}, {"SAMPLE_INTERVAL 25000", true, 4e7},
        {"SAMPLE_INTERVAL 0", false, 0},            {"SAMPLE_INTERVAL abc", false, 0},
        {"SAMPLE_INTERVAL -0.001", false, 0},       {"SAMPLE_RATE 4000", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReaderRun r;
        // IsEraSeg2 is part of the shared description, so every case sets it before its run.
        cs().ds.IsEraSeg2 = c.era ? kTrue : kFalse;
        Seg2 g;
        g.interval = c.text;
        r.run(g.make(), ReadSEG2);
        if (c.rate == 0) {
            EXPECT_EQ(r.message(), "File corrupted!");
            EXPECT_FALSE(r.loaded());
        } else {
            ASSERT_TRUE(r.loaded()) << r.message();
            EXPECT_DOUBLE_EQ(cs().ds.SampleRate, c.rate);
        }
    }
}

TEST(ReadSEG2, DamagedAndUnsupportedFiles) {
    enum Want { Corrupt, Unsupported };
    struct Case { const char* what; std::function<Bytes()> make; Want want; };
    // The patches put 0x55 into byte 1 of the block ID, a trace count of 0 at byte 6, the first
    // trace pointer at byte 32, and the first trace's sample count 8 bytes into its descriptor.
    const std::vector<Case> cases = {
        {"block ID 55 55", [] { Seg2 g; Bytes f = g.make(); f.b[1] = 0x55; return f; }, Corrupt},
        {"format 3", [] { Seg2 g; g.code = 3; return g.make(); }, Unsupported},
        {"format 0", [] { Seg2 g; g.code = 0; return g.make(); }, Unsupported},
        {"no traces", [] { Seg2 g; Bytes f = g.make(); f.u16(6, 0, true); return f; }, Corrupt},
        {"first pointer beyond the file", [] { Seg2 g; Bytes f = g.make(); f.u32(32, 1u << 20, true); return f; }, Corrupt},
        {"first pointer above 2^31", [] { Seg2 g; Bytes f = g.make(); f.u32(32, 0x80000010u, true); return f; }, Corrupt},
        {"0 samples", [] { Seg2 g; Bytes f = g.make(); f.u32(g.desc[0] + 8, 0, true); return f; }, Corrupt},
        {"sample count larger than the file", [] { Seg2 g; Bytes f = g.make(); f.u32(g.desc[0] + 8, 0x7FFFFFF0u, true); return f; }, Corrupt},
        {"sample count above 2^31", [] { Seg2 g; Bytes f = g.make(); f.u32(g.desc[0] + 8, 0x80000000u, true); return f; }, Corrupt},
        {"file ends in the file descriptor", [] { Seg2 g; Bytes f = g.make(); f.b.resize(20); return f; }, Corrupt},
        {"file ends in the first trace descriptor", [] { Seg2 g; Bytes f = g.make(); f.b.resize(g.start[0] - 20); return f; }, Corrupt},
        {"more traces than the file holds, all pointing at the first", [] {
             // 200 traces of 1000 samples are declared, the 199 later pointers all aim at the
             // first descriptor, and the file is cut 2000 bytes into the first trace's samples.
             Seg2 g; g.T = 200; g.S = 1000; Bytes f = g.make();
             for (uint32_t k = 1; k < 200; ++k) f.u32(32 + 4 * k, static_cast<uint32_t>(g.desc[0]), true);
             f.b.resize(g.start[0] + 2000);
             return f; }, Corrupt},
        {"empty file", [] { return Bytes(); }, Corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderRun r;
        cs().ds.Sp_Samples = 777;
        r.run(c.make(), ReadSEG2);
        EXPECT_FALSE(r.loaded());
        EXPECT_TRUE(cs().ds.TempFile.empty());
        EXPECT_EQ(r.cleanSets, 1);
        EXPECT_EQ(cs().ds.Sp_Samples, 777);
        EXPECT_FALSE(std::filesystem::exists(r.work));
        ASSERT_EQ(r.ui.ui->messages.size(), 1u);
        // The first line as ever; a sample format not read is named on the next.
        EXPECT_EQ(r.message().substr(0, r.message().find('\n')),
                  c.want == Corrupt ? "File corrupted!" : "Data format not supported by Tolmarquesta!");
        // Damaged files show a Critical icon, unsupported formats only an Information icon.
        EXPECT_EQ(r.icon(), c.want == Corrupt ? platform::MsgIcon::Critical : platform::MsgIcon::Information);
    }
}

// The trace count is capped at the traces whose samples begin in the file; the last one,
// held only in part, ends in zeros.
TEST(ReadSEG2, TraceCountCappedAtTheFile) {
    ReaderRun r;
    Seg2 g;
    g.T = 5;
    Bytes f = g.make();
    // Every sample is 7, so any zero in the result comes from padding or the cut.
    for (int t = 0; t < 5; ++t)
        for (size_t k = 0; k < 6; ++k) f.u16(g.start[t] + 2 * k, 7, true);
    f.b.resize(g.start[3] + 4);       // trace 3 holds two samples, trace 4 is gone
    r.run(f, ReadSEG2);
    ASSERT_TRUE(r.loaded()) << r.message();
    // Trace 3 begins inside the file and counts; trace 4 does not, which makes 4 traces.
    EXPECT_EQ(cs().ds.NoTraces, 4);
    // Trace 3 keeps its two samples, then zeros for the four cut off and the two of padding.
    EXPECT_EQ(r.trace(3), (std::vector<float>{7, 7, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.trace(2), (std::vector<float>{7, 7, 7, 7, 7, 7, 0, 0}));
}

// When no power of two fits (traces longer than the longest FFT length with padding, one sample
// with truncation) the file is refused with a message that says so: no read takes the trace
// length in force. Truncation cuts a long trace to the longest length.
TEST(ReadSEG2, TracesNoPowerOfTwoFitsAreRefusedAndSaySo) {
    // pad sets PadZero. Padding needs a power of two of at least S and truncation one of at most
    // S, so 70000 fails the first (65536 being the longest) and 1 fails the second.
    struct Case { uint32_t S; bool pad; std::string message; };
    const Case cases[] = {
        {70000, true,
         "Too many samples/trace!\nA trace of this file holds 70000 samples; the longest FFT length is 65536 "
         "samples. With Power of two set to Truncate (Options, General) its first 65536 samples are read."},
        {1, false, "Too few samples/trace!\nA trace of this file holds 1 sample; a spectrum needs at least 2."},
    };
    for (const Case& c : cases) {
        ReaderRun r;
        // Sp_Samples is set to 16 beforehand; the expected messages do not depend on it.
        cs().ds.Sp_Samples = 16;
        cs().ds.PadZero = c.pad ? kTrue : kFalse;
        Seg2 g;
        g.T = 2;
        g.S = c.S;
        r.run(g.make(), ReadSEG2);
        EXPECT_FALSE(r.loaded()) << c.S;
        EXPECT_EQ(r.message(), c.message);
    }
    ReaderRun r;
    cs().ds.PadZero = kFalse;
    Seg2 g;
    g.T = 2;
    g.S = 70000;
    Bytes f = g.make();
    // Trace 1's first 20 samples are 3, 4, 5 and so on, so the check shows truncation keeps the
    // start of the trace.
    for (uint32_t k = 0; k < 20; ++k) f.u16(g.start[1] + 2 * k, 3 + k, true);
    r.run(f, ReadSEG2);
    ASSERT_TRUE(r.loaded()) << r.message();
    // 65536 is the largest power of two not above 70000.
    EXPECT_EQ(cs().ds.Sp_Samples, 65536);
    EXPECT_EQ(cs().ds.FileSamples, 70000);
    auto t = r.trace(1);
    ASSERT_EQ(t.size(), 65536u);
    EXPECT_EQ(std::vector<float>(t.begin(), t.begin() + 3), (std::vector<float>{3, 4, 5}));
}

// Stop cancels the read before the next trace: nothing of the file is kept, no work file.
TEST(ReadSEG2, StopCancelsTheReadBeforeTheNextTrace) {
    ReaderRun r;
    // yieldEveryTrace makes the read yield once per trace, so onDoEvents is called between traces.
    // It is static, and is reset after the run so that other tests read without it.
    ImportProgress::yieldEveryTrace = true;
    auto& pw = static_cast<platform::SilentProgressWindow&>(platform::progressWindow());
    // Stop is pressed on the second call, before the later traces are read.
    r.ui.ui->onDoEvents = [&](int n) { if (n == 2) pw.pressStop(); };
    Seg2 g;
    g.T = 5;
    r.run(g.make(), ReadSEG2);
    ImportProgress::yieldEveryTrace = false;
    // Nothing is loaded and no message is shown: a stopped read is not a refusal.
    EXPECT_FALSE(pw.isLoaded());
    EXPECT_EQ(test::lastRead(), import::LoadResult::Stopped);
    EXPECT_FALSE(std::filesystem::exists(r.work));
    EXPECT_TRUE(r.ui.ui->messages.empty());
}
