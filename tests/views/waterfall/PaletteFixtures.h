#pragma once
// Palette files made in the tests: a RIFF palette of 256 entries with colours that differ in
// every channel, and small helpers to write and read whole files.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "views/waterfall/PaletteBitmaps.h"
#include "views/waterfall/PaletteFile.h"

namespace tq::test {

// Entry i: red i, green 255 - i, blue 7i (mod 256); entry 1 is (10, 20, 30).
inline waterfall::PalColours FixtureColours() {
    waterfall::PalColours c;
    for (int i = 0; i < 256; ++i)
        c[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(7 * i)};
    c[1] = {10, 20, 30};
    return c;
}

// "RIFF" <size> "PAL " "data" <size> version 0x0300, count 256, then R, G, B, flags 99.
inline std::vector<uint8_t> RiffPalette(const waterfall::PalColours& c) {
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
inline waterfall::PalColours SlotPalette(int k) {
    waterfall::PalColours c = FixtureColours();
    for (int i = 0; i < 256; ++i) c[size_t(i)].r = static_cast<uint8_t>(i + 10 * k);
    return c;
}

// The eight palette slots of the program folder `folder`: slot k names "pk.pal", written with
// SlotPalette(k) for k = 1 .. `present` (the others name files that are not there), its
// preview cache "pal/TmB/k.bmp", and the grey preview bitmap.
inline void WritePaletteSlots(const std::filesystem::path& folder, int present = 8) {
    std::filesystem::create_directories(folder / "pal" / "TmB");
    auto& st = cs().st;
    for (int k = 1; k <= 8; ++k) {
        st.pal[size_t(k - 1)] = "p" + std::to_string(k) + ".pal";
        if (k <= present) WriteBytes((folder / "pal" / st.pal[size_t(k - 1)]).string(), RiffPalette(SlotPalette(k)));
        WriteBytes((folder / "pal" / "TmB" / (std::to_string(k) + ".bmp")).string(),
                   waterfall::PreviewBitmap(SlotPalette(k)));
    }
    WriteBytes((folder / "pal" / "TmB" / "temp.bmp").string(), waterfall::PreviewBitmap(waterfall::GreyRamp()));
}

} // namespace tq::test
