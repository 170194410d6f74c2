#pragma once
// The main window's commands that change how the view windows look: the colour commands
// (View > Line Color, Background Color, Grid Color for the window in front; the colour buttons
// of the Spectrum, O-scope and Phase toolbars for their own window) and the grid switches of
// the O-scope and Phase windows. Called once at start-up.
#include <functional>
#include <string>

namespace tq {

class MainWindow;
void installViewCommands(MainWindow& w);

// The colour picker the colour commands show: shown modal under `caption`, it returns the
// colour text chosen ("" when nothing is to change). The module that builds the picker
// registers it; while none is registered the colour commands change nothing.
using ColorPicker = std::function<std::string(const std::string& caption)>;
void setColorPicker(ColorPicker picker);
bool hasColorPicker();

} // namespace tq
