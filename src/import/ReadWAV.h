#pragma once
// WAVE audio (8-bit or 16-bit PCM, mono or more channels) cut into traces of the current
// trace length after down-sampling. Mono goes to TempFile; with two or more channels the
// left channel (channel 0) goes to TempFileL and the right one (channel 1) to TempFileR.
//
// The reader checks the RIFF mark (a file without it is refused with "File corrupted!" on every
// road), walks the chunks for "fmt " and "data" (a damaged layout is refused with "File
// corrupted!" and a line that names the damage; samples other than 8-bit and 16-bit integers as
// not supported, with a line that names them) and writes the traces. A file cut inside its
// samples gives the traces it holds, and says so (DataSet::ShortFile).
#include <cstdint>
#include <string>

#include "import/FileIO.h"
#include "import/Readers.h"

namespace tq::import {

// What the chunks of a WAVE file say.
struct WavLayout {
    bool riffWave = false;        // "RIFF" at 0 and "WAVE" at 8
    bool hasFmt = false;          // a complete "fmt " chunk was found
    bool hasData = false;         // a "data" chunk was found
    int16_t channels = 0;
    int32_t sampleRate = 0;       // per channel, Hz
    int16_t bits = 0;
    uint16_t encoding = 0;        // the format tag (of the extensible form: its sub-format's); 1 integers (PCM)
    int64_t dataOffset = 0;       // byte offset of the first sample
    int64_t dataLength = 0;       // the data chunk's length, capped at what the file holds
    int64_t dataCounted = 0;      // the data chunk's length as its header counts it
    int64_t riffEnd = 0;          // where the RIFF header says the file ends
    bool fmtCut = false;          // the file ends inside the format chunk
};

// Walks the RIFF chunks from offset 12 until both "fmt " and "data" are found.
WavLayout WavWalkChunks(SourceFile& f);

// Traces and trace length for dataLength bytes of samples of B bytes and C channels, with
// trace length N and down-sampling D: T = (dataLength - 1) / (N·D·B·C) rounded halves to
// even; when that is 0, one trace of the largest power of two 2^k the data hold
// ((dataLength - 1) / (2^k·D·B·C) >= 1), down to the shortest FFT length the Options offer
// (kShortestWavTrace); data too short for that make one trace of it, zero padded, when they
// hold at least half of its frames. traces 0: nothing to import, the file is too short.
inline constexpr int32_t kShortestWavTrace = 128;
inline const std::string kWavTooShort = "File too short for the shortest FFT length (128 samples)!";

struct WavGeometry {
    int64_t traces = 0;
    int32_t samples = 0;          // N
    int64_t rawPerTrace = 0;      // R = N·D samples per channel
};
WavGeometry WavTraceGeometry(int64_t dataLength, int B, int C, int32_t N, int D);

} // namespace tq::import
