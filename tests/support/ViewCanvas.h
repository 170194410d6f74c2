#pragma once
// Checks of what a view window drew: label widths in the view font, and the pixels of one
// colour on a plot canvas compared with those of the drawing expected.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "views/common/LabelFit.h"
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

// No two shown labels of an axis (each `height` high) crowd each other: they neither overlap
// nor stand less than `gap` pixels apart side by side; nor does any crowd an obstacle. Returns
// the number shown.
template <class Labels>
int expectNotCrowded(const Labels& labels, double height, double gap, const std::vector<views::TextBox>& obstacles = {}) {
    std::vector<views::TextBox> boxes;
    std::vector<std::string> texts;
    for (const auto& a : labels)
        if (a.shown) {
            boxes.push_back({a.left, a.top, a.width, height});
            texts.push_back(a.text);
        }
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (const views::TextBox& o : obstacles) EXPECT_FALSE(views::Crowded(boxes[i], o)) << texts[i] << " on an obstacle";
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(views::Crowded(boxes[i], boxes[j], gap)) << texts[i] << " and " << texts[j];
    }
    return static_cast<int>(boxes.size());
}

} // namespace tq::test

namespace tq::test {

// What a plot shows on screen: its drawing area with every layer over it (crosshairs, level
// line, marker crosses), as the widget paints it.
inline QImage shownDrawingArea(QWidget* plot, int border) {
    const QImage all = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return all.copy(border, border, plot->width() - 2 * border, plot->height() - 2 * border);
}

// The last pixel of row y (or column x) whose colour on screen differs from the plot's image:
// where a line over the plot visibly ends. -1 when none does.
inline int lastChangedInRow(const QImage& shown, const QImage& image, int y) {
    int last = -1;
    for (int x = 0; x < std::min(shown.width(), image.width()); ++x)
        if ((shown.pixel(x, y) & 0xFFFFFF) != (image.pixel(x, y) & 0xFFFFFF)) last = x;
    return last;
}
inline int lastChangedInColumn(const QImage& shown, const QImage& image, int x) {
    int last = -1;
    for (int y = 0; y < std::min(shown.height(), image.height()); ++y)
        if ((shown.pixel(x, y) & 0xFFFFFF) != (image.pixel(x, y) & 0xFFFFFF)) last = y;
    return last;
}

} // namespace tq::test
