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
    // O-scope window: what another view's scroll step redraws.
    std::function<void()> Time_Draw;              // the O-scope's Draw
    std::function<void(int position)> SetOscopeScroll;   // its scroll bar, no recompute

    // Phase window.
    std::function<void()> Fasa_Draw_s;            // the Phase window's Draw_s
    std::function<std::pair<int, int>()> PhaseSizeTw;    // its outer size, twips

    // The spectrum measurements of the current trace, recomputed after a scroll step while
    // they are shown.
    std::function<void()> NewValue;

    // The open waterfall: its row for the scroll step just computed (at the top going forwards,
    // at the bottom going backwards as ScrollBack says). Every scroll step and the player call
    // it after the engine has computed the step.
    std::function<void()> ScrallBScan;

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
