// Writes the seed corpus of every fuzz target into <folder>/<target>/, from the generators the
// tests make their fixtures with: small files of every kind and variant the readers take.
// Usage: tq_fuzz_seeds <folder>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "MeasureInput.h"
#include "import/FileIO.h"
#include "import/OwnFile.h"
#include "import/RadarFixtures.h"
#include "import/ReaderFixtures.h"
#include "import/PaletteFixtures.h"
#include "import/RefFiles.h"
#include "import/SeismicFixture.h"
#include "support/DztFixture.h"

namespace {

using namespace tq::test;
namespace fs = std::filesystem;

// Must stay identical to the kSplit in fuzz/FuzzHarness.h: SplitInput takes the header from before
// its first occurrence, so a different marker would make the target read a seed's header and data
// together as the data file.
constexpr std::string_view kSplit = "\n@@data@@\n";   // as fuzz/FuzzHarness.h splits an input

std::string str(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }
std::string str(const Bytes& b) { return std::string(b.b.begin(), b.b.end()); }
// A two-file input as the harness splits it: header, marker, data file.
std::string withHeader(const std::string& header, const std::string& data) {
    return header + std::string(kSplit) + data;
}

using Seeds = std::map<std::string, std::string>;   // file name -> bytes

// Each map key becomes the seed's file name under the target's folder.
Seeds dzt() {
    Seeds s;
    DztSpec a;
    a.samples = 64;
    a.scans = 6;
    s["16bit"] = str(makeDzt(a));
    // The second seed reuses a, so it keeps 64 samples and 6 scans and changes only the sample
    // width and the cut.
    a.bits = 8;
    a.extraBytes = -5;   // a last scan cut short
    s["8bit_short"] = str(makeDzt(a));
    DztSpec odd;
    odd.samples = 3;
    odd.scans = 2;
    odd.range = 1.0f;
    s["3samples"] = str(makeDzt(odd));
    return s;
}

// Four seeds, for 1 or 2 channels and 8 or 16 bits, each of 3000 frames. For example, 2 channels
// at 16 bits make 6000 values, 12000 data bytes.
Seeds wav() {
    Seeds s;
    for (int channels : {1, 2})
        for (int bits : {8, 16}) {
            WavSpec w;
            w.channels = channels;
            w.bits = bits;
            for (int i = 0; i < 3000 * channels; ++i) {
                // The casts wrap i*3 modulo 256 and i*77 modulo 65536, giving a steady sawtooth
                // instead of silence.
                if (bits == 8) w.data.push_back(static_cast<unsigned char>(i * 3));
                else appendLE16(w.data, static_cast<uint16_t>(i * 77));
            }
            s[std::to_string(channels) + "ch_" + std::to_string(bits) + "bit"] = str(wavBytes(w));
        }
    // A 40-byte fmt chunk, a LIST chunk ahead of the data, and a data size field of 2^30 while
    // only 2100 data bytes follow.
    WavSpec ext;
    ext.fmtSize = 40;
    ext.chunksBeforeData.push_back(chunk("LIST", {'I', 'N', 'F', 'O', 'x'}));
    ext.data.assign(2100, 0x40);
    ext.dataSizeField = 1 << 30;   // a size beyond the file
    s["extensible_list_long"] = str(wavBytes(ext));
    return s;
}

Seeds sht() {
    Seeds s;
    s["sheet"] = str(sheetBytes({}));
    SheetSpec small;
    small.fields = "Ch1,Volts,0.5,1e-06,300,";
    small.points = 300;
    s["small"] = str(sheetBytes(small));
    // Same layout but another identifier, so the reader sees a file that is not a sheet.
    SheetSpec notSheet;
    notSheet.ident = "Waveform Binary Document.";
    notSheet.points = 8;
    s["not_a_sheet"] = str(sheetBytes(notSheet));
    return s;
}

// A companion header naming the sample count S; frequency and time window stay fixed.
std::string rad(int S) { return "SAMPLES:" + std::to_string(S) + "\r\nFREQUENCY:10000.000000\r\nTIMEWINDOW:51.200000\r\n"; }

Seeds rd3() {
    // The second seed's header names 64 samples, but its data is cut to its first 300 bytes, so
    // the data ends part way through.
    return {{"300", withHeader(rad(300), int16Traces(4, 300))},
            {"64_partial", withHeader(rad(64), int16Traces(3, 64).substr(0, 300))}};
}

std::string hd(int T, int S) {
    return "1234\r\nData Collected with GPR\r\nNUMBER OF TRACES   = " + std::to_string(T) +
           "\r\nNUMBER OF PTS/TRC  = " + std::to_string(S) + "\r\nTOTAL TIME WINDOW  = 50\r\n";
}

Seeds dt1() {
    // count_beyond states 9 traces in its header while the data holds only 2.
    return {{"4x100", withHeader(hd(4, 100), int16Traces(4, 100, 128))},
            {"count_beyond", withHeader(hd(9, 64), int16Traces(2, 64, 128))}};
}

Seeds zond() { return {{"4x64", zondFile(64, 4)}, {"exponent", zondFile(100, 2, "3.2500E-08")}}; }

// Both byte orders times format codes 1, 3 and 5 give six seeds; the radsys variant keeps only
// code 3, so it gives two. Code 3 samples are 2 bytes wide, the others 4.
Seeds segy(bool radsys) {
    Seeds s;
    for (bool le : {false, true})
        for (uint32_t code : {1u, 3u, 5u}) {
            const int w = code == 3 ? 2 : 4;
            if (radsys && code != 3) continue;
            Bytes f = tq::test::segy(le, code, 50, 500, 3, w);
            for (int t = 0; t < 3; ++t) {
                // Traces follow a 3600-byte start, each a 240-byte header plus 50 samples of w
                // bytes; for example t = 1, w = 2 puts the sample count at 3600 + 340 + 114 =
                // 4054.
                f.u16(3600 + t * (240 + w * 50) + 114, 50, le);     // samples in the trace header
                f.u16(3600 + t * (240 + w * 50) + 116, 500, le);    // interval in the trace header
                for (int k = 0; k < 50; ++k) {
                    const size_t at = sampleAt(50, w, t, k);
                    // k*100 - 2500 runs from -2500 to 2400; negatives wrap in the unsigned cast
                    // and keep their two's-complement low 16 bits.
                    if (code == 3) f.u16(at, static_cast<uint32_t>(k * 100 - 2500), le);
                    else if (code == 5) f.f32(at, k * 0.25f - 3.0f, le);
                    else f.u32(at, 0x41100000u + static_cast<uint32_t>(k), le);   // IBM float
                }
            }
            s[std::string(le ? "le" : "be") + "_format" + std::to_string(code)] = str(f);
        }
    return s;
}

// Both byte orders times codes 1, 2, 4 and 5 give eight seeds of 3 traces by 16 samples. Code 1
// samples are 2 bytes, code 5 are 8, the rest 4. Only code 4 is reversed and only code 2 has a
// gap.
Seeds seg2(bool era) {
    Seeds s;
    for (bool le : {true, false})
        for (uint8_t code : {uint8_t{1}, uint8_t{2}, uint8_t{4}, uint8_t{5}}) {
            Seg2 g;
            g.le = le;
            g.code = code;
            g.w = code == 1 ? 2 : code == 5 ? 8 : 4;
            g.S = 16;
            g.T = 3;
            g.reversed = code == 4;
            g.gap = code == 2 ? 6 : 0;
            if (era) g.interval = "SAMPLE_INTERVAL 25000";
            Bytes b = g.make();
            for (int t = 0; t < g.T; ++t)
                for (uint32_t k = 0; k < g.S; ++k) b.b[g.start[t] + k * g.w] = static_cast<uint8_t>(t * 16 + k);
            s[std::string(le ? "le" : "be") + "_code" + std::to_string(code)] = str(b);
        }
    return s;
}

Seeds csv() {
    Seeds s;
    std::string a = "Time,Volt\n";
    // 200 rows after a header line; the values step by 0.5 from -9 to 10.5 and repeat every 40
    // rows.
    for (int i = 0; i < 200; ++i) a += std::to_string(i) + "e-4," + std::to_string((i % 40) * 0.5 - 9.0) + "\n";
    s["pairs"] = a;
    s["quoted"] = "\"t\",\"v\"\r\n\"0\",\"1\"\r\n\"1e-3\",\"2\"\r\n\"2e-3\",\"3\"\r\n\"3e-3\",\"4\"\r\n"
                  "\"4e-3\",\"5\"\r\n\"5e-3\",\"6\"\r\n\"6e-3\",\"7\"\r\n";
    return s;
}

Seeds dat() {
    std::string list;
    for (int i = 0; i < 100; ++i) list += std::to_string((i % 50) * 0.25 - 6.0) + "\r\n";
    // The second header uses bare line feeds and puts a unit word after its number; both carry the
    // same 100-line list.
    Seeds s = {{"100", withHeader("100\r\n0.001\r\n", list)}, {"long_header", withHeader("64\n1e-6 seconds\n", list)}};
    // SEG-2 files named .dat, which are read as SEG-2: alone and beside a sample list's header.
    const Seeds seismic = seg2(false);
    s["seg2_le"] = seismic.at("le_code1");
    s["seg2_be"] = seismic.at("be_code4");
    s["seg2_with_header"] = withHeader("100\r\n0.001\r\n", seismic.at("le_code2"));
    return s;
}

Seeds tmq() {
    Seeds s;
    // A header, then N*T little-endian floats cycling from -150 to 150, then cut bytes dropped
    // from the end.
    auto own = [](int32_t N, int32_t T, int cut) {
        tq::import::OwnFileHeader h{.N = N, .T = T, .bitsPerWord = 16, .sampleRate = 44100.0, .fullScale = 32767.0f};
        std::string b = tq::import::OwnFileHeaderBytes(h);
        for (int i = 0; i < N * T; ++i) {
            unsigned char f[4];
            tq::import::putLEf(f, static_cast<float>(i % 301 - 150));
            b.append(reinterpret_cast<const char*>(f), 4);
        }
        return b.substr(0, b.size() - static_cast<size_t>(cut));
    };
    s["64x4"] = own(64, 4, 0);
    // 9 traces of 16 floats make 576 bytes; dropping 326 leaves 250, that is 3 whole traces and 58
    // bytes of the fourth.
    s["count_beyond"] = own(16, 9, 4 * 16 * 5 + 6);
    return s;
}

Seeds spini() {
    // If the shipped file cannot be opened, the stream reads nothing and the shipped seed is
    // empty.
    std::ifstream in(std::string(TQ_SOURCE_DIR) + "/resources/programfolder/SP.ini", std::ios::binary);
    const std::string shipped(std::istreambuf_iterator<char>(in), {});
    return {{"shipped", shipped},
            {"odd", "; comment\n[gen]\nSp_Samples = 2048 \nFil=x\n[FFT]\nModeFFT =3\nAS_Bar=1\nLogSh=2.5\n"
                    "FFT_Window=-5\n[FFT]\nYScale=3\n[Gen]\nComment=kept\n[Other]\nKey=v\n[TimeWindow]\n"
                    "Time_LineColor=16777216\nReference=1e39\n"}};
}

Seeds registry() {
    // The same section in three letter cases, with CRLF and with LF line ends, and a fractional
    // MaximumLinesToRead.
    return {{"values", "[tolmarquesta\\Settings]\r\nFormPic=/pics/a.gif\r\nMDIBGMode=False\r\n"
                       "[Tolmarquesta\\Settings]\r\nMaximumLinesToRead=5000\r\n"},
            {"odd", "[TOLMARQUESTA\\SETTINGS]\nMDIBGMode = 0\nMaximumLinesToRead=2.5\n"}};
}

Seeds pal() {
    const auto riff = RiffPalette(FixtureColours());
    // The palette whole and one byte short of its end.
    return {{"riff", std::string(riff.begin(), riff.end())},
            {"short", std::string(riff.begin(), riff.end() - 1)}};
}

// Reference files as the program writes them from a trace of 64 samples, and a cut one.
Seeds refs(tq::import::RefKind kind) {
    using namespace tq::import;
    constexpr int32_t N = 64;
    std::vector<float> values;
    // 2N + 1 = 129 values from -179 to 180, which the count + 1 values of a reference file need.
    for (int i = 0; i <= 2 * N; ++i) values.push_back(static_cast<float>((i * 37) % 360 - 179));
    std::vector<uint8_t> b;
    switch (kind) {
    case RefKind::Spectrum: {
        std::vector<float> mag;
        // The spectrum's magnitudes are the absolute values.
        for (float v : values) mag.push_back(v < 0 ? -v : v);
        b = PnsBytes({.maxFreq = 22050.0f, .fullScale = 32767, .binWidth = 689.0625f, .bins = N / 2, .window = 1,
                      .peakdB = -3.5},
                     mag, N);
        break;
    }
    case RefKind::Oscope: b = PnoBytes({.samples = N, .fullScale = 32767.0f, .timeSpan = 0.00145}, values, N); break;
    case RefKind::Phase:
        // Written over a longer earlier file, whose tail stays.
        b = PnpBytes(std::vector<uint8_t>(400, 0x41), {.maxFreq = 22050.0f, .count = N / 2, .binWidth = 689.0625f},
                     values, N);
        break;
    }
    const std::string whole(b.begin(), b.end());
    // Each kind yields the whole file and the file without its last 9 bytes.
    return {{"64", whole}, {"cut", whole.substr(0, whole.size() - 9)}};
}

// Records to measure: a tone with harmonics over noise, the hard cases of the fit (FM whose
// sidebands fall on folded harmonics, a spur beside a harmonic's place, a noiseless coherent
// record of 8-bit steps), the longest and shortest records, both roads of the samples, and
// samples that are not numbers, tiny or huge.
Seeds measure() {
    using tq::fuzz::MeasureSpec;
    using tq::fuzz::MeasureTone;
    using tq::fuzz::Special;
    // 997 is odd, so this noise tile never fits a power-of-two record a whole number of times. The
    // samples are the high halves of a fixed linear congruential sequence, so the seeds come out
    // the same on every run.
    std::vector<int16_t> noise(997);
    uint32_t r = 12345;
    for (int16_t& v : noise) v = int16_t((r = r * 1103515245u + 12345u) >> 16);
    // read = n means no padding; the noise sits at -100 dB unless a seed changes it.
    auto spec = [&](int32_t n, int16_t window, std::vector<MeasureTone> tones) {
        MeasureSpec m;
        m.n = m.read = n;
        m.window = window;
        m.tones = std::move(tones);
        m.tile = noise;
        m.tileLevel = -100;
        return m;
    };
    constexpr int16_t kHann = 7, kFlatTop = 5, kBlackmanHarris = 4, kUniform = 10;
    Seeds s;
    // The tone fields are bin, level, phase, harmonic count and step. Here harmonics 2 to 5 lie
    // 20, 40, 60 and 80 dB down.
    s["tone_harmonics"] = tq::fuzz::MeasureInputBytes(spec(4096, kHann, {{100.3, 0, 0.5, 4, 20}}));
    s["fm_on_folded_harmonics"] = tq::fuzz::MeasureInputBytes(
        spec(1024, kFlatTop, {{349, 0, 0, 0, 0}, {326, -20, 1, 0, 0}, {372, -20, 2, 0, 0}, {303, -40, 0, 0, 0},
                              {395, -40, 3, 0, 0}}));
    // h6 of a tone at bin 200.25 of 2048 lies at bin 1201.5, folded to 846.5.
    s["spur_by_absent_h6"] =
        tq::fuzz::MeasureInputBytes(spec(2048, kHann, {{200.25, 0, 0, 0, 0}, {846.55, -50, 0, 0, 0}}));
    // An 8-sample sine tile of 8-bit steps, shifted up 8 bits. For example, i = 2 gives 127*256 =
    // 32512. 8 divides 4096, so the record holds exactly 512 cycles at full level and no noise.
    MeasureSpec coherent = spec(4096, kUniform, {});
    coherent.tileLevel = 0;
    coherent.tile.clear();
    for (int i = 0; i < 8; ++i)
        coherent.tile.push_back(int16_t(256 * std::lround(127 * std::sin(tq::fuzz::kTwoPi * i / 8))));
    s["coherent_8bit"] = tq::fuzz::MeasureInputBytes(coherent);
    MeasureSpec longest = spec(65536, kBlackmanHarris, {{1234.5, 0, 0, 2, 30}, {20000.1, -70, 1, 0, 0}});
    // Of the 65536 points, 50000 are read and 15536 are padding.
    longest.read = 50000;
    longest.processed = tq::fuzz::Processed::BandFilter;
    longest.bandLow = 1000;
    longest.bandHigh = 3000;
    s["longest_filtered_padded"] = tq::fuzz::MeasureInputBytes(longest);
    MeasureSpec whitened = spec(4096, kHann, {{300.3, 0, 0.5, 2, 50}});
    whitened.processed = tq::fuzz::Processed::Whitening;
    // The second harmonic of 300.3 falls at bin 600.6, inside the whitened band 550 to 650.
    whitened.bandLow = 550;
    whitened.bandHigh = 650;
    s["whitened_band_holding_h2"] = tq::fuzz::MeasureInputBytes(whitened);
    MeasureSpec shortest = spec(128, kHann, {{10.5, 0, 0, 1, 40}});
    // THD in percent, with the peak search from bin 3, on the shortest transform.
    shortest.thdDb = 0;
    shortest.searchFrom = 3;
    s["shortest_percent"] = tq::fuzz::MeasureInputBytes(shortest);
    const std::pair<const char*, Special> specials[] = {{"nan", Special::NaN}, {"inf", Special::PlusInf},
                                                        {"max", Special::Max}, {"denormal", Special::Denormal},
                                                        {"silence", Special::Silence}, {"constant", Special::Constant}};
    for (const auto& [name, special] : specials) {
        MeasureSpec m = spec(1024, kHann, {{50.5, 0, 0, 1, 40}});
        m.special = special;
        // Each special value replaces sample 300 of a 1024-point record.
        m.specialAt = 300;
        s[std::string("special_") + name] = tq::fuzz::MeasureInputBytes(m);
    }
    // scale/8 is stored as a signed byte, so -1024 and 1016 give -128 and 127, the two ends of its
    // range.
    for (int scale : {-1024, 1016}) {
        MeasureSpec m = spec(1024, kHann, {{50.5, 0, 0, 1, 40}});
        m.scale = scale;
        m.thdDb = 2;
        m.peakBin = 400;
        s["scale_" + std::to_string(scale)] = tq::fuzz::MeasureInputBytes(m);
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    // Exits with 2 unless exactly one folder is given.
    if (argc != 2) {
        std::cerr << "usage: tq_fuzz_seeds <folder>\n";
        return 2;
    }
    // Each key names a target's seed subfolder.
    const std::map<std::string, std::function<Seeds()>> targets = {
        {"dzt", dzt},
        {"wav", wav},
        {"sht", sht},
        {"rd3", rd3},
        {"dt1", dt1},
        {"dt", zond},
        {"sgy", [] { return segy(false); }},
        {"radsys", [] { return segy(true); }},
        {"sg2", [] { return seg2(false); }},
        {"era", [] { return seg2(true); }},
        {"csv", csv},
        {"dat", dat},
        {"tmq", tmq},
        {"spini", spini},
        {"registry", registry},
        {"pal", pal},
        {"pns", [] { return refs(tq::import::RefKind::Spectrum); }},
        {"pno", [] { return refs(tq::import::RefKind::Oscope); }},
        {"pnp", [] { return refs(tq::import::RefKind::Phase); }},
        {"measure", measure},
    };
    // Each subfolder is created if missing, and every seed is written to it byte for byte in
    // binary mode.
    for (const auto& [target, make] : targets) {
        const fs::path dir = fs::path(argv[1]) / target;
        fs::create_directories(dir);
        for (const auto& [name, bytes] : make())
            std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
