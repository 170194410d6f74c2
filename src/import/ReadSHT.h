#pragma once
// Oscilloscope waveform sheets (.SHT): a "Waveform Tabular Document" with a text header of
// the channel's scale settings and one waveform of 32-bit floats in volts, read as one trace.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/FileIO.h"
#include "import/Readers.h"

namespace tq::import {

// The header items of a sheet; offsets are 0-based.
struct ShtHeader {
    int64_t headerStart = 0;      // 13 bytes after the first "TEKTRONIX"
    int64_t sampleAt = 0;         // the last "Sample" beginning within 100 bytes of it
    int16_t channel = 0;          // the digit after the first "Ch" there
    int64_t dataOffset = 0;       // 12 bytes after the first "usecuv" from the header on
    float voltPerDiv = 0.0f;      // field 2
    float timeBase = 0.0f;        // field 3, seconds per division
    int32_t points = 0;           // field 4, rounded
};

enum class ShtParse { Ok, NotSheet, Corrupted };

// Corrupted: `why` (optional) receives the cause in words, the line under "File corrupted!".
ShtParse ParseShtHeader(SourceFile& f, ShtHeader& h, std::string* why = nullptr);

// The header text cut at commas (a run of commas is one separator; field 0 is the text before
// the first comma). Empty when more than eleven fields would hold text.
std::vector<std::string> ShtFields(std::string_view text);

} // namespace tq::import
