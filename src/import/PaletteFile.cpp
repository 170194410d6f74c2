/*
 * Reads palette files into a 256-colour table, taking red, green and blue of each entry from a
 * fixed offset; on failure it keeps the grey ramp PalRead starts with. A static set of paths
 * records which fallbacks were reported, so each failing file is reported once until it reads fine
 * or ForgetPaletteReports clears the set. The message and the program-folder path use the file
 * name alone.
 */
#include "import/PaletteFile.h"

#include <set>

#include "import/FileIO.h"
#include "platform/ProgramFolder.h"

namespace tq::import {

namespace {
// Palettes that fell back to grey and have been reported.
std::set<std::string>& reported() {
    static std::set<std::string> s;
    return s;
}

std::string fileNameOf(const std::string& path) {
    auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}
} // namespace

PalColours GreyRamp() {
    PalColours c;
    for (int i = 0; i < 256; ++i) {
        auto v = static_cast<uint8_t>(i);
        c[i] = {v, v, v};
    }
    return c;
}

PalRead ReadPalette(const std::string& path) {
    PalRead out;
    SourceFile f;
    // Entry 0's red up to entry 255's blue; the flags bytes between are not used.
    unsigned char bytes[kPalMinBytes - kPalFirstEntry] = {};
    if (path.empty() || !f.open(path)) {
        out.status = PalStatus::Missing;
    } else if (f.size() < kPalMinBytes) {
        out.status = PalStatus::Short;
    } else if (!f.readAt(kPalFirstEntry, bytes, sizeof bytes)) {
        out.status = PalStatus::Missing;
    }
    if (out.status != PalStatus::Ok) {
        // The insert succeeds only once per path, so report is true once per failing file.
        out.report = reported().insert(path).second;
        return out;
    }
    for (int i = 0; i < 256; ++i)
        out.colours[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2]};
    // A good read lets a later failure of this file be reported again.
    reported().erase(path);
    return out;
}

std::string PalFallbackMessage(const std::string& path, PalStatus status) {
    const std::string name = fileNameOf(path);
    const std::string what = name.empty() ? std::string("No palette file is named")
                                          : "The palette file \"" + name + "\"";
    std::string why;
    switch (status) {
    case PalStatus::Ok: return "";
    // An empty name gives just "No palette file is named." followed by the grey-shade sentence.
    case PalStatus::Missing: why = name.empty() ? "" : " is missing or cannot be read"; break;
    case PalStatus::Short: why = " is too short to hold 256 colours"; break;
    }
    return what + why + ". The waterfall is shown in shades of grey.";
}

void ForgetPaletteReports() { reported().clear(); }

std::string PaletteFilePath(const std::string& fileName) {
    const std::string name = fileNameOf(fileName);
    // A bare "." or ".." is refused; "x/../pal_1" gives "pal/pal_1".
    if (name.empty() || name == "." || name == "..") return "";
    return platform::inProgramFolder("pal/" + name);
}

} // namespace tq::import
