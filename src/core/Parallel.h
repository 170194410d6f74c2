#pragma once
// Passes over many traces spread over the machine's cores: the range is cut into contiguous
// parts, one per thread, the first part on the calling thread. Each part works with buffers of
// its own; a body reads the shared state but never writes it.
#include <cstdint>
#include <functional>

namespace tq {

// Threads a pass uses at most: the processors this process may run on, unless
// UseWorkerThreads chose a number (0 follows the machine again).
int WorkerThreads();
void UseWorkerThreads(int threads);

// How many parts RunInParts makes of `count` items with at least `least` items per part (1 for
// fewer than 2·least items, at most WorkerThreads()).
int PartsFor(int64_t count, int64_t least);

// Cuts first .. last into PartsFor(last - first + 1, least) contiguous ranges of nearly equal
// size, in order, and runs body(part, a, b) for each: part 0 on the calling thread, the others
// on threads of their own. Returns when every part has returned; an exception of a part is
// thrown again here afterwards (that of the lowest part).
void RunInParts(int64_t first, int64_t last, int64_t least,
                const std::function<void(int part, int64_t a, int64_t b)>& body);

} // namespace tq
