#include "import/TraceCopy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "import/FileIO.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

CopyResult CopyTraces(SourceFile& src, const TracePlan& plan, WorkFileWriter& out, StopRequest& stop,
                      int64_t& written, FullScaleTracker* tracker) {
    written = 0;
    if (!out.ok()) return CopyResult::Failed;
    const int64_t L = src.size();
    const size_t copied = static_cast<size_t>(std::max(0, std::min(plan.S, plan.N)));
    std::vector<unsigned char> raw(copied * static_cast<size_t>(plan.w));
    std::vector<float> trace(static_cast<size_t>(plan.N), 0.0f);
    CopyResult result = CopyResult::Done;
    int32_t done = 0;
    {
        ImportProgress progress(stop, plan.T);
        for (int32_t k = 0; k < plan.T; ++k) {
            if (!progress.nextTrace(k)) {
                result = CopyResult::Stopped;
                break;
            }
            const int64_t at = plan.start(k);
            // A trace that the file holds only in part ends in zeros.
            const size_t have = at >= L ? 0 : static_cast<size_t>(std::min<int64_t>(raw.size(), L - at));
            if (have > 0 && !src.readAt(at, raw.data(), have)) {
                result = CopyResult::Failed;
                break;
            }
            std::memset(raw.data() + have, 0, raw.size() - have);
            plan.decode(raw.data(), trace.data(), copied);
            if (tracker) tracker->add(trace.data(), copied);
            if (!out.writeFloats(trace.data(), trace.size())) {
                result = CopyResult::Failed;
                break;
            }
            ++done;
        }
    }
    // Each trace is followed by a zero that the next trace overwrites: the file ends with one.
    const float zero = 0.0f;
    if (done > 0 && result != CopyResult::Failed && !out.writeFloats(&zero, 1)) result = CopyResult::Failed;
    // A copy that failed leaves the work file as it was; one that was stopped keeps its traces.
    if (result == CopyResult::Failed) out.discard();
    else if (!out.close()) result = CopyResult::Failed;
    written = out.bytesWritten();
    return result;
}

} // namespace tq::import
