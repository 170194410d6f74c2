#include "views/common/PlotLayer.h"

#include <QEvent>
#include <algorithm>

#include "views/common/PlotCanvas.h"

namespace tq::views {

PlotLayer::PlotLayer(PlotCanvas* plot) : QWidget(plot), plot_(plot) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    plot->installEventFilter(this);
    follow();
    show();
}

// The drawing area as the plot's own size gives it: the plot's resize is seen before its image
// takes the new size, so the image would still tell the size before.
void PlotLayer::follow() {
    const int b = plot_->border();
    setGeometry(b, b, std::max(plot_->width() - 2 * b, 0), std::max(plot_->height() - 2 * b, 0));
}

bool PlotLayer::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == plot_ && ev->type() == QEvent::Resize) follow();
    return QWidget::eventFilter(obj, ev);
}

} // namespace tq::views
