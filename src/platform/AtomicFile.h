#pragma once
// Writing a file whole or not at all. The new contents go to a temporary file beside the
// target; only when every byte is written and flushed to the disk is the temporary file
// renamed over the target. A failure or a crash part-way leaves an existing file as it was
// and no temporary file behind (a crash may leave one, under the target's name followed by a
// dot and six characters).
//
// Every file the program writes over one that may already exist goes through here: the
// settings file, the own data file, the export, reference files, palettes, bitmaps and
// pictures.
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tq::platform {

// Whether commit() waits for the data to reach the disk before the rename. Skip only for
// files rewritten many times a second that nobody keeps (a bitmap redrawn at every row): a
// crash may then leave such a file empty, never half-written.
enum class Flush { ToDisk, Skip };

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();               // an uncommitted temporary file is removed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts the new contents of path. False when path exists but is not a regular file or is
    // marked read-only (whoever runs the program), or when its folder cannot take the
    // temporary file. A symbolic link is followed: the file it names is replaced.
    bool open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }

    // Appends n bytes; false after any failed write (a full disk, a file-size limit).
    bool write(const void* data, std::size_t n);

    // Flushes the temporary file to the disk, gives it the old file's permissions (a new
    // file: read and write as the umask allows) and renames it over the target. False when
    // any write or step failed: the target is then as it was and the temporary file is gone.
    bool commit(Flush flush = Flush::ToDisk);

    // Drops what was written; the target stays as it was.
    void discard();

private:
    int fd_ = -1;
    bool ok_ = false;
    mode_t mode_ = 0;
    std::string target_, temp_;
};

// The whole of data as the new contents of path (AtomicFile). False: path is as it was.
bool WriteFileAtomic(const std::string& path, std::string_view data, Flush flush = Flush::ToDisk);

} // namespace tq::platform
