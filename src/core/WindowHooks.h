#pragma once
// Calls from the lower layers (settings, import, engine) up to the windows. A window or the
// main window fills the hooks it answers when it exists; an empty hook does nothing, so the
// readers and the engine run headless in tests and before any window is open.
//
// Add a hook in the group of the window that answers it, named as the operation is named.
#include <functional>
#include <string>
#include <utility>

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
    std::function<void()> NoAnalys;               // every spectrum measurement off
    std::function<void()> NoMarkers;              // every spectrum marker removed

    // Import road: the main window's look and arrangement.
    std::function<void(const std::string& caption)> SetCaption;
    std::function<void(const std::string& name, bool enabled)> SetMenuEnabled;  // by control name ("mnuFInf")
    std::function<void(const std::string& name, bool checked)> SetMenuChecked;
    std::function<void(int button, bool visible)> SetTBVisible;                   // 1-based toolbar button
    std::function<void(int button, bool pressed)> SetTBPressed;
    std::function<void(int view)> MaximizeView;    // view code as ActiveView (1 O-scope .. 5 time waterfall)
    std::function<void()> TileHorizontal;
    std::function<void()> mnuBscan_Click;          // View > Waterfall

    // Spectrum window.
    std::function<void()> HSMaxCh;
    std::function<void()> UpdateFFT_A;
    // Import road: opening, closing and refreshing the view windows.
    std::function<void()> OpenSpectrum;           // load frmFFT_A (or bring it to the front)
    std::function<void()> UnloadSpectrum;         // close through its own closing
    std::function<int()> SpectrumScrollMax;       // its scroll bar's maximum
    std::function<void(int value)> SetSpectrumScroll;
    std::function<void()> ClearSpectrumPlot;

    // O-scope and Phase windows.
    std::function<void()> OpenOscope;
    std::function<void()> UnloadOscope;
    std::function<void()> UpdateTime;
    std::function<void()> OpenPhase;
    std::function<void()> UnloadPhase;
    std::function<void()> UpdateFasa;
    std::function<void(int value)> SetPhaseScroll;

    // Waterfalls.
    std::function<void()> UnloadBscan;
    std::function<void()> UnloadBscanTime;
    std::function<void()> ReDrawBscan;
    std::function<void()> ReDrawBscanTime;

    // Spectrum reference dialog.
    std::function<void()> ReferenseAktivate;

    // The engine, which the import layer does not link: the main window sets these at start-up.
    std::function<void()> SetFFTRes;
    std::function<bool()> FyllSpData;             // false when the trace could not be computed
    std::function<void()> NewValue;               // recompute the spectrum measurements
    std::function<void()> NyttPosY;               // markers ride onto the curve just drawn

    // O-scope and Phase windows: what the Spectrum window's scroll step redraws.
    std::function<void()> Time_Draw;              // the O-scope's Draw
    std::function<void(int position)> SetOscopeScroll;   // the O-scope's scroll bar, no recompute
    std::function<void()> Fasa_Draw_s;            // the Phase window's Draw_s
    std::function<std::pair<int, int>()> PhaseSizeTw;    // the Phase window's outer size, twips

    // Waterfalls: the row that follows a scroll step.
    std::function<void(int position)> WaterfallTopScan;  // TopScan (and BottenScan) of the open one
    std::function<void()> ScrallBScan;            // add the row of the trace just computed
};

WindowHooks& hooks();

// Calls a hook when it is set.
template <class F, class... A>
void callHook(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

} // namespace tq
