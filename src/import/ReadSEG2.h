#pragma once
// SEG-2 files (.sg2): seismic data (sample interval in seconds) and SPRScan ERA radar data
// (sample interval in picoseconds), in either byte order.
//
// The file descriptor gives the byte order (block ID), the trace count and the trace pointer
// table; the first trace descriptor gives the samples per trace and the data format; the
// sample interval is the value of the SAMPLE_INTERVAL keyword wherever it stands in the file.
#include <cstdint>
#include <string>
#include <vector>

#include "import/LoadResult.h"
#include "import/Reading.h"

namespace tq::import {

class SourceFile;

// Reads the Reading's file (ERA when its options say so) into the new description and work
// file. A damaged file takes the reader failure road ("File corrupted!"), an
// unsupported data format the refusal road; neither leaves a data set.
LoadResult ReadSEG2(Reading& r);

enum class Seg2Parse { Ok, Corrupted, Unsupported };

struct Seg2Header {
    bool littleEndian = true;
    int32_t samples = 0;              // S, from the first trace descriptor
    int formatCode = 0;               // 1 int16, 2 int32, 4 float, 5 double
    int bytesPerSample = 0;           // w
    double interval = 0.0;            // seconds, or picoseconds for ERA files
    double sampleRate = 0.0;          // Hz
    std::vector<int64_t> dataStart;   // byte offset of each trace's samples; size() = traces
    int32_t tracesCounted = 0;        // the traces the file descriptor counts
};

// Whether a file begins with the SEG-2 file descriptor's block ID (in either byte order): the
// content tells a SEG-2 file kept under another ending (.dat, the sample lists' ending) apart.
bool HasSeg2Signature(const std::string& path);

// Reads and checks the descriptors of an open file; no dialog, no shared state. The traces are
// those the file holds of the ones counted. Corrupted by a file shorter than its descriptor says:
// `why` (optional) receives that in words, the line under "File corrupted!".
Seg2Parse ParseSeg2Header(SourceFile& f, bool era, Seg2Header& out, std::string* why = nullptr);

// The sample interval: the leading number of the text after the first SAMPLE_INTERVAL keyword
// (either case; the SAMPLING_INTERVAL spelling is found too), read to the end of its string.
// False when the file has no such keyword.
bool FindSeg2Interval(SourceFile& f, double& interval);

} // namespace tq::import
