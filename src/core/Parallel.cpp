#include "core/Parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tq {

namespace {

std::atomic<int> g_chosen{0};

int machineThreads() {
    static const int n = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) {
            const int k = CPU_COUNT(&set);
            if (k > 0) return k;
        }
        return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    }();
    return n;
}

} // namespace

int WorkerThreads() {
    const int chosen = g_chosen.load(std::memory_order_relaxed);
    return chosen > 0 ? chosen : machineThreads();
}

void UseWorkerThreads(int threads) { g_chosen.store(std::max(threads, 0), std::memory_order_relaxed); }

int PartsFor(int64_t count, int64_t least) {
    if (count <= 0) return 1;
    const int64_t byWork = count / std::max<int64_t>(least, 1);
    return static_cast<int>(std::clamp<int64_t>(byWork, 1, WorkerThreads()));
}

void RunInParts(int64_t first, int64_t last, int64_t least,
                const std::function<void(int part, int64_t a, int64_t b)>& body) {
    if (last < first) return;
    const int64_t count = last - first + 1;
    const int parts = PartsFor(count, least);
    if (parts == 1) {
        body(0, first, last);
        return;
    }
    auto range = [&](int p) {
        const int64_t a = first + count * p / parts;
        const int64_t b = first + count * (p + 1) / parts - 1;
        return std::pair<int64_t, int64_t>(a, b);
    };
    std::vector<std::exception_ptr> failed(static_cast<size_t>(parts));
    auto run = [&](int p) {
        try {
            const auto [a, b] = range(p);
            body(p, a, b);
        } catch (...) {
            // No exception may leave a worker thread (it would end the program), nor this call
            // before every thread is joined: whatever a part raised is kept and raised again
            // once every part has run.
            failed[static_cast<size_t>(p)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(parts - 1));
    int started = 1;
    try {
        for (; started < parts; ++started) threads.emplace_back(run, started);
    } catch (const std::system_error&) {
        // No more threads to be had: the parts left run here.
    } catch (const std::bad_alloc&) {
        // No memory for another thread: the parts left run here.
    }
    run(0);
    for (int p = started; p < parts; ++p) run(p);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
}

} // namespace tq
