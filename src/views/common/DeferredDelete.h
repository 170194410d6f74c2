#pragma once
// A window that deletes itself when it closes, but never while one of its own handlers is still
// running. A handler that shows a message box or a dialog runs a nested message loop; a close
// of the window from inside that loop (its OK pressed through the accessibility action while
// the message is up, say) would otherwise delete the window, and the message box it owns, under
// the handler's feet. The window keeps Qt::WA_DeleteOnClose; its handlers run through run() (or
// are connected through handler()), and its closeEvent calls closing().
#include <QPointer>
#include <QWidget>
#include <utility>

namespace tq::views {

class DeferredDelete {
public:
    explicit DeferredDelete(QWidget* window) : window_(window) {}

    // Runs fn as one of the window's handlers: a close meanwhile deletes the window only after
    // the outermost handler has returned.
    template <class F>
    void run(F&& fn) {
        ++depth_;
        struct Leave {
            DeferredDelete& d;
            ~Leave() {
                if (--d.depth_ == 0 && d.pending_ && d.window_) {
                    d.pending_ = false;
                    d.window_->deleteLater();
                }
            }
        } leave{*this};
        std::forward<F>(fn)();
    }

    // A handler of the window that runs through run().
    template <class F>
    auto handler(F fn) {
        return [this, fn](auto&&...) { run(fn); };
    }

    // From the window's closeEvent, once the close is accepted: while a handler runs, the
    // deletion the close would ask for waits until the outermost one has returned.
    void closing() {
        if (!window_ || depth_ == 0 || !window_->testAttribute(Qt::WA_DeleteOnClose)) return;
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        pending_ = true;
    }

    // One of the window's handlers is running.
    bool busy() const { return depth_ > 0; }

private:
    QPointer<QWidget> window_;
    int depth_ = 0;
    bool pending_ = false;
};

} // namespace tq::views
