#pragma once
// The palette slots of a program folder made in the tests, from the palette fixtures.
#include <filesystem>
#include <string>

#include "core/CommonSettings.h"
#include "import/PaletteFixtures.h"
#include "views/waterfall/PaletteBitmaps.h"

namespace tq::test {

// The eight palette slots of the program folder `folder`: slot k names "pk.pal", written with
// SlotPalette(k) for k = 1 .. `present` (the others name files that are not there), its
// preview cache "pal/TmB/k.bmp", and the grey preview bitmap.
inline void WritePaletteSlots(const std::filesystem::path& folder, int present = 8) {
    std::filesystem::create_directories(folder / "pal" / "TmB");
    auto& st = cs().st;
    for (int k = 1; k <= 8; ++k) {
        std::string name = "p";
        name += std::to_string(k);
        name += ".pal";
        st.pal[size_t(k - 1)] = name;
        if (k <= present) WriteBytes((folder / "pal" / st.pal[size_t(k - 1)]).string(), RiffPalette(SlotPalette(k)));
        WriteBytes((folder / "pal" / "TmB" / (std::to_string(k) + ".bmp")).string(),
                   waterfall::PreviewBitmap(SlotPalette(k)));
    }
    WriteBytes((folder / "pal" / "TmB" / "temp.bmp").string(), waterfall::PreviewBitmap(import::GreyRamp()));
}

} // namespace tq::test
