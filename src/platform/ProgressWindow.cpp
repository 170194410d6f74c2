/*
 * Holds the installed progress window in a process-wide slot that starts with, and falls back to,
 * a SilentProgressWindow, so progressWindow() always has an object to return.
 */
#include "platform/ProgressWindow.h"

namespace tq::platform {

namespace {
std::unique_ptr<ProgressWindow>& current() {
    static std::unique_ptr<ProgressWindow> w = std::make_unique<SilentProgressWindow>();
    return w;
}
} // namespace

ProgressWindow& progressWindow() { return *current(); }

std::unique_ptr<ProgressWindow> setProgressWindow(std::unique_ptr<ProgressWindow> w) {
    auto prev = std::move(current());
    current() = w ? std::move(w) : std::make_unique<SilentProgressWindow>();
    return prev;
}

} // namespace tq::platform
