#pragma once
// What the screen-text tool needs of a view window: the four text labels lying on its plot
// (index 0 to 3; pixel coordinates of the plot) and the plot itself. Every view window that
// carries screen text implements it.
class QLabel;
class QWidget;

namespace tq::views {

class ScreenTextView {
public:
    virtual QLabel* lblSText(int i) const = 0;
    virtual QWidget* textPlot() const = 0;

protected:
    ~ScreenTextView() = default;
};

} // namespace tq::views
