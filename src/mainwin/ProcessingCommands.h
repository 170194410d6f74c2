#pragma once
// The main window's commands of the spectrum processing tools and measurements:
//   Tools > FFT filter (Ctrl+B, button "FFT Filter"), Tools > Whitening (button "Whitening"),
//   Tools > Gain (button "Gain", from the O-scope), Tools > GPR Filter (button "GPR Filter"),
//   View > Autotune and the Autotune button, and the measurement toggles Tools > THD, THD+N,
//   SFDR, SINAD, SNR and ENOB with their buttons;
// the check marks and pressed buttons that follow the tools' on-flags, and NoAnalys, which
// switches every measurement off when the Spectrum window closes. Called once at start-up.
#include <iterator>

#include "engine/Measurements.h"
#include "mainwin/CommandTables.h"

namespace tq {

// A measurement with its Tools entry and toolbar button.
struct MeasureCommand {
    Measure measure;
    Menu menu;
    Button button;
};
// The measurements' entries and buttons, a row per measurement in the order of Measure: every
// command, check mark and menu state of the measurements reads this list.
inline constexpr MeasureCommand kMeasureCommands[] = {
    {Measure::SNR, Menu::mnuSnr, Button::SNR},     {Measure::THD, Menu::mnuThd, Button::THD},
    {Measure::SINAD, Menu::mnuSnd, Button::SINAD}, {Measure::SFDR, Menu::mnuSdr, Button::SFDR},
    {Measure::ENOB, Menu::mnuEnob, Button::ENOB},  {Measure::THDN, Menu::mnuThdN, Button::THD_N},
};
constexpr bool measureCommandsInOrder() {
    if (std::size(kMeasureCommands) != size_t(kMeasureCount)) return false;
    for (size_t i = 0; i < std::size(kMeasureCommands); ++i)
        if (kMeasureCommands[i].measure != Measure(i)) return false;
    return true;
}
static_assert(measureCommandsInOrder(), "a row per measurement, in the order of Measure");

class MainWindow;
void installProcessingCommands(MainWindow& w);

// Every spectrum measurement off, their buttons raised and entries unticked and disabled,
// the readouts emptied and hidden (the Spectrum window closes).
void NoAnalys(MainWindow& w);

} // namespace tq
