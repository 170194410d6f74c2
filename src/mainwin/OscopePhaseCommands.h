#pragma once
// The main window's commands that open the O-scope and Phase windows (View > O-scope, View >
// Phase and their toolbar buttons) and switch the O-scope's amplitude readouts (Tools > Max.
// Ampl., Min. Ampl., Peak to Peak and toolbar buttons MaxA, MinA, PtP), and the hooks through
// which the import and the other windows reach the two windows. Called once at start-up.
namespace tq {

class MainWindow;
void installOscopePhaseCommands(MainWindow& w);

} // namespace tq
