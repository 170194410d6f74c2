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
// A damaged file takes the reader failure road (ReaderFail / ReaderRefuse / ReaderFailQuiet,
// ReaderToolkit.h), which empties cs().ws.CDFileName: that is how the caller sees the failure.
//
// A reader lives in its own file (ReadWAV.cpp, ReadSEGY.cpp, ...).
#include <string>

namespace tq::import {

// WAVE: the caller sets WavRiffOK 0 and Stereo 1, then calls the three in this order.
void WavCheckRIFF();
void WavHeader();
void ReadWAV();

void ReadSHT();      // Tektronix waveform sheet (sets ImportAbort when not a sheet)
void ReadDZT();      // GSSI radar
void ReadRD3();      // MALA radar (.rd3 with .rad)
void ReadRadsys();   // Radsys SEG-Y
void ReadSEGY();     // seismic SEG-Y
void ReadSEG2();     // seismic or SPRScan ERA SEG-2 (IsEraSeg2 tells which)
void ReadDT1();      // Sensors & Software (.dt1 with .hd)
void ReadZond();     // Zond .dt
void ReadCSV();
void ReadDAT();      // sample list (.dat with .hdr)

// The information message for a file name whose ending names no kind.
inline const std::string kFileTypeNotSupported = "File type not supported by Tolmarquesta!";

} // namespace tq::import
