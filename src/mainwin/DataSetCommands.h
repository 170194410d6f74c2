#pragma once
// The main window's data-set commands: File > Import, File > Open Tolmarquesta File, the
// re-import after a new down-sampling, closing, resetting and reloading a data set. They act on
// the main window through its public operations (menus, toolbar, status bar, commands); the
// main window itself knows nothing of them. The import layer reads the files
// (import::ReadDataFile and its kin).
#include <cstdint>
#include <string>

#include "core/CommonSettings.h"
#include "import/DataSetState.h"

namespace tq {

class MainWindow;

// Registers File > Import (Menu::mnuOpen, Ctrl+I, button Import) and File > Open Tolmarquesta
// File (Menu::mnuOimp, Ctrl+O, button Open), and the main window's answers to a refused read and
// to a closed view window (the no-data look). Called once at start-up.
void installDataSetCommands(MainWindow& w);

// File > Import: asks for a file, reads it beside the data set on show (import::ReadDataFile),
// and when it gives a data set commits it, closes the windows of the one before and sets up the
// new one: caption, status bar, menus and buttons, trace stepping, first spectrum, the start-up
// windows.
void mnuOpen_Click(MainWindow& w);
// File > Open Tolmarquesta File: the same for the own data file.
void mnuOimp_Click(MainWindow& w);
// The re-import after the Options dialog applied a new down-sampling: the source read again
// beside the data set on show with the request (the Options' copy of the settings and the
// method picked), which is put in use with the data set read; only the Spectrum window opens
// again. A read that gives no data set leaves everything on show as it was, the settings in
// force among it: there is nothing to repair. Without a request, the settings SP.ini holds.
void ChNewDS(MainWindow& w, const import::ReImportRequest& request);
void ChNewDS(MainWindow& w);
// Closes every view window and switches every processing and display add-on off; leaves the
// kind flags, the description and the work file as they are.
void CloseDataSet(MainWindow& w);
// The no-data look: caption, toolbar, data-dependent menu entries; with no Spectrum, Phase,
// O-scope or frequency waterfall open also TempFile "" and the status bar.
void CleanSet(MainWindow& w);
// Recomputes the current trace and refreshes every open view. Ends quietly at a failure.
void ReloadForms();
// What a reload leaves once its step has run (the main window's or the Options'): a Spectrum
// window not laid out yet opens and lays out; then its references' values.
void reloadRest();

// The caption of the main window with a data set loaded: the product text, three blanks and
// the file name.
std::string LoadedCaption(const std::string& fileTitle);

// How the view windows of a load are arranged, from the start-up flags StSp, StOs, StPh and
// StWat: one window maximised (the Spectrum window when no flag is set), or all tiled.
struct Arrangement {
    bool tile = false;
    View maximize = View::None;   // when not tiled
    bool operator==(const Arrangement&) const = default;
};
Arrangement StartupArrangement(const Settings& st);

// One of the five view windows is open: the data set they show is loaded.
bool AnyViewOpen();

} // namespace tq
