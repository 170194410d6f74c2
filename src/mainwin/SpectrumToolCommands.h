#pragma once
// The main window's commands for the Spectrum window's tools: Edit > Level and Edit > Markers,
// View > Span and View > Autoscale with their toolbar buttons, the Show Grid button, the
// marker popup menus, and the answers that keep the tools' buttons and check marks in step
// with what the Spectrum window shows. Called once at start-up.
namespace tq {

class MainWindow;
void installSpectrumToolCommands(MainWindow& w);

} // namespace tq
