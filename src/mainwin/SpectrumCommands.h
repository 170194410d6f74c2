#pragma once
// The main window's commands that act on the Spectrum window: View > Spectrum, the curve
// style (Line, Bar) and the frequency and amplitude axes (X lin, X log, Y lin, Y log), and
// the hooks through which the import and the engine reach that window. Called once at
// start-up.
namespace tq {

class MainWindow;
void installSpectrumCommands(MainWindow& w);

} // namespace tq
