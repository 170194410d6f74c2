/*
 * Keeps the program folder in one process-wide string that starts as ".", joins relative names
 * onto it, and holds the one-program-per-folder lock as an open directory descriptor carrying an
 * exclusive, non-waiting flock. take() always releases first, so each call starts from
 * State::None, and the lock lasts exactly as long as fd_ stays open.
 */
#include "platform/ProgramFolder.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tq::platform {

namespace {
std::string& folder() {
    static std::string f = ".";
    return f;
}
} // namespace

const std::string& programFolder() { return folder(); }

void setProgramFolder(const std::string& f) {
    folder() = f;
    while (folder().size() > 1 && folder().back() == '/') folder().pop_back();
}

std::string inProgramFolder(const std::string& name) {
    std::string n = name;
    while (!n.empty() && (n.front() == '/' || n.front() == '\\')) n.erase(n.begin());
    return folder() + "/" + n;
}

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
    if (fd_ >= 0) ::close(fd_);   // closing lets the lock go
    fd_ = -1;
    state_ = State::None;
}

FolderLock::State FolderLock::take(const std::string& folder) {
    release();
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return state_ = State::Unavailable;
    int r;
    do r = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r == 0) return state_ = State::Held;
    // errno is read before close(), which could overwrite it.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
    return state_ = busy ? State::InUse : State::Unavailable;
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

} // namespace tq::platform
