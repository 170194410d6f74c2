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
    hooks().ScrallBScan = [] {
        if (WaterfallWindow* w = openWaterfall()) w->ScrallBScan();
    };
}

void ReDrawWaterfall() {
    const auto& c = cs();
    if (c.st.BscanShow == WaterfallKind::Frequency && c.ws.BscanOpen == kTrue) {
        if (frmBscan* w = freqWaterfall()) w->ReDrawBscan();
    } else if (c.st.BscanShow == WaterfallKind::Time && c.ws.BscanTimeOpen == kTrue) {
        if (frmBscan_Time* w = timeWaterfall()) w->ReDrawBscan();
    }
}

} // namespace tq::waterfall
