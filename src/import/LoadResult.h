#pragma once
// What a read of a data file came to: every reader returns it, and so do the loads of
// DataSetState; the main window decides its look (and its file dialog's name) from it.
namespace tq::import {

enum class LoadResult {
    Loaded,    // the data set is in the work file and the description
    Kept,      // re-import only: the data set is not read again and keeps its work file
    Refused,   // the file could not be read: no data set (TempFile "", the work files it made
               // deleted; those of the data set loaded before are as they were)
    Stopped,   // Stop was pressed in the progress window (ImportCancel set)
    Ended,     // the reader ended the command itself (a file that is not a waveform sheet)
    WriteFailed,   // a work file could not be written, and the message said so (the file and
                   // the cause); the work files of the data set loaded before are as they were
};

} // namespace tq::import
