#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tq::platform {

namespace {

std::atomic<bool> g_unnamed{true};

constexpr const char* kTempMark = ".tq-";
constexpr size_t kTempTail = 6;   // characters after the mark

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary name beside target, ending in the six characters given.
std::string temporaryName(const std::string& target, const std::string& tail) {
    const std::string folder = folderOf(target);
    return (folder == "/" ? "" : folder) + "/." + nameOf(target) + kTempMark + tail;
}

// Six characters from the letters and digits, different at every call.
std::string freshTail() {
    static std::atomic<unsigned long long> counter{0};
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long v = static_cast<unsigned long long>(
                               std::chrono::steady_clock::now().time_since_epoch().count()) * 2654435761ULL ^
                           (static_cast<unsigned long long>(::getpid()) << 20) ^ (counter++ * 0x9E3779B97F4A7C15ULL);
    std::string s(kTempTail, 'A');
    for (char& c : s) {
        c = digits[v % 62];
        v /= 62;
    }
    return s;
}

// The file a path names: a symbolic link is followed, so that replacing the file keeps the
// link. A link that names nothing is replaced itself.
std::string resolved(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string r(real);
    std::free(real);
    return r;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives the open file without a name the name `to`; 0 or the error number.
int linkUnnamed(int fd, const std::string& to) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    int e = errno;
    // Without /proc the file can be named through its descriptor (this needs more rights).
    if (e == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
        if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
        e = errno;
    }
    return e;
}

// Moves the file `from` to a temporary name beside it that no file has, and returns that name;
// "" with *error set when it cannot be moved.
std::string moveAside(const std::string& from, int* error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = temporaryName(from, freshTail());
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        int e = errno;
        if (e == EEXIST) continue;
        if (e == EINVAL || e == ENOSYS) {
            // A file system that cannot refuse to replace: a name that no file has now.
            struct stat st {};
            if (::lstat(aside.c_str(), &st) == 0) continue;
            if (::rename(from.c_str(), aside.c_str()) == 0) return aside;
            e = errno;
        }
        *error = e;
        return {};
    }
    *error = EEXIST;
    return {};
}

// Files being removed in the background: removing a large file can take as long as writing it
// (the system waits for any of its pages on their way to the disk), and nobody waits for that.
// A file below kRemoveHereBelow bytes is removed at once: starting a thread costs about as much
// as removing a file of that size. Never destroyed, so that a removal still running at exit
// finds it.
constexpr off_t kRemoveHereBelow = 1 << 20;
struct Removals {
    std::mutex m;
    std::condition_variable done;
    int running = 0;
};
Removals& removals() {
    static Removals* r = new Removals;
    return *r;
}

void removeInBackground(const std::string& path) {
    Removals& r = removals();
    {
        std::lock_guard<std::mutex> lock(r.m);
        ++r.running;
    }
    try {
        std::thread([path, &r] {
            ::unlink(path.c_str());
            std::lock_guard<std::mutex> lock(r.m);
            if (--r.running == 0) r.done.notify_all();
        }).detach();
    } catch (const std::system_error&) {   // no thread to be had: removed here
        ::unlink(path.c_str());
        std::lock_guard<std::mutex> lock(r.m);
        --r.running;
    }
}

} // namespace

std::string MoveAside(const std::string& path, int* error) {
    int e = 0;
    std::string aside = moveAside(path, &e);
    if (error) *error = e;
    return aside;
}

void RemoveMovedAside(const std::string& aside) {
    struct stat st {};
    if (::lstat(aside.c_str(), &st) == 0 && st.st_size >= kRemoveHereBelow) removeInBackground(aside);
    else ::unlink(aside.c_str());
}

void WaitForRemovals() {
    Removals& r = removals();
    std::unique_lock<std::mutex> lock(r.m);
    r.done.wait(lock, [&] { return r.running == 0; });
}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::fail(int error) {
    if (error_ == 0) error_ = error != 0 ? error : EIO;
    ok_ = false;
    return false;
}

bool AtomicFile::open(const std::string& path) {
    discard();
    error_ = 0;
    target_ = resolved(path);
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(EISDIR);
        if (!S_ISREG(st.st_mode)) return fail(EINVAL);
        // A file marked read-only stays as it is, whoever runs the program.
        if ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0) return fail(EACCES);
        mode_ = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(errno);
    } else {
        mode_ = newFileMode();
    }
    const std::string folder = folderOf(target_);
    if (g_unnamed.load()) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            unnamed_ = true;
            ok_ = true;
            return true;
        }
        // A file system (or a system) without files without a name takes a named one below.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno);
    }
    std::string tmpl = temporaryName(target_, "XXXXXX");
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return fail(errno);
    unnamed_ = false;
    temp_ = name.data();
    ok_ = true;
    return true;
}

