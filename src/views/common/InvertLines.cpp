/*
 * A layer of lines above a plot, each with its own end points and visibility flag. Every change
 * repaints the layer, which XOR-draws the visible lines.
 */
#include "views/common/InvertLines.h"

#include <QPainter>

#include "views/common/PlotCanvas.h"
#include "views/common/ViewRoutines.h"

namespace tq::views {

InvertLines::InvertLines(PlotCanvas* plot, int count, bool dotted)
    : PlotLayer(plot), lines_(static_cast<size_t>(count)), dotted_(dotted) {
    MarkTransient(this);   // crosshairs and bands live while a button is held
}

void InvertLines::setLine(int i, QLine line) {
    lines_[static_cast<size_t>(i)].line = line;
    update();
}

void InvertLines::setLineVisible(int i, bool on) {
    lines_[static_cast<size_t>(i)].shown = on;
    update();
}

void InvertLines::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // XOR with white flips every pixel under a line, so drawing the same line twice restores the
    // pixels beneath.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1, dotted_ ? Qt::DotLine : Qt::SolidLine));
    for (const Item& it : lines_)
        if (it.shown) p.drawLine(it.line);
}

} // namespace tq::views
