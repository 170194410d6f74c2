#include "mainwin/OscopePhaseCommands.h"

#include "core/CommonSettings.h"
#include "mainwin/MainWindow.h"
#include "views/oscope/frmTime.h"
#include "views/phase/frmFasa.h"

namespace tq {

namespace {

// One amplitude readout of the O-scope: its flag, menu entry and toolbar button.
struct Readout {
    Flag WindowState::*flag;
    Menu menu;
    Button button;
};
constexpr Readout kReadouts[] = {{&WindowState::MaxAOn, Menu::mnuMxA, Button::MaxA},
                                 {&WindowState::MinAOn, Menu::mnuMa, Button::MinA},
                                 {&WindowState::PtPOn, Menu::mnuPP, Button::PtP}};

void switchReadout(MainWindow& w, const Readout& r, bool on) {
    auto& ws = cs().ws;
    oscope::frmTime* t = oscope::oscopeWindow();
    if (on) {
        ws.AnalysOn = kTrue;
        ws.*r.flag = kTrue;
        if (t) t->ProzessingAmp();
    } else {
        ws.*r.flag = kFalse;
        if (t) {
            t->ProzessingAmp();
            t->UpdateAnalys();
        }
    }
    w.setTbPressed(r.button, on);
    w.setMenuChecked(r.menu, on);
}

} // namespace

void installOscopePhaseCommands(MainWindow& w) {
    oscope::installOscopeHooks();
    phase::installPhaseHooks();

    w.onCommand(Menu::mnuTime, [] { oscope::ShowOscope(); });
    w.onCommand(Menu::mnuPhase, [] { phase::ShowPhase(); });

    for (const Readout& r : kReadouts) {
        // The menu entry switches by its check mark, the button by the state its click left.
        w.onCommand(r.menu, [&w, &r] { switchReadout(w, r, !w.menuChecked(r.menu)); });
        w.onCommand(r.button, [&w, &r] { switchReadout(w, r, w.tbPressed(r.button)); });
    }
}

} // namespace tq
