// The palettes and previews that ship in the program folder: the script that makes them gives
// the committed files byte for byte, the palettes read back as the script's colours, the
// previews are what the program's own writer makes of them, and laying out the program folder
// does not overwrite palettes or previews that are already there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PaletteFixtures.h"
#include "import/PaletteFile.h"
#include "support/TempFolder.h"
#include "views/waterfall/PaletteBitmaps.h"

using namespace tq;
using namespace tq::waterfall;
namespace fs = std::filesystem;

namespace {

const fs::path kShipped = fs::path(TQ_SOURCE_DIR) / "resources/programfolder";

bool havePython() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }

TEST(ShippedPalettes, ScriptColoursReadBackFromTheCommittedFiles) {
    if (!havePython()) GTEST_SKIP() << "python3 not installed";
    test::TempFolder out;
    const std::string table = out.file("colours.txt");
    const std::string cmd = "python3 '" + std::string(TQ_SOURCE_DIR) +
                            "/resources/tools/make_palettes.py' '" + out.path().string() +
                            "' --table '" + table + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    PalColours fromScript[8] = {};
    std::ifstream in(table);
    int slot, i, r, g, b, lines = 0;
    while (in >> slot >> i >> r >> g >> b) {
        ASSERT_TRUE(slot >= 1 && slot <= 8 && i >= 0 && i < 256);
        fromScript[slot - 1][i] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
        ++lines;
    }
    ASSERT_EQ(lines, 8 * 256);

    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        const std::string pal = "pal/pal_" + std::to_string(k) + ".pal";
        const std::string bmp = "pal/TmB/" + std::to_string(k) + ".bmp";
        const auto committed = test::ReadBytes((kShipped / pal).string());
        EXPECT_EQ(committed, test::ReadBytes(out.file(pal))) << "regenerate with make_palettes.py";
        EXPECT_EQ(test::ReadBytes((kShipped / bmp).string()), test::ReadBytes(out.file(bmp)));

        ASSERT_EQ(committed.size(), 1048u);
        EXPECT_EQ(std::string(committed.begin(), committed.begin() + 16), std::string("RIFF\x10\x04\0\0PAL data", 16));
        const import::PalRead read = import::ReadPalette((kShipped / pal).string());
        ASSERT_EQ(read.status, import::PalStatus::Ok);
        EXPECT_TRUE(read.colours == fromScript[k - 1]);
        EXPECT_EQ(test::ReadBytes((kShipped / bmp).string()), PreviewBitmap(read.colours));
    }
    EXPECT_EQ(test::ReadBytes((kShipped / "pal/TmB/temp.bmp").string()),
              test::ReadBytes((kShipped / "pal/TmB/1.bmp").string()));

    // Slot 1 is the grey ramp; the diverging maps are white at index 127, the colour of zero.
    EXPECT_TRUE(fromScript[0] == import::GreyRamp());
    for (int k : {3, 4}) {
        const PalColour c = fromScript[k - 1][127];
        EXPECT_GE(std::min({c.r, c.g, c.b}), 240) << "slot " << k;
    }
}

TEST(ShippedPalettes, LayingOutTheProgramFolderKeepsWhatIsThere) {
    test::TempFolder dst;
    const auto lay = [&] {
        const std::string cmd = "cmake -DSRC='" + kShipped.string() + "' -DDST='" + dst.path().string() +
                                "' -P '" + std::string(TQ_SOURCE_DIR) + "/cmake/LayProgramFolder.cmake'";
        return std::system(cmd.c_str());
    };
    if (std::system("cmake --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "cmake not installed";
    ASSERT_EQ(lay(), 0);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_TRUE(fs::exists(dst.path() / ("pal/pal_" + std::to_string(k) + ".pal")));
        EXPECT_TRUE(fs::exists(dst.path() / ("pal/TmB/" + std::to_string(k) + ".bmp")));
    }
    EXPECT_TRUE(fs::exists(dst.path() / "pal/TmB/temp.bmp"));

    // A palette loaded into slot 3 rewrote its preview; the next build leaves it alone.
    const std::vector<uint8_t> mine = PreviewBitmap(test::FixtureColours());
    test::WriteBytes(dst.file("pal/TmB/3.bmp"), mine);
    ASSERT_EQ(lay(), 0);
    EXPECT_EQ(test::ReadBytes(dst.file("pal/TmB/3.bmp")), mine);
}

} // namespace
