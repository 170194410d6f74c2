#pragma once
// The main window's commands of the waterfall windows: View > Waterfall (and the toolbar's
// Waterfall button, the import's start-up views and All open, which run it), View > Palette
// (and the toolbar's Palette button), and the hook through which the other views and the
// player add a row. Called once at start-up.
namespace tq {

class MainWindow;
void installWaterfallCommands(MainWindow& w);

} // namespace tq
