/*
 * Keeps the MDI area and one window per view code in function-local statics. The QPointer slots
 * read null once their window is destroyed.
 */
#include "views/common/ViewHost.h"

#include <QMdiArea>
#include <QPointer>
#include <array>

#include "views/common/ViewWindow.h"

namespace tq::views {

namespace {
QPointer<QMdiArea>& host() {
    static QPointer<QMdiArea> h;
    return h;
}

// One slot per code from None up to TimeWaterfall; known() turns away codes outside the table.
constexpr size_t kViews = static_cast<size_t>(View::TimeWaterfall) + 1;
std::array<QPointer<ViewWindow>, kViews>& views() {
    static std::array<QPointer<ViewWindow>, kViews> v;
    return v;
}
size_t slotOf(View v) { return static_cast<size_t>(v); }
bool known(View v) { return v >= View::None && slotOf(v) < kViews; }
} // namespace

ViewWindow* openView(View v) { return known(v) ? views()[slotOf(v)].data() : nullptr; }

void registerView(View v, ViewWindow* w) {
    if (known(v)) views()[slotOf(v)] = w;
}

QMdiArea* viewHost() { return host().data(); }
void setViewHost(QMdiArea* area) { host() = area; }

QWidget* toolOwner() {
    QMdiArea* h = viewHost();
    return h ? h->window() : nullptr;
}

} // namespace tq::views
