#pragma once
// The program's own data file (.tmq): a 59-byte header with the data-set description, then
// the traces exactly as the work file holds them.
#include <cstdint>
#include <string>

#include "import/LoadResult.h"
#include "import/Reading.h"

namespace tq::import {

constexpr int64_t kOwnHeaderBytes = 59;

struct OwnFileHeader {
    int32_t N = 0;            // samples per trace
    int32_t T = 0;            // traces (those a file of its length holds, when read)
    int16_t bitsPerWord = 0;
    double sampleRate = 0.0;  // Hz, of the stored samples
    float fullScale = 0.0f;
    int32_t tracesCounted = 0;  // traces the header of a file read counts
};

// The 59 header bytes of a file describing h.
std::string OwnFileHeaderBytes(const OwnFileHeader& h);

// Reads the header of a file of fileLength bytes. False for a damaged header: N outside
// 1..65536 (the lengths the readers give, one-sample traces included), T below 1, no whole
// sample after the header, a rate no file can have (PossibleSampleRate), or a full scale other
// than 0 that no file can have (PossibleFullScale: negative, not finite, below the smallest
// normal single, beyond the largest sample). A count above the traces present is lowered to
// them (a partial last trace counts); a stored full scale of 0 reads as 1.
bool ParseOwnFileHeader(const unsigned char* bytes, int64_t fileLength, OwnFileHeader& h);

// Writes the loaded data set (the work file CurTempFile) to path, storing the work file's
// sampling rate. False after a failure, which has been reported (the file and the cause); a
// file already at path is then as it was.
bool WriteDataFile(const std::string& path);

// The own data file's reader: copies the traces of the Reading's file into its new work file and
// fills its description. A damaged header is refused with "File corrupted!"; a file that cannot
// be read is refused quietly; a work file that cannot be written says so (WriteFailed).
LoadResult ReadOwnFile(Reading& r);

} // namespace tq::import
