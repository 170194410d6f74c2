#pragma once
// The trace player: the toolbar's First, Rew, Pause, Fwd and End move through the traces of the
// data set while every open view window follows.
//
// The player only asks for steps (engine/TraceStep.h) and says what its buttons do
// (notices().PlayerActs); each open view follows on its own. Fwd and Rew run a loop inside their
// command that yields to the message loop once per trace (platform::DoEvents, no timer). A
// button pressed during the yield runs its command nested inside the loop: Pause, First and End
// end it through the stop request PlayPause, and Fwd or Rew start a loop nested in it. While a
// loop runs the scroll bars are the player's; an outer loop that goes on after an inner one
// ended steps in its own direction again. File > Import, Open and Exit chosen during play stop
// the player and run once its loops have unwound; a view window closed during play stops it.
#include <functional>

#include "core/Notices.h"

namespace tq {

// The five steps, as the buttons run them.
void PlayerFirst();
void PlayerRew();
void PlayerPause();
void PlayerFwd();
void PlayerEnd();

// A view window closed during play stops the player: the loop ends at its next test and asks
// nothing more of the closed window. The answer holds while it is kept.
[[nodiscard]] Answer StopPlayWhenAViewCloses();

// How many play loops run now (nested ones counted); 0 while the player is idle.
int playerLoops();

// While a loop runs: asks it to stop and keeps `after` to run once every loop has ended;
// returns true. While the player is idle: returns false and keeps nothing.
bool stopPlayerThen(std::function<void()> after);

} // namespace tq
