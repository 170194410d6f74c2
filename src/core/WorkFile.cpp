#include "core/WorkFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "core/CommonSettings.h"

namespace tq {

static_assert(std::endian::native == std::endian::little, "the work file holds little-endian floats");

namespace {

std::atomic<uint64_t> g_generation{1};

} // namespace

void WorkFileChanged() { g_generation.fetch_add(1, std::memory_order_relaxed); }

WorkFileReader::~WorkFileReader() { close(); }

void WorkFileReader::close() {
    if (map_) ::munmap(const_cast<char*>(map_), size_t(size_));
    map_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
    size_ = 0;
}

bool WorkFileReader::ensureOpen() {
    const std::string& path = cs().ds.CurTempFile;
    const uint64_t generation = g_generation.load(std::memory_order_relaxed);
    if (fd_ >= 0 && generation == generation_ && path == path_) return true;
    close();
    if (path.empty()) return false;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    // Only a regular file has a length that bounds the reads.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return false;
    }
    path_ = path;
    generation_ = generation;
    size_ = st.st_size;
    // The shared reader maps the file: a trace is then read from the page cache itself. The
    // program's writers never shorten a work file in place (a new one replaces it under its
    // name, and the reader maps that one after the writer's announcement), so the mapping stays
    // whole. Where it cannot be made, every read is a read of the file.
    if (readAhead_ && size_ > 0 && uint64_t(size_) <= std::numeric_limits<size_t>::max()) {
        void* p = ::mmap(nullptr, size_t(size_), PROT_READ, MAP_SHARED, fd_, 0);
        if (p != MAP_FAILED) map_ = static_cast<const char*>(p);
    }
    return true;
}

bool WorkFileReader::readDirect(int64_t offset, char* dst, int64_t bytes, int64_t& got) {
    got = 0;
    while (got < bytes) {
        const ssize_t r = ::pread(fd_, dst + got, size_t(bytes - got), off_t(offset + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) break; // the file ends earlier than it did when it was opened
        got += r;
    }
    return true;
}

int64_t WorkFileReader::readSamples(int64_t offset, float* dst, int64_t n) {
    if (n <= 0) return 0;
    // Every road writes all n samples: what the file holds, zeros for the rest.
    auto zeros = [&](int64_t from) {
        std::fill(dst + from, dst + n, 0.0f);
        return from;
    };
    if (!ensureOpen()) return zeros(0), -1;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    if (offset < 0 || offset >= size_ || n > (kMax - offset) / 4) return zeros(0);
    const int64_t avail = std::min(4 * n, size_ - offset);
    auto* out = reinterpret_cast<char*>(dst);
    int64_t got = 0;
    bool ok = true;
    if (map_) {
        std::memcpy(out, map_ + offset, size_t(avail));
        got = avail;
    } else {
        ok = readDirect(offset, out, avail, got);
    }
    if (!ok) {
        close();
        return zeros(0), -1;
    }
    return zeros(got / 4); // a sample cut by the end of the file reads 0 too
}

int32_t WorkFileReader::readAt(int64_t pos, float* dst, int32_t n) {
    return int32_t(readSamples(pos < 1 ? -1 : pos - 1, dst, n));
}

const float* WorkFileReader::viewAt(int64_t pos, int32_t n) {
    if (!readAhead_ || n <= 0 || pos < 1 || (pos - 1) % 4 != 0 || !ensureOpen()) return nullptr;
    const int64_t offset = pos - 1, bytes = 4 * int64_t(n);
    if (!map_ || offset > size_ - bytes) return nullptr;
    return reinterpret_cast<const float*>(map_ + offset);
}

int32_t WorkFileReader::readTrace(int64_t t, float* dst, int32_t n) {
    if (n <= 0) return 0;
    const bool inRange = t >= 0 && t <= std::numeric_limits<int64_t>::max() / (4 * int64_t(n));
    return int32_t(readSamples(inRange ? 4 * int64_t(n) * t : -1, dst, n));
}

int64_t WorkFileReader::readTraces(int64_t first, int64_t count, int32_t n, float* dst) {
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    if (n <= 0 || count <= 0 || count > kMax / (4 * int64_t(n))) return 0;
    const bool inRange = first >= 0 && first <= kMax / (4 * int64_t(n));
    return readSamples(inRange ? 4 * int64_t(n) * first : -1, dst, count * n);
}

int64_t WorkFileReader::length() { return ensureOpen() ? size_ : -1; }

WorkFileReader& workFile() {
    static WorkFileReader reader;
    return reader;
}

} // namespace tq
