#pragma once
// The current-trace geometry of a loaded data set and the deletion of the work files.
#include <string>

namespace tq {

// Maps scroll positions to traces of the work file from NoTraces, ModeFFT, AverVal and
// Sp_Samples: sets ScrollMax (at most 32767), TraceStep, StepBytes and CurTrace = 0.
// Every position p <= ScrollMax addresses trace p * TraceStep, which exists; a data set of at
// least one trace has at least position 0 in every display mode.
void BigFile();

// Deletes one work file. A file that cannot be opened for reading and writing (a read-only
// file) stays where it is. Never reports.
void KillTempFile(const std::string& path);

// temp.sp, temp_l.sp, temp_r.sp, test.bmp and span.sp of the program folder, in that order.
void KillWorkFiles();

} // namespace tq
