#pragma once
// A generated SEG-Y line for the benchmarks that import one: a 3,600-byte header (250 us
// sampling, `samples` samples a trace, big-endian IEEE floats, format 5), then `traces` traces,
// each a 240-byte header with its number and length before its samples, a sine whose period
// changes from trace to trace.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace tq::bench {

inline void putBigEndian(unsigned char* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * (bytes - 1 - i)));
}

inline void writeSegyIeeeFile(const std::string& path, int traces, int samples) {
    std::ofstream o(path, std::ios::binary);
    std::vector<unsigned char> head(3600, 0);
    std::memset(head.data(), ' ', 3200);
    putBigEndian(&head[3216], 250, 2);
    putBigEndian(&head[3218], 250, 2);
    putBigEndian(&head[3220], uint32_t(samples), 2);
    putBigEndian(&head[3224], 5, 2);
    o.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    std::vector<unsigned char> trace(240 + 4 * size_t(samples));
    for (int t = 0; t < traces; ++t) {
        std::fill(trace.begin(), trace.begin() + 240, 0);
        putBigEndian(&trace[0], uint32_t(t + 1), 4);
        putBigEndian(&trace[114], uint32_t(samples), 2);
        putBigEndian(&trace[116], 250, 2);
        for (int i = 0; i < samples; ++i) {
            const float v = float(1000.0 * std::sin(0.05 * (i + t % 97) * (1 + t % 5)));
            uint32_t u;
            std::memcpy(&u, &v, 4);
            putBigEndian(&trace[240 + 4 * size_t(i)], u, 4);
        }
        o.write(reinterpret_cast<const char*>(trace.data()), std::streamsize(trace.size()));
    }
}

} // namespace tq::bench
