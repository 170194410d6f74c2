/*
 * Checks the SEG-Y reader and its IBM float conversion. IbmToFloat and IbmTraceToFloats are
 * compared bit for bit with hand-picked words, then with a double-precision reference over a sweep
 * of more than two million words, in both byte orders. Whole files go through ReadSEGY or
 * ReadRadsys inside a ReaderRun: some built by the segy fixture and patched, some written by the
 * segyio library through a Python script. Each run is then checked for the description in cs().ds,
 * the padded traces in the work file, and the messages shown, or for the refusal.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <limits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "import/FileIO.h"
#include "import/ReadSEGY.h"
#include "import/ReaderToolkit.h"
#include "SeismicFixture.h"

using namespace tq;
using namespace tq::import;
using tq::test::Bytes;
using tq::test::ReaderRun;
using tq::test::sampleAt;
using tq::test::segy;

TEST(ReadSEGY, IbmFloats) {
    // Each case pairs a word with the float it must give, compared as bits so that signed zeros
    // and subnormals count. A word's value is fraction · 2^(4(e−64)−24): 0x41100000 has e 65 and
    // fraction 2^20, which gives 2^20 · 2^−20 = 1.
    struct Case { uint32_t ibm; float v; };
    const float tiny = std::numeric_limits<float>::denorm_min();
    // 0x4F000000 has a zero fraction, so it is 0 whatever its exponent. 0x21400000 is 2^22 ·
    // 2^−148 = 2^−126, the smallest normal float. 0x60FFFFFF is (2^24 − 1) · 2^104, exactly
    // FLT_MAX. 0x1B400000 is 2^−150, half the smallest subnormal, and rounds to the even 0.
    for (auto c : {Case{0x41100000, 1.0f}, Case{0xC1100000, -1.0f}, Case{0xC276A000, -118.625f},
                   Case{0x40800000, 0.5f}, Case{0x42640000, 100.0f}, Case{0x3F100000, 1.0f / 256},
                   Case{0x00000000, 0.0f}, Case{0x4F000000, 0.0f}, Case{0x7FFFFFFF, FLT_MAX},
                   Case{0xFFFFFFFF, -FLT_MAX}, Case{0x46FFFFFF, 16777215.0f},
                   // Unnormalised fractions: leading zero hex digits and bits.
                   Case{0x41010000, 1.0f / 16}, Case{0x41000001, std::ldexp(1.0f, -20)},
                   Case{0x42001000, 1.0f / 16}, Case{0xC1080000, -0.5f},
                   // The largest exponent: beyond the float range, the largest float of the sign.
                   Case{0x7F100000, FLT_MAX}, Case{0xFF000001, -FLT_MAX}, Case{0x61100000, FLT_MAX},
                   Case{0x60FFFFFF, FLT_MAX},                           // exactly the largest float
                   Case{0x60100000, std::ldexp(1.0f, 124)}, Case{0x5FFFFFFF, std::ldexp(16777215.0f, 100)},
                   // The smallest exponents: the smallest normal float, subnormals rounded to
                   // nearest with ties to even, and zeros below them.
                   Case{0x21400000, std::numeric_limits<float>::min()},
                   Case{0x21200000, std::numeric_limits<float>::min() / 2},
                   Case{0x1B800000, tiny},
                   Case{0x1B400000, 0.0f},                                // half the smallest: even
                   Case{0x1B600000, tiny},                                // three quarters
                   Case{0x1BC00000, 2 * tiny},                            // one and a half: even
                   Case{0x1BA00000, tiny},                                // one and a quarter
                   Case{0x20FFFFFF, std::ldexp(1.0f, -128)},              // rounding carries
                   Case{0x00100000, 0.0f}, Case{0x00FFFFFF, 0.0f}}) {
        EXPECT_EQ(std::bit_cast<uint32_t>(IbmToFloat(c.ibm)), std::bit_cast<uint32_t>(c.v)) << std::hex << c.ibm;
    }
    // Zeros keep the word's sign, and so do results too small for a float.
    for (uint32_t ibm : {0x80000000u, 0xC1000000u, 0x80100000u, 0x9B400000u})
        EXPECT_EQ(std::bit_cast<uint32_t>(IbmToFloat(ibm)), 0x80000000u) << std::hex << ibm;
}

// The conversion is the exact value rounded once to single precision: compared bit for bit
// with that, through the double scaling, for every exponent and sign over a sweep of fractions,
// word by word and through the reader's trace loop in both byte orders.
TEST(ReadSEGY, IbmFloatsMatchTheExactValueRounded) {
    // The reference scales the 24-bit fraction in double, which holds every such value exactly,
    // then rounds once to float. Values past FLT_MAX are clamped first, so they give FLT_MAX
    // rather than infinity.
    auto reference = [](uint32_t ibm) {
        const uint32_t fraction = ibm & 0x00FFFFFFu;
        const bool negative = (ibm & 0x80000000u) != 0;
        // A zero fraction gives a zero that keeps the sign bit, whatever the exponent.
        if (fraction == 0) return negative ? -0.0f : 0.0f;
        double v = std::ldexp(static_cast<double>(fraction), 4 * (static_cast<int>((ibm >> 24) & 0x7F) - 64) - 24);
        if (v > FLT_MAX) v = FLT_MAX;
        const float f = static_cast<float>(v);
        return negative ? -f : f;
    };
    std::vector<uint32_t> words;
    // All 256 sign and exponent bytes meet a sweep of fractions whose step, 4999 plus the low 12
    // bits of f, lies between 4999 and 9094. Each step adds five fractions: f itself, f shifted
    // right by 9 and by 17 for leading zero digits, f with the lowest bit set, and f's 24-bit
    // complement.
    for (uint32_t top = 0; top < 256; ++top)        // sign and exponent
        for (uint32_t f = 0; f < (1u << 24); f += 4999 + (f & 0xFFF))
            for (uint32_t fraction : {f, f >> 9, f >> 17, f | 1u, (1u << 24) - 1 - f})
                words.push_back((top << 24) | (fraction & 0x00FFFFFFu));
    // Guards the width of the sweep: more than two million words must be made.
    ASSERT_GT(words.size(), 2'000'000u);
    // Every mismatch is counted, but only the first four words are reported, so a systematic error
    // does not flood the output.
    uint64_t mismatches = 0;
    // Traces of one word (each word alone on the fast path, unless it has to leave it), and
    // traces of 500 words, most of normal results only, some mixed.
    for (uint32_t w : words) {
        // Each word is also converted on its own, in big-endian and in little-endian order; the
        // last argument of IbmTraceToFloats is true for little-endian bytes.
        const unsigned char be[4] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
        const unsigned char le[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
        float got[2];
        IbmTraceToFloats(be, &got[0], 1, false);
        IbmTraceToFloats(le, &got[1], 1, true);
        const uint32_t want = std::bit_cast<uint32_t>(reference(w));
        if ((std::bit_cast<uint32_t>(got[0]) != want || std::bit_cast<uint32_t>(got[1]) != want) && ++mismatches < 5)
            ADD_FAILURE() << std::hex << w;
    }
    constexpr size_t kTrace = 500;
    // One reusable 500-word buffer per byte order; the last chunk may be shorter, n being the
    // words that remain.
    std::vector<unsigned char> raw[2] = {std::vector<unsigned char>(4 * kTrace), std::vector<unsigned char>(4 * kTrace)};
    std::vector<float> out[2] = {std::vector<float>(kTrace), std::vector<float>(kTrace)};
    for (size_t at = 0; at < words.size(); at += kTrace) {
        const size_t n = std::min(kTrace, words.size() - at);
        for (size_t k = 0; k < n; ++k)
            for (int i = 0; i < 4; ++i) {
                // Byte i of the big-endian copy holds bits 8(3−i) and up, so the sign and exponent
                // byte comes first; the little-endian copy takes the bytes in reverse.
                raw[0][4 * k + i] = static_cast<unsigned char>(words[at + k] >> (8 * (3 - i)));   // big-endian
                raw[1][4 * k + i] = static_cast<unsigned char>(words[at + k] >> (8 * i));
            }
        IbmTraceToFloats(raw[0].data(), out[0].data(), n, false);
        IbmTraceToFloats(raw[1].data(), out[1].data(), n, true);
        for (size_t k = 0; k < n; ++k) {
            const uint32_t want = std::bit_cast<uint32_t>(reference(words[at + k]));
            // Each word must match three times: through IbmToFloat and in both trace buffers.
            for (float got : {IbmToFloat(words[at + k]), out[0][k], out[1][k]})
                if (std::bit_cast<uint32_t>(got) != want && ++mismatches < 5) ADD_FAILURE() << std::hex << words[at + k];
        }
    }
    EXPECT_EQ(mismatches, 0u) << "of " << words.size() << " words";
}

// Every accepted sample format in both byte orders: the samples land unchanged (16-bit as
// signed integers, IBM converted), padded to the power of two, one zero float at the end.
TEST(ReadSEGY, SampleFormatsInBothByteOrders) {
    // 0x8000 and 0xFFFE must read as −32768 and −2, showing that the samples are taken as signed.
    const uint32_t i16[] = {0x0000, 0x7FFF, 0x8000, 0xFFFE, 0x0001, 0x1234};
    const float i16v[] = {0, 32767, -32768, -2, 1, 4660};
    const float ieee[] = {0.5f, -3.25f, 1e20f, -1e-3f, 0.0f, 7.0f};
    // By the same scaling, 0xC276A000 is −(0x76A000 / 2^16) = −118.625 and 0x3F100000 is 2^20 ·
    // 2^−28 = 1/256.
    const uint32_t ibm[] = {0x41100000, 0xC276A000, 0x40800000, 0x42640000, 0x00000000, 0x3F100000};
    const float ibmv[] = {1.0f, -118.625f, 0.5f, 100.0f, 0.0f, 1.0f / 256};
    struct Case { bool le; uint32_t code; int w; };
    for (auto c : {Case{true, 3, 2}, Case{false, 3, 2}, Case{true, 5, 4}, Case{false, 5, 4},
                   Case{true, 1, 4}, Case{false, 1, 4}}) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << (c.le ? " LE" : " BE"));
        ReaderRun r;
        const uint32_t S = 6;
        const int T = 3;
        // segy takes the byte order, format code, samples per trace, interval, trace count and
        // sample width, and an interval of 250 gives 4000 samples a second. sampleAt gives the
        // byte of sample k of trace t.
        Bytes f = segy(c.le, c.code, S, 250, T, c.w);
        std::vector<std::vector<float>> want(T);
        for (int t = 0; t < T; ++t)
            for (int k = 0; k < 6; ++k) {
                // Trace t holds the six values rotated by t, so that traces read from the wrong
                // place differ.
                int j = (k + t) % 6;
                size_t at = sampleAt(S, c.w, t, k);
                if (c.code == 3) { f.u16(at, i16[j], c.le); want[t].push_back(i16v[j]); }
                if (c.code == 5) { f.f32(at, ieee[j], c.le); want[t].push_back(ieee[j]); }
                if (c.code == 1) { f.u32(at, ibm[j], c.le); want[t].push_back(ibmv[j]); }
            }
        r.run(f, ReadSEGY);
        ASSERT_TRUE(r.loaded()) << r.message();
        EXPECT_TRUE(r.ui.ui->messages.empty());
        auto& ds = cs().ds;
        // 6 samples pad to 8, and 3 traces of 8 floats plus the closing zero make 25 floats.
        EXPECT_EQ(ds.Sp_Samples, 8);
        EXPECT_EQ(ds.FileSamples, 6);
        EXPECT_EQ(ds.NoTraces, 3);
        EXPECT_EQ(ds.FileTraces, 3);
        EXPECT_EQ(ds.DataBits, 16);
        EXPECT_DOUBLE_EQ(ds.SampleRate, 4000.0);
        EXPECT_EQ(ds.DataFileLen, static_cast<int32_t>(f.b.size()));
        auto all = r.workFloats();
        ASSERT_EQ(all.size(), 3u * 8 + 1);
        EXPECT_EQ(ds.TempFileLen, static_cast<int32_t>(all.size() * 4));
        EXPECT_EQ(all.back(), 0.0f);
        for (int t = 0; t < T; ++t) {
            auto expect = want[t];
            expect.resize(8, 0.0f);
            EXPECT_EQ(r.trace(t), expect) << "trace " << t;
        }
    }
}

TEST(ReadSEGY, TruncationKeepsTheFirstPowerOfTwoSamples) {
    ReaderRun r;
    cs().ds.PadZero = kFalse;
    // Six samples are cut to 4, the largest power of two not above 6: trace 1 holds 10 to 15 and
    // keeps 10 to 13, and the work file holds 2·4 + 1 = 9 floats.
    Bytes f = segy(true, 3, 6, 250, 2, 2);
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 6; ++k) f.u16(sampleAt(6, 2, t, k), 10 * t + k, true);
    r.run(f, ReadSEGY);
    ASSERT_TRUE(r.loaded());
    EXPECT_EQ(cs().ds.Sp_Samples, 4);
    EXPECT_EQ(r.trace(1), (std::vector<float>{10, 11, 12, 13}));
    EXPECT_EQ(r.workFloats().size(), 2u * 4 + 1);
}

// Where the headers put S and the interval, per variant and byte order, and the refusals.
TEST(ReadSEGY, HeaderFieldsAndRefusals) {
    enum Want { Ok, Corrupt, Unsupported };
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        bool radsys;
        Want want;
        double rate;
        int32_t fileSamples;
    };
    // Writes S and the interval into the first trace header, at 3714 and 3716 (3600 plus 114 and
    // 116).
    auto withTraceHeader = [](Bytes f, uint32_t S, uint32_t dt, bool le) {
        f.u16(3714, S, le);
        f.u16(3716, dt, le);
        return f;
    };
    // The binary header holds the interval at 3216, the second interval field at 3218 and the
    // format at 3224. Format words with the top bit set (0x8000, 0x8001) count as damaged, while
    // 0, 2 and 8 are unsupported. The binary interval comes before the trace header's (2000 gives
    // 500 over its 1000). Radsys takes S and the picosecond interval from the first trace header
    // (50000 gives 2e7), ignoring the binary 999, the 7 and the format code.
    const std::vector<Case> cases = {
        {"1000 samples, interval only in the second field",
         [] { Bytes f = segy(true, 1, 1000, 0, 2, 4); f.u16(3218, 250, true); return f; }, false, Ok, 4000, 1000},
        {"binary interval wins over the second field",
         [] { Bytes f = segy(true, 5, 10, 250, 2, 4); f.u16(3218, 1000, true); return f; }, false, Ok, 4000, 10},
        {"big-endian, interval only in the first trace header",
         [=] { return withTraceHeader(segy(false, 3, 500, 0, 1, 2), 0, 1000, false); }, false, Ok, 1000, 500},
        {"big-endian binary interval",
         [=] { return withTraceHeader(segy(false, 1, 500, 2000, 1, 4), 0, 1000, false); }, false, Ok, 500, 500},
        {"every interval field 0", [] { return segy(true, 5, 10, 0, 2, 4); }, false, Corrupt, 0, 0},
        {"big-endian, every interval field 0", [] { return segy(false, 1, 10, 0, 2, 4); }, false, Corrupt, 0, 0},
        {"format bytes 00 00", [] { return segy(true, 0, 10, 250, 2, 4); }, false, Unsupported, 0, 0},
        {"format 2 (32-bit integers)", [] { return segy(false, 2, 10, 250, 2, 4); }, false, Unsupported, 0, 0},
        {"format 8 little-endian", [] { return segy(true, 8, 10, 250, 2, 4); }, false, Unsupported, 0, 0},
        {"format bytes 00 80", [] { Bytes f = segy(true, 5, 10, 250, 2, 4); f.b[3224] = 0; f.b[3225] = 0x80; return f; },
         false, Corrupt, 0, 0},
        {"big-endian format 32769", [] { return segy(false, 0x8001, 10, 250, 2, 4); }, false, Corrupt, 0, 0},
        {"0 samples per trace", [] { return segy(true, 5, 0, 250, 2, 4); }, false, Corrupt, 0, 0},
        {"headers only, no trace", [] { return segy(true, 5, 10, 250, 0, 4); }, false, Corrupt, 0, 0},
        {"sample count larger than the file",
         [] { Bytes f = segy(true, 3, 65535, 250, 0, 2); f.fit(3600 + 1000); return f; }, false, Corrupt, 0, 0},
        {"file ends inside the binary header", [] { Bytes f = segy(true, 5, 10, 250, 0, 4); f.b.resize(3225); return f; },
         false, Corrupt, 0, 0},
        {"empty file", [] { return Bytes(); }, false, Corrupt, 0, 0},
        {"Radsys little-endian: S and picoseconds from the trace header",
         [=] { return withTraceHeader(segy(true, 3, 999, 7, 2, 2), 16, 50000, true); }, true, Ok, 2e7, 16},
        {"Radsys big-endian, any format code",
         [=] { return withTraceHeader(segy(false, 77, 999, 7, 2, 2), 16, 25000, false); }, true, Ok, 4e7, 16},
        {"Radsys interval 0", [=] { return withTraceHeader(segy(true, 3, 16, 250, 2, 2), 16, 0, true); }, true, Corrupt, 0, 0},
        {"Radsys file ends before the trace header", [] { return segy(true, 3, 16, 250, 0, 2); }, true, Corrupt, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderRun r;
        // rate and fileSamples are checked only for files that load; the refusal checks below
        // apply to the rest.
        cs().ds.Sp_Samples = 777;     // a refused file leaves the description alone
        r.run(c.make(), c.radsys ? ReadRadsys : ReadSEGY);
        if (c.want == Ok) {
            ASSERT_TRUE(r.loaded()) << r.message();
            EXPECT_DOUBLE_EQ(cs().ds.SampleRate, c.rate);
            EXPECT_EQ(cs().ds.FileSamples, c.fileSamples);
            continue;
        }
        EXPECT_FALSE(r.loaded());
        EXPECT_TRUE(cs().ds.TempFile.empty());
        EXPECT_EQ(test::lastRead(), LoadResult::Refused);
        EXPECT_EQ(r.cleanSets, 1);
        EXPECT_EQ(cs().ds.Sp_Samples, 777);
        EXPECT_FALSE(std::filesystem::exists(r.work));
        ASSERT_EQ(r.ui.ui->messages.size(), 1u);
        if (c.want == Corrupt) {
            EXPECT_EQ(r.message(), "File corrupted!");
            EXPECT_EQ(r.icon(), platform::MsgIcon::Critical);
        } else {
            // The first line as ever; the next names the code held and those read.
            EXPECT_EQ(r.message().substr(0, r.message().find('\n')), "Data format not supported by Tolmarquesta!");
            EXPECT_EQ(r.icon(), platform::MsgIcon::Information);
        }
    }
}

// The trace count comes from the length after the 3600 header bytes; a final trace that is
// at least half there counts and ends in zeros.
TEST(ReadSEGY, TraceCountFromFileLength) {
    // tracesInFile counts the bytes after the 3600 header bytes in strides of a 240-byte trace
    // header plus 2 bytes a sample. With S 10 the stride is 260: 2.6 strides leave a 156-byte tail
    // that counts as a third trace, while 2.5 leaves 130 bytes and gives 2.
    struct Case { uint32_t S; double tracesInFile; int32_t T; };
    for (auto c : {Case{100, 3, 3}, Case{10, 2.6, 3}, Case{10, 2.5, 2}, Case{1000, 100.6, 101},
                   Case{1000, 100.4, 100}, Case{10, 0.5, 0}, Case{10, 0.6, 1}}) {
        SCOPED_TRACE(::testing::Message() << "S " << c.S << " traces " << c.tracesInFile);
        ReaderRun r;
        Bytes f = segy(true, 3, c.S, 250, 0, 2);
        size_t stride = 240 + 2 * c.S;
        // The file is rebuilt as zeros of that length, and only the format, S and interval are
        // written back, so the trace count comes from the length alone.
        f.b.assign(3600 + static_cast<size_t>(std::llround(c.tracesInFile * stride)), 0);
        f.u16(3224, 3, true);
        f.u16(3220, c.S, true);
        f.u16(3216, 250, true);
        // Every 2-byte word after 3600 is 5, trace headers included, so a sample read from the
        // file is 5 and a padded one is 0.
        for (size_t at = 3600; at + 2 <= f.b.size(); at += 2) f.u16(at, 5, true);
        r.run(f, ReadSEGY);
        if (c.T == 0) {
            // Half a stride at S 10, 130 bytes, gives no trace, and the file is refused as
            // damaged.
            EXPECT_EQ(r.message(), "File corrupted!");
            continue;
        }
        ASSERT_TRUE(r.loaded());
        EXPECT_EQ(cs().ds.NoTraces, c.T);
        auto last = r.trace(c.T - 1);
        ASSERT_EQ(last.size(), static_cast<size_t>(cs().ds.Sp_Samples));
        // Samples the file holds are 5, those beyond its end 0.
        size_t inFile = std::min<size_t>(c.S, (f.b.size() - std::min(f.b.size(), 3840 + (c.T - 1) * stride)) / 2);
        // inFile counts the samples between the end of the last trace's header and the end of the
        // file, capped at S. With S 1000 and 100.6 strides the 1344-byte tail holds the 240-byte
        // header and 552 samples. With S 10 and 2.6 strides, the 156-byte tail ends inside the
        // header, so it holds no sample.
        for (size_t k = 0; k < c.S; ++k) EXPECT_EQ(last[k], k < inFile ? 5.0f : 0.0f) << k;
    }
}

TEST(ReadSEGY, FullScaleOverTheWrittenSamples) {
    struct Case { std::vector<float> v; bool ints; float fs; };
    // A 16-bit −32768 gives 32768 and −100 with 120 gives 120. IEEE samples beyond the 16-bit
    // range give 32767, and 0.25 with −0.75 gives 1.
    for (const auto& c : {Case{{-32768, 1000, 3}, true, 32768}, Case{{150000.7f, -2}, false, 32767},
                          Case{{0.25f, -0.75f}, false, 1}, Case{{-100, 120}, true, 120}}) {
        ReaderRun r;
        const uint32_t S = static_cast<uint32_t>(c.v.size());
        const int w = c.ints ? 2 : 4;
        Bytes f = segy(true, c.ints ? 3 : 5, S, 250, 2, w);
        // The values go into trace 1 only.
        for (uint32_t k = 0; k < S; ++k) {
            if (c.ints) f.u16(sampleAt(S, w, 1, k), static_cast<uint16_t>(static_cast<int16_t>(c.v[k])), true);
            else f.f32(sampleAt(S, w, 1, k), c.v[k], true);
        }
        r.run(f, ReadSEGY);
        ASSERT_TRUE(r.loaded());
        EXPECT_EQ(cs().ds.FullScale, c.fs);
    }
}

// Stop cancels the read before the next trace: nothing of the file is kept, no work file.
TEST(ReadSEGY, StopCancelsTheReadBeforeTheNextTrace) {
    ReaderRun r;
    ImportProgress::yieldEveryTrace = true;
    auto& pw = static_cast<platform::SilentProgressWindow&>(platform::progressWindow());
    // Stop is pressed on the third call. Each of the five traces starts with IBM −1.0 in
    // big-endian order, so every trace has one sample to convert.
    r.ui.ui->onDoEvents = [&](int n) { if (n == 3) pw.pressStop(); };
    Bytes f = segy(false, 1, 4, 250, 5, 4);
    for (int t = 0; t < 5; ++t) f.u32(sampleAt(4, 4, t, 0), 0xC1100000, false);
    r.run(f, ReadSEGY);
    ImportProgress::yieldEveryTrace = false;
    EXPECT_FALSE(pw.isLoaded());
    EXPECT_EQ(test::lastRead(), import::LoadResult::Stopped);
    EXPECT_FALSE(std::filesystem::exists(r.work));
    // TempFileLen back at 0 shows that no work file length is kept for a stopped read.
    EXPECT_EQ(cs().ds.TempFileLen, 0);
    EXPECT_TRUE(r.ui.ui->messages.empty());
}

TEST(ReadSEGY, UnwritableWorkFileIsAFailure) {
    ReaderRun r;
    // A path under folders that do not exist, so the work file cannot be created while the source
    // is readable.
    const std::string work = r.folder.file("no/such/folder/temp.sp");
    cs().ds.TempFile = work;
    r.run(segy(true, 5, 4, 250, 2, 4), ReadSEGY);
    // The work file is to blame, not the source.
    EXPECT_EQ(r.message(), "Cannot write file!\n" + work + "\nIts folder does not exist.");
    EXPECT_TRUE(cs().ds.TempFile.empty());
    ForgetWorkFileFailure();   // as a new load does: the next test starts without it
}

// Files written by an independent SEG-Y library read back sample by sample as that library
// reads them: formats 1 (IBM), 3 and 5, big- and little-endian.
TEST(ReadSEGY, FilesWrittenByAnIndependentTool) {
    test::TempFolder folder;
    // TQ_SOURCE_DIR locates the script, which writes f1big.sgy, f1little.sgy and the others into
    // the temporary folder, each with a .expect file of floats.
    const std::string script = std::string(TQ_SOURCE_DIR) + "/tests/import/segy_fixtures.py";
    // Output is silenced; only the exit status is used.
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + folder.path().string() + "' >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    // Exit status 77 from the script means segyio is missing, so the test is skipped instead of
    // failed.
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 77) GTEST_SKIP() << "segyio is not installed";
    ASSERT_EQ(rc, 0) << cmd;
    int files = 0;
    for (int fmt : {1, 3, 5})
        for (std::string order : {"big", "little"}) {
            const std::string name = std::string("f") + std::to_string(fmt) + order;
            SCOPED_TRACE(name);
            ReaderRun r;
            // The file is copied to the run's source path and the reader is run directly, its
            // result stored where lastRead returns it.
            std::filesystem::copy_file(folder.file(name + ".sgy"), r.source);
            test::lastRead() = test::runReader(ReadSEGY);
            ASSERT_TRUE(r.loaded()) << r.message();
            auto expect = test::readFloats(folder.file(name + ".expect"));
            // Each file holds 7 traces of 300 samples at 2000 samples a second. Each trace pads to
            // 512, and only its first 300 values are compared.
            const int S = 300, T = 7;
            EXPECT_EQ(cs().ds.FileSamples, S);
            EXPECT_EQ(cs().ds.NoTraces, T);
            EXPECT_DOUBLE_EQ(cs().ds.SampleRate, 2000.0);
            ASSERT_EQ(expect.size(), static_cast<size_t>(S * T));
            for (int t = 0; t < T; ++t) {
                auto got = r.trace(t);
                ASSERT_EQ(got.size(), 512u);
                for (int k = 0; k < S; ++k) ASSERT_EQ(got[k], expect[t * S + k]) << "trace " << t << " sample " << k;
            }
            ++files;
        }
    EXPECT_EQ(files, 6);
}
