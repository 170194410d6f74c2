// The waterfalls' 8-bit bitmaps byte for byte (header, colour table in blue, green, red order,
// pixels from byte 1078), that they load as pictures, and the file writers: recolouring keeps
// everything but the colours, and a write that fails leaves the old file whole.
#include <gtest/gtest.h>

#include <QImage>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "PaletteFixtures.h"
#include "support/TempFolder.h"
#include "views/waterfall/PaletteBitmaps.h"

using namespace tq;
using namespace tq::waterfall;
namespace fs = std::filesystem;

namespace {

// Decodes the bytes with Qt's BMP reader; bytes Qt rejects give a null image, so the size checks
// that follow fail.
QImage load(const std::vector<uint8_t>& b) {
    return QImage::fromData(b.data(), static_cast<int>(b.size()), "BMP");
}

// Returns the folder's entry names sorted, so a test can compare them with a one-name list and
// catch a temporary file left beside the target.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PaletteBitmaps, HeaderByteForByte) {
    // The pixel offset 0x0436 is 1078 = 14 + 40 + 256 × 4. The width is stored little-endian, so
    // 0x1234 is written 0x34, 0x12. 0x0B13 is 2835 pixels per metre, about 72 dpi.
    const std::array<uint8_t, 54> want = {
        'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0,       // type, size 0, reserved, 1078
        40, 0, 0, 0, 0x34, 0x12, 0, 0, 0x00, 0x01, 0, 0,          // info 40, width 0x1234, height 256
        1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0,                       // planes, bits, no compression, size 0
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // 2835 per metre, 0 colours
    EXPECT_EQ(BmpHeader(0x1234, 256), want);
}

TEST(PaletteBitmaps, LegendHoldsIndexRInRowRFromTheBottom) {
    const PalColours colours = test::FixtureColours();
    const std::vector<uint8_t> b = LegendBitmap(colours);
    // 1078 header and table bytes plus 256 rows of 48 bytes: 1078 + 12288 = 13366.
    ASSERT_EQ(b.size(), 13366u);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 54, BmpHeader(48, 256).begin()));
    // Palette entry (R, G, B) = (10, 20, 30) becomes table entry 30, 20, 10; the palette's
    // flags byte is not copied.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 58, b.begin() + 62), (std::vector<uint8_t>{30, 20, 10, 0}));
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(b[54 + 4 * i], colours[i].b);
        ASSERT_EQ(b[55 + 4 * i], colours[i].g);
        ASSERT_EQ(b[56 + 4 * i], colours[i].r);
    }
    // Byte 1077 is the fourth byte of table entry 255 (54 + 4 × 255 + 3). It stays 0 because the
    // palette's flags are not copied.
    EXPECT_EQ(b[1077], 0);
    // Rows are stored bottom first. The first 48 pixel bytes are the bottom row, index 0, and the
    // last 48 are the top row, index 255.
    EXPECT_TRUE(std::all_of(b.begin() + 1078, b.begin() + 1078 + 48, [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(b.end() - 48, b.end(), [](uint8_t v) { return v == 255; }));

    const QImage img = load(b);
    ASSERT_EQ(img.size(), QSize(48, 256));
    // Qt's y = 255 is the picture's bottom row. The mask drops the alpha byte that QImage::pixel
    // adds.
    EXPECT_EQ(img.pixel(5, 255) & 0xFFFFFF, qRgb(0, 255, 7 * 0) & 0xFFFFFF) << "index 0 at the bottom";
    EXPECT_EQ(img.pixel(5, 0) & 0xFFFFFF, qRgb(255, 0, (7 * 255) & 255) & 0xFFFFFF) << "255 at the top";
}

TEST(PaletteBitmaps, RowsArePaddedAndStoredBottomFirst) {
    struct Case { int32_t n, width; };
    // The cases show RowWidthOf truncating to a multiple of four: 3 gives 0, 10 gives 8, 13 gives
    // 12.
    for (auto c : {Case{0, 0}, Case{3, 0}, Case{4, 4}, Case{10, 8}, Case{12, 12}, Case{13, 12}})
        EXPECT_EQ(RowWidthOf(c.n), c.width) << c.n;

    // Five pixels a row (three bytes of padding), two rows: the first given is the bottom.
    const PalColours colours = test::FixtureColours();
    const std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<uint8_t> b = Bitmap8(colours, 5, 2, px);
    // Two rows of five pixels, each padded to 8 bytes, give 16 pixel bytes after the 1078.
    ASSERT_EQ(b.size(), 1078u + 16u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1078, b.end()),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 9, 10, 0, 0, 0}));
    const QImage img = load(b);
    ASSERT_EQ(img.size(), QSize(5, 2));
    // Qt counts y from the top, so y = 1 is the bottom row, which holds the first given pixel,
    // index 1. Its table entry is (10, 20, 30).
    EXPECT_EQ(img.pixel(0, 1) & 0xFFFFFF, qRgb(10, 20, 30) & 0xFFFFFF);
    EXPECT_EQ(img.pixel(4, 0) & 0xFFFFFF, qRgb(10, 245, 70) & 0xFFFFFF);

    // Too few pixels: the rest are index 0.
    const std::vector<uint8_t> part = Bitmap8(colours, 4, 2, std::vector<uint8_t>{9, 9, 9, 9, 9});
    EXPECT_EQ(std::vector<uint8_t>(part.begin() + 1078, part.end()),
              (std::vector<uint8_t>{9, 9, 9, 9, 9, 0, 0, 0}));

    // Zero, negative and oversized dimensions are all refused, and Bitmap8 then returns no bytes
    // at all. 65536 × 16384 is refused while 65536 × 2000 passes.
    for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-4, 1}, {65536, 1 << 14}}) {
        EXPECT_FALSE(BitmapSizeOk(w, h)) << w << " x " << h;
        EXPECT_TRUE(Bitmap8(colours, w, h, {}).empty());
    }
    EXPECT_TRUE(BitmapSizeOk(65536, 2000));
}

