#pragma once
// Reading the work file: traces of little-endian 32-bit floats without a header, trace t of
// n samples at byte 4·n·t. One reader, shared by the engine and the views, keeps the file
// CurTempFile open and mapped, so stepping through the traces costs no system call per trace.
//
// Whatever writes or deletes a work file calls WorkFileChanged() when it starts and when it
// is done (the work-file writer of the readers and KillTempFile do); every reader then drops
// what it holds and opens the file again at its next read.
#include <cstdint>
#include <string>
#include <vector>

namespace tq {

// A work file is being written, was written or was deleted.
void WorkFileChanged();

class WorkFileReader {
public:
    WorkFileReader() = default;
    // A reader for one pass over consecutive blocks (a worker thread's own): it maps nothing,
    // every read goes straight into the caller's memory, so no byte is read twice.
    enum class ReadAhead { Off };
    explicit WorkFileReader(ReadAhead) : readAhead_(false) {}
    ~WorkFileReader();
    WorkFileReader(const WorkFileReader&) = delete;
    WorkFileReader& operator=(const WorkFileReader&) = delete;

    // n samples from the 0-based byte offset of the work file CurTempFile into dst[0..n-1].
    // Samples at or past the end of the file read as 0, and so does a sample cut by the end.
    // Returns how many whole samples the file holds there (0..n), or -1 when the file cannot
    // be opened or read (dst then holds zeros). A negative offset reads zeros.
    int64_t readSamples(int64_t offset, float* dst, int64_t n);

    // The trace of n samples at the 1-based byte position pos, as TracePos holds it.
    int32_t readAt(int64_t pos, float* dst, int32_t n);
    // The trace of n samples at the 1-based byte position pos, read in place: a pointer into the
    // mapped file, valid until the reader closes or opens the file anew (as a read after a
    // writer's announcement does). Null where the trace is not wholly inside the file or lies at
    // a byte position that is no multiple of 4, on a reader made with ReadAhead::Off and for a
    // file that could not be mapped: readAt gives it then.
    const float* viewAt(int64_t pos, int32_t n);
    // Trace t of a file of traces of n samples.
    int32_t readTrace(int64_t t, float* dst, int32_t n);
    // Traces first .. first+count-1 of n samples each into dst[0 .. count·n-1], in one go.
    // Returns how many whole samples the file holds of them, or -1.
    int64_t readTraces(int64_t first, int64_t count, int32_t n, float* dst);

    // Length of the work file in bytes, or -1 when it cannot be opened.
    int64_t length();

    // Closes (and unmaps) the file; the next read opens it again.
    void close();

private:
    bool ensureOpen();
    bool readDirect(int64_t offset, char* dst, int64_t bytes, int64_t& got);

    int fd_ = -1;
    std::string path_;
    uint64_t generation_ = 0;
    int64_t size_ = 0;
    const char* map_ = nullptr;        // the file mapped whole (size_ bytes), or null
    bool readAhead_ = true;
};

// The reader of the work file that the engine and the views share.
WorkFileReader& workFile();

} // namespace tq
