#pragma once
// Sensors & Software radar profiles: a data file (.dt1) whose traces each carry a 128-byte
// trace header, and a text header (.hd) beside it with the trace count, the samples per trace
// and the time window.
#include <cstdint>
#include <string>
#include <string_view>

#include "import/LoadResult.h"
#include "import/Reading.h"

namespace tq::import {

struct HdHeader {
    int32_t traces = 0;        // T, NUMBER OF TRACES
    int32_t samples = 0;       // S, NUMBER OF PTS/TRC
    double timeWindow = 0.0;   // W in ns, TOTAL TIME WINDOW
};

// Finds the three keys in this order (letters matched without regard to case) and reads the
// number after "=" on each key's line, or, on a line without "=", the six characters at the
// key's usual value column. False when a key is missing, a count does not fit a 32-bit
// integer, or the text is longer than a header can be.
bool ParseHdHeader(std::string_view text, HdHeader& h);

// The import of SourcePath into TempFile (see Readers.h for the reader contract).
LoadResult ReadDT1(Reading& r);

} // namespace tq::import
