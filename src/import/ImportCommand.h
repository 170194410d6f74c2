#pragma once
// File > Import (mnuOpen_Click): closes the data set, asks for a file, recognises its kind by
// the end of its name, runs that kind's reader and finishes the load (caption, status bar,
// trace stepping, first spectrum, start-up windows). No widgets here: the file dialog goes
// through platform::ui(), the windows answer through hooks().
#include <optional>
#include <string>
#include <string_view>

#include "core/Codes.h"
#include "platform/Ui.h"

namespace tq::import {

// The kind named by the last three characters of a file name (upper-cased), or by the last
// two ("DT") for Zond. A name ending in "DT1" is Sensors & Software, not Zond.
FileKind KindOfFileTitle(std::string_view fileTitle);

// Sets the kind flag of k and clears the other nine (None clears nothing).
void SetKindFlags(FileKind k);

// The import dialog's filter for the settings' Fil: the default kind's entry first. The
// positions (1-based) of the Radsys SEG-Y and the SPRScan ERA SEG-2 entries tell the two
// SEG-Y and the two SEG-2 variants apart when the dialog closes.
struct ImportFilter {
    std::string filter;
    int radsysEntry = 0;
    int eraEntry = 0;
};
ImportFilter ImportFilterFor(FileKind Fil);

// The caption of the main window with a data set loaded.
std::string LoadedCaption(const std::string& fileTitle);
// "FFT Bins: " followed by N/2 as shortest text (250.5 for an odd N).
std::string FFTBinsText(int32_t n);

// The command (menu File > Import, Ctrl+I, toolbar button 1). Does nothing while a reader
// is yielding to the message loop, so a second import cannot start inside the first.
void mnuOpen_Click();

// The open dialog of the import and of the own-file open: clears the main window's file name,
// shows the dialog, and keeps the chosen entry and name as the main window's. Cancelling takes
// the import's failure road and gives nothing. The result's fileTitle is always filled.
std::optional<platform::FileDialogResult> AskForDataFile(const std::string& title, const std::string& filter,
                                                         int filterIndex);

// The import's failure road: the no-data look, toolbar buttons 1 to 3, TempFile "", the
// work files deleted.
void ImportFailureRoad();

// The roads after a reader: Stop closes the data set, a reader failure (the file dialog's name
// or TempFile emptied) takes the failure road. True when the data set was read.
bool ReaderLoaded();

// Reads a WAVE file: the RIFF check (a file that is not RIFF/WAVE shows notRiffMessage), the
// header, the traces, then status panel 9 and the work file the views read.
void RunWavReader(const char* notRiffMessage);

// The windows the start-up flags name, maximised or tiled (also used by the own-file open).
void OpenStartupWindows();

} // namespace tq::import
