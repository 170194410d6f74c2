#pragma once
// The GSSI-compatible export: the data set as a 16-bit radar file that the GSSI reader reads
// back.
#include <cstdint>
#include <string>

namespace tq::import {

constexpr int64_t kDztDataOffset = 1026;

// The unsigned 16-bit word of a work-file sample x of a data set with the given full scale:
// 16-bit data (full scale 32767) shifted by 32768, any other scaled so that -fullScale maps
// to 0 and +fullScale to the top; clamped to 0..65535.
uint16_t DztWord(float x, float fullScale);

// The 1026 bytes before the samples: header fields for N samples per trace and a trace of
// rangeNs nanoseconds, the rest zero.
std::string DztHeaderBytes(int16_t N, float rangeNs);

// Writes the loaded data set (the work file CurTempFile) to path. A trace length above 32767
// is refused with an information message and a work-file rate that is not positive ends
// quietly, both before any file is made; a failure while writing is reported and the partial
// file removed. True when the file was written.
bool WriteDztFile(const std::string& path);

} // namespace tq::import
