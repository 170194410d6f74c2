#pragma once
// Loading a data set, without any window: a chosen data file read through the reader of its
// kind, the own data file opened, the current source read again after the down-sampling
// changed. These are the data part of File > Import, File > Open Tolmarquesta File and the
// re-import; the main window runs them and then decides its own look from what they return.
//
// A load has two steps. The read builds the new data set beside the one on show (its
// description and its work files, the files without a name) and checks it whole; a refusal, a
// failure or Stop ends there and changes nothing on show: the refusal's message is given, the
// new work files are gone. The commit then puts a whole, valid data set on show at once: its
// work files take their names, its description and the settings it brings become the ones in
// use, the trace position goes back to the first trace.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "import/LoadResult.h"
#include "import/Reading.h"

namespace tq::import {

// A data set read and checked, not yet on show.
struct NewDataSet {
    // Loaded: whole and valid, ready to commit. Kept (re-import only): nothing is read again,
    // the data set on show stays. Refused, WriteFailed (message given), Stopped (Stop pressed)
    // or Ended (not a waveform sheet, message given): nothing on show changed.
    LoadResult result = LoadResult::Refused;
    std::unique_ptr<Reading> reading;   // the description and the new work files (Loaded)
    // The vertical unit the O-scope shows the data set in, when its kind sets one (the data
    // set's own, DataSet::ShowVertical; the settings keep theirs).
    std::optional<VerticalUnit> vertical;
    // The settings the data set was read with, put in use with it (the re-import's; Loaded
    // and Kept).
    std::optional<Settings> settings;
};

// What a re-import reads with: settings (with the channel of a stereo WAVE file, which the file
// does not hold) and a down-sampling method, and the reader parameters they give. Nothing of
// them is in force before the data set read with them comes on show, and they come with it.
struct ReImportRequest {
    Settings settings;
    ReadOptions options;
};
// The request of settings and a down-sampling method: the Options' copy, with the method picked.
ReImportRequest ReImportRequestOf(const Settings& settings, DownSampling method);
// The request of the settings SP.ini holds (when the settings could not be saved, those in
// use), with the method and the channel in force.
ReImportRequest TakeReImportRequest();

// The reader parameters in force: down-sampling step and method, padding, trace length.
ReadOptions ReadOptionsNow();

// The work files' names in the program folder (temp.sp, temp_l.sp, temp_r.sp).
void ProgramWorkFiles(ReadInput& in);

// Runs a reader on its input and checks what it gives whole: a sampling rate and a full scale
// that a file can have (PossibleSampleRate, PossibleFullScale), a trace length of 1 .. 65536,
// at least one trace, and a work file that holds the traces counted. A refusal's message is
// given here, the DataSetRefused notice sent, and the new work files dropped.
NewDataSet Read(LoadResult (*reader)(Reading&), ReadInput in);

// The read of File > Import for the file chosen in the dialog (its full path, its name without
// folder, and the filter entry selected when the dialog closed): the kind taken from the name
// (SEG-Y and SEG-2 variants from the filter entry of the settings' Fil), that kind's reader
// run. A name of no kind is refused with "File type not supported by Tolmarquesta!". Every
// import reads without down-sampling.
NewDataSet ReadDataFile(const std::string& path, const std::string& fileTitle, int filterIndex);

// The read of the re-import, beside the data set on show: its source file read again with
// the request when its kind is one the re-import reads (GSSI data without down-sampling); any
// other data set (the own data file among them) is Kept, its samples taken as they are (step
// 1). Nothing on show changes: the request's settings are put in use by the commit, with the
// data set read.
NewDataSet ReadDataFileAgain(const ReImportRequest& request);

// The read of File > Open Tolmarquesta File for the chosen file.
NewDataSet ReadOwnDataFile(const std::string& path, const std::string& fileTitle);

// Puts a Loaded data set on show, with the settings it was read with when it brings them
// (what the read changed of its file is told by the caller, TellWhatTheReadChanged, once the
// look is set): Loaded, or WriteFailed when its work files could not take their names (the
// message is given; nothing on show changed: the work files of a stereo data set take their
// names both or neither). A Kept data set takes the settings it brings, with the step 1 its
// samples have. Anything else is returned as it is.
LoadResult CommitDataSet(NewDataSet& set);

// A read and its commit at once, telling what the read changed, for loads without windows
// (the fuzz targets, tests).
LoadResult ImportDataFile(const std::string& path, const std::string& fileTitle, int filterIndex);
LoadResult OpenOwnDataFile(const std::string& path, const std::string& fileTitle);
LoadResult ReImportDataFile();

// No data set: TempFile "" and the work files deleted.
void DropDataSet();

// What the last read changed of its file, in words: a file shorter than its header says (what
// was read of it), a CSV table cut at MaximumLinesToRead rows, samples that were NaN or infinite
// and are 0 in the work file. File Info shows them.
std::vector<std::string> ReadChangeTexts();
// Says each of them in a message (information icon); a load that changed nothing says nothing.
void TellWhatTheReadChanged();

// The text of status panel 9 after a WAVE file was read: "Stereo/left ch." (or
// "Stereo/right ch." with the right channel picked) or "Mono".
std::string ChannelText();

} // namespace tq::import
