#include "views/common/OverPlot.h"

#include <QMdiSubWindow>
#include <QWidget>
#include <cstdint>

#include "core/CommonSettings.h"
#include "platform/Ui.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/frmFFT_A.h"

namespace tq::views {

namespace {
constexpr int kTw = 15;   // twips per pixel

// The plot and the outer window (its MDI frame when it has one) of an open view.
std::optional<PlotPlace> placeOf(QWidget* window, QWidget* plot) {
    if (!window || !plot) return std::nullopt;
    QWidget* outer = window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) outer = sub;
    const QPoint at = plot->mapTo(outer, QPoint(0, 0));
    return PlotPlace{outer->x() * kTw, outer->y() * kTw, at.x(), at.y(), plot->width()};
}
} // namespace

TwipsPoint OverPlot(const PlotPlace& p, int width, int formTopOffset) {
    const int64_t left = int64_t(p.winLeft) + int64_t(kTw) * (int64_t(p.plotLeft) + p.plotWidth) - width + 100;
    const int64_t top = int64_t(p.winTop) + formTopOffset + int64_t(kTw) * p.plotTop + 100;
    return {left < 0 ? 20 : static_cast<int>(left), static_cast<int>(top)};
}

std::optional<PlotPlace> plotPlaceOf(View v) {
    const auto& w = cs().ws;
    switch (v) {
    case View::Spectrum:
        if (!w.SpOpen) return std::nullopt;
        if (auto* s = spectrum::spectrumWindow()) return placeOf(s, s->picFFT());
        return std::nullopt;
    case View::Oscope:
        if (!w.OsOpen) return std::nullopt;
        if (auto* o = oscope::oscopeWindow()) return placeOf(o, o->picGraph());
        return std::nullopt;
    case View::Phase:
        if (!w.PhOpen) return std::nullopt;
        if (auto* p = phase::phaseWindow()) return placeOf(p, p->picF());
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<QPoint> OverPlotOnScreen(View v, int widthTw, const QWidget* main) {
    if (!main) return std::nullopt;
    const std::optional<PlotPlace> place = plotPlaceOf(v);
    if (!place) return std::nullopt;
    const TwipsPoint p = OverPlot(*place, widthTw, cs().ws.FormTopOffset);
    return main->frameGeometry().topLeft() + QPoint(p.left / kTw, p.top / kTw);
}

std::string PickSwatch(platform::ColorPickRequest r, const QWidget* main, std::string& remembered,
                       std::string& chosen) {
    r.remembered = remembered;
    if (const std::optional<QPoint> at = OverPlotOnScreen(cs().ws.ActiveView, r.width, main)) {
        r.placed = true;
        r.left = at->x();
        r.top = at->y();
    }
    const platform::ColorPickResult res = platform::ui().colorPicker(r);
    remembered = res.remembered;
    chosen = res.ok ? res.remembered : std::string();
    return chosen;
}

} // namespace tq::views
