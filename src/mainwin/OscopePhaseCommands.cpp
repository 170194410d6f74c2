#include "mainwin/OscopePhaseCommands.h"

#include <QImage>
#include <QString>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "engine/TraceStep.h"
#include "mainwin/MainWindow.h"
#include "mainwin/ToolbarIcons.h"
#include "platform/ProgramFolder.h"
#include "views/oscope/VerticalScaleDialog.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseWindow.h"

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

// A zoom icon of the program folder's ico folder; the toolbar's glyph of the command when the
// file is missing (the zoom does not depend on it).
QImage zoomIcon(const char* file, const char* tag) {
    QImage img(QString::fromStdString(platform::inProgramFolder(std::string("ico/") + file)));
    if (img.isNull()) img = toolbarGlyph(QString::fromLatin1(tag), 16);
    return img;
}

void zoomChecks(MainWindow& w, Menu checked) {
    for (Menu m : {Menu::mnuZoomIn, Menu::mnuZoomOut, Menu::mnuNoZoom}) w.setMenuChecked(m, m == checked);
}

// View > Zoom In: zoom mode, in which a band dragged with the right button zooms.
void zoomIn(MainWindow& w) {
    oscope::frmTime* t = oscope::oscopeWindow();
    if (!t) return;
    t->ZoomIn();
    t->zoom().ShowZoomIcon(zoomIcon("zoom_plus.ico", "ZoomIn"));
    zoomChecks(w, Menu::mnuZoomIn);
    w.setMenuEnabled(Menu::mnuZoomOut, true);
}

// View > Zoom Out: one zoom back, in zoom mode only.
void zoomOut(MainWindow& w) {
    oscope::frmTime* t = oscope::oscopeWindow();
    if (cs().ws.TimeZoom != kTrue || !t) return;
    t->zoom().ShowZoomIcon(zoomIcon("zoom_minus.ico", "ZoomOut"));
    zoomChecks(w, Menu::mnuZoomOut);
    t->ZoomBack();
}

// Tools > Flip on or off: the trace drawn upside down, the cursors back at their start places.
void setFlipped(MainWindow& w, bool on) {
    auto& ws = cs().ws;
    ws.Flipped = on ? kTrue : kFalse;
    w.setMenuChecked(Menu::mnuFlip, on);
    w.setTbPressed(Button::Flip, on);
    w.setStatusPanel(StatusPanel::Waveform, on ? QStringLiteral("Waveform flipped.") : QString());
    DisplayChanged(View::Oscope, DisplayFlip);
}

} // namespace

void installOscopePhaseCommands(MainWindow& w) {
    w.onCommand(Menu::mnuTime, [] { oscope::ShowOscope(); });
    w.onCommand(Menu::mnuPhase, [] { phase::ShowPhase(); });

    for (const Readout& r : kReadouts) {
        // The menu entry switches by its check mark, the button by the state its click left.
        w.onCommand(r.menu, [&w, &r] { switchReadout(w, r, !w.menuChecked(r.menu)); });
        w.onCommand(r.button, [&w, &r] { switchReadout(w, r, w.tbPressed(r.button)); });
    }

    // Zoom: the buttons Zoom In and Zoom Out repeat their menu entries.
    w.onCommand(Menu::mnuZoomIn, [&w] { zoomIn(w); });
    w.onCommand(Menu::mnuZoomOut, [&w] { zoomOut(w); });
    w.onCommand(Menu::mnuNoZoom, [&w] {
        if (oscope::frmTime* t = oscope::oscopeWindow()) t->NoZoom();
        w.setMenuChecked(Menu::mnuNoZoom, true);
    });
    w.onCommand(Button::NoZoom, [&w] {
        if (oscope::frmTime* t = oscope::oscopeWindow()) t->NoZoom();
        zoomChecks(w, Menu::mnuNoZoom);
        w.setMenuEnabled(Menu::mnuZoomOut, false);
    });

    // Edit > Cursor and its button: the two measurement cursors on or off.
    w.onCommand(Menu::mnuCur, [&w] {
        auto& ws = cs().ws;
        const bool on = ws.CursorOn != kTrue;
        ws.CursorOn = on ? kTrue : kFalse;
        w.setTbPressed(Button::Cursor, on);
        w.setMenuChecked(Menu::mnuCur, on);
        if (oscope::frmTime* t = oscope::oscopeWindow()) t->cursors().Kursor();
    });

    // The player's First, Rew, Fwd and End switch the cursors off as Edit > Cursor does; Pause
    // leaves them on.
    w.keepAnswer(notices().PlayerActs.answer([&w](PlayerAct a) {
        if (a == PlayerAct::Pause || a == PlayerAct::Stopped) return;
        auto& ws = cs().ws;
        if (ws.OsOpen != kTrue || ws.CursorOn != kTrue) return;
        if (w.runCommand(Menu::mnuCur) && ws.CursorOn != kTrue) return;
        ws.CursorOn = kFalse;
        w.raiseTb(Button::Cursor);
        w.setMenuChecked(Menu::mnuCur, false);
    }));

    // Tools > Flip switches by the flag, its button by the state its click left.
    w.onCommand(Menu::mnuFlip, [&w] { setFlipped(w, cs().ws.Flipped == kFalse); });
    w.onCommand(Button::Flip, [&w] { setFlipped(w, w.tbPressed(Button::Flip)); });

    // View > Vertical Zoom and its button: the vertical scale dialog.
    w.onCommand(Menu::mnuVertZoom, [&w] { oscope::ShowVertScale(&w, oscope::oscopeWindow()); });
}

} // namespace tq
