#pragma once
// The keys of a trace scroll bar, the same on every view window that has one: Right and Down
// step to the next trace, Left and Up to the previous one, Page Down and Page Up a page forward
// and back, Home and End to the first and the last position. A click gives the bar the focus
// (a QScrollBar takes none of its own). The bar's own key handling is not used: a QScrollBar
// inverts its controls, so on a horizontal bar the Right arrow would step back.
#include <QAbstractSlider>
#include <cstdint>
#include <optional>

class QScrollBar;

namespace tq::views {

// The bar action of a key; SliderNoAction for a key the bar leaves to others.
QAbstractSlider::SliderAction TraceBarAction(int key);

// The same keys in a view without a trace bar (a waterfall): the position a key moves to from
// `position` on positions 0 to `maximum`, a page being `page` positions as on a bar; nothing
// for a key that is no trace key.
std::optional<int32_t> TraceKeyPosition(int key, int32_t position, int32_t maximum, int32_t page = 10);

// Gives `bar` the focus on a click and the keys above. The handling lives as long as the bar.
void UseTraceBarKeys(QScrollBar* bar);

} // namespace tq::views
