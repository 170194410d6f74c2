#pragma once
// Checks of what a view window drew: label widths in the view font, and the pixels of one
// colour on a plot canvas compared with those of the drawing expected.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <functional>
#include <string>

#include "views/common/ViewRoutines.h"

namespace tq::test {

// The width of a caption in the label font of the views, as the windows measure it.
inline std::function<double(const std::string&)> viewLabelWidth() {
    return [](const std::string& s) {
        return QFontMetricsF(views::viewFont(9)).horizontalAdvance(QString::fromStdString(s));
    };
}

// The pixels of `color` in `img` are exactly those that `draw` gives that colour on a black
// image of the same size (the first one that differs fails the test). Returns their number.
inline int expectOnlyPixelsOf(const QImage& img, QRgb color, const std::function<void(QImage&)>& draw) {
    QImage expect(img.size(), QImage::Format_RGB32);
    expect.fill(0xFF000000u);
    draw(expect);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool want = (expect.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
            n += want;
            if (((img.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) != want) {
                ADD_FAILURE() << "pixel " << x << "," << y << (want ? " lacks" : " has") << " the colour";
                return n;
            }
        }
    return n;
}

} // namespace tq::test
