#include "mainwin/ViewCommands.h"

#include "core/CommonSettings.h"
#include "engine/TraceStep.h"
#include "mainwin/MainWindow.h"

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

DisplayChange changeOf(Part p) {
    switch (p) {
    case Part::Line: return DisplayLine;
    case Part::Back: return DisplayBack;
    case Part::Grid: return DisplayGrid;
    }
    return DisplayLine;
}

// Shows the picker; a chosen colour becomes the setting of `v`, and the window draws itself in
// it as it answers the step.
void colourCommand(View v, Part p) {
    if (!picker()) return;
    const std::string chosen = picker()(captionOf(p));
    if (chosen.empty()) return;
    if (v != View::Oscope && v != View::Spectrum && v != View::Phase) return;   // waterfalls: not stored
    settingOf(v, p) = chosen;
    DisplayChanged(v, changeOf(p));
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
    w.onCommand(Menu::mnuLC, [] { colourCommand(cs().ws.ActiveView, Part::Line); });
    w.onCommand(Menu::mnuBC, [] { colourCommand(cs().ws.ActiveView, Part::Back); });
    w.onCommand(Menu::mnuGC, [] { colourCommand(cs().ws.ActiveView, Part::Grid); });
    // A toolbar's colour buttons go to their own window, whatever window is in front.
    for (const ColourButton& b : kColourButtons)
        w.onCommand(b.button, [b] { colourCommand(b.view, b.part); });

    // Grid switches, by the state the click left. The settings change in memory only; the window
    // draws its grid, or wipes it, as it answers the step.
    w.onCommand(Button::SG_O, [&w] {
        const bool on = w.tbPressed(Button::SG_O);
        cs().st.ShowGrid = on ? 1 : 0;
        DisplayChanged(View::Oscope, on ? DisplayGridOn : DisplayGridOff);
    });
    w.onCommand(Button::SG_P, [&w] {
        const bool on = w.tbPressed(Button::SG_P);
        cs().st.F_ShowGrid = on ? 1 : 0;
        DisplayChanged(View::Phase, on ? DisplayGridOn : DisplayGridOff);
    });
}

} // namespace tq
