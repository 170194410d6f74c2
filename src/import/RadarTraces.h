#pragma once
// What the three radar readers with 16-bit traces share: the companion header's path, the
// leading number of a header field, and the trace loop that copies fixed-stride records of
// signed 16-bit samples into the work file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/CommonSettings.h"
#include "import/FileIO.h"
#include "import/Reading.h"
#include "import/ReaderToolkit.h"
#include "import/TraceCopy.h"

namespace tq::import {

// The companion file of a data file: the data file's last four characters (its extension with
// the dot) replaced by "." + ext. When no file of exactly that name exists, a file of the same
// name whose extension differs only in case is taken; when there is none either, the path
// with ext as given is returned (and reading it fails).
std::string CompanionPath(const std::string& dataPath, const std::string& ext);

// Why the companion header file at path cannot be read, in words that name it and the cause
// (missing, a folder, not a file, no permission); empty when it can be opened.
std::optional<std::string> HeaderUnreadable(const std::string& path);

// The leading number of a header field; a carriage return ends the field.
double FieldNumber(std::string_view text);

// The bytes [from, from + n) of text, clipped to its end.
std::string_view Slice(std::string_view text, int64_t from, int64_t n);

// Traces of S signed 16-bit little-endian samples, trace k starting at byte
// first + k * stride of the source. Each becomes N floats in the work file (samples 0 to
// min(S, N) - 1, the rest 0); the work file ends with one zero float after the last trace.
struct Int16Traces {
    int64_t first = 0;
    int64_t stride = 0;
    int32_t S = 0;
    int32_t N = 0;
    int32_t T = 0;
};

// How many of the header's traces the source holds at least in part (a trace whose first
// sample byte lies in the file counts).
int32_t TracesPresent(const Int16Traces& layout, int64_t sourceLength);

// Copies the traces under an import progress window (Stop, which sets `stop`, ends the loop
// before the next trace). Bytes beyond the end of the source read as 0. `written` receives the
// work file's length; tracker (optional) sees every copied sample.
CopyResult CopyInt16Traces(SourceFile& src, const Int16Traces& layout, WorkFileWriter& out, StopRequest& stop,
                           int64_t& written, FullScaleTracker* tracker = nullptr);

// A radar reader that refuses its file: "File corrupted!" on the reader's failure road. The
// copy never leaves a part of a work file. The reader's result.
LoadResult RadarFail(Reading& r);

// The end of a radar reader: sets NoTraces, FileTraces, FileSamples, Sp_Samples and SamplesRead
// (S when the traces are padded up to N) from the layout, copies the traces into the new work
// file and records TempFileLen. A copy that fails takes RadarFail. Stop ends the copy normally.
// The reader's result.
LoadResult ImportInt16Traces(SourceFile& src, const Int16Traces& layout, Reading& r,
                             FullScaleTracker* tracker = nullptr);

// A byte count as the description's length fields hold it (never below 0).
int64_t LengthField(int64_t n);

} // namespace tq::import
