#pragma once
// Palette files made in the tests: a RIFF palette of 256 entries with colours that differ in
// every channel, the palettes of the eight slot fixtures, and small helpers to write and read
// whole files.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import/PaletteFile.h"

namespace tq::test {

// Entry i: red i, green 255 - i, blue 7i (mod 256); entry 1 is (10, 20, 30).
inline import::PalColours FixtureColours() {
    import::PalColours c;
    for (int i = 0; i < 256; ++i)
        c[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(7 * i)};
    c[1] = {10, 20, 30};
    return c;
}

// "RIFF" <size> "PAL " "data" <size> version 0x0300, count 256, then R, G, B, flags 99.
inline std::vector<uint8_t> RiffPalette(const import::PalColours& c) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0x10, 0x04, 0, 0, 'P', 'A', 'L', ' ',
                              'd', 'a', 't', 'a', 0x04, 0x04, 0, 0, 0x00, 0x03, 0x00, 0x01};
    for (const auto& e : c) b.insert(b.end(), {e.r, e.g, e.b, 99});
    return b;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Palette k of the slot fixtures: entry i is (i + 10k, 255 - i, 7i) (channels wrap).
inline import::PalColours SlotPalette(int k) {
    import::PalColours c = FixtureColours();
    for (int i = 0; i < 256; ++i) c[size_t(i)].r = static_cast<uint8_t>(i + 10 * k);
    return c;
}

} // namespace tq::test
