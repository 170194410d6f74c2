#include "views/spectrum/ToolViews.h"

#include <algorithm>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "views/common/ViewRoutines.h"
#include "views/oscope/frmTime.h"
#include "views/spectrum/frmFFT_A.h"

namespace tq::spectrum {

void PlaceOverSpectrum(QWidget* dialog) {
    frmFFT_A* w = spectrumWindow();
    views::PlaceOverPlot(dialog, w ? w->picFFT() : nullptr);
}

void RedrawSpectrumAndOscope() {
    if (frmFFT_A* w = spectrumWindow()) w->Draw_s();
    if (cs().ws.OsOpen == kTrue)
        if (oscope::frmTime* t = oscope::oscopeWindow()) t->Draw();
}

void FollowProcessedRange() {
    auto& c = cs();
    // Never below 1 dB: a range of 0 is one that the Options refuse, and it would be saved.
    c.st.PlotRange = static_cast<int32_t>(std::clamp(1.0 - Fix(c.sp.FloordB), 1.0, 2147483647.0));
    if (frmFFT_A* w = spectrumWindow()) {
        w->DrawGrid();
        w->Draw_s();
        // The level line keeps its level on the new range.
        if (c.ws.LevelOn == kTrue) w->VisaDb();
    }
}

} // namespace tq::spectrum
