#pragma once
// Dragging a screen-text label over a plot: the press starts the drag with an outline frame
// around the label, each mouse move moves the frame inside the plot's limits, the release
// puts the label at the frame's place. The move rule is a pure function of the drag state.
#include <QObject>
#include <QPoint>
#include <QLabel>
#include <QPointer>

#include "views/common/CRect.h"

class QLabel;
class QWidget;

namespace tq::views {

class PlotCanvas;

// The limits of one drag, in screen pixels: the client origin of the view window and the
// plot's inner width and outer height.
struct DragLimits {
    QPoint clientOrigin;
    double plotInnerWidth = 0;
    double plotOuterHeight = 0;
};

// One mouse move of a label drag: moves `r` (screen pixels, offset by the plot's place in
// the window) for the mouse at `mouse` with the grab offset `grab`.
void DragMove(CRect& r, QPoint mouse, QPoint grab, const DragLimits& lim);
// One mouse move of a line drag: the line moves sideways within the same limits as a label,
// and its frame always spans the plot's height.
void DragLineMove(CRect& r, QPoint mouse, QPoint grab, const DragLimits& lim);

// The drag of the screen-text labels of one view window.
class LabelDragger : public QObject {
    Q_OBJECT
public:
    LabelDragger(QWidget* form, PlotCanvas* plot);
    ~LabelDragger() override;

    bool dragging() const { return label_ != nullptr; }
    // Left-button press on a label at the cursor's screen position.
    void begin(QLabel* label, QPoint cursor);
    // Left-button press on the handle of a line that stands across the plot (a child of the
    // plot, one or a few pixels wide): the line is dragged sideways.
    void beginLine(QWidget* line, QPoint cursor);
    // Mouse move with the buttons held; only the left button alone moves the frame.
    void move(QPoint cursor, Qt::MouseButtons buttons);
    // Left-button release.
    void drop();

    const CRect& rect() const { return rect_; }

private:
    void placeFrame();
    QPoint origin() const;

    QWidget* form_;
    PlotCanvas* plot_;
    void start(QWidget* control, QPoint cursor);

    QPointer<QWidget> label_;
    bool line_ = false;
    QWidget* frame_ = nullptr;
    CRect rect_;
    QPoint grab_;
};

} // namespace tq::views
