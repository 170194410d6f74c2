#pragma once
// What the view windows share: a child window of the main window's MDI area (a window of its
// own when there is none, as in tests) with a white client area and the label font, laid out
// on every resize, made the active view whenever it comes to the front, and closed through
// its own closing. A window supplies its load, activation, layout and closing, and its plot:
// the window hands the plot's mouse events to the view and drags the screen texts lying on it.
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/Codes.h"

class QLabel;

namespace tq::views {

class LabelDragger;
class PlotCanvas;

// The smallest frame of a view window, 3132 x 3240 twips: below it a view's layout no longer
// fits its plot and axes, so a frame keeps at least this size (an arrangement of many views
// then makes the main window's client area scroll).
inline constexpr int kViewMinWidth = 209, kViewMinHeight = 216;

class ViewWindow : public QWidget {
    Q_OBJECT
public:
    // A window of the kind `kind`; while it lives it is the one openView(kind) finds.
    ViewWindow(View kind, const QString& caption);

    View kind() const { return kind_; }
    // The plot of the view: the canvas its curve, phase or rows are drawn on.
    virtual PlotCanvas* plot() const = 0;
    // The drag of the screen texts over the plot (made by watchPlot).
    LabelDragger* dragger() const { return dragger_; }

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

    // The label font's line height and the width of a caption in it, in pixels.
    double labelHeight() const;
    std::function<double(const std::string&)> labelWidth() const;

protected:
    virtual void Form_Load() = 0;
    virtual void Form_Activate() = 0;
    virtual void Form_Resize() = 0;
    virtual void Form_Unload() = 0;

    // A hidden label without margins on a transparent background, in the window's font.
    static QLabel* makeLabel(QWidget* parent);
    // Sets a label's caption and puts it at (left, top), `width` wide and one line high.
    void placeLabel(QLabel* l, const std::string& text, double left, double top, double width) const;

    // A mouse event on the plot: a press, a move or a release, the button pressed or released,
    // the buttons held, and where, in pixels of the plot's drawing area (its border left out).
    struct PlotMouse {
        enum class Kind { Press, Move, Release };
        Kind kind = Kind::Move;
        Qt::MouseButton button = Qt::NoButton;
        Qt::MouseButtons buttons;
        QPointF pos;
    };
    // The view's answer to a mouse event on its plot: true keeps the event from the plot. A
    // failure inside ends the answer quietly.
    virtual bool plotMouseEvent(const PlotMouse& m) = 0;
    // Starts watching the plot's mouse events and makes the screen-text drag over it; called
    // once the plot exists.
    void watchPlot();
    // A screen-text label lying on the plot, at index i in the order watched: a press on it
    // selects it (screenTextPressed), a left press starts dragging it.
    void watchScreenText(QLabel* l);
    // A press of `button` on screen text i: it becomes the screen text the tool works on.
    virtual void screenTextPressed(int i, Qt::MouseButton button);

    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;
    // While a screen text is dragged, mouse moves over the window move its frame and the
    // left button's release puts it down.
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    View kind_;
    bool unloaded_ = false;
    PlotCanvas* watched_ = nullptr;   // the plot whose mouse events the view answers
    LabelDragger* dragger_ = nullptr;
    std::vector<QLabel*> screenTexts_;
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
