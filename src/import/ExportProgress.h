#pragma once
// The export progress window dlgExport: a bar over the traces, no Stop button. The main window
// installs the Qt window at start-up; until then, and in tests, a window that shows nothing
// stands in.
#include <memory>
#include <string>

#include "platform/ProgressWindow.h"

namespace tq::import {

platform::ProgressWindow& exportWindow();
std::unique_ptr<platform::ProgressWindow> setExportWindow(std::unique_ptr<platform::ProgressWindow> w);

// One writer run: loads the window (bar 0..noTraces) and sends notices().WriterBusy(true), and
// undoes both when destroyed, so they go on every road. Marks a writer as busy meanwhile.
class ExportProgress {
public:
    ExportProgress(int noTraces, const std::string& caption);
    ~ExportProgress();
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;
    void setValue(int t);
};

} // namespace tq::import

#include <cstdint>

#include "import/FileIO.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

// The sampling rate of the work file's samples: the source rate over the down-sampling step.
double WorkFileRate();

// A writer that could not finish: a critical message names the file and the cause (the
// system's error number; 0 when the data set's work file could not be read).
void WriterFail(const std::string& path, int error);

// The start of a writer: the work file CurTempFile, read through workFile(), must hold T
// traces of N floats; then the new contents of the file at path are begun beside it (a file
// already at path stays as it is until the writer finishes). False after a failure, which
// WriterFail has reported.
bool OpenWriterFiles(WorkFileWriter& out, const std::string& path, int32_t N, int32_t T);
// The end of a writer: with every step done (ok) the new file replaces any old one at path;
// after any failure the old file stays, nothing new is left and WriterFail reports it.
bool FinishWriter(WorkFileWriter& out, bool ok);

} // namespace tq::import
