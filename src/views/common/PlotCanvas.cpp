/*
 * Holds a plot's drawing in a QImage sized to the widget's inside and paints it within a sunken
 * border. The blank_ flag tracks whether the image holds only the back colour, so a resize can
 * skip copying it. Drawing goes through the raster functions onto the image and then schedules a
 * repaint, and setBackColor is how a plot is cleared.
 */
#include "views/common/PlotCanvas.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "core/NumText.h"

namespace tq::views {

PlotCanvas::PlotCanvas(QWidget* parent, int border) : QWidget(parent), border_(border) {
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(back_);
    // paintEvent covers every pixel, face and image, so Qt need not erase behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotCanvas::setOuterGeometry(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    setGeometry(left, top, width, height);
    // Example: border 2 and outer 404 × 304 give a 400 × 300 image.
    int iw = std::max(width - 2 * border_, 0), ih = std::max(height - 2 * border_, 0);
    if (iw == image_.width() && ih == image_.height()) return;
    QImage next(std::max(iw, 1), std::max(ih, 1), QImage::Format_RGB32);
    next.fill(back_);
    // A zero side makes an empty image, and innerWidth and innerHeight then report that zero.
    if (iw == 0 || ih == 0) {
        image_ = QImage(iw, ih, QImage::Format_RGB32);
        blank_ = true;
        return;
    }
    // An image of nothing but the back colour has nothing to carry over.
    if (!blank_) {
        QPainter p(&next);
        // The old image is copied at the top left. Growing keeps the drawing and adds back colour
        // at the right and bottom, and shrinking crops the right and bottom.
        p.drawImage(0, 0, image_);
        p.end();
    }
    image_ = next;
}

void PlotCanvas::setBackColor(QRgb color) {
    // The alpha byte is forced opaque whatever alpha the caller passed.
    back_ = 0xFF000000u | color;
    ++clears_;
    image_.fill(back_);
    blank_ = true;
    update();
}

void PlotCanvas::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QRgb color) {
    rasterLine(image_, x1, y1, x2, y2, color);
    // Any drawn line marks the image as holding drawing, so the next resize carries it over.
    blank_ = false;
    update();
}

void PlotCanvas::drawPolyline(const std::vector<IPoint>& pts, QRgb color) {
    rasterPolyline(image_, pts, color);
    blank_ = false;
    update();
}

QRgb PlotCanvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
    // Alpha is stripped so the result compares with a plain 0xRRGGBB colour; outside the image 0
    // comes back, the same value as black.
    return image_.pixel(x, y) & 0xFFFFFFu;
}

void PlotCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool image = !image_.isNull() && image_.width() > 0 && image_.height() > 0;
    if (border_ > 0) {
        // A sunken border: dark grey and black above and left, light grey and white below.
        // The face is filled only where the picture does not cover it.
        const int w = width(), h = height();
        QRegion face(0, 0, w, h);
        if (image) face -= QRegion(border_, border_, image_.width(), image_.height());
        for (const QRect& r : face) p.fillRect(r, QColor(0xF0, 0xF0, 0xF0));
        p.fillRect(0, 0, w - 1, 1, QColor(0xA0, 0xA0, 0xA0));
        p.fillRect(0, 0, 1, h - 1, QColor(0xA0, 0xA0, 0xA0));
        if (border_ > 1) {
            p.fillRect(1, 1, w - 3, 1, QColor(0x69, 0x69, 0x69));
            p.fillRect(1, 1, 1, h - 3, QColor(0x69, 0x69, 0x69));
        }
    }
    if (image) p.drawImage(border_, border_, image_);
}

QRgb rgbOfColorValue(int64_t value) {
    uint32_t v = static_cast<uint32_t>(value) & 0xFFFFFFu;
    // Settings keep red in the low byte: 255 gives 0xFF0000 and 65280 gives 0x00FF00. Bits above
    // the low 24 are dropped, and the result carries no alpha.
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF) & 0xFFFFFFu;
}

QRgb rgbOfColorText(const std::string& text) {
    return rgbOfColorValue(static_cast<int64_t>(Val(text)));
}

} // namespace tq::views
