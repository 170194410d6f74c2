#pragma once
// A transparent layer over a plot's drawing area that follows the plot's size: the base of the
// items drawn over a plot (crosshairs, level lines, marker crosses), which are never pixels of
// the plot's image. Mouse events pass through it to the plot.
#include <QWidget>

namespace tq::views {

class PlotCanvas;

class PlotLayer : public QWidget {
    Q_OBJECT
public:
    explicit PlotLayer(PlotCanvas* plot);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    PlotCanvas* plot_;

private:
    void follow();
};

} // namespace tq::views
