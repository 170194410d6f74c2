#pragma once
// MALA radar profiles: a data file (.rd3) of signed 16-bit traces without a header, and a
// text header (.rad) beside it that gives the samples per trace and the time window.
#include <cstdint>
#include <string>
#include <string_view>

#include "import/LoadResult.h"
#include "import/Reading.h"

namespace tq::import {

struct RadHeader {
    int32_t samples = 0;       // S, from the five characters at offsets 8 to 12
    double timeWindow = 0.0;   // W in ns, the number after the key TIMEWINDOW and its colon
};

// Reads the two values of a .rad text; false when S does not fit a 32-bit integer.
bool ParseRadHeader(std::string_view text, RadHeader& h);

// The import of SourcePath into TempFile (see Readers.h for the reader contract).
LoadResult ReadRD3(Reading& r);

} // namespace tq::import
