#pragma once
// What the SEG-Y and SEG-2 readers share: the end of a reader that fills the description and
// copies its traces into the work file, and the two ways such a reader refuses its file.
#include <cstdint>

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

// A seismic reader that refuses its file: "File corrupted!" on the failure road, or, for a
// sample format that is not read, "Data format not supported by Tolmarquesta!".
LoadResult SeismicRefuse(Reading& r, bool unsupportedFormat);

} // namespace tq::import
