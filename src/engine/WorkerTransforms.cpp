// The transform pairs of the worker threads, kept between passes over the traces.
#include <memory>
#include <vector>

#include "engine/EngineInternal.h"
#include "platform/EoFFT.h"

namespace tq::engine_detail {

std::vector<platform::FFTPair*> workerTransforms(int32_t n, int count) {
    // The pairs of the last length asked for; another length replaces them.
    static std::vector<std::unique_ptr<platform::FFTPair>> pairs;
    if (!pairs.empty() && pairs.front()->size() != n) pairs.clear();
    while (int(pairs.size()) < count) pairs.push_back(std::make_unique<platform::FFTPair>(n));
    std::vector<platform::FFTPair*> out;
    for (int i = 0; i < count; ++i) out.push_back(pairs[size_t(i)].get());
    return out;
}

} // namespace tq::engine_detail
