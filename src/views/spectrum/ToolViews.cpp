/*
 * Hands a tool dialog to PlaceOverPlot with the Spectrum window's plot, or null without a window.
 */
#include "views/spectrum/ToolViews.h"

#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::spectrum {

void PlaceOverSpectrum(QWidget* dialog, frmFFT_A* view) {
    views::PlaceOverPlot(dialog, view ? view->picFFT() : nullptr);
}

} // namespace tq::spectrum
