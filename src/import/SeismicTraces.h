#pragma once
// What the SEG-Y and SEG-2 readers share: the trace loop that turns traces of S samples, w bytes
// each and found at the reader's own offsets in the source, into N floats each in the work file,
// and the two ways such a reader refuses its file.
#include <cstdint>
#include <functional>

#include "core/CommonSettings.h"

namespace tq::import {

class SourceFile;

struct SeismicTraces {
    int32_t T = 0;      // traces to copy
    int32_t S = 0;      // samples per trace in the source
    int32_t N = 0;      // samples per trace in the work file
    int w = 2;          // bytes per source sample
    // Byte offset in the source of trace k's first sample.
    std::function<int64_t(int32_t k)> start;
    // The first n samples of one trace (n * w raw bytes) as floats, no offset, no scaling.
    std::function<void(const unsigned char* raw, float* out, size_t n)> decode;
};

// Fills the description (DataFileLen, DataBits 16, FileSamples S, Sp_Samples N, SampleRate,
// NoTraces and FileTraces T), then copies the traces into cs().ds.TempFile under the import
// progress window: samples 0 to min(S, N) - 1 of each trace, the rest 0, bytes the source lacks
// read as 0, one zero float after the last trace. Stop ends the loop before the next trace.
// Records TempFileLen and FullScale (1 where the full-scale rule gives 0, as for normalised
// float data). A read or write failure restores the description to `before`, removes the work
// file and takes the failure road ("File corrupted!").
void ImportSeismicTraces(SourceFile& src, const SeismicTraces& plan, double sampleRate,
                         const DataSet& before);

// A seismic reader that refuses its file: "File corrupted!" on the failure road, or, for a
// sample format that is not read, "Data format not supported by Tolmarquesta!".
void SeismicRefuse(bool unsupportedFormat);

} // namespace tq::import
