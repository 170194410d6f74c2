#pragma once
// The record the measurement target measures, as its input describes it, and the bytes of such
// an input (the seeds are written from descriptions). The record is a global power of two times
// the sum of up to eight tones, each with up to four harmonics, and a tile of 16-bit samples
// repeated over the record; one sample may then be replaced by a special value. Every input
// reads as some record: a short one takes the defaults for what it lacks.
//
// Bytes: 0 transform length, 1 window and processing, 2 unit and peak search, 3-4 samples cut off,
// 5-6 peak bin, 7 global scale, 8 tile level, 9 special value, 10-11 its place, 12 tone count,
// 13-14 and 15-16 the processed band's first bin and its width (in 65536ths of the half
// spectrum); then 8 bytes a tone (4 frequency, level, phase, harmonics, harmonic step); then the
// tile.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tq::fuzz {

// A sample put in place of one of the record's, or a record replaced whole.
enum class Special : uint8_t { None, NaN, PlusInf, MinusInf, Max, MinusMax, Denormal, Huge, Silence, Constant, Count };

struct MeasureTone {
    double bin = 0.0;      // frequency in bins of the transform, 0 .. n/2
    int level = 0;         // dB, 0 down to -255
    double phase = 0.0;    // radians
    int harmonics = 0;     // harmonics 2 .. harmonics + 1 (0 .. kMaxHarmonics of them)
    int step = 0;          // each harmonic this many dB below the one before it
};

// What the spectrum's processing does to the band of bins bandLow .. bandHigh: the band filter
// passes it alone; the whitening sets it to one value.
enum class Processed : uint8_t { None, BandFilter, Whitening };

struct MeasureSpec {
    int32_t n = 4096;         // transform length: a power of two, kMinN .. kMaxN
    int32_t read = 4096;      // samples that came from the file, 1 .. n; the rest is padding
    int16_t window = 7;       // window code 1 .. 10
    Processed processed = Processed::None;
    int32_t bandLow = 0, bandHigh = 0; // bins, 0 .. n/2
    int16_t thdDb = 1;        // THD in dB (1), percent (0) or neither (2)
    int32_t searchFrom = 0;   // first bin of the peak search, 0 .. 3
    int32_t peakBin = -1;     // where the fit looks for the fundamental; -1: the spectrum's peak
    int scale = 0;            // the record is 2^scale times its parts, scale a multiple of 8
    int tileLevel = -255;     // dB of a full-scale tile sample
    Special special = Special::None;
    int32_t specialAt = 0;    // the sample replaced, taken modulo the record's length
    std::vector<MeasureTone> tones;
    std::vector<int16_t> tile;
};

inline constexpr int32_t kMinN = 128, kMaxN = 65536;
inline constexpr int kMaxTones = 8, kMaxHarmonics = 4;
inline constexpr size_t kHeaderBytes = 17, kToneBytes = 8;
inline constexpr double kTwoPi = 6.283185307179586;

namespace detail {
inline uint32_t le(std::string_view b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        if (at + size_t(i) < b.size()) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
    return v;
}
inline void put(std::string& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(char(uint8_t(v >> (8 * i))));
}
inline int log2Of(int32_t n) {
    int k = 0;
    while ((int32_t(1) << (k + 1)) <= n) ++k;
    return k;
}
} // namespace detail

