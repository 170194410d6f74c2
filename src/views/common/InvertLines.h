#pragma once
// Lines over a plot that invert the pixels beneath them (crosshairs): a layer of their own
// above the plot's image, never pixels of it, so showing or moving them leaves the curve
// alone and a second inversion restores what was there. They live while a mouse button is held
// and never show in a snapshot of the window.
#include <QLine>
#include "views/common/PlotLayer.h"
#include <vector>

namespace tq::views {

class InvertLines : public PlotLayer {
    Q_OBJECT
public:
    // `count` lines over the drawing area of `plot`, all hidden, dotted or solid.
    InvertLines(PlotCanvas* plot, int count, bool dotted = true);

    // End points in the plot's image coordinates.
    void setLine(int i, QLine line);
    QLine line(int i) const { return lines_[static_cast<size_t>(i)].line; }
    void setLineVisible(int i, bool on);
    bool lineVisible(int i) const { return lines_[static_cast<size_t>(i)].shown; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Item {
        QLine line;
        bool shown = false;
    };
    std::vector<Item> lines_;
    bool dotted_;
};

} // namespace tq::views
