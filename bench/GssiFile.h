#pragma once
// A generated GSSI radar file for the benchmarks that import one: a 1,024-byte header with the
// fields the reader takes (samples per scan, 16 bits, 64 scans per second, the range in
// nanoseconds, one channel), then `scans` scans of `samples` 16-bit samples.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tq::bench {

// sample(s, i): sample i of scan s.
inline void writeGssiFile(const std::string& path, int scans, int samples, float rangeNs,
                          const std::function<uint16_t(int s, int i)>& sample) {
    std::vector<uint8_t> f(1024, 0);
    auto put16 = [&](size_t at, int16_t v) { std::memcpy(&f[at], &v, 2); };
    auto putf = [&](size_t at, float v) { std::memcpy(&f[at], &v, 4); };
    f[1] = 0xFF;
    put16(2, 1024);
    put16(4, static_cast<int16_t>(samples));
    put16(6, 16);
    putf(10, 64.0f);
    putf(26, rangeNs);
    put16(52, 1);
    f.reserve(f.size() + size_t(scans) * size_t(samples) * 2);
    for (int s = 0; s < scans; ++s)
        for (int i = 0; i < samples; ++i) {
            const uint16_t u = sample(s, i);
            f.push_back(static_cast<uint8_t>(u & 0xFF));
            f.push_back(static_cast<uint8_t>(u >> 8));
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

} // namespace tq::bench
