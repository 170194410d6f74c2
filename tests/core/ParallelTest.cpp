// Passes cut into contiguous parts, one thread each.
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/Parallel.h"

namespace tq {
namespace {

TEST(RunInParts, ContiguousPartsCoverTheRangeInOrder) {
    struct Case {
        int threads;
        int64_t first, last, least;
        int parts;
    };
    // The part count depends on the item count, the least per part and the threads. 100 items, 10
    // each and 4 threads give 4 parts. 5 items, 1 each and 8 threads give 5.
    const Case cases[] = {
        {4, 0, 99, 10, 4},   // enough work for every thread
        {4, 5, 34, 10, 3},   // 30 items, at least 10 each
        {4, 0, 18, 10, 1},   // under two parts' worth: one part, on the calling thread
        {3, 1, 1, 1, 1},     // one item
        {1, 0, 999, 1, 1},   // one thread
        {8, 0, 4, 1, 5},     // fewer items than threads
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.threads << " threads, " << k.first << ".." << k.last);
        UseWorkerThreads(k.threads);
        EXPECT_EQ(PartsFor(k.last - k.first + 1, k.least), k.parts);
        std::mutex m;
        // Slots start at -1, so a part that never ran breaks the walk below.
        std::vector<std::pair<int64_t, int64_t>> ranges(static_cast<size_t>(k.parts), {-1, -1});
        RunInParts(k.first, k.last, k.least, [&](int part, int64_t a, int64_t b) {
            // Parts may run on several threads, so the shared slots are written under the lock.
            std::lock_guard<std::mutex> lock(m);
            ASSERT_LT(part, k.parts);
            ranges[static_cast<size_t>(part)] = {a, b};
        });
        // Each part must begin one past the end of the part before it, and the last must end at
        // k.last, so there are no gaps or overlaps.
        int64_t next = k.first;
        for (const auto& [a, b] : ranges) {
            EXPECT_EQ(a, next);
            EXPECT_GE(b, a);
            next = b + 1;
        }
        EXPECT_EQ(next, k.last + 1);
    }
    // A count of 0 still leaves at least one worker.
    UseWorkerThreads(0);
    EXPECT_GE(WorkerThreads(), 1);
    int calls = 0;
    // A first index above the last is an empty range, and the callback is never called.
    RunInParts(3, 2, 1, [&](int, int64_t, int64_t) { ++calls; });   // an empty range
    EXPECT_EQ(calls, 0);
}

TEST(RunInParts, AFailingPartIsReportedAfterEveryPartEnded) {
    UseWorkerThreads(4);
    std::mutex m;
    int ended = 0;
    EXPECT_THROW(RunInParts(0, 39, 10,
                            [&](int part, int64_t, int64_t) {
                                {
                                    std::lock_guard<std::mutex> lock(m);
                                    ++ended;
                                }
                                if (part == 2) throw std::runtime_error("part 2");
                            }),
                 std::runtime_error);
    // All 4 parts ran, so the throw from part 2 reached the caller only after every part ended.
    EXPECT_EQ(ended, 4);
    // Resets the count so later tests do not inherit 4 threads.
    UseWorkerThreads(0);
}

} // namespace
} // namespace tq
