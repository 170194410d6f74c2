#include "views/common/PlotLayer.h"

#include <QEvent>

#include "views/common/PlotCanvas.h"

namespace tq::views {

PlotLayer::PlotLayer(PlotCanvas* plot) : QWidget(plot), plot_(plot) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    plot->installEventFilter(this);
    follow();
    show();
}

void PlotLayer::follow() {
    const int b = plot_->border();
    setGeometry(b, b, plot_->innerWidth(), plot_->innerHeight());
}

bool PlotLayer::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == plot_ && ev->type() == QEvent::Resize) follow();
    return QWidget::eventFilter(obj, ev);
}

} // namespace tq::views
