#pragma once
// What the view windows share: a child window of the main window's MDI area (a window of its
// own when there is none, as in tests) with a white client area and the label font, laid out
// on every resize, made the active view whenever it comes to the front, and closed through
// its own closing. A window supplies its load, activation, layout and closing.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <string>

class QLabel;

namespace tq::views {

class ViewWindow : public QWidget {
    Q_OBJECT
public:
    explicit ViewWindow(const QString& caption);

    // The window's outer size in pixels (its MDI frame when it has one).
    QSize outerSize() const;
    // Where the window stands in its host (its MDI frame when it has one): place and size in
    // pixels, and whether it is maximised there. setPlacement puts it there.
    struct Placement {
        QRect rect;
        bool maximized = false;
    };
    Placement placement() const;
    void setPlacement(const Placement& p);
    // Puts the window into the view host at `size` pixels, runs its load and shows it.
    void hostAndShow(QSize size);
    void bringToFront();
    // Closes the window (its frame in the MDI area), which runs its closing.
    void closeWindow();

protected:
    virtual void Form_Load() = 0;
    virtual void Form_Activate() = 0;
    virtual void Form_Resize() = 0;
    virtual void Form_Unload() = 0;

    // The label font's line height and the width of a caption in it, in pixels.
    double labelHeight() const;
    std::function<double(const std::string&)> labelWidth() const;
    // A hidden label without margins on a transparent background, in the window's font.
    static QLabel* makeLabel(QWidget* parent);
    // Sets a label's caption and puts it at (left, top), `width` wide and one line high.
    void placeLabel(QLabel* l, const std::string& text, double left, double top, double width) const;

    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    bool unloaded_ = false;
};

// The one window of a kind: loadView makes it when there is none; showView also brings an
// open one to the front.
template <class W>
W* loadView(QPointer<W>& one, QSize size) {
    if (!one) {
        one = new W;
        one->hostAndShow(size);
    }
    return one.data();
}
template <class W>
W* showView(QPointer<W>& one, QSize size) {
    if (one) {
        one->bringToFront();
        return one.data();
    }
    return loadView(one, size);
}

} // namespace tq::views
