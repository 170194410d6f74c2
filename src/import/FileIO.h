#pragma once
// Streaming file access for the readers and writers: a source file read through a large
// buffer with every read checked against the file's length, and a writer that writes
// little-endian floats in large blocks and reports any failed write, through a file that
// replaces its target only when complete (the work files and the files the user keeps).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"

namespace tq::import {

class SourceFile {
public:
    SourceFile() = default;
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // False for anything but a regular file that can be opened for reading.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return f_ != nullptr; }
    int64_t size() const { return size_; }

    // Reads n bytes at offset; false when any byte lies outside the file or the read fails.
    bool readAt(int64_t offset, void* dst, size_t n);
    // Sequential reads from the current position.
    bool read(void* dst, size_t n);
    bool seek(int64_t offset);
    int64_t tell() const { return pos_; }
    int64_t remaining() const { return size_ - pos_; }

private:
    bool fill(int64_t offset);
    std::FILE* f_ = nullptr;
    int64_t size_ = 0;
    int64_t pos_ = 0;
    std::vector<unsigned char> buf_;
    int64_t bufStart_ = 0;
    size_t bufLen_ = 0;
};

// The first work file that could not be written since ForgetWorkFileFailure: its path and
// the system's error number (error 0: none). The readers' failure roads read it, so that a work
// file that cannot be written is reported as such and not as a damaged source.
struct WorkFileFailure {
    std::string path;
    int error = 0;
};
const WorkFileFailure& LastWorkFileFailure();
void ForgetWorkFileFailure();
// Notes a work file that could not be written (when none is noted yet).
void NoteWorkFileFailure(const std::string& path, int error);

// Writes a file in large blocks, whole or not at all: the new contents go to a file without a
// name beside the target (platform::AtomicFile), and close() puts them in place only when
// every write succeeded. A writer destroyed before close() leaves the target as it was.
class WorkFileWriter {
public:
    WorkFileWriter() = default;
    ~WorkFileWriter();
    WorkFileWriter(const WorkFileWriter&) = delete;
    WorkFileWriter& operator=(const WorkFileWriter&) = delete;

    // A work file of the program folder (temp.sp and its kin): not flushed to the disk, since
    // every run makes it anew; a failure is noted for LastWorkFileFailure.
    bool create(const std::string& path);
    // A work file of a read beside the data set on show: close() completes it but leaves it
    // without a name, so the file of that name (the one on show) stays as it is; commit() then
    // gives it the name. Destroyed uncommitted, it leaves nothing behind.
    bool createHeld(const std::string& path);
    // Names a held work file that close() completed; false when it cannot take the name (the
    // file of that name is then as it was).
    bool commit();
    bool completed() const { return completed_; }
    // A file the user keeps (an export): flushed to the disk before it takes its name.
    // False when path cannot be replaced (read-only, no folder).
    bool createReplacing(const std::string& path);
    // Into a work file a sample that is NaN, infinite or beyond kMaxSample goes as 0, counted in
    // nonFinite().
    bool writeFloats(const float* v, size_t n);
    bool writeBytes(const void* p, size_t n);
    // Puts the file in place; false when any write or a step of that failed (the target is
    // then as it was).
    bool close();
    // Drops what was written: the target stays as it was.
    void discard();
    bool ok() const { return ok_; }
    int64_t bytesWritten() const { return written_; }
    const std::string& path() const { return path_; }
    // The system's error number of the first failure (0 while none).
    int error() const { return file_.error(); }
    // Samples written as 0 for being NaN, infinite or beyond kMaxSample (work files only).
    int64_t nonFinite() const { return nonFinite_; }

private:
    bool begin(const std::string& path, bool workFile, bool held = false);
    bool flush();
    bool failed();
    bool name();
    platform::AtomicFile file_;
    std::string path_;
    std::vector<unsigned char> buf_;
    bool workFile_ = false;
    bool held_ = false;
    bool completed_ = false;
    int64_t nonFinite_ = 0;
    bool ok_ = true;
    int64_t written_ = 0;
};

// Byte-order helpers on raw bytes.
inline uint16_t getLE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint16_t getBE16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t getLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint32_t getBE32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline float getLEf(const unsigned char* p) {
    uint32_t u = getLE32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline void putLE16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void putLE32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void putLEf(unsigned char* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putLE32(p, u);
}

// A whole small file (a text header) into memory; false for files above maxBytes.
bool readSmallFile(const std::string& path, std::string& out, int64_t maxBytes = 16 << 20);
// Length of a file in bytes, or -1.
int64_t fileLength(const std::string& path);

} // namespace tq::import
