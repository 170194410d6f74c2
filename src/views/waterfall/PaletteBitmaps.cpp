/*
 * Builds the 8-bit palette bitmaps in memory and writes them to disk. Bitmap8 joins BmpHeader,
 * PutColourTable and the pixel rows padded to BmpRowStride, while LegendBitmap and PreviewBitmap
 * feed it fixed index patterns. Every file write goes through replaceFile, an atomic replace.
 * recolour reads an existing file, checks it with soundBitmap8 and rewrites only its colour table.
 * RecolourLegend and RecolourPreview fall back to writing a fresh bitmap when the file is missing
 * or unusable; RecolourBitmap does not.
 */
#include "views/waterfall/PaletteBitmaps.h"

#include <algorithm>
#include <cstring>

#include "import/FileIO.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"

namespace tq::waterfall {

namespace {
// The most pixel bytes BitmapSizeOk lets through: 2^29, or 512 MiB.
constexpr int64_t kMaxPixelBytes = int64_t{1} << 29;
// The largest file, 64 MiB, that recolour and CopyFileReplacing will read.
constexpr int64_t kMaxCopyBytes = int64_t{64} << 20;

// Writes the bytes to a new file beside the target and renames it over the target, so that
// a failed write leaves the old file as it was. durable: the data reach the disk before the
// rename (installed files); the row bitmap, rewritten at every row, skips that.
bool replaceFile(const std::string& path, std::span<const uint8_t> data, bool durable, int* error = nullptr) {
    return platform::WriteFileAtomic(path, {reinterpret_cast<const char*>(data.data()), data.size()},
                                     durable ? platform::Flush::ToDisk : platform::Flush::Skip, error);
}

// An empty vector means the builder refused the size, so nothing is written, the old file stays
// and the result is false.
bool replaceFile(const std::string& path, const std::vector<uint8_t>& data, bool durable) {
    return !data.empty() && replaceFile(path, std::span<const uint8_t>(data), durable);
}

// An 8-bit bitmap whose 256-entry colour table stands at byte 54, before its pixels.
bool soundBitmap8(const std::string& bytes) {
    // Below 1078 bytes there is no room for the header plus a whole colour table, and the
    // 1024-byte span taken in recolour would run past the data.
    if (bytes.size() < static_cast<size_t>(kBmpPixelOffset)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // biClrUsed sits at offset 46; for 8 bits, 0 stands for the full 256 entries.
    const uint32_t clrUsed = import::getLE32(p + 46);
    // Checks the "BM" signature, a pixel offset at or past 1078 so the table cannot overlap
    // pixels, a 40-byte info header so the table starts at 54, and 8 bits per pixel at offset 28.
    return p[0] == 'B' && p[1] == 'M' && import::getLE32(p + 10) >= kBmpPixelOffset &&
           import::getLE32(p + 14) == 40 && import::getLE16(p + 28) == 8 &&
           (clrUsed == 0 || clrUsed == 256);
}

// NotABitmap covers both an unreadable file and one soundBitmap8 refuses, so callers may rebuild
// it; WriteFailed means a sound bitmap could not be replaced.
enum class Recoloured { Done, NotABitmap, WriteFailed };

Recoloured recolour(const std::string& path, const PalColours& colours) {
    std::string bytes;
    if (!import::readSmallFile(path, bytes, kMaxCopyBytes) || !soundBitmap8(bytes))
        return Recoloured::NotABitmap;
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    // Only the table's blue, green and red bytes change; the header, the pixels and each entry's
    // fourth byte stay as read.
    PutColourTable(std::span<uint8_t, 1024>(p + kBmpTableOffset, 1024), colours);
    return replaceFile(path, std::span<const uint8_t>(p, bytes.size()), true) ? Recoloured::Done
                                                                             : Recoloured::WriteFailed;
}
} // namespace

std::array<uint8_t, kBmpHeaderBytes> BmpHeader(int32_t width, int32_t height) {
    using import::putLE16;
    using import::putLE32;
    // Zero-initialised, so the reserved bytes 6 to 9 and any field not set below read 0.
    std::array<uint8_t, kBmpHeaderBytes> h{};
    putLE16(&h[0], 0x4D42);                                  // "BM"
    putLE32(&h[2], 0);                                       // file size: not given
    putLE32(&h[10], kBmpPixelOffset);
    putLE32(&h[14], 40);
    putLE32(&h[18], static_cast<uint32_t>(width));
    // A positive height marks the rows as stored bottom first.
    putLE32(&h[22], static_cast<uint32_t>(height));
    putLE16(&h[26], 1);
    putLE16(&h[28], 8);
    putLE32(&h[30], 0);                                      // uncompressed
    putLE32(&h[34], 0);
    putLE32(&h[38], 2835);
    putLE32(&h[42], 2835);
    putLE32(&h[46], 0);
    putLE32(&h[50], 0);
    return h;
}

void PutColourTable(std::span<uint8_t, 1024> table, const PalColours& colours) {
    // The fourth byte is skipped; in Bitmap8 it stays 0 because the output starts zero-filled.
    for (size_t i = 0; i < 256; ++i) {
        table[4 * i] = colours[i].b;
        table[4 * i + 1] = colours[i].g;
        table[4 * i + 2] = colours[i].r;
    }
}

// Computed in 64 bits so widths near the int32 limit cannot overflow; width 10 gives 13 / 4 * 4 =
// 12, width 12 stays 12.
int64_t BmpRowStride(int32_t width) { return width <= 0 ? 0 : (int64_t{width} + 3) / 4 * 4; }

int32_t RowWidthOf(int32_t n) { return n < 4 ? 0 : n / 4 * 4; }

bool BitmapSizeOk(int32_t width, int32_t height) {
    // The product is 64-bit: a rebuild of 65,536 x 4,000 needs 262,144,000 bytes, under the
    // 536,870,912 bound.
    return width >= 1 && height >= 1 && BmpRowStride(width) * height <= kMaxPixelBytes;
}

std::vector<uint8_t> Bitmap8(const PalColours& colours, int32_t width, int32_t height,
                             std::span<const uint8_t> pixels) {
    if (!BitmapSizeOk(width, height)) return {};
    const int64_t stride = BmpRowStride(width);
    // Zero-filled, so row padding and rows past the end of pixels read index 0.
    std::vector<uint8_t> out(static_cast<size_t>(kBmpPixelOffset + stride * height), 0);
    const auto head = BmpHeader(width, height);
    std::copy(head.begin(), head.end(), out.begin());
    PutColourTable(std::span<uint8_t, 1024>(out.data() + kBmpTableOffset, 1024), colours);
    for (int64_t r = 0; r < height; ++r) {
        // Source rows are packed at width, not stride, so row r starts at r * width.
        const uint64_t from = static_cast<uint64_t>(r) * static_cast<uint64_t>(width);
        if (from >= pixels.size()) break;
        // A last partial row copies what is left: width 8 with 20 pixels gives row 2 (from 16) 4
        // bytes.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(width, pixels.size() - from));
        std::memcpy(out.data() + kBmpPixelOffset + r * stride, pixels.data() + from, n);
    }
    return out;
}

std::vector<uint8_t> LegendBitmap(const PalColours& colours) {
    std::vector<uint8_t> px(static_cast<size_t>(kLegendWidth) * kLegendHeight);
    // Since rows are stored bottom first, index 0 lands at the bottom of the legend and 255 at its
    // top.
    for (int r = 0; r < kLegendHeight; ++r)
        std::fill_n(px.begin() + r * kLegendWidth, kLegendWidth, static_cast<uint8_t>(r));
    return Bitmap8(colours, kLegendWidth, kLegendHeight, px);
}

std::vector<uint8_t> PreviewBitmap(const PalColours& colours) {
    std::vector<uint8_t> px(static_cast<size_t>(kPreviewWidth) * kPreviewHeight);
    // i % 256 repeats columns 0 to 255 on each of the 16 rows.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i % kPreviewWidth);
    return Bitmap8(colours, kPreviewWidth, kPreviewHeight, px);
}

bool WriteRowBitmap(const std::string& path, const PalColours& colours, int32_t width, int32_t height,
                    std::span<const uint8_t> pixels) {
    // Not flushed to disk, as this file is rewritten at every row.
    return replaceFile(path, Bitmap8(colours, width, height, pixels), false);
}

bool WriteLegendBitmap(const std::string& path, const PalColours& colours) {
    return replaceFile(path, LegendBitmap(colours), true);
}

bool RecolourBitmap(const std::string& path, const PalColours& colours) {
    return recolour(path, colours) == Recoloured::Done;
}

bool RecolourLegend(const std::string& path, const PalColours& colours) {
    switch (recolour(path, colours)) {
    case Recoloured::Done: return true;
    // A missing or damaged legend is rebuilt whole; a sound legend that failed to write is not
    // retried.
    case Recoloured::NotABitmap: return WriteLegendBitmap(path, colours);
    case Recoloured::WriteFailed: break;
    }
    return false;
}

bool RecolourPreview(const std::string& path, const PalColours& colours) {
    switch (recolour(path, colours)) {
    case Recoloured::Done: return true;
    case Recoloured::NotABitmap: return replaceFile(path, PreviewBitmap(colours), true);
    case Recoloured::WriteFailed: break;
    }
    return false;
}

bool CopyFileReplacing(const std::string& from, const std::string& to, int* error) {
    // Cleared first, so a failed read leaves 0 while a failed write sets it through replaceFile.
    if (error) *error = 0;
    std::string bytes;
    if (!import::readSmallFile(from, bytes, kMaxCopyBytes)) return false;
    return replaceFile(to, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                    bytes.size()),
                       true, error);
}

std::string RowBitmapPath() { return platform::inProgramFolder("BMPtemp.bmp"); }
std::string LegendBitmapPath() { return platform::inProgramFolder("pal/TmB/pal.bmp"); }
std::string PreviewBitmapPath() { return platform::inProgramFolder("pal/TmB/temp.bmp"); }

std::string PreviewCachePath(int slot) {
    // Slots outside 1 to 8 get an empty path.
    if (slot < 1 || slot > 8) return "";
    return platform::inProgramFolder("pal/TmB/" + std::to_string(slot) + ".bmp");
}

} // namespace tq::waterfall
