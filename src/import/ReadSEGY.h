#pragma once
// SEG-Y files (.sgy): seismic data and Radsys radar data, in either byte order.
//
// Layout: a 3200-byte text header (not read), a 400-byte binary header, then the traces,
// each a 240-byte trace header followed by S samples of w bytes. The reader finds the byte
// order from the data format code, reads S and the sample interval, and streams every trace
// into the work file as Sp_Samples floats.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "import/LoadResult.h"
#include "import/Reading.h"

namespace tq::import {

class SourceFile;

// Reads the Reading's file as seismic SEG-Y into the new description and work file. A damaged file takes the reader failure road ("File corrupted!"), an
// unsupported data format the refusal road; neither leaves a data set.
LoadResult ReadSEGY(Reading& r);
// The same for a Radsys radar file: 16-bit samples, S and the interval (picoseconds) from
// the first trace header.
LoadResult ReadRadsys(Reading& r);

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
// nearest float; magnitudes beyond the float range give the largest float of that sign, those
// below it a signed zero, and a zero fraction a zero of the word's sign.
float IbmToFloat(uint32_t ibm);

// n IBM words of a trace (4 bytes each, in the given byte order) as floats, each exactly as
// IbmToFloat gives it; the reader's loop, made for speed.
void IbmTraceToFloats(const unsigned char* raw, float* out, size_t n, bool littleEndian);

// The same as the bits of the float, in integer arithmetic only. The fraction's 24 bits always
// fit the float's significand, so only results below the smallest normal float round (to
// nearest, ties to even).
constexpr uint32_t IbmToFloatBits(uint32_t ibm) {
    const uint32_t sign = ibm & 0x80000000u;
    uint32_t m = ibm & 0x00FFFFFFu;
    if (m == 0) return sign;
    // Normalise the fraction to bit 23; the binary exponent drops one per shifted bit.
    const int lz = std::countl_zero(m) - 8;
    m <<= lz;
    // value = m * 2^(4 * (e - 64) - 24 - lz); as a float, biased exponent 4e - 130 - lz.
    const int biased = 4 * static_cast<int>((ibm >> 24) & 0x7Fu) - 130 - lz;
    if (biased >= 255) return sign | 0x7F7FFFFFu;                       // the largest float
    if (biased >= 1) return sign | (static_cast<uint32_t>(biased) << 23) | (m & 0x007FFFFFu);
    // Below the normal range: m * 2^(biased - 1) in units of the smallest subnormal.
    const int shift = 1 - biased;
    if (shift > 24) return sign;
    const uint32_t kept = m >> shift;
    const uint32_t rest = m & ((1u << shift) - 1u);
    const uint32_t half = 1u << (shift - 1);
    // A carry out of the subnormal range lands on the smallest normal float, as it should.
    return sign | (kept + ((rest > half || (rest == half && (kept & 1u))) ? 1u : 0u));
}

} // namespace tq::import
