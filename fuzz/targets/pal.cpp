// Palette files (.pal) as the waterfalls read them: any file gives 256 colours, its own from
// offset 24 when it reaches the last entry, the grey ramp otherwise, and a fallback is said
// once.
#include "FuzzHarness.h"
#include "import/PaletteFile.h"

TQ_FUZZ_TARGET(data, size) {
    using namespace tq;
    using namespace tq::import;
    fuzz::Session s(data, size);
    const std::string path = s.put("x.pal", s.input());
    ForgetPaletteReports();
    const PalRead r = ReadPalette(path);
    const bool whole = static_cast<int64_t>(size) >= kPalMinBytes;
    fuzz::Check(r.status == (whole ? PalStatus::Ok : PalStatus::Short), "a palette read with the wrong status");
    fuzz::Check(r.report == !whole, "a fallback not said, or a good palette reported");
    for (int i = 0; i < 256 && whole; ++i) {
        const uint8_t* e = data + kPalFirstEntry + 4 * i;
        fuzz::Check(r.colours[i] == PalColour{e[0], e[1], e[2]}, "a colour that is not the file's");
    }
    fuzz::Check(whole || r.colours == GreyRamp(), "a short palette that is not the grey ramp");
    fuzz::Check(!ReadPalette(path).report, "a fallback said twice");
}
