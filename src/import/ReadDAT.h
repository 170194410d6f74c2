#pragma once
// Sample lists (.dat, one value per line) with a header file (.hdr) beside them that gives the
// sample count and the sample interval; read as one trace.
#include <cstdint>
#include <optional>
#include <string>
#include "core/Codes.h"
#include "import/Readers.h"

namespace tq::import {

// The header file of a data file: its extension replaced by ".hdr", found whatever the case
// of that extension.
std::string DatHeaderPath(const std::string& dataPath);

// How a list of S samples becomes a trace with down-sampling D and trace length N:
// `values` samples are stored, made from the first `lines` lines of the list.
struct DatPlan {
    int64_t values = 0;
    int64_t groups = 0;           // down-sampled values computed (D >= 2)
    int64_t lines = 0;
};
// Empty when the trace of N + 1 floats cannot hold the values, or when there are fewer
// down-sampled values than the trace takes.
std::optional<DatPlan> DatTracePlan(double S, int D, DownSampling mode, bool padZero, int32_t N);

} // namespace tq::import
