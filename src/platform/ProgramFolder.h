#pragma once
#include <string>

namespace tq::platform {

// The program folder: where SP.ini, the work files and the folders ico, pal, pal/TmB and ref
// live. At run time it is the executable's folder; tests point it at a temporary folder.
const std::string& programFolder();
void setProgramFolder(const std::string& folder);

// programFolder() joined with a relative name ("temp.sp", "ico/lumivo.gif").
std::string inProgramFolder(const std::string& name);

// One running program per program folder: a lock (flock) on the folder itself, which the
// system releases when the program ends, however it ends. Nothing is written for it.
class FolderLock {
public:
    enum class State {
        None,      // not taken
        Held,      // this lock holds the folder
        InUse,     // another lock holds it: another running program
        Unavailable,   // the folder cannot be locked (it cannot be opened, or its file system
                       // has no locks); the program goes on without
    };
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Tries once, without waiting; a lock held before is let go first.
    State take(const std::string& folder);
    void release();
    State state() const { return state_; }

private:
    int fd_ = -1;
    State state_ = State::None;
};

// Writes past a file-size limit fail with EFBIG like any other failed write, instead of
// ending the program with SIGXFSZ.
void IgnoreFileSizeSignal();

} // namespace tq::platform
