#pragma once
// Lines and circles in colours of their own over a plot (a level line, marker crosses and
// selection circles): a layer above the plot's image, never pixels of it, so redrawing the
// plot leaves them alone and showing them leaves the curve alone. Coordinates are those of
// the plot's image.
#include <QLine>
#include <QRect>
#include "views/common/PlotLayer.h"
#include <vector>

namespace tq::views {

class OverlayShapes : public PlotLayer {
    Q_OBJECT
public:
    explicit OverlayShapes(PlotCanvas* plot);

    // A hidden line (or, with `circle`, the outline of the ellipse in a box); its index.
    int addLine(QRgb color, bool dotted = false);
    int addCircle(QRgb color);

    void setLine(int i, QLine line);
    void setBox(int i, QRect box);
    void setColor(int i, QRgb color);
    void setShapeVisible(int i, bool on);

    QLine line(int i) const { return at(i).line; }
    QRect box(int i) const { return at(i).box; }
    QRgb color(int i) const { return at(i).color; }
    bool shapeVisible(int i) const { return at(i).shown; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Shape {
        bool circle = false;
        QLine line;
        QRect box;
        QRgb color = 0;
        bool dotted = false;
        bool shown = false;
    };
    const Shape& at(int i) const { return shapes_[static_cast<size_t>(i)]; }
    Shape& at(int i) { return shapes_[static_cast<size_t>(i)]; }
    int add(Shape s);

    std::vector<Shape> shapes_;
};

} // namespace tq::views