TEST(PaletteBitmaps, PreviewIsAStripFromLowToHigh) {
    const std::vector<uint8_t> b = PreviewBitmap(test::FixtureColours());
    // 256 pixels a row needs no padding: 1078 + 256 × 16 bytes, and byte x of every row is index
    // x.
    ASSERT_EQ(b.size(), 1078u + 256u * 16u);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 54, BmpHeader(256, 16).begin()));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(b[1078 + 256 * y + x], x);
}

// Each test gets a fresh temporary folder. The path checks below show the program's bitmap paths
// resolving inside it.
class BitmapFiles : public ::testing::Test {
protected:
    test::TempFolder folder;
    PalColours colours = test::FixtureColours();
    std::string path() const { return folder.file("pic.bmp"); }
};

TEST_F(BitmapFiles, PathsStayBelowTheProgramFolder) {
    EXPECT_EQ(RowBitmapPath(), folder.file("BMPtemp.bmp"));
    EXPECT_EQ(LegendBitmapPath(), folder.file("pal/TmB/pal.bmp"));
    EXPECT_EQ(PreviewBitmapPath(), folder.file("pal/TmB/temp.bmp"));
    // Preview caches exist only for slots 1 to 8. Slots 0 and 9 give an empty path.
    EXPECT_EQ(PreviewCachePath(1), folder.file("pal/TmB/1.bmp"));
    EXPECT_EQ(PreviewCachePath(8), folder.file("pal/TmB/8.bmp"));
    EXPECT_EQ(PreviewCachePath(0), "");
    EXPECT_EQ(PreviewCachePath(9), "");
}

TEST_F(BitmapFiles, RecolouringKeepsEverythingButTheColours) {
    // An installed bitmap whose fourth table bytes and pixels are the installer's own.
    std::vector<uint8_t> installed = Bitmap8(import::GreyRamp(), 6, 3, std::vector<uint8_t>(18, 77));
    // Byte 57 + 4i is the fourth byte of table entry i. Setting it to 0x5A shows that recolouring
    // rewrites only the blue, green and red bytes.
    for (int i = 0; i < 256; ++i) installed[57 + 4 * i] = 0x5A;
    test::WriteBytes(path(), installed);

    ASSERT_TRUE(RecolourBitmap(path(), colours));
    std::vector<uint8_t> want = installed;
    for (int i = 0; i < 256; ++i) {
        want[54 + 4 * i] = colours[i].b;
        want[55 + 4 * i] = colours[i].g;
        want[56 + 4 * i] = colours[i].r;
    }
    EXPECT_EQ(test::ReadBytes(path()), want);
    // No extra file may remain after a successful recolour.
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"pic.bmp"}) << "a temporary file left";
}

