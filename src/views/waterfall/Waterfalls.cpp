#include "views/waterfall/Waterfalls.h"

#include "core/CommonSettings.h"
#include "core/WindowHooks.h"
#include "views/waterfall/frmBscan.h"
#include "views/waterfall/frmBscan_Time.h"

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

void installWaterfallHooks() {
    auto& h = hooks();
    h.UnloadBscan = [] {
        if (frmBscan* w = freqWaterfall()) w->closeWindow();
    };
    h.UnloadBscanTime = [] {
        if (frmBscan_Time* w = timeWaterfall()) w->closeWindow();
    };
    h.ReDrawBscan = [] {
        if (frmBscan* w = freqWaterfall()) w->ReDrawBscan();
    };
    h.ReDrawBscanTime = [] {
        if (frmBscan_Time* w = timeWaterfall()) w->ReDrawBscan();
    };
    // A scroll step is about to compute its position: the engine prepares the row that enters
    // at the bottom of the waterfall when the step goes back.
    h.WaterfallTopScan = [](int) {
        if (WaterfallWindow* w = openWaterfall()) w->tellEngineNow();
    };
    h.ScrallBScan = [] {
        if (WaterfallWindow* w = openWaterfall()) w->ScrallBScan();
    };
}

} // namespace tq::waterfall
