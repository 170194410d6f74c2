#pragma once
// Calls from the lower layers (settings, import, engine) up to the windows. A window or the
// main window fills the hooks it answers when it exists; an empty hook does nothing, so the
// readers and the engine run headless in tests and before any window is open.
//
// Add a hook in the group of the window that answers it, named as the operation is named.
#include <functional>
#include <string>

namespace tq {

struct WindowHooks {
    // Main window.
    std::function<void()> CleanSet;               // reset the main window after a data set goes
    std::function<void()> ShowOpenButton;         // make toolbar button Open visible
    std::function<void()> ClearDialogFileName;    // the reader failure sign: CD's file name ""
    std::function<void()> StatusBarInit;
    std::function<void(int panel, const std::string& text)> SetStatusPanel;
    std::function<void()> TBButtons_View;
    std::function<void()> BigFile;
    std::function<void(bool)> SetAllOpenCheck;    // check mark of View > "All open" (mnuOlOp)
    // Writers of the own file and the export: the hourglass pointer on (true) and off.
    std::function<void(bool busy)> BusyPointer;

    // Spectrum window.
    std::function<void()> HSMaxCh;
    std::function<void()> UpdateFFT_A;
    std::function<bool()> SpectrumNeedsLayout;    // true until the window has laid itself out
    std::function<void()> SpectrumLayout;         // load / lay out the Spectrum window now
    std::function<void()> Draw_s;                 // redraw the curve from the draw lists
    std::function<void()> Draw_ref;               // redraw the reference curves
};

WindowHooks& hooks();

// Calls a hook when it is set.
template <class F, class... A>
void callHook(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

} // namespace tq
