#pragma once
// The keys of a trace scroll bar, the same on every view window that has one: Right and Down
// step to the next trace, Left and Up to the previous one, Page Down and Page Up a page forward
// and back, Home and End to the first and the last position. A click gives the bar the focus
// (a QScrollBar takes none of its own). The bar's own key handling is not used: a QScrollBar
// inverts its controls, so on a horizontal bar the Right arrow would step back.
#include <QAbstractSlider>

class QScrollBar;

namespace tq::views {

// The bar action of a key; SliderNoAction for a key the bar leaves to others.
QAbstractSlider::SliderAction TraceBarAction(int key);

// Gives `bar` the focus on a click and the keys above. The handling lives as long as the bar.
void UseTraceBarKeys(QScrollBar* bar);

} // namespace tq::views
