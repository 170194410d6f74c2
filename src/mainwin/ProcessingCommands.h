#pragma once
// The main window's commands of the spectrum processing tools and measurements:
//   Tools > FFT filter (Ctrl+B, button "FFT Filter"), Tools > Whitening (button "Whitening"),
//   Tools > Gain (button "Gain", from the O-scope), Tools > GPR Filter (button "GPR Filter"),
//   View > Autotune and the Autotune button, and the measurement toggles Tools > THD, THD+N,
//   SDR (SFDR), SND (SINAD), SNR and ENOB with their buttons;
// the check marks and pressed buttons that follow the tools' on-flags, and NoAnalys, which
// switches every measurement off when the Spectrum window closes. Called once at start-up.
namespace tq {

class MainWindow;
void installProcessingCommands(MainWindow& w);

// Every spectrum measurement off, their buttons raised and entries unticked and disabled,
// the readouts emptied and hidden (the Spectrum window closes).
void NoAnalys(MainWindow& w);

} // namespace tq