inline MeasureSpec ParseMeasureInput(std::string_view b) {
    using detail::le;
    MeasureSpec s;
    const int sizes = detail::log2Of(kMaxN) - detail::log2Of(kMinN) + 1;
    s.n = kMinN << (le(b, 0, 1) % uint32_t(sizes));
    s.window = int16_t((le(b, 1, 1) & 0x3F) % 10 + 1);
    const uint32_t road = le(b, 1, 1);
    s.processed = (road & 0x80) == 0 ? Processed::None : (road & 0x40) != 0 ? Processed::Whitening : Processed::BandFilter;
    const int64_t half = s.n / 2;
    s.bandLow = int32_t(int64_t(le(b, 13, 2)) * half / 65536);
    s.bandHigh = int32_t(std::min<int64_t>(half, s.bandLow + int64_t(le(b, 15, 2)) * half / 65536));
    s.thdDb = int16_t(le(b, 2, 1) % 3);
    s.searchFrom = int32_t((le(b, 2, 1) >> 2) % 4);
    s.read = s.n - int32_t(le(b, 3, 2) % uint32_t(s.n));
    const uint32_t peak = le(b, 5, 2);
    s.peakBin = peak == 0xFFFF ? -1 : int32_t(peak % uint32_t(s.n / 2 + 1));
    s.scale = 8 * int(int8_t(uint8_t(le(b, 7, 1))));
    s.tileLevel = -int(le(b, 8, 1));
    s.special = Special(le(b, 9, 1) % uint32_t(Special::Count));
    s.specialAt = int32_t(le(b, 10, 2));
    const size_t room = (b.size() - std::min(b.size(), kHeaderBytes)) / kToneBytes;
    const size_t tones = std::min<size_t>(le(b, 12, 1) % (kMaxTones + 1), room);
    for (size_t t = 0; t < tones; ++t) {
        const size_t at = kHeaderBytes + t * kToneBytes;
        MeasureTone x;
        x.bin = double(le(b, at, 4)) / 4294967296.0 * double(s.n / 2);
        x.level = -int(le(b, at + 4, 1));
        x.phase = double(le(b, at + 5, 1)) * kTwoPi / 256.0;
        x.harmonics = int(le(b, at + 6, 1) % (kMaxHarmonics + 1));
        x.step = int(le(b, at + 7, 1));
        s.tones.push_back(x);
    }
    for (size_t at = kHeaderBytes + tones * kToneBytes; at + 1 < b.size(); at += 2)
        s.tile.push_back(int16_t(le(b, at, 2)));
    return s;
}

// The input that parses as s (its fields within their ranges).
inline std::string MeasureInputBytes(const MeasureSpec& s) {
    using detail::put;
    std::string b;
    put(b, uint32_t(detail::log2Of(s.n) - detail::log2Of(kMinN)), 1);
    // Window codes 1 .. 10 stay below 0x40, whose bits tell the processing.
    put(b, uint32_t(s.window - 1) | (s.processed == Processed::None ? 0u : 0x80u) | (s.processed == Processed::Whitening ? 0x40u : 0u), 1);
    put(b, uint32_t(s.thdDb) | uint32_t(s.searchFrom) << 2, 1);
    put(b, uint32_t(s.n - s.read), 2);
    put(b, s.peakBin < 0 ? 0xFFFFu : uint32_t(s.peakBin), 2);
    put(b, uint32_t(uint8_t(int8_t(s.scale / 8))), 1);
    put(b, uint32_t(-s.tileLevel), 1);
    put(b, uint32_t(s.special), 1);
    put(b, uint32_t(s.specialAt), 2);
    put(b, uint32_t(s.tones.size()), 1);
    const int64_t half = std::max<int32_t>(s.n / 2, 1);
    put(b, uint32_t(std::min<int64_t>(65535, (int64_t(s.bandLow) * 65536 + half - 1) / half)), 2);
    put(b, uint32_t(std::min<int64_t>(65535, (int64_t(s.bandHigh - s.bandLow) * 65536 + half - 1) / half)), 2);
    for (const MeasureTone& t : s.tones) {
        put(b, uint32_t(std::min(std::llround(t.bin / double(s.n / 2) * 4294967296.0), 4294967295LL)), 4);
        put(b, uint32_t(-t.level), 1);
        put(b, uint32_t(std::llround(t.phase / kTwoPi * 256.0)) & 0xFF, 1);
        put(b, uint32_t(t.harmonics), 1);
        put(b, uint32_t(t.step), 1);
    }
    for (int16_t v : s.tile) put(b, uint16_t(v), 2);
    return b;
}

} // namespace tq::fuzz
