#include "views/spectrum/ToolViews.h"

#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::spectrum {

void PlaceOverSpectrum(QWidget* dialog) {
    frmFFT_A* w = spectrumWindow();
    views::PlaceOverPlot(dialog, w ? w->picFFT() : nullptr);
}

} // namespace tq::spectrum
