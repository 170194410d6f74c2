#pragma once
// A trace bar repaints on every step of the player. Its groove does not move with the slider,
// yet the style draws the groove's translucent edges a few pixels at a time, and the paint
// engine hands each such run to its thread pool: the groove alone took most of a bar's paint
// (0.4 to 1 ms of a step of about 2 ms). A bar set up here takes its groove as the style draws
// it, once per size, palette and state, from the pixmap cache, and the slider and arrows from
// the style as before: the same pixels, drawn once instead of on every step.
class QScrollBar;

namespace tq::views {

// Paints `bar` through a style that keeps its groove as above. Bars of a style whose scroll
// bars fade in and out are left to that style.
void UseCachedGroove(QScrollBar* bar);

} // namespace tq::views
