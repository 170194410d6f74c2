/*
 * Keeps an ordered list of line and circle shapes on a transparent layer over a plot. The add
 * methods append a hidden shape and hand back its index. The setters change one field by that
 * index and schedule a repaint, and paintEvent draws the visible shapes.
 */
#include "views/common/OverlayShapes.h"

#include <QPainter>

#include "views/common/PlotCanvas.h"

namespace tq::views {

OverlayShapes::OverlayShapes(PlotCanvas* plot) : PlotLayer(plot) {}

int OverlayShapes::add(Shape s) {
    shapes_.push_back(s);
    // Shapes are only appended, so an index stays valid for the layer's life; at() does not check
    // it, so callers pass only indexes that add returned.
    return static_cast<int>(shapes_.size()) - 1;
}

int OverlayShapes::addLine(QRgb color, bool dotted) {
    Shape s;
    s.color = color;
    s.dotted = dotted;
    return add(s);
}

int OverlayShapes::addCircle(QRgb color) {
    Shape s;
    s.circle = true;
    s.color = color;
    return add(s);
}

void OverlayShapes::setLine(int i, QLine line) {
    at(i).line = line;
    update();
}

void OverlayShapes::setBox(int i, QRect box) {
    at(i).box = box;
    update();
}

void OverlayShapes::setColor(int i, QRgb color) {
    at(i).color = color;
    update();
}

void OverlayShapes::setShapeVisible(int i, bool on) {
    at(i).shown = on;
    update();
}

void OverlayShapes::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    // Shapes are drawn in the order added, so a later one covers an earlier one. A circle uses
    // only its box and a line only its line, and with no brush a circle stays an outline.
    for (const Shape& s : shapes_) {
        if (!s.shown) continue;
        p.setPen(QPen(QColor::fromRgb(s.color), 1, s.dotted ? Qt::DotLine : Qt::SolidLine));
        if (s.circle) p.drawEllipse(s.box);
        else p.drawLine(s.line);
    }
}

} // namespace tq::views
