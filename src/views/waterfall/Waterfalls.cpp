/*
 * Finds the open waterfall from the shared settings: BscanShow picks the kind, and BscanOpen or
 * BscanTimeOpen says whether that kind's window is open. The show and swap commands go to each
 * kind's own show function.
 */
#include "views/waterfall/Waterfalls.h"

#include "core/CommonSettings.h"
#include "views/waterfall/FrequencyWaterfallWindow.h"
#include "views/waterfall/TimeWaterfallWindow.h"

namespace tq::waterfall {

WaterfallWindow* openWaterfall() {
    const auto& c = cs();
    if (c.st.BscanShow == WaterfallKind::Frequency && c.ws.BscanOpen == kTrue) return freqWaterfall();
    if (c.st.BscanShow == WaterfallKind::Time && c.ws.BscanTimeOpen == kTrue) return timeWaterfall();
    return nullptr;
}

void ShowWaterfall() {
    switch (cs().st.BscanShow) {
    case WaterfallKind::Frequency: ShowBscan(); break;
    case WaterfallKind::Time: ShowBscanTime(); break;
    }
}

bool SwapWaterfall(WaterfallKind from) {
    const auto& ws = cs().ws;
    const bool freq = from == WaterfallKind::Frequency;
    WaterfallWindow* old = nullptr;
    if (freq && ws.BscanOpen == kTrue) old = freqWaterfall();
    if (!freq && ws.BscanTimeOpen == kTrue) old = timeWaterfall();
    if (!old) return false;
    // The placement is read before closing, because closing drops the one-window pointer.
    const views::ViewWindow::Placement place = old->placement();
    // Its closing clears its open flag and lets go of the one-window pointer.
    old->closeWindow();
    // If the flag is still set, the old window stayed open, and no second waterfall opens.
    if ((freq ? ws.BscanOpen : ws.BscanTimeOpen) == kTrue) return false;
    if (freq) ShowBscanTime();
    else ShowBscan();
    // The cast gives both branches of the conditional one pointer type.
    WaterfallWindow* now = freq ? static_cast<WaterfallWindow*>(timeWaterfall()) : freqWaterfall();
    // Null when the show call left no window open.
    if (!now) return false;
    now->setPlacement(place);
    return true;
}

} // namespace tq::waterfall
