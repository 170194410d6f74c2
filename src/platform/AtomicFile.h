#pragma once
// Writing a file whole or not at all. The new contents go to a file without a name in the
// target's folder; only when every byte is written is that file given the target's name, and
// so replaces the old file in one step. A failure part-way, or a crash at any moment, leaves
// the old file as it was (or none) and nothing else.
//
// Where the folder's file system has no files without a name, the new contents go to a
// temporary file named "." + the target's name + ".tq-" + six characters. A crash may leave
// such a file; RemoveLeftoverTemporaries removes them, and the start-up runs it on the
// program's own folders.
//
// Every file the program writes over one that may already exist goes through here: the
// settings file, the work files, the own data file, the export, reference files, palettes,
// bitmaps and pictures.
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tq::platform {

// Whether commit() waits for the data to reach the disk before the file gets its name. Skip
// for files that are made anew at every run or row (a bitmap redrawn at every row): a crash of
// the program still leaves the old file or the new one, but after a power failure such a file
// may be empty.
//
// WorkFile, for the program's own work files, skips the wait as Skip does and also the one that
// renaming over an existing file costs (the file system then writes the new file out before the
// rename): the old file is moved aside under a temporary name, the new one takes the target's
// name, and the old one is then removed (one of 1 MiB or more in the background,
// WaitForRemovals). If the new one cannot take the name, the old one gets it back. A crash in
// between leaves no file under the target's name, never a part of the new file; the old one may
// stand beside it under a temporary name, which RemoveLeftoverTemporaries removes.
enum class Flush { ToDisk, Skip, WorkFile };

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();               // an uncommitted new file is dropped
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts the new contents of path. False when path exists but is not a regular file or is
    // marked read-only (whoever runs the program), or when its folder cannot take the new
    // file. A symbolic link is followed: the file it names is replaced.
    bool open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }

    // Appends n bytes; false after any failed write (a full disk, a file-size limit).
    bool write(const void* data, std::size_t n);

    // Gives the new file the old file's permissions (a new file: read and write as the umask
    // allows) and puts it in place of the target. False when any write or step failed: the
    // target is then as it was and the new file is gone.
    bool commit(Flush flush = Flush::ToDisk);

    // Drops what was written; the target stays as it was.
    void discard();

    // The system's error number of the first step that failed (0 while none has): ENOSPC for
    // a full disk, EFBIG past a file-size limit, EACCES for a folder or file that cannot be
    // written, EISDIR where a folder has the target's name, ENOENT for a missing folder.
    int error() const { return error_; }

private:
    bool fail(int error);
    bool giveName(Flush flush);
    bool replaceAside();
    int fd_ = -1;
    bool ok_ = false;
    bool unnamed_ = false;
    int error_ = 0;
    mode_t mode_ = 0;
    std::string target_, temp_;
};

// The whole of data as the new contents of path (AtomicFile). False: path is as it was, and
// *error (when given) holds the cause as AtomicFile::error() gives it.
bool WriteFileAtomic(const std::string& path, std::string_view data, Flush flush = Flush::ToDisk,
                     int* error = nullptr);

// Moves the file at path to a temporary name beside it (one of the names below, so a crash
// leaves nothing that the start-up does not remove) and returns that name; "" with *error set
// when it cannot be moved.
std::string MoveAside(const std::string& path, int* error);
// Removes a file that MoveAside moved aside: one of 1 MiB or more in the background, as the old
// files that commit(Flush::WorkFile) replaces (WaitForRemovals).
void RemoveMovedAside(const std::string& aside);

// Waits until the old files that commit(Flush::WorkFile) moved aside are removed.
void WaitForRemovals();

// Whether a file name is one of the temporary names above.
bool IsLeftoverTemporary(const std::string& fileName);
// Removes the regular files with such names from folder (not from the folders below it).
void RemoveLeftoverTemporaries(const std::string& folder);
// Earlier versions saved a file through a temporary named target + "." + six characters, and a
// crash during the save left it behind, empty. Removes the empty regular files of that name from
// folder; one that holds anything stays, since it may be somebody's own.
void RemoveOldEmptyTemporaries(const std::string& folder, const std::string& target);

// False makes every file from now on go through a named temporary file, as on a file system
// without files without a name (tests of that road); true is the normal state.
void UseUnnamedFiles(bool on);

// The cause of a failed write as the user reads it, from the system's error number: "There is
// no space left on the disk.", "The file would be larger than the system allows.", "The file
// or its folder is not writable.", ... ("" for 0).
std::string WriteErrorCause(int error);
// The message for a file that could not be written: "Cannot write file!", the file's path and,
// when error is not 0, the cause; one to a line.
std::string CannotWriteText(const std::string& path, int error);

} // namespace tq::platform
