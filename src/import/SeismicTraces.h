#pragma once
// What the SEG-Y and SEG-2 readers share: the end of a reader that fills the description and
// copies its traces into the work file, and the refusal of a sample format that is not read.
#include <cstdint>
#include <span>
#include <string_view>

#include "core/CommonSettings.h"
#include "import/LoadResult.h"
#include "import/Reading.h"
#include "import/TraceCopy.h"

namespace tq::import {

class SourceFile;

// Fills the description (DataFileLen, DataBits 16, FileSamples S, Sp_Samples N, SamplesRead S
// when the traces are padded up to N, SampleRate, NoTraces and FileTraces T), then copies the
// traces into the new work file (CopyTraces). Records TempFileLen and FullScale (1 where the
// full-scale rule gives 0, as for normalised float data). A read or write failure leaves no
// work file and takes the failure road ("File corrupted!"). The reader's result.
LoadResult ImportSeismicTraces(SourceFile& src, const TracePlan& plan, double sampleRate, Reading& r);

// A sample format of a seismic file kind: its data format code and what its samples are, in
// words.
struct SampleFormat {
    int code;
    std::string_view words;
};

// A seismic reader that refuses its file for its sample format: "Data format not supported by
// Tolmarquesta!", then the data format code the file holds (in words where the kind's formats
// name it) and those of the kind's formats that the reader reads.
LoadResult RefuseSampleFormat(Reading& r, std::string_view kind, int code, std::span<const SampleFormat> formats,
                              bool (*read)(int code));

} // namespace tq::import
