#include "mainwin/ViewCommands.h"

#include "core/CommonSettings.h"
#include "mainwin/MainWindow.h"
#include "views/common/PlotCanvas.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq {

namespace {

ColorPicker& picker() {
    static ColorPicker p;
    return p;
}

enum class Part { Line, Back, Grid };

const char* captionOf(Part p) {
    switch (p) {
    case Part::Line: return "Line Color";
    case Part::Back: return "Background Color";
    case Part::Grid: return "Grid Color";
    }
    return "";
}

std::string& settingOf(View v, Part p) {
    auto& st = cs().st;
    switch (v) {
    case View::Oscope: return p == Part::Line ? st.Time_LineColor : p == Part::Back ? st.Time_BackColor : st.Time_GridColor;
    case View::Phase: return p == Part::Line ? st.F_LineColor : p == Part::Back ? st.F_BackColor : st.F_GridColor;
    default: return p == Part::Line ? st.FFT_LineColor : p == Part::Back ? st.FFT_BackColor : st.FFT_GridColor;
    }
}

// The O-scope after any of its colours changed: the grid for a back or grid colour, the trace,
// and the cursors in the new inverse colour.
void redrawOscope(Part p) {
    oscope::frmTime* t = oscope::oscopeWindow();
    if (!t) return;
    if (p != Part::Line) t->GridLines();
    t->Draw();
    if (cs().ws.CursorOn == kTrue) t->Invert();
}

// The redraw of a colour command. `button`: the Spectrum and Phase toolbars redraw more than the
// View menu does.
void redraw(View v, Part p, bool button) {
    if (v == View::Oscope) {
        redrawOscope(p);
    } else if (v == View::Spectrum) {
        spectrum::frmFFT_A* s = spectrum::spectrumWindow();
        if (!s) return;
        if (p != Part::Line) s->DrawGrid();
        if (button && p != Part::Line) s->FromSettings();
        else s->Draw_s();
    } else if (v == View::Phase) {
        phase::frmFasa* f = phase::phaseWindow();
        if (!f) return;
        if (p == Part::Back) {
            if (button) f->picF()->setBackColor(views::rgbOfColorText(cs().st.F_BackColor));
            f->DrawGrid();
        }
        f->Draw_s();
    }
}

// Shows the picker; a chosen colour becomes the setting of `v` and the window is redrawn.
void colourCommand(View v, Part p, bool button) {
    if (!picker()) return;
    const std::string chosen = picker()(captionOf(p));
    if (chosen.empty()) return;
    if (v != View::Oscope && v != View::Spectrum && v != View::Phase) return;   // waterfalls: not stored
    settingOf(v, p) = chosen;
    redraw(v, p, button);
}

struct ColourButton {
    Button button;
    View view;
    Part part;
};
constexpr ColourButton kColourButtons[] = {
    {Button::FFT_LineColor, View::Spectrum, Part::Line}, {Button::FFT_BackColor, View::Spectrum, Part::Back},
    {Button::FFT_GridColor, View::Spectrum, Part::Grid}, {Button::LC_O, View::Oscope, Part::Line},
    {Button::BC_O, View::Oscope, Part::Back},            {Button::GC_O, View::Oscope, Part::Grid},
    {Button::LC_P, View::Phase, Part::Line},             {Button::BC_P, View::Phase, Part::Back},
    {Button::GC_P, View::Phase, Part::Grid},
};

} // namespace

void setColorPicker(ColorPicker p) { picker() = std::move(p); }
bool hasColorPicker() { return static_cast<bool>(picker()); }

void installViewCommands(MainWindow& w) {
    // The View menu's colours go to the window in front.
    w.onCommand(Menu::mnuLC, [] { colourCommand(cs().ws.ActiveView, Part::Line, false); });
    w.onCommand(Menu::mnuBC, [] { colourCommand(cs().ws.ActiveView, Part::Back, false); });
    w.onCommand(Menu::mnuGC, [] { colourCommand(cs().ws.ActiveView, Part::Grid, false); });
    // A toolbar's colour buttons go to their own window, whatever window is in front.
    for (const ColourButton& b : kColourButtons)
        w.onCommand(b.button, [b] { colourCommand(b.view, b.part, true); });

    // Grid switches, by the state the click left. The settings change in memory only.
    w.onCommand(Button::SG_O, [&w] {
        const bool on = w.tbPressed(Button::SG_O);
        oscope::frmTime* t = oscope::oscopeWindow();
        if (!on && t) t->picGraph()->setBackColor(views::rgbOfColorText(cs().st.Time_BackColor));
        cs().st.ShowGrid = on ? 1 : 0;
        if (!t) return;
        if (on) t->GridLines();
        t->Draw();
    });
    w.onCommand(Button::SG_P, [&w] {
        const bool on = w.tbPressed(Button::SG_P);
        cs().st.F_ShowGrid = on ? 1 : 0;
        phase::frmFasa* f = phase::phaseWindow();
        if (!f) return;
        if (on) f->DrawGrid();
        f->Draw_s();
    });
}

} // namespace tq