bool AtomicFile::write(const void* data, std::size_t n) {
    if (fd_ < 0) return false;
    const auto* p = static_cast<const unsigned char*>(data);
    while (ok_ && n > 0) {
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            fail(w < 0 ? errno : ENOSPC);
            break;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return ok_;
}

// Puts the finished file in place of the target without renaming it over the old one: the old
// one is moved aside first and removed (a large one in the background) once the new one has
// the name.
bool AtomicFile::replaceAside() {
    std::string aside;
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0) {
        int e = 0;
        aside = moveAside(target_, &e);
        if (aside.empty()) return fail(e);
    }
    int e = 0;
    if (unnamed_) e = linkUnnamed(fd_, target_);
    else if (::rename(temp_.c_str(), target_.c_str()) != 0) e = errno;
    if (e != 0) {
        if (!aside.empty()) ::rename(aside.c_str(), target_.c_str());   // the old one back
        return fail(e);
    }
    if (!aside.empty()) {
        if (st.st_size < kRemoveHereBelow) ::unlink(aside.c_str());
        else removeInBackground(aside);
    }
    return true;
}

// Puts the finished file in place of the target.
bool AtomicFile::giveName(Flush flush) {
    if (flush == Flush::WorkFile) return replaceAside();
    if (!unnamed_) {
        if (::rename(temp_.c_str(), target_.c_str()) == 0) return true;
        return fail(errno);
    }
    // No file of that name yet: the new file takes the name at once. Otherwise it is named
    // beside the target and renamed over it.
    int e = linkUnnamed(fd_, target_);
    if (e == 0) return true;
    if (e != EEXIST) return fail(e);
    std::string name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName(target_, freshTail());
        e = linkUnnamed(fd_, name);
        if (e != EEXIST) break;
    }
    if (e != 0) return fail(e);
    if (::rename(name.c_str(), target_.c_str()) == 0) return true;
    e = errno;
    ::unlink(name.c_str());
    return fail(e);
}

bool AtomicFile::commit(Flush flush) {
    if (fd_ < 0) return false;
    if (ok_ && ::fchmod(fd_, mode_) != 0) fail(errno);
    if (ok_ && flush == Flush::ToDisk && ::fsync(fd_) != 0) fail(errno);
    // A file without a name is named while it is open (the file systems that have such files
    // report failed writes before the close); a named one after it is closed, so that a failing
    // close (a network file system reports failed writes there) keeps the target.
    if (ok_ && unnamed_) giveName(flush);
    const int closed = ::close(fd_);
    if (closed != 0 && ok_ && !unnamed_) fail(errno);
    fd_ = -1;
    if (ok_ && !unnamed_) giveName(flush);
    if (!temp_.empty() && !ok_) ::unlink(temp_.c_str());
    temp_.clear();
    if (!ok_) return false;
    ok_ = false;
    if (flush != Flush::ToDisk) return true;
    // The new name itself reaches the disk with the folder.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    ok_ = false;
}

bool WriteFileAtomic(const std::string& path, std::string_view data, Flush flush, int* error) {
    AtomicFile f;
    const bool ok = f.open(path) && f.write(data.data(), data.size()) && f.commit(flush);
    if (error) *error = ok ? 0 : f.error();
    return ok;
}

namespace {
bool isTempTail(std::string_view tail) {
    if (tail.size() != kTempTail) return false;
    for (const char c : tail)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Removes the regular files of folder (not of the folders below it) whose names `match` takes
// and, with onlyEmpty, that hold nothing.
template <class Match>
void removeFilesNamed(const std::string& folder, const Match& match, bool onlyEmpty) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(d))
        if (match(std::string_view(e->d_name))) found.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : found) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (!onlyEmpty || st.st_size == 0))
            ::unlink(path.c_str());
    }
}
} // namespace

bool IsLeftoverTemporary(const std::string& fileName) {
    const size_t mark = std::strlen(kTempMark);
    if (fileName.size() < 2 + mark + kTempTail || fileName[0] != '.') return false;
    const size_t at = fileName.size() - kTempTail - mark;
    return fileName.compare(at, mark, kTempMark) == 0 &&
           isTempTail(std::string_view(fileName).substr(fileName.size() - kTempTail));
}

void RemoveLeftoverTemporaries(const std::string& folder) {
    removeFilesNamed(folder, [](std::string_view name) { return IsLeftoverTemporary(std::string(name)); }, false);
}

void RemoveOldEmptyTemporaries(const std::string& folder, const std::string& target) {
    const auto isOld = [&](std::string_view name) {
        return name.size() > target.size() + 1 && name.substr(0, target.size()) == target &&
               name[target.size()] == '.' && isTempTail(name.substr(target.size() + 1));
    };
    removeFilesNamed(folder, isOld, true);
}

void UseUnnamedFiles(bool on) { g_unnamed.store(on); }

std::string WriteErrorCause(int error) {
    switch (error) {
    case 0: return "";
    case ENOSPC:
    case EDQUOT: return "There is no space left on the disk.";
    case EFBIG: return "The file would be larger than the system allows.";
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return "The file or its folder is not writable.";
    case EISDIR: return "A folder has that name.";
    case ENOENT: return "Its folder does not exist.";
    case ENOTDIR: return "A file stands where its folder should be.";
    case EINVAL: return "It is not a plain file.";
    case ENAMETOOLONG: return "The name is too long.";
    case EIO: return "The disk reported an error.";
    default: break;
    }
    std::string s = std::strerror(error);
    if (!s.empty() && s.back() != '.') s += '.';
    return s;
}

std::string CannotWriteText(const std::string& path, int error) {
    std::string text = "Cannot write file!\n" + path;
    if (error != 0) {
        text += '\n';
        text += WriteErrorCause(error);
    }
    return text;
}

} // namespace tq::platform
