#pragma once
// Small generated fixtures for the radar readers and the writers: raw byte files, 16-bit
// traces, and reading a work file back.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/ReadFloats.h"

namespace tq::test {

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void put16(std::string& b, size_t at, int v) {
    if (b.size() < at + 2) b.resize(at + 2, '\0');
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Sample i of trace k in the generated radar files: distinct, signed, easy to check.
inline int16_t sampleValue(int k, int i) { return static_cast<int16_t>((k * 37 + i * 11) % 2001 - 1000); }

// T traces of S samples, each preceded by `gapBefore` and followed by `gapAfter` bytes.
inline std::string int16Traces(int T, int S, int gapBefore = 0, int gapAfter = 0) {
    std::string b;
    for (int k = 0; k < T; ++k) {
        b.append(static_cast<size_t>(gapBefore), '\x7f');
        for (int i = 0; i < S; ++i) put16(b, b.size(), sampleValue(k, i));
        b.append(static_cast<size_t>(gapAfter), '\x7f');
    }
    return b;
}

// A Zond file: the signature at `sig`, S at sig + 13, the time-window text with its period
// as the third one from sig + 35, the marker, then T traces of S samples and 4 bytes each.
inline std::string zondFile(int S, int T, const std::string& window = "51.2000E-09", int sig = 99,
                            const std::string& marker = std::string("\x52\x00\x00\x00", 4)) {
    std::string b(static_cast<size_t>(sig), '\x01');
    b += std::string("\x20\x48\x15\x04", 4);
    b.resize(static_cast<size_t>(sig) + 13, '\0');
    put16(b, b.size(), S);
    b.resize(static_cast<size_t>(sig) + 35, '\0');
    b += "v1.0 c2.0 ";   // two periods before the time window's
    b += window;
    b += "   ";
    b += marker;
    b += int16Traces(T, S, 0, 4);
    return b;
}

} // namespace tq::test
