#pragma once
// The main window's Options command: Tools > Options and the toolbar's Options button show the
// Options dialog, which sets the status bar and the curve check marks and imports the current
// file again through the main window; the main window's answers to the Options' reload (the
// Spectrum window laid out, the spectrum references' values) and to a new waterfall kind (the
// open waterfall swapped); the colour picker of the colour commands. Called once at start-up.
namespace tq {

class MainWindow;
void installOptionsCommands(MainWindow& w);

} // namespace tq
