#pragma once
// Palette files (.pal in the folder "pal" of the program folder) as the waterfalls read them:
// 256 colours, red, green and blue of entry i at the byte offsets 24 + 4i, 25 + 4i and
// 26 + 4i (a RIFF palette keeps its header and chunk sizes before them). Only those bytes
// are read: the header is neither read nor tested, so any file that reaches offset 1046 gives
// a full table, and a header whose sizes lie changes nothing.
//
// A palette that is missing, cannot be read or is too short for 256 entries gives a grey ramp
// instead. That is said once per file (PalRead::report) until the file reads fine again, so a
// window can show it without repeating it at every row. Reading never creates or changes a
// file.
#include <array>
#include <cstdint>
#include <string>

namespace tq::import {

struct PalColour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const PalColour&) const = default;
};
using PalColours = std::array<PalColour, 256>;

constexpr int64_t kPalFirstEntry = 24;   // byte offset of the red of entry 0
constexpr int64_t kPalMinBytes = 1047;   // the blue of entry 255 is byte 1046

// Entry i is (i, i, i): black at 0, white at 255.
PalColours GreyRamp();

enum class PalStatus {
    Ok,
    Missing,   // no such file, not a regular file, or it cannot be opened
    Short,     // fewer than kPalMinBytes bytes
};

struct PalRead {
    PalColours colours = GreyRamp();
    PalStatus status = PalStatus::Ok;
    // True when this read fell back to grey and the file has not been reported since it last
    // read fine (or since ForgetPaletteReports).
    bool report = false;
};

PalRead ReadPalette(const std::string& path);

// The text a window shows for a palette that fell back to grey (no title; the window's own).
std::string PalFallbackMessage(const std::string& path, PalStatus status);

// Every palette counts as not reported yet.
void ForgetPaletteReports();

// The palette file below the program folder: "pal/<name>" for a palette named by its file
// name alone (PalAd, pal_1 .. pal_8). A folder part in the name is dropped, so a settings value
// cannot point elsewhere; "" for no usable name.
std::string PaletteFilePath(const std::string& fileName);

} // namespace tq::import
