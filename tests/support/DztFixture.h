#pragma once
// Generated GSSI files for tests: a 1024-byte header with the fields the reader uses, then
// `scans` scans of `samples` samples (8-bit bytes or 16-bit little-endian words) whose values
// come from `sample(scan, index)`.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/ReadFloats.h"

namespace tq::test {

struct DztSpec {
    int16_t samples = 512;
    int16_t bits = 16;
    float range = 50.0f;          // ns
    float scansPerSec = 64.0f;
    int16_t channels = 1;
    int scans = 100;
    int64_t extraBytes = 0;       // added (or, negative, cut) at the end of the file
    std::function<uint16_t(int scan, int index)> sample = [](int s, int i) {
        return static_cast<uint16_t>((s * 131 + i * 7) & 0xFFFF);
    };
};

inline std::vector<uint8_t> makeDzt(const DztSpec& s) {
    std::vector<uint8_t> f(1024, 0);
    auto put16 = [&](size_t at, int16_t v) { std::memcpy(&f[at], &v, 2); };
    auto putf = [&](size_t at, float v) { std::memcpy(&f[at], &v, 4); };
    f[0] = 0x00; f[1] = 0xFF;                      // tag, as instruments write it
    put16(2, 1024);                                // header size
    put16(4, s.samples);
    put16(6, s.bits);
    putf(10, s.scansPerSec);
    putf(26, s.range);
    put16(52, s.channels);
    const int bytes = s.bits == 8 ? 1 : 2;
    for (int scan = 0; scan < s.scans; ++scan)
        for (int i = 0; i < s.samples; ++i) {
            uint16_t v = s.sample(scan, i);
            f.push_back(static_cast<uint8_t>(v & 0xFF));
            if (bytes == 2) f.push_back(static_cast<uint8_t>(v >> 8));
        }
    if (s.extraBytes > 0) f.insert(f.end(), static_cast<size_t>(s.extraBytes), uint8_t{0x11});
    if (s.extraBytes < 0) f.erase(f.end() - static_cast<std::ptrdiff_t>(-s.extraBytes), f.end());
    return f;
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace tq::test
