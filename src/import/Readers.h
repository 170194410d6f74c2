#pragma once
// The readers of the twelve importable kinds, one entry each. The import road and the
// re-import call them through the kinds' table (FileKinds.h); each is a function of its
// input: a Reading (Reading.h) holding the file and the reader parameters, into which the
// reader builds the new data set's description (r.ds) and its work files (r.workFile), or
// records its refusal. No reader touches the data set on show.
//
// Every reader follows one pattern:
//   1. parse the header into a plain struct and check it against the file's length before
//      anything is allocated or read;
//   2. stream the traces into the new work file (WorkFileWriter, large blocks), under an
//      ImportProgress so that Stop works and the progress window closes on every road;
//   3. fill the description only from a header that passed its checks.
// Each returns its result: Loaded (also after Stop, which the caller tells by the read's stop request), or
// the result of one of the Reading's failure roads (fail, refuse, failQuiet, failWrite):
// Refused, or WriteFailed when a work file could not be written.
//
// A reader lives in its own file (ReadWAV.cpp, ReadSEGY.cpp, ...).
#include <string>

#include "import/LoadResult.h"
#include "import/Reading.h"

namespace tq::import {

// WAVE: a file that does not begin with RIFF/WAVE is refused with "File corrupted!".
LoadResult ReadWAV(Reading& r);

LoadResult ReadSHT(Reading& r);      // Tektronix waveform sheet (Ended when not a sheet)
LoadResult ReadDZT(Reading& r);      // GSSI radar
LoadResult ReadRD3(Reading& r);      // MALA radar (.rd3 with .rad)
LoadResult ReadRadsys(Reading& r);   // Radsys SEG-Y
LoadResult ReadSEGY(Reading& r);     // seismic SEG-Y
LoadResult ReadSEG2(Reading& r);     // seismic or SPRScan ERA SEG-2 (the options' EraSeg2 tells which)
LoadResult ReadDT1(Reading& r);      // Sensors & Software (.dt1 with .hd)
LoadResult ReadZond(Reading& r);     // Zond .dt
LoadResult ReadCSV(Reading& r);
LoadResult ReadDAT(Reading& r);      // sample list (.dat with .hdr)

// The information message for a file name whose ending names no kind.
inline const std::string kFileTypeNotSupported = "File type not supported by Tolmarquesta!";

} // namespace tq::import
