#pragma once
// Where the plot of every view window stands (pixels from the window's top left corner), and
// the height of the trace scroll bar under the Spectrum's and the O-scope's plots. The axis
// labels and captions to the left of and above the plot are laid out around this place.
#include <cstdint>

namespace tq::views {

constexpr int32_t kPlotLeft = 56;
constexpr int32_t kPlotTop = 40;
constexpr int32_t kScrollHeight = 12;

} // namespace tq::views
