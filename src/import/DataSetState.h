#pragma once
// Loading a data set, without any window: a chosen data file read through the reader of its
// kind, the own data file opened, the current source read again after the down-sampling
// changed. These are the data part of File > Import, File > Open Tolmarquesta File and the
// re-import; the main window runs them and then decides its own look from what they return.
// A reader that refuses its file has already shown its message and sent
// notices().DataSetRefused.
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "import/LoadResult.h"
#include "import/WorkFiles.h"

namespace tq::import {

// The data set loaded now, as File > Import and File > Open Tolmarquesta File find it before
// they close it: its description, the settings a read changes, and which files its work files
// are.
struct LoadedSet {
    DataSet ds;
    int16_t NewDS = 1;
    VerticalUnit ShowVertical = VerticalUnit::Volt;
    float Reference = 0.0f;
    WorkFileIds files;
};
LoadedSet LoadedSetNow();

// After a refusal or WriteFailed: the data set loaded before the command is loaded again (Loaded) when
// there was one and its work files are still the files it was made from. Otherwise no data
// set (Refused: TempFile "", work files deleted).
LoadResult PutBack(const LoadedSet& before);

// The data part of File > Import for the file chosen in the dialog (its full path, its name
// without folder, and the filter entry selected when the dialog closed): the kind taken from
// the name (SEG-Y and SEG-2 variants from the filter entry of the settings' Fil), that kind's
// reader run. The reader replaces the work files only with whole new ones; those of the data
// set loaded before go when another one is read (or the read is stopped), and stay when the
// file is refused or the reader could not write its own (Refused, Ended, WriteFailed), so that
// the command can put that data set back (PutBack). A name of no kind is refused with "File type not supported by Tolmarquesta!".
LoadResult ImportDataFile(const std::string& path, const std::string& fileTitle, int filterIndex);

// The data part of the re-import: SP.ini read again (unless the settings could not be saved:
// then those in use stay), then the current source file read again with the saved settings
// when its kind is one the re-import reads; any other data set (the own data file among them)
// keeps its work file and trace length, and is not down-sampled.
LoadResult ReImportDataFile();

// The data part of File > Open Tolmarquesta File for the chosen file: its traces copied into
// the work file and the description filled. A damaged file says "File corrupted!"; a work
// file that cannot be written says so (WriteFailed); either leaves the work files of the data
// set loaded before as they were.
LoadResult OpenOwnDataFile(const std::string& path, const std::string& fileTitle);

// No data set: TempFile "" and the work files deleted.
void DropDataSet();

// What the last read changed of its file, in words: a CSV table cut at MaximumLinesToRead
// rows, samples that were NaN or infinite and are 0 in the work file. File Info shows them.
std::vector<std::string> ReadChangeTexts();
// Says each of them in a message (information icon); a load that changed nothing says nothing.
void TellWhatTheReadChanged();

// The text of status panel 9 after a WAVE file was read: "Stereo/left ch." (or
// "Stereo/right ch." with the right channel picked) or "Mono".
std::string ChannelText();

} // namespace tq::import
