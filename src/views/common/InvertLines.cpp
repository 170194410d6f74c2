#include "views/common/InvertLines.h"

#include <QEvent>
#include <QPainter>

#include "views/common/PlotCanvas.h"

namespace tq::views {

InvertLines::InvertLines(PlotCanvas* plot, int count, bool dotted)
    : QWidget(plot), plot_(plot), lines_(static_cast<size_t>(count)), dotted_(dotted) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    plot->installEventFilter(this);
    follow();
    show();
}

void InvertLines::follow() {
    const int b = plot_->border();
    setGeometry(b, b, plot_->innerWidth(), plot_->innerHeight());
}

bool InvertLines::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == plot_ && ev->type() == QEvent::Resize) follow();
    return QWidget::eventFilter(obj, ev);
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
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1, dotted_ ? Qt::DotLine : Qt::SolidLine));
    for (const Item& it : lines_)
        if (it.shown) p.drawLine(it.line);
}

} // namespace tq::views
