#pragma once
// A full disk for the lifetime of the object: no file of this process may grow beyond
// `bytes` (RLIMIT_FSIZE), and a write that would is refused with an error instead of the
// signal that would end the process. The limit and the signal's handling are restored after.
#include <csignal>
#include <sys/resource.h>

namespace tq::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        prevHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, prevHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    rlimit old_{};
    void (*prevHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

} // namespace tq::test
