#pragma once
// The texts and decisions of the main window's data-set commands (File > Import, File > Open
// Tolmarquesta File, the re-import, closing and resetting a data set) that need no window.
// The commands themselves are operations of MainWindow (DataSetCommands.cpp).
#include <cstdint>
#include <string>

#include "core/CommonSettings.h"

namespace tq {

// The caption of the main window with a data set loaded: the product text, three blanks and
// the file name.
std::string LoadedCaption(const std::string& fileTitle);
// "FFT Bins: " followed by N/2 as shortest text (250.5 for an odd N).
std::string FFTBinsText(int32_t n);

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