TEST_F(BitmapFiles, OnlySoundEightBitBitmapsAreRecoloured) {
    std::vector<uint8_t> good = Bitmap8(import::GreyRamp(), 4, 1, std::vector<uint8_t>{1, 2, 3, 4});
    // Copies the good bitmap with one byte changed. Byte 28 is bits per pixel, byte 14 the info
    // header size and byte 46 the colour count. Clearing byte 11 turns the pixel offset 0x0436
    // into 0x36 = 54, inside the colour table.
    auto with = [&](size_t at, uint8_t v) { auto b = good; b[at] = v; return b; };
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"text", std::vector<uint8_t>(2000, 'x')},
        {"shorter than its colour table", std::vector<uint8_t>(good.begin(), good.begin() + 1077)},
        {"24 bits per pixel", with(28, 24)},
        {"a 124-byte info header", with(14, 124)},
        {"16 colours only", with(46, 16)},
        {"pixels inside the table", with(11, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(path(), c.bytes);
        EXPECT_FALSE(RecolourBitmap(path(), colours));
        // A refused file keeps its bytes unchanged.
        EXPECT_EQ(test::ReadBytes(path()), c.bytes);
    }
    EXPECT_FALSE(RecolourBitmap(folder.file("missing.bmp"), colours));
    // Recolouring a missing file fails without creating it.
    EXPECT_FALSE(fs::exists(folder.file("missing.bmp")));

    // The legend and the preview are made whole instead, so that the next load finds them.
    ASSERT_TRUE(RecolourLegend(path(), colours));
    EXPECT_EQ(test::ReadBytes(path()), LegendBitmap(colours));
    ASSERT_TRUE(RecolourPreview(folder.file("missing.bmp"), colours));
    EXPECT_EQ(test::ReadBytes(folder.file("missing.bmp")), PreviewBitmap(colours));
    // A file whose folder does not exist cannot be written, so the call reports failure.
    EXPECT_FALSE(RecolourLegend(folder.file("no/such/folder.bmp"), colours));
}

TEST_F(BitmapFiles, WritersReplaceWholeFiles) {
    const std::vector<uint8_t> row = {5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(WriteRowBitmap(path(), colours, 8, 1, row));
    EXPECT_EQ(test::ReadBytes(path()), Bitmap8(colours, 8, 1, row));
    // A narrower row after a wider one: the file is the narrow bitmap, nothing of the old one.
    ASSERT_TRUE(WriteRowBitmap(path(), colours, 4, 1, row));
    // 1078 + 4 bytes, so the file was cut to the new bitmap and none of the old 8 pixel bytes
    // remain.
    EXPECT_EQ(test::ReadBytes(path()).size(), 1078u + 4u);
    // A width of 0 is refused, and the 4-pixel file written before stays as it was.
    EXPECT_FALSE(WriteRowBitmap(path(), colours, 0, 1, row));
    EXPECT_EQ(test::ReadBytes(path()), Bitmap8(colours, 4, 1, row));

    ASSERT_TRUE(WriteLegendBitmap(folder.file("legend.bmp"), colours));
    EXPECT_EQ(test::ReadBytes(folder.file("legend.bmp")), LegendBitmap(colours));

    ASSERT_TRUE(CopyFileReplacing(folder.file("legend.bmp"), path()));
    EXPECT_EQ(test::ReadBytes(path()), LegendBitmap(colours));
    // A missing source fails and leaves the target's bytes as they were.
    EXPECT_FALSE(CopyFileReplacing(folder.file("gone.bmp"), path()));
    EXPECT_EQ(test::ReadBytes(path()), LegendBitmap(colours));

    fs::create_directories(folder.path() / "dir.bmp");
    EXPECT_FALSE(WriteLegendBitmap(folder.file("dir.bmp"), colours)) << "a folder is never replaced";
    EXPECT_TRUE(fs::is_directory(folder.path() / "dir.bmp"));
}

TEST_F(BitmapFiles, AFailedWriteLeavesTheOldFileWhole) {
    const std::vector<uint8_t> old = Bitmap8(import::GreyRamp(), 4, 1, std::vector<uint8_t>{1, 2, 3, 4});
    test::WriteBytes(path(), old);
    // A file-size limit below the legend's size makes the write fail part-way.
    auto prevHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit prev{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &prev), 0);
    rlimit small = prev;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool legend = WriteLegendBitmap(path(), colours);
    const bool rows = WriteRowBitmap(path(), colours, 1024, 8, std::vector<uint8_t>(8192, 3));
    // The limit and the signal handler are restored before any check, so the rest of the test run
    // writes without the limit.
    setrlimit(RLIMIT_FSIZE, &prev);
    std::signal(SIGXFSZ, prevHandler);

    EXPECT_FALSE(legend);
    EXPECT_FALSE(rows);
    // Both failed writes left the old bytes in place and left no partial file beside them.
    EXPECT_EQ(test::ReadBytes(path()), old);
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"pic.bmp"}) << "a temporary file left";
}

} // namespace
