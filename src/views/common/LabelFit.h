#pragma once
// Which axis labels to show so that none is drawn over another, or over the axis caption:
// crowded labels are thinned in fixed patterns that keep the axis readable. Rectangles are in
// window pixels; nothing here touches a widget.
#include <array>
#include <vector>

namespace tq::views {

struct TextBox {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// The two boxes overlap, or stand less than `gap` pixels apart side by side. Boxes that only
// touch one above the other are not crowded.
bool Crowded(const TextBox& a, const TextBox& b, double gap = 0);

// No two of the boxes `shown` (indexes into `boxes`) crowd each other, and none crowds an
// obstacle.
bool StandClear(const std::vector<TextBox>& boxes, const std::vector<int>& shown,
                const std::vector<TextBox>& obstacles = {}, double gap = 0);

// The first of the candidate index sets whose boxes stand clear (empty when none does).
std::vector<int> FirstClear(const std::vector<TextBox>& boxes, const std::vector<std::vector<int>>& candidates,
                            const std::vector<TextBox>& obstacles = {}, double gap = 0);

// Nine labels on the nine division lines of a vertical axis, 0 at the top, 4 on the middle line
// and 8 at the bottom: all of them, every second one, top, middle and bottom, or top and bottom,
// the first of these that stand clear of each other and of the obstacles (the axis caption);
// else the middle one alone when it is clear of them; else none.
std::array<bool, 9> ThinNine(const std::array<TextBox, 9>& labels, const std::vector<TextBox>& obstacles = {});

} // namespace tq::views
