#pragma once
// The main window's reference commands: Edit > Reference > Reference Spectrum, Reference
// O-scope and Reference Phase (toggles: unchecked they open their reference dialog, checked
// they hide both slots of that view), the toolbar's three Reference buttons, the check marks
// that follow the dialogs, and what the reference dialogs ask of the view windows. Called
// once at start-up.
namespace tq {

class MainWindow;
void installReferenceCommands(MainWindow& w);

} // namespace tq
