#pragma once
// SEG-Y files (.sgy): seismic data and Radsys radar data, in either byte order.
//
// Layout: a 3200-byte text header (not read), a 400-byte binary header, then the traces,
// each a 240-byte trace header followed by S samples of w bytes. The reader finds the byte
// order from the data format code, reads S and the sample interval, and streams every trace
// into the work file as Sp_Samples floats.
#include <cstdint>

namespace tq::import {

class SourceFile;

// Reads cs().ds.SourcePath as seismic SEG-Y and fills the data-set description and the work
// file cs().ds.TempFile. A damaged file takes the reader failure road ("File corrupted!"), an
// unsupported data format the refusal road; neither leaves a data set.
void ReadSEGY();
// The same for a Radsys radar file: 16-bit samples, S and the interval (picoseconds) from
// the first trace header.
void ReadRadsys();

enum class SegyVariant { Seismic, Radsys };
enum class SegySample { Int16, Ieee, Ibm };
enum class SegyParse { Ok, Corrupted, Unsupported };

struct SegyHeader {
    bool littleEndian = true;
    int formatCode = 0;
    int32_t samples = 0;           // S, samples per trace as stored
    double interval = 0.0;         // microseconds (seismic) or picoseconds (Radsys)
    double sampleRate = 0.0;       // Hz
    SegySample sample = SegySample::Int16;
    int bytesPerSample = 2;        // w
    int32_t traces = 0;            // T, from the file's length
};

// First byte of the first trace's header, and of its samples.
constexpr int64_t kSegyFirstTrace = 3600;
constexpr int64_t kSegyTraceHeader = 240;

// Reads and checks the headers of an open file; no dialog, no shared state.
SegyParse ParseSegyHeader(SourceFile& f, SegyVariant variant, SegyHeader& out);

// IBM System/360 single precision (sign, excess-64 base-16 exponent, 24-bit fraction) as the
// nearest float; magnitudes beyond the float range give the largest float of that sign.
float IbmToFloat(uint32_t ibm);

} // namespace tq::import
