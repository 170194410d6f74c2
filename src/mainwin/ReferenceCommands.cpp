#include "mainwin/ReferenceCommands.h"

#include <QMdiSubWindow>
#include <functional>
#include <optional>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "mainwin/ImportRoad.h"
#include "mainwin/MainWindow.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"
#include "references/RefDialogs.h"
#include "references/RefStore.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq {

namespace {

Menu menuOf(View v) {
    switch (v) {
    case View::Oscope: return Menu::mnuRefO;
    case View::Phase: return Menu::mnuRefPh;
    default: return Menu::mnuRef;
    }
}

// A call of the window while it is open.
template <class W, class F>
std::function<void()> onWindow(W* (*window)(), F f) {
    return [window, f] {
        if (W* w = window()) f(*w);
    };
}

// An Edit > Reference toggle: unchecked, it shows its dialog and checks the entry; checked, it
// hides the slots of its view, redraws the view and unchecks the entry.
void toggle(MainWindow& w, Menu m, std::function<void()> show, std::function<void()> hide) {
    w.onCommand(m, [&w, m, show, hide] {
        const bool on = !w.menuChecked(m);
        (on ? show : hide)();
        w.setMenuChecked(m, on);
    });
}

} // namespace

void installReferenceCommands(MainWindow& w) {
    refs::RefViewCalls& v = refs::refViews();
    using spectrum::frmFFT_A;
    using oscope::frmTime;
    using phase::frmFasa;
    v = refs::RefViewCalls{};
    v.FromSettings = onWindow(spectrum::spectrumWindow, [](frmFFT_A& s) { s.FromSettings(); });
    v.Draw_ref = onWindow(spectrum::spectrumWindow, [](frmFFT_A& s) { s.Draw_ref(); });
    v.Draw_refspan_nu = onWindow(spectrum::spectrumWindow, [](frmFFT_A& s) { s.Draw_refspan_nu(); });
    v.Draw_s = onWindow(spectrum::spectrumWindow, [](frmFFT_A& s) { s.Draw_s(); });
    v.Time_CreateRef = onWindow(oscope::oscopeWindow, [](frmTime& o) { o.CreateRef(); });
    v.Time_GridLines = onWindow(oscope::oscopeWindow, [](frmTime& o) { o.GridLines(); });
    v.Time_Draw = onWindow(oscope::oscopeWindow, [](frmTime& o) { o.Draw(); });
    v.Fasa_CreateRef = onWindow(phase::phaseWindow, [](frmFasa& p) { p.CreateRef(); });
    v.Fasa_DrawGrid = onWindow(phase::phaseWindow, [](frmFasa& p) { p.DrawGrid(); });
    v.Fasa_Draw_s = onWindow(phase::phaseWindow, [](frmFasa& p) { p.Draw_s(); });
    w.keepAnswer(notices().SpectrumScalesChanged.answer([] { refs::ReferenseAktivate(); }));

    // The toggles of the Edit > Reference menu.
    toggle(w, Menu::mnuRef, [&w] { refs::ShowRefSpectrum(&w); }, [] {
        auto& sp = cs().sp;
        sp.Ref2On = sp.Ref1On = sp.RefOn = kFalse;
        if (cs().ws.SpOpen != kFalse)
            if (spectrum::frmFFT_A* s = spectrum::spectrumWindow()) {
                s->DrawGrid();
                s->Draw_s();
            }
    });
    toggle(w, Menu::mnuRefO, [&w] { refs::ShowRefOscope(&w); }, [] {
        auto& ws = cs().ws;
        ws.Osc1On = ws.Osc2On = ws.OscRefOn = kFalse;
        if (frmTime* o = oscope::oscopeWindow()) {
            o->GridLines();
            o->Draw();
        }
    });
    toggle(w, Menu::mnuRefPh, [&w] { refs::ShowRefPhase(&w); }, [] {
        auto& ws = cs().ws;
        ws.Ph2On = ws.Ph1On = ws.PhRefOn = kFalse;
        if (frmFasa* p = phase::phaseWindow()) {
            p->DrawGrid();
            p->Draw_s();
        }
    });

    // The toolbar's Reference buttons open the dialogs and leave the check marks alone; the
    // Spectrum's refuses while the band filter is on.
    w.onCommand(Button::Reference, [&w] {
        if (cs().sp.BoxFilterOn != kFalse) {
            platform::MsgBox("Illegal operation with aktive filters.", platform::kMsgTitle,
                             platform::MsgIcon::Information);
            return;
        }
        refs::ShowRefSpectrum(&w);
    });
    w.onCommand(Button::Reference_O, [&w] { refs::ShowRefOscope(&w); });
    w.onCommand(Button::Ref_P, [&w] { refs::ShowRefPhase(&w); });

    w.keepAnswer(notices().ReferencesShown.answer([&w](View view, bool anyShown) {
        w.setMenuChecked(menuOf(view), anyShown);
    }));
    w.keepAnswer(notices().BandFilterOff.answer([&w] {
        w.setMenuChecked(Menu::mnuBCF, false);
        w.raiseTb(Button::FFTFilter);
    }));
}

} // namespace tq
