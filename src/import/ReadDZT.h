#pragma once
// The GSSI radar reader: a 1024-byte header, then the scans, each one trace of unsigned 8-bit
// or 16-bit little-endian samples. 16-bit data are taken from offset 1026, so each block holds
// words 1..N-1 of its scan and the last sample of every trace is 0: files written by the
// GSSI-compatible export read back the same way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "import/LoadResult.h"
#include "import/Reading.h"

namespace tq::import {

// The header fields the reader uses, as stored.
struct DztHeader {
    int16_t samples = 0;        // offset 4: samples per scan N
    int16_t bits = 0;           // offset 6: 8 or 16
    float scansPerSec = 0.0f;   // offset 10
    float range = 0.0f;         // offset 26: nanoseconds per scan
    int16_t channels = 0;       // offset 52
};

constexpr size_t kDztHeaderBytes = 54;   // the fields above lie within these

// Empty when fewer than kDztHeaderBytes bytes are given.
std::optional<DztHeader> ParseDztHeader(const uint8_t* bytes, size_t n);

// What a header gives for a file of fileLen bytes, once it has passed its checks.
struct DztLayout {
    int32_t samples = 0;        // N, as stored (no power-of-two fit)
    int bytesPerSample = 0;     // 1 or 2
    int64_t dataOffset = 0;     // 1024 (8-bit) or 1026 (16-bit)
    int32_t traces = 0;         // (fileLen - 1025) / (N*B), nearest, halves to even
    double sampleRate = 0.0;    // 1 / (1e-9 * range / N held in single precision)
    int32_t scansPerSec = 0;    // nearest, halves to even
    float fullScale = 0.0f;     // 32767 or 128
};

enum class DztCheck { Ok, Corrupted, Unsupported };

// Unsupported: a bit width other than 8 or 16. Corrupted: N below 1, a rate that is not a
// finite number above 0, scans per second out of range, or no trace in the file.
DztCheck CheckDztHeader(const DztHeader& h, int64_t fileLen, DztLayout& out);

// Why a GSSI header that CheckDztHeader does not take gives no data set (none: the file is too
// short to hold one), in words: the line under "File corrupted!".
std::string DztDamage(const std::optional<DztHeader>& h, int64_t fileLength);

// Converts one raw block of N samples into a centred trace (16-bit: sample N-1 stays 0).
void ConvertDztBlock(const uint8_t* raw, int bytesPerSample, int32_t n, float* trace);

// The reader (see Readers.h for the contract).
LoadResult ReadDZT(Reading& r);

} // namespace tq::import
