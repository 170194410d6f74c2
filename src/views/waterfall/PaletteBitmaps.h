#pragma once
// The 8-bit, 256-colour bitmaps of the waterfalls: a 54-byte header, the palette as colour
// table from byte 54 (blue, green, red and a fourth byte per entry) and one palette index per
// pixel from byte 1078, rows bottom first, each row padded to a multiple of 4 bytes.
//
//   row bitmap   BMPtemp.bmp       one row (or the rows of a rebuild) of the open waterfall
//   legend       pal/TmB/pal.bmp   48 x 256, row r (from the bottom) all index r
//   preview      pal/TmB/temp.bmp  a horizontal strip, column x index x (installed)
//   cache        pal/TmB/1..8.bmp  copies of the preview, one per palette slot (installed)
//
// The byte builders are pure. The file writers replace a file through a temporary file beside
// it and a rename: when a write fails they return false and the old file is still whole.
// A missing folder is not created.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "import/PaletteFile.h"

namespace tq::waterfall {

using import::PalColour;
using import::PalColours;

// The bitmaps' files below the program folder.
std::string RowBitmapPath();              // "BMPtemp.bmp", the row bitmap of the open waterfall
std::string LegendBitmapPath();           // "pal/TmB/pal.bmp"
std::string PreviewBitmapPath();          // "pal/TmB/temp.bmp", the Options page's preview
std::string PreviewCachePath(int slot);   // "pal/TmB/1.bmp" .. "pal/TmB/8.bmp"; "" outside 1..8

constexpr int32_t kBmpHeaderBytes = 54;
constexpr int32_t kBmpTableOffset = 54;
constexpr int32_t kBmpPixelOffset = 1078;   // 54 + 256 * 4
constexpr int32_t kLegendWidth = 48, kLegendHeight = 256;
constexpr int32_t kPreviewWidth = 256, kPreviewHeight = 16;

// The header for width x height pixels: "BM", file size 0, pixel offset 1078, info size 40,
// the height positive (rows bottom-up), 1 plane, 8 bits, no compression, image size 0, 2835
// pixels per metre both ways, 0 colours used and important. All little-endian.
std::array<uint8_t, kBmpHeaderBytes> BmpHeader(int32_t width, int32_t height);

// The palette into a 1024-byte colour table: entry i gets blue, green, red at 4i .. 4i + 2;
// its fourth byte is left as it is.
void PutColourTable(std::span<uint8_t, 1024> table, const PalColours& colours);

// Bytes of one stored row: the width padded to a multiple of 4.
int64_t BmpRowStride(int32_t width);

// The width of the frequency waterfall's row bitmap for n draw points: n rounded down to a
// multiple of 4 (10 gives 8, 12 gives 12); 0 for n below 4.
int32_t RowWidthOf(int32_t n);

// Whether a bitmap of this size can be made: both sides at least 1 and the pixel data within
// a bound far above any waterfall (a rebuild of 65,536 samples by a few thousand rows).
bool BitmapSizeOk(int32_t width, int32_t height);

// A whole bitmap: header, colour table (fourth bytes 0), then `height` rows of `width` indices
// taken from pixels in order, the first row the bottom one; pixels missing at the end are 0,
// extra ones are left out. Empty when BitmapSizeOk is false.
std::vector<uint8_t> Bitmap8(const PalColours& colours, int32_t width, int32_t height,
                             std::span<const uint8_t> pixels);
// The legend: 48 x 256, 13,366 bytes.
std::vector<uint8_t> LegendBitmap(const PalColours& colours);
// A preview strip: 256 x 16, column x holding index x ("-" at the left, "+" at the right).
std::vector<uint8_t> PreviewBitmap(const PalColours& colours);

// The row bitmap (or a rebuild's image) written whole: false when the size is refused or the
// file cannot be written.
bool WriteRowBitmap(const std::string& path, const PalColours& colours, int32_t width, int32_t height,
                    std::span<const uint8_t> pixels);
// The legend written whole.
bool WriteLegendBitmap(const std::string& path, const PalColours& colours);

// New colours for the colour table of an existing 8-bit bitmap, everything else (header,
// pixels, the fourth byte of each entry) kept. False, with the file untouched, when it is
// missing, not an 8-bit bitmap with its table at byte 54, or cannot be written.
bool RecolourBitmap(const std::string& path, const PalColours& colours);
// The same for the legend and the preview; a legend or preview that is missing or damaged is
// written whole instead (LegendBitmap, PreviewBitmap), so the picture loaded next exists.
bool RecolourLegend(const std::string& path, const PalColours& colours);
bool RecolourPreview(const std::string& path, const PalColours& colours);

// Copies a file over another (the preview over a cache file, a palette into the palette
// folder): false, with the target untouched, when the source is no regular file of at most
// 64 MiB or the target cannot be written; *error (when given) is then the system's error
// number of the failed write, or 0 when the source could not be read.
bool CopyFileReplacing(const std::string& from, const std::string& to, int* error = nullptr);

} // namespace tq::waterfall
