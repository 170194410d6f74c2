#pragma once
// The readers of the twelve importable kinds, one entry each. The import command and the
// re-import call them by these names; a reader is entered with SourcePath, TempFile
// (TempFileL and TempFileR for WAVE) and the reader parameters set, and ImportCancel 0.
//
// Every reader follows one pattern:
//   1. parse the header into a plain struct and check it against the file's length before
//      anything is allocated or read;
//   2. stream the traces into the work file (WorkFileWriter, large blocks), under an
//      ImportProgress so that Stop works and the progress window closes on every road;
//   3. fill the data-set description (cs().ds) only from a header that passed its checks.
// Each returns its result: Loaded (also after Stop, which the caller tells by ImportCancel), or
// the result of the reader failure road a damaged file takes (ReaderFail / ReaderRefuse /
// ReaderFailQuiet, ReaderToolkit.h): Refused, or WriteFailed when a work file could not be
// written.
//
// A reader lives in its own file (ReadWAV.cpp, ReadSEGY.cpp, ...).
#include <string>

#include "import/LoadResult.h"

namespace tq::import {

// WAVE: the caller sets WavRiffOK 0 and Stereo 1, then calls the three in this order. A step
// after one that failed does nothing and gives Refused.
LoadResult WavCheckRIFF();
LoadResult WavHeader();
LoadResult ReadWAV();

LoadResult ReadSHT();      // Tektronix waveform sheet (Ended, with ImportAbort set, when not a sheet)
LoadResult ReadDZT();      // GSSI radar
LoadResult ReadRD3();      // MALA radar (.rd3 with .rad)
LoadResult ReadRadsys();   // Radsys SEG-Y
LoadResult ReadSEGY();     // seismic SEG-Y
LoadResult ReadSEG2();     // seismic or SPRScan ERA SEG-2 (IsEraSeg2 tells which)
LoadResult ReadDT1();      // Sensors & Software (.dt1 with .hd)
LoadResult ReadZond();     // Zond .dt
LoadResult ReadCSV();
LoadResult ReadDAT();      // sample list (.dat with .hdr)

// The information message for a file name whose ending names no kind.
inline const std::string kFileTypeNotSupported = "File type not supported by Tolmarquesta!";

} // namespace tq::import
