#pragma once
// What a read of a data file came to: every reader returns it, and so do the loads of
// DataSetState; the main window decides its look (and its file dialog's name) from it.
namespace tq::import {

enum class LoadResult {
    Loaded,    // the new data set is whole: its description and work files
    Kept,      // re-import only: the data set is not read again and keeps its work file
    Refused,   // the file could not be read (the message said why): nothing of it is kept, the
               // data set on show is as it was
    Stopped,   // Stop was pressed in the progress window of the read: the read is cancelled
    Ended,     // the reader ended the command itself (a file that is not a waveform sheet)
    WriteFailed,   // a work file could not be written, and the message said so (the file and
                   // the cause); the data set on show is as it was
};

} // namespace tq::import
