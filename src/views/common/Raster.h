#pragma once
// Pixel-exact line drawing on a plot image: no antialiasing, and, as with classic pen lines,
// a line leaves out its last pixel (a polyline leaves out only its final point). Curves are
// erased by drawing them again in the back colour, and markers find a curve by reading back
// pixels of exactly the curve colour, so every pixel drawn here is predictable.
#include <QImage>
#include <cstdint>
#include <vector>

namespace tq::views {

struct IPoint {
    int32_t x, y;
    bool operator==(const IPoint&) const = default;
};

// One line from (x1, y1) to (x2, y2) without its end point; a line from a point to itself
// draws nothing. Any coordinates may be passed: only pixels inside the image are touched and
// the work is bounded by the image size, not by the line's length.
void rasterLine(QImage& img, int32_t x1, int32_t y1, int32_t x2, int32_t y2, QRgb color);

// A polyline through the points, each segment without its last pixel.
void rasterPolyline(QImage& img, const std::vector<IPoint>& pts, QRgb color);

} // namespace tq::views
