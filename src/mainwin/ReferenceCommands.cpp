#include "mainwin/ReferenceCommands.h"

#include <functional>
#include <optional>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "engine/TraceStep.h"
#include "mainwin/ImportRoad.h"
#include "mainwin/MainWindow.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"
#include "references/RefDialogs.h"
#include "references/RefStore.h"

namespace tq {

namespace {

Menu menuOf(View v) {
    switch (v) {
    case View::Oscope: return Menu::mnuRefO;
    case View::Phase: return Menu::mnuRefPh;
    default: return Menu::mnuRef;
    }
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
    w.keepAnswer(notices().SpectrumScalesChanged.answer([] { refs::ReferenseAktivate(); }));

    // The toggles of the Edit > Reference menu.
    toggle(w, Menu::mnuRef, [&w] { refs::ShowRefSpectrum(&w); }, [] {
        auto& sp = cs().sp;
        sp.Ref2On = sp.Ref1On = sp.RefOn = kFalse;
        if (cs().ws.SpOpen != kFalse) ReferencesChanged(View::Spectrum, RefHidden);
    });
    toggle(w, Menu::mnuRefO, [&w] { refs::ShowRefOscope(&w); }, [] {
        auto& ws = cs().ws;
        ws.Osc1On = ws.Osc2On = ws.OscRefOn = kFalse;
        ReferencesChanged(View::Oscope, RefHidden);
    });
    toggle(w, Menu::mnuRefPh, [&w] { refs::ShowRefPhase(&w); }, [] {
        auto& ws = cs().ws;
        ws.Ph2On = ws.Ph1On = ws.PhRefOn = kFalse;
        ReferencesChanged(View::Phase, RefHidden);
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
