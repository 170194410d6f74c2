#include "core/WorkFile.h"

#include <fcntl.h>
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

// Reads ahead by blocks of this size, aligned to it, so that stepping backwards through the
// traces finds them in the block as well. A read of at least a block goes straight to the
// caller's memory.
constexpr int64_t kBlock = int64_t(1) << 20;

std::atomic<uint64_t> g_generation{1};

} // namespace

void WorkFileChanged() { g_generation.fetch_add(1, std::memory_order_relaxed); }

WorkFileReader::~WorkFileReader() { close(); }

void WorkFileReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
    size_ = 0;
    blockLen_ = 0;
    block_.reset();
    blockCapacity_ = 0;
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

bool WorkFileReader::fill(int64_t offset, int64_t bytes) {
    const int64_t start = offset - offset % kBlock;
    const int64_t end = std::min(size_, std::max(start + kBlock, offset + bytes));
    blockLen_ = 0;
    if (end - start > blockCapacity_) {
        // Whole samples, so that a trace read in place is an array of them; nothing is filled
        // that the read writes next.
        block_.reset(new float[size_t((end - start + 3) / 4)]);
        blockCapacity_ = (end - start + 3) / 4 * 4;
    }
    int64_t got = 0;
    if (!readDirect(start, blockBytes(), end - start, got)) return false;
    blockStart_ = start;
    blockLen_ = got;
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
    if (avail >= kBlock || !readAhead_) {
        ok = readDirect(offset, out, avail, got);
    } else {
        if (offset < blockStart_ || offset + avail > blockStart_ + blockLen_) ok = fill(offset, avail);
        if (ok) {
            got = std::clamp<int64_t>(blockStart_ + blockLen_ - offset, 0, avail);
            std::memcpy(out, blockBytes() + (offset - blockStart_), size_t(got));
        }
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
    if (bytes >= kBlock || offset > size_ - bytes) return nullptr;
    if (offset < blockStart_ || offset + bytes > blockStart_ + blockLen_) {
        if (!fill(offset, bytes) || offset + bytes > blockStart_ + blockLen_) return nullptr;
    }
    return block_.get() + (offset - blockStart_) / 4;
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
