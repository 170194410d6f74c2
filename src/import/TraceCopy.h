#pragma once
// The trace loop of the binary readers: traces of S samples, w bytes each, found at the
// reader's own offsets in the source, become N floats each in the work file.
#include <cstdint>
#include <functional>
#include <string>

namespace tq::import {

class SourceFile;
class WorkFileWriter;
struct FullScaleTracker;
struct StopRequest;

struct TracePlan {
    int32_t T = 0;      // traces to copy
    int32_t S = 0;      // samples per trace in the source
    int32_t N = 0;      // samples per trace in the work file
    int w = 2;          // bytes per source sample
    // Byte offset in the source of trace k's first sample.
    std::function<int64_t(int32_t k)> start;
    // The first n samples of one trace (n * w raw bytes) as floats, no offset, no scaling.
    std::function<void(const unsigned char* raw, float* out, size_t n)> decode;
};

enum class CopyResult { Done, Stopped, Failed };

// Copies the traces under the import progress window (Stop, which sets `stop`, ends the loop
// before the next trace): samples 0 to min(S, N) - 1 of each trace, the rest 0, bytes the source lacks read as
// 0, one zero float after the last trace, into the new work file `out` (completed with close()
// unless the copy failed). `written` receives the work file's length; tracker (optional) sees
// every copied sample.
CopyResult CopyTraces(SourceFile& src, const TracePlan& plan, WorkFileWriter& out, StopRequest& stop,
                      int64_t& written, FullScaleTracker* tracker = nullptr);

} // namespace tq::import
