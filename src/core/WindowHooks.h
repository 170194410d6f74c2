#pragma once
// Calls from one window to an operation of another window, at a given point of its own work.
// The window that answers fills the hook when it exists; an empty hook does nothing, so each
// window runs alone in tests.
//
// Most of what a lower layer or a window has to say upward is a report of what happened: that
// is a notice (core/Notices.h), which any number of windows may answer. A hook exists only
// while a window answers it: add it together with the window that answers it, in that
// window's group, named as the operation is named.
#include <functional>
#include <utility>

namespace tq {

struct WindowHooks {
    // The Spectrum window's measurement readouts computed for the spectrum on show (the Options'
    // Apply). Every trace step and recompute brings them up to date on its own.
    std::function<void()> NewValue;

    // The spectrum reference store: the shown slots' display values computed again for the
    // grid and axes in force (the Spectrum window's settings have changed).
    std::function<void()> ReferenseAktivate;
};

WindowHooks& hooks();

// Calls a hook when it is set.
template <class F, class... A>
void callHook(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

} // namespace tq
