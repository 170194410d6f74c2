// The O-scope window's reference curves: the shown slots laid over the unzoomed trace window
// for the present time span and vertical scale, drawn by Draw over the trace.
#include "core/CommonSettings.h"
#include "import/ReaderToolkit.h"
#include "platform/Ui.h"
#include "views/oscope/OscopeRefCurves.h"
#include "views/oscope/frmTime.h"

namespace tq::oscope {

bool frmTime::buildRefs() {
    auto& c = cs();
    for (int s = 1; s <= 2; ++s) {
        Flag& on = s == 1 ? c.ws.Osc1On : c.ws.Osc2On;
        if (on != kTrue) continue;
        const float scale =
            RefScale(c.ds.VertRange, c.ds.FullScale, s == 1 ? c.ws.Osc1FullScale : c.ws.Osc2FullScale,
                     c.st.ShowVertical, c.ws.VoltRange, c.st.Reference, c.ws.BitsRange);
        OscRefCurve r = OscRefPoints(s == 1 ? c.ws.Osc1Data : c.ws.Osc2Data, s == 1 ? c.ws.Osc1Samples : c.ws.Osc2Samples,
                                     s == 1 ? c.ws.Osc1TimeSpan : c.ws.Osc2TimeSpan, c.ws.TimeSpan, c.ds.Sp_Samples,
                                     layout_.GraphW, layout_.GraphH, layout_.MidY, scale);
        if (r.tooShort) {
            platform::MsgBox("Reference file does not exist or is invalid", import::kMsgTitle,
                             platform::MsgIcon::Information);
            on = kFalse;
            return false;
        }
        RefPts(s) = std::move(r.pts);
        if (r.cut) return false;
    }
    return true;
}

void frmTime::CreateRef() {
    if (buildRefs() && cs().ws.OscRefOn == kTrue) Draw();
}

} // namespace tq::oscope
