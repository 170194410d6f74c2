#include "views/common/ViewHost.h"

#include <QMdiArea>
#include <QPointer>

namespace tq::views {

namespace {
QPointer<QMdiArea>& host() {
    static QPointer<QMdiArea> h;
    return h;
}
} // namespace

QMdiArea* viewHost() { return host().data(); }
void setViewHost(QMdiArea* area) { host() = area; }

QWidget* toolOwner() {
    QMdiArea* h = viewHost();
    return h ? h->window() : nullptr;
}

} // namespace tq::views
