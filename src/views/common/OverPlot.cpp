/*
 * Finds where a tool window opens over a view's plot. plotPlaceOf checks the view's open flag in
 * the settings and measures its window and plot, OverPlot turns that place into twips, and
 * OverPlotOnScreen converts the result to screen pixels from the main window's frame. PickSwatch
 * uses that point to place a colour picker and carries the remembered and chosen colours across
 * the call.
 */
#include "views/common/OverPlot.h"

#include <QMdiSubWindow>
#include <QWidget>
#include <cstdint>

#include "core/CommonSettings.h"
#include "platform/Ui.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ViewHost.h"
#include "views/common/ViewWindow.h"

namespace tq::views {

namespace {
constexpr int kTw = 15;   // twips per pixel

// The plot and the outer window (its MDI frame when it has one) of an open view.
std::optional<PlotPlace> placeOf(QWidget* window, QWidget* plot) {
    if (!window || !plot) return std::nullopt;
    QWidget* outer = window;
    // When the view sits in an MDI sub-window, the frame's position counts, and the plot is
    // measured from the frame's corner so the frame's caption is included.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) outer = sub;
    const QPoint at = plot->mapTo(outer, QPoint(0, 0));
    // The window's position is scaled to twips; the plot's corner and width stay in pixels.
    return PlotPlace{outer->x() * kTw, outer->y() * kTw, at.x(), at.y(), plot->width()};
}
} // namespace

TwipsPoint OverPlot(const PlotPlace& p, int width, int formTopOffset) {
    // 64-bit sums keep large positions from overflowing int. Example: winLeft 300, plot at 56 and
    // 400 wide, width 4000: 300 + 15 × 456 − 4000 + 100 = 3240.
    const int64_t left = int64_t(p.winLeft) + int64_t(kTw) * (int64_t(p.plotLeft) + p.plotWidth) - width + 100;
    const int64_t top = int64_t(p.winTop) + formTopOffset + int64_t(kTw) * p.plotTop + 100;
    // Only a negative left becomes 20; a left of exactly 0 stays 0.
    return {left < 0 ? 20 : static_cast<int>(left), static_cast<int>(top)};
}

std::optional<PlotPlace> plotPlaceOf(View v) {
    const auto& w = cs().ws;
    // Only these views have a plot that tools open over.
    bool open = false;
    switch (v) {
    case View::Spectrum: open = w.SpOpen != 0; break;
    case View::Oscope: open = w.OsOpen != 0; break;
    case View::Phase: open = w.PhOpen != 0; break;
    default: return std::nullopt;
    }
    // A window is asked for only when the settings mark the view open; openView giving none also
    // yields nothing.
    ViewWindow* window = open ? openView(v) : nullptr;
    if (!window) return std::nullopt;
    return placeOf(window, window->plot());
}

std::optional<QPoint> OverPlotOnScreen(View v, int widthTw, const QWidget* main) {
    if (!main) return std::nullopt;
    const std::optional<PlotPlace> place = plotPlaceOf(v);
    if (!place) return std::nullopt;
    const TwipsPoint p = OverPlot(*place, widthTw, cs().ws.FormTopOffset);
    // Dividing by kTw truncates, so a positive twips value lands on the pixel at or before it.
    return main->frameGeometry().topLeft() + QPoint(p.left / kTw, p.top / kTw);
}

std::string PickSwatch(platform::ColorPickRequest r, const QWidget* main, std::string& remembered,
                       std::string& chosen) {
    r.remembered = remembered;
    // Without a place the request goes out unplaced and the platform picks the spot.
    if (const std::optional<QPoint> at = OverPlotOnScreen(cs().ws.ActiveView, r.width, main)) {
        r.placed = true;
        r.left = at->x();
        r.top = at->y();
    }
    const platform::ColorPickResult res = platform::ui().colorPicker(r);
    // remembered takes the result's colour even after Cancel; only chosen is emptied then.
    remembered = res.remembered;
    chosen = res.ok ? res.remembered : std::string();
    return chosen;
}

} // namespace tq::views
