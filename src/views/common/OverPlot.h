#pragma once
// Where a dialog or tool window opens over the plot of a view window: its right edge 100 twips
// right of the plot's right edge (at 20 when that would put it left of the main window's
// corner), its top 100 twips below the plot's top, lowered by FormTopOffset, which stands for
// the main window's caption, menu bar and toolbar. The reference dialogs, the colour pickers
// and the Options dialog place themselves so.
#include <QPoint>
#include <optional>
#include <string>

#include "core/Codes.h"

class QWidget;

namespace tq::platform {
struct ColorPickRequest;
}

namespace tq::views {

// Where a view's plot lies: the view window's corner in twips from the client area's corner,
// and the plot's corner and width in pixels of the view window.
struct PlotPlace {
    int winLeft = 0, winTop = 0;                    // twips
    int plotLeft = 0, plotTop = 0, plotWidth = 0;   // pixels
};
struct TwipsPoint {
    int left = 0, top = 0;
};
// Where a dialog `width` twips wide opens over the plot, in twips from the main window's corner.
TwipsPoint OverPlot(const PlotPlace& p, int width, int formTopOffset);

// The plot of an open Spectrum (picFFT), O-scope (picGraph) or Phase (picF) window; nothing for
// any other view or a closed one.
std::optional<PlotPlace> plotPlaceOf(View v);

// OverPlot for view v in screen pixels, measured from the corner of `main`; nothing when the
// view is not open or there is no main window.
std::optional<QPoint> OverPlotOnScreen(View v, int widthTw, const QWidget* main);

// Shows a colour picker over the plot of the view in front (ActiveView) while that view is
// open (elsewhere where the system puts it), starting from the colour `remembered` holds.
// Afterwards `remembered` holds the swatch clicked last and `chosen` the colour to use: that
// swatch after OK, "" after Cancel or the close box. Returns `chosen`.
std::string PickSwatch(platform::ColorPickRequest r, const QWidget* main, std::string& remembered,
                       std::string& chosen);

} // namespace tq::views
