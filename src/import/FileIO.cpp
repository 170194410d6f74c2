#include "import/FileIO.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

namespace {
constexpr size_t kReadBlock = 1 << 20;
constexpr size_t kWriteBlock = 1 << 20;
static_assert(std::endian::native == std::endian::little, "work files are written in native order");
} // namespace

SourceFile::~SourceFile() { close(); }

bool SourceFile::open(const std::string& path) {
    close();
    // Only a regular file has a length to check against: a folder opens on some systems and
    // then reports a length of 2^63 - 1 that no read can reach.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    f_ = std::fopen(path.c_str(), "rb");
    if (!f_) return false;
    if (fseeko(f_, 0, SEEK_END) != 0) { close(); return false; }
    off_t end = ftello(f_);
    if (end < 0) { close(); return false; }
    size_ = end;
    pos_ = 0;
    bufLen_ = 0;
    bufStart_ = 0;
    return true;
}

void SourceFile::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    size_ = 0;
    pos_ = 0;
    bufLen_ = 0;
}

bool SourceFile::fill(int64_t offset) {
    // Blocks at multiples of their size, never larger than the file: a file below 1 MiB is read
    // once whatever the order of the reads, and a small one costs no 1 MiB buffer.
    const int64_t block = std::min<int64_t>(kReadBlock, std::max<int64_t>(size_, 1));
    if (buf_.size() < static_cast<size_t>(block)) buf_.resize(static_cast<size_t>(block));
    const int64_t start = offset - offset % block;
    bufLen_ = 0;
    if (fseeko(f_, start, SEEK_SET) != 0) return false;
    bufStart_ = start;
    bufLen_ = std::fread(buf_.data(), 1, static_cast<size_t>(block), f_);
    return static_cast<int64_t>(bufLen_) > offset - start;
}

bool SourceFile::readAt(int64_t offset, void* dst, size_t n) {
    if (!f_ || offset < 0 || n > static_cast<uint64_t>(size_) ||
        offset > size_ - static_cast<int64_t>(n))
        return false;
    auto* out = static_cast<unsigned char*>(dst);
    while (n > 0) {
        if (offset < bufStart_ || offset >= bufStart_ + static_cast<int64_t>(bufLen_)) {
            if (n >= kReadBlock) {
                // Large reads go straight to the caller's memory.
                if (fseeko(f_, offset, SEEK_SET) != 0) return false;
                if (std::fread(out, 1, n, f_) != n) return false;
                bufLen_ = 0;
                return true;
            }
            if (!fill(offset)) return false;
        }
        size_t at = static_cast<size_t>(offset - bufStart_);
        size_t take = std::min(n, bufLen_ - at);
        std::memcpy(out, buf_.data() + at, take);
        out += take;
        offset += static_cast<int64_t>(take);
        n -= take;
    }
    return true;
}

bool SourceFile::read(void* dst, size_t n) {
    if (!readAt(pos_, dst, n)) return false;
    pos_ += static_cast<int64_t>(n);
    return true;
}

bool SourceFile::seek(int64_t offset) {
    if (offset < 0 || offset > size_) return false;
    pos_ = offset;
    return true;
}

namespace {
WorkFileFailure g_workFileFailure;
} // namespace

const WorkFileFailure& LastWorkFileFailure() { return g_workFileFailure; }
void ForgetWorkFileFailure() { g_workFileFailure = {}; }
void NoteWorkFileFailure(const std::string& path, int error) {
    if (g_workFileFailure.error == 0 && error != 0) g_workFileFailure = {path, error};
}

// A writer that was never closed did not finish: its target stays as it was.
WorkFileWriter::~WorkFileWriter() { discard(); }

bool WorkFileWriter::begin(const std::string& path, bool workFile, bool held) {
    discard();
    workFile_ = workFile;
    held_ = held;
    completed_ = false;
    nonFinite_ = 0;
    path_ = path;
    written_ = 0;
    buf_.clear();   // grows up to one block as it fills: a small file costs no 1 MiB buffer
    if (workFile_ && !held_) {
        WorkFileChanged();
        // The shared reader lets go of the file it holds now, so that a file this one replaces
        // is freed as it is replaced, not at the next read of the new one.
        tq::workFile().close();
    }
    ok_ = file_.open(path);
    return ok_ || failed();
}

bool WorkFileWriter::create(const std::string& path) { return begin(path, true); }

bool WorkFileWriter::createHeld(const std::string& path) { return begin(path, true, true); }

bool WorkFileWriter::createReplacing(const std::string& path) { return begin(path, false); }

// Notes the first failure of a work file; always false.
bool WorkFileWriter::failed() {
    ok_ = false;
    if (workFile_ && g_workFileFailure.error == 0 && file_.error() != 0)
        g_workFileFailure = {path_, file_.error()};
    return false;
}

bool WorkFileWriter::flush() {
    if (!file_.isOpen()) return false;
    if (!buf_.empty()) {
        if (ok_ && !file_.write(buf_.data(), buf_.size())) failed();
        buf_.clear();
    }
    return ok_;
}

bool WorkFileWriter::writeBytes(const void* p, size_t n) {
    if (!file_.isOpen()) return false;
    auto* b = static_cast<const unsigned char*>(p);
    if (buf_.size() + n > kWriteBlock) flush();
    if (n >= kWriteBlock) {
        if (ok_ && !file_.write(b, n)) failed();
    } else {
        buf_.insert(buf_.end(), b, b + n);
    }
    written_ += static_cast<int64_t>(n);
    return ok_;
}

bool WorkFileWriter::writeFloats(const float* v, size_t n) {
    if (workFile_) {
        // A work file holds usable numbers only: a sample that is not a number (NaN), is
        // infinite or lies beyond kMaxSample is written as 0 and counted in NonFiniteSamples.
        size_t bad = 0;
        for (size_t i = 0; i < n; ++i) bad += !UsableSample(v[i]);
        if (bad > 0) {
            std::vector<float> clean(v, v + n);
            for (float& x : clean)
                if (!UsableSample(x)) x = 0.0f;
            nonFinite_ += static_cast<int64_t>(bad);
            return writeBytes(clean.data(), n * sizeof(float));
        }
    }
    return writeBytes(v, n * sizeof(float));
}

bool WorkFileWriter::close() {
    if (!file_.isOpen()) return ok_;
    flush();
    if (!ok_) {
        discard();
        return false;
    }
    if (held_) {
        completed_ = true;
        return true;
    }
    return name();
}

bool WorkFileWriter::commit() {
    if (!held_ || !completed_ || !file_.isOpen()) return false;
    // The shared reader lets go of the file it holds now, so that the file this one replaces is
    // freed as it is replaced.
    WorkFileChanged();
    tq::workFile().close();
    return name();
}

bool WorkFileWriter::name() {
    if (!file_.commit(workFile_ ? platform::Flush::WorkFile : platform::Flush::ToDisk)) failed();
    if (workFile_) WorkFileChanged();
    return ok_;
}

void WorkFileWriter::discard() {
    buf_.clear();
    completed_ = false;
    const bool wasOpen = file_.isOpen();
    file_.discard();
    if (wasOpen) {
        ok_ = false;
        if (workFile_ && !held_) WorkFileChanged();
    }
}

bool readSmallFile(const std::string& path, std::string& out, int64_t maxBytes) {
    SourceFile f;
    if (!f.open(path) || f.size() > maxBytes) return false;
    out.resize(static_cast<size_t>(f.size()));
    return out.empty() || f.readAt(0, out.data(), out.size());
}

int64_t fileLength(const std::string& path) {
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(n);
}

} // namespace tq::import
