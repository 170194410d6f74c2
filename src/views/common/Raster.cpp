/*
 * Draws lines as single pixels by stepping along the longer axis and rounding the other coordinate
 * at each step, with the step range clipped to the image first. rasterPolyline chains rasterLine
 * over consecutive points.
 */
#include "views/common/Raster.h"

#include <algorithm>
#include <cstdlib>

namespace tq::views {

namespace {
using Wide = __int128;

// Minor-axis offset of major step i: the nearest whole value of i·minor/major, halves up.
inline int64_t minorAt(int64_t i, int64_t minor, int64_t major) {
    // Wide keeps 2 × i × minor from overflowing 64 bits. Example (0,0) to (4,2): n 4, minor 2,
    // steps 0 to 3 give offsets 0, 1, 1, 2, so the pixels are (0,0), (1,1), (2,1), (3,2).
    return static_cast<int64_t>((Wide(2) * i * minor + major) / (Wide(2) * major));
}
} // namespace

void rasterLine(QImage& img, int32_t x1, int32_t y1, int32_t x2, int32_t y2, QRgb color) {
    const int64_t w = img.width(), h = img.height();
    if (w <= 0 || h <= 0) return;
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;
    const int64_t n = xMajor ? adx : ady;   // pixels drawn: steps 0 .. n - 1
    if (n == 0) return;
    // Steps whose major coordinate lies inside the image.
    const int64_t m0 = xMajor ? x1 : y1, ms = xMajor ? sx : sy, mLimit = xMajor ? w : h;
    int64_t lo, hi;
    // This solves 0 ≤ m0 + ms·i ≤ mLimit − 1 for i. Clamped to 0 .. n − 1, the loop never runs
    // more times than the image's size along the major axis.
    if (ms > 0) lo = -m0, hi = mLimit - 1 - m0;
    else lo = m0 - (mLimit - 1), hi = m0;
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, n - 1);
    const int64_t minor = xMajor ? ady : adx;
    for (int64_t i = lo; i <= hi; ++i) {
        int64_t off = minorAt(i, minor, n);
        int64_t px = xMajor ? x1 + sx * i : x1 + sx * off;
        int64_t py = xMajor ? y1 + sy * off : y1 + sy * i;
        // The minor coordinate can still leave the image, so it is checked per pixel.
        if (px < 0 || px >= w || py < 0 || py >= h) continue;
        // Pixels are written as 32-bit values, so the image must have a 32-bit format such as the
        // canvas's RGB32; the alpha is forced opaque.
        reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(py)))[px] = 0xFF000000u | color;
    }
}

void rasterPolyline(QImage& img, const std::vector<IPoint>& pts, QRgb color) {
    // Each segment leaves out its end, which the next segment starts on, so only the final point
    // is missing; fewer than two points draw nothing.
    for (size_t i = 1; i < pts.size(); ++i)
        rasterLine(img, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, color);
}

} // namespace tq::views
