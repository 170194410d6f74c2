// Reading palette files: the entries at their offsets whatever the header says, the grey ramp
// for what cannot give 256 colours (said once per file), no file ever created, and the paths
// that a settings value can name.
#include <gtest/gtest.h>

#include <filesystem>

#include "PaletteFixtures.h"
#include "support/TempFolder.h"
#include "import/PaletteFile.h"

using namespace tq;
using namespace tq::import;
namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, and SetUp clears the memory of files already reported, so a file
// reported in an earlier test is reported again here.
class PaletteFileTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    void SetUp() override { ForgetPaletteReports(); }
};

// Every case must read Ok, unreported, with exactly the fixture colours, although the RIFF size
// (bytes 4 to 7), the chunk size (16 to 19) and the count (22 to 23) vary or the marks are gone.
TEST_F(PaletteFileTest, EntriesComeFromTheirOffsetsWhateverTheHeaderHolds) {
    const PalColours want = test::FixtureColours();
    const std::vector<uint8_t> good = test::RiffPalette(want);
    // Copies the good palette, resizes it (cutting or zero-extending) and sets single bytes.
    auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> bytes, size_t size) {
        std::vector<uint8_t> b = good;
        b.resize(size);
        for (auto [at, v] : bytes) b[at] = v;
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The entries run from byte 24 at 4 bytes each, so entry 255's blue is byte 24 + 255 * 4 + 2 =
    // 1046, and 1047 bytes hold every colour.
    const Case cases[] = {
        {"a standard palette", good},
        {"exactly 1,047 bytes, no flags byte for entry 255", with({}, 1047)},
        {"sizes that lie: RIFF and chunk sizes 2^32 - 1, count 65535",
         with({{4, 0xFF}, {5, 0xFF}, {6, 0xFF}, {7, 0xFF}, {16, 0xFF}, {17, 0xFF}, {18, 0xFF},
               {19, 0xFF}, {22, 0xFF}, {23, 0xFF}},
              1048)},
        {"count 0 and a RIFF size of 4", with({{4, 4}, {5, 0}, {22, 0}, {23, 0}}, 1048)},
        {"not RIFF at all", with({{0, 'J'}, {1, 'A'}, {2, 'S'}, {3, 'C'}, {8, 0}, {12, 0}}, 1048)},
        {"trailing bytes after the entries", with({}, 5000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name in each case: WriteBytes replaces the previous case's file.
        const std::string path = folder.file("p.pal");
        test::WriteBytes(path, c.bytes);
        const PalRead r = ReadPalette(path);
        EXPECT_EQ(r.status, PalStatus::Ok);
        EXPECT_FALSE(r.report);
        EXPECT_TRUE(r.colours == want);
    }
}

TEST_F(PaletteFileTest, WhatCannotGive256ColoursGivesTheGreyRamp) {
    const std::vector<uint8_t> good = test::RiffPalette(test::FixtureColours());
    // A folder under a palette's name counts as missing, not as a short file.
    fs::create_directories(folder.path() / "folder.pal");
    struct Case {
        const char* what;
        const char* name;
        long size;  // bytes of the good palette written first; -1 none
        PalStatus status;
    };
    const Case cases[] = {
        {"missing", "none.pal", -1, PalStatus::Missing},
        {"a folder", "folder.pal", -1, PalStatus::Missing},
        {"empty", "empty.pal", 0, PalStatus::Short},
        {"header only", "head.pal", 24, PalStatus::Short},
        {"one byte short of entry 255's blue", "short.pal", 1046, PalStatus::Short},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file(c.name);
        // 1046 bytes end just before entry 255's blue, byte 1046.
        if (c.size >= 0) test::WriteBytes(path, {good.begin(), good.begin() + c.size});
        const PalRead r = ReadPalette(path);
        EXPECT_EQ(r.status, c.status);
        // The names differ, so each case is the first report of its file.
        EXPECT_TRUE(r.report);
        EXPECT_TRUE(r.colours == GreyRamp());
        // The fallback message names the file.
        EXPECT_NE(PalFallbackMessage(path, r.status).find(c.name), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(folder.path() / "none.pal")) << "reading created the palette";
    // Entries 0 and 200 are checked as (i, i, i).
    EXPECT_EQ(GreyRamp()[0], (PalColour{0, 0, 0}));
    EXPECT_EQ(GreyRamp()[200], (PalColour{200, 200, 200}));
    EXPECT_EQ(ReadPalette("").status, PalStatus::Missing);
}

TEST_F(PaletteFileTest, AFallbackIsReportedOnceUntilTheFileReadsFineAgain) {
    const std::string path = folder.file("p.pal");
    // The file does not exist here.
    EXPECT_TRUE(ReadPalette(path).report);
    EXPECT_FALSE(ReadPalette(path).report) << "said again at the next row";
    EXPECT_TRUE(ReadPalette(folder.file("other.pal")).report) << "each file is said once";

    // A read that succeeds clears the file's report, so the next failure below is reported again.
    test::WriteBytes(path, test::RiffPalette(test::FixtureColours()));
    EXPECT_EQ(ReadPalette(path).status, PalStatus::Ok);
    // Three bytes end within the header: Short, not Missing.
    test::WriteBytes(path, {1, 2, 3});
    const PalRead again = ReadPalette(path);
    EXPECT_EQ(again.status, PalStatus::Short);
    EXPECT_TRUE(again.report) << "broken again after reading fine";

    // Forgets every file, so other.pal, already reported, is reported again.
    ForgetPaletteReports();
    EXPECT_TRUE(ReadPalette(folder.file("other.pal")).report);
}

TEST_F(PaletteFileTest, PathsStayBelowTheProgramFolder) {
    const std::string pal = (folder.path() / "pal").string();
    // Only the last name is kept, under folder.path()/pal, whether it is given after "/" or "\\"
    // separators or with "..". A name that is empty, "." or "..", or that ends in a separator,
    // gives "".
    EXPECT_EQ(PaletteFilePath("pal_3.pal"), pal + "/pal_3.pal");
    EXPECT_EQ(PaletteFilePath("../../etc/x.pal"), pal + "/x.pal");
    EXPECT_EQ(PaletteFilePath("C:\\palettes\\mine.pal"), pal + "/mine.pal");
    for (const char* none : {"", ".", "..", "pal/", "a\\"}) EXPECT_EQ(PaletteFilePath(none), "") << none;
}

} // namespace
