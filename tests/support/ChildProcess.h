#pragma once
// Running part of a test in a child process: for faults that must not reach the test itself
// (a file-size limit, permissions that bind even the superuser) and for killing a program in
// the middle of a write. The child shares the test's state as it was at the fork; what it
// finds out it hands back as text.
#include <cerrno>
#include <csignal>
#include <functional>
#include <linux/capability.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tq::test {

struct ChildEnd {
    bool exited = false;   // ended by returning (not by a signal)
    int signal = 0;        // the signal that ended it
    std::string report;    // what the body returned
};

namespace child_detail {
inline void writeAll(int fd, const std::string& s) {
    size_t at = 0;
    while (at < s.size()) {
        const ssize_t w = ::write(fd, s.data() + at, s.size() - at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        at += static_cast<size_t>(w);
    }
}
} // namespace child_detail

// Runs body in a forked child and waits for it. The child ends with _exit, so nothing of the
// test's own ending (leak checks, destructors of the shared state) runs twice.
inline ChildEnd RunInChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        child_detail::writeAll(fds[1], body());
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildEnd end;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        end.report.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    end.exited = WIFEXITED(status);
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

// A child that runs body and then waits, so that the test can kill it in the middle of
// something: body calls `ready` at the moment the test should act.
class KillableChild {
public:
    explicit KillableChild(const std::function<void(const std::function<void()>& ready)>& body) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            body([fd = fds[1]] {
                child_detail::writeAll(fd, "r");
                for (;;) ::pause();
            });
            child_detail::writeAll(fds[1], "e");   // ended without reaching `ready`
            ::_exit(0);
        }
        ::close(fds[1]);
        char c = 0;
        while (::read(fds[0], &c, 1) < 0 && errno == EINTR) {
        }
        reachedReady_ = c == 'r';
        ::close(fds[0]);
    }
    // Whether the child is waiting at `ready` (false: it ended without reaching it).
    bool atReady() const { return reachedReady_; }
    // kill -9, and wait until it is gone.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    ~KillableChild() { kill(); }

private:
    pid_t pid_ = -1;
    bool reachedReady_ = false;
};

// In a child: a file-size limit of `bytes` (RLIMIT_FSIZE). The signal that the limit sends is
// left as the process has it, so the test sees whether the program ignores it.
inline bool LimitFileSize(rlim_t bytes) {
    rlimit r{};
    if (::getrlimit(RLIMIT_FSIZE, &r) != 0) return false;
    r.rlim_cur = bytes;
    return ::setrlimit(RLIMIT_FSIZE, &r) == 0;
}

// In a child: permissions bind this process even when it runs as the superuser (tests run as
// root in some places): the capabilities that override file permissions are given up.
inline bool PermissionsBind() {
    if (::geteuid() != 0) return true;
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &head, data) != 0) return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    return ::syscall(SYS_capset, &head, data) == 0;
}

} // namespace tq::test
