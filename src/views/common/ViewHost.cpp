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

} // namespace tq::views
