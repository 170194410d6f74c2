#pragma once
// Zond radar profiles (.dt): one binary file with a header block that is found by its
// signature, the samples per trace as a binary field, the time window as text, a data-start
// marker, and then traces of signed 16-bit samples each followed by four bytes.
#include <cstdint>
#include <string_view>

#include "import/LoadResult.h"
#include "import/Reading.h"

namespace tq::import {

struct ZondHeader {
    int32_t samples = 0;      // S
    float timeWindow = 0.0f;  // W in seconds
    int64_t dataStart = 0;    // offset of the first sample byte
};

// Finds the header's items in the file's bytes; false when one of them is missing, the
// exponent is no number, or S or W is not positive.
bool ParseZondHeader(std::string_view bytes, ZondHeader& h);

// The import of SourcePath into TempFile (see Readers.h for the reader contract).
LoadResult ReadZond(Reading& r);

} // namespace tq::import
