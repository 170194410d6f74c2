#pragma once
// The trace player: the toolbar's First, Rew, Pause, Fwd and End move through the traces of the
// data set while every open view window follows.
//
// Fwd and Rew run a loop inside their command that yields to the message loop once per trace
// (platform::DoEvents, no timer). A button pressed during the yield runs its command nested
// inside the loop: Pause, First and End end it through the stop request PlayPause, and Fwd or
// Rew start a loop nested in it. Only the outermost loop gives the views their scroll handling
// back (ScrollOn); an outer loop that goes on after an inner one ended steps in its own
// direction again. File > Import, Open and Exit chosen during play stop the player and run
// once its loops have unwound; a view window closed during play stops it.
#include <functional>

namespace tq {

class MainWindow;

// What the player calls in the view windows. installPlayer fills it with calls that reach the
// windows while they are open; a test may wrap an entry to record the calls. The player tests
// the open flags itself before each call.
struct PlayerViews {
    // Spectrum window.
    std::function<void()> DrawTimer;        // its scroll bar to CurTrace, the curve redrawn
    std::function<void()> ShowMax;          // the peak readout
    std::function<void()> Draw_s;           // the curve redrawn
    std::function<void()> ClearSpectrum;    // the plot picFFT cleared
    std::function<void()> NewValue;         // the measurement readouts that are on
    std::function<void()> ExitMarkerMode;   // marker-placing mode ended, markers kept
    // O-scope window.
    std::function<void()> TimerDraw;        // its scroll bar to CurTrace, the trace redrawn
    std::function<void()> OscopeScrollToEnd;   // its scroll bar to the maximum, as a hand scroll
    // Phase window.
    std::function<void()> ClearPhase;       // the plot picF cleared
    std::function<void()> Fasa_Draw_s;      // the phase curve redrawn
    // The waterfall of the kind BscanShow names.
    std::function<void()> ScrallBScan;      // the row of the step just computed
    std::function<void()> WaterfallFirst;   // emptied at position 0
    std::function<void()> WaterfallEnd;     // emptied to fill from the bottom
    std::function<void()> WaterfallForward; // row colours anew, rows restarted when out of step
    std::function<void()> WaterfallDrawBMP; // row colours anew
};

PlayerViews& playerViews();

// Registers the commands of the buttons First, Rew, Pause, Fwd and End and fills playerViews().
void installPlayer(MainWindow& w);

// The five steps, as the buttons run them.
void PlayerFirst();
void PlayerRew();
void PlayerPause();
void PlayerFwd();
void PlayerEnd();

// How many play loops run now (nested ones counted); 0 while the player is idle.
int playerLoops();

// While a loop runs: asks it to stop and keeps `after` to run once every loop has ended;
// returns true. While the player is idle: returns false and keeps nothing.
bool stopPlayerThen(std::function<void()> after);

} // namespace tq
