/*
 * Decides which label boxes can be shown without crowding. Crowded tests one pair of boxes.
 * StandClear tests every pair in a chosen index set and each of those boxes against the obstacles.
 * FirstClear walks the candidate sets in order and returns the first that passes, and ThinNine
 * feeds it the fixed thinning patterns for nine axis labels.
 */
#include "views/common/LabelFit.h"

#include <cstddef>

namespace tq::views {

bool Crowded(const TextBox& a, const TextBox& b, double gap) {
    // Rows must overlap strictly and take no gap: a box with top 0 and height 10 against one with
    // top 10 gives 10 < 10, false.
    const bool rows = a.top < b.bottom() && b.top < a.bottom();
    // Sideways the gap widens each box to the right: left 0 width 10 against left 12 with gap 3
    // gives 12 < 13, so they are crowded when the rows overlap.
    const bool columns = a.left < b.right() + gap && b.left < a.right() + gap;
    return rows && columns;
}

bool StandClear(const std::vector<TextBox>& boxes, const std::vector<int>& shown,
                const std::vector<TextBox>& obstacles, double gap) {
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const TextBox& a = boxes.at(static_cast<std::size_t>(shown[i]));
        // Obstacles are tested with gap 0, so only a true overlap with the caption counts; the gap
        // applies between shown boxes alone.
        for (const TextBox& o : obstacles)
            if (Crowded(a, o)) return false;
        // j starts after i, so each pair is tested once.
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (Crowded(a, boxes.at(static_cast<std::size_t>(shown[j])), gap)) return false;
    }
    return true;
}

std::vector<int> FirstClear(const std::vector<TextBox>& boxes, const std::vector<std::vector<int>>& candidates,
                            const std::vector<TextBox>& obstacles, double gap) {
    for (const auto& c : candidates)
        if (StandClear(boxes, c, obstacles, gap)) return c;
    return {};
}

std::array<bool, 9> ThinNine(const std::array<TextBox, 9>& labels, const std::vector<TextBox>& obstacles) {
    const std::vector<TextBox> boxes(labels.begin(), labels.end());
    const std::vector<int> shown =
        FirstClear(boxes, {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 2, 4, 6, 8}, {0, 4, 8}, {0, 8}, {4}}, obstacles);
    // An empty result from FirstClear leaves all nine false.
    std::array<bool, 9> r{};
    for (int i : shown) r[static_cast<std::size_t>(i)] = true;
    return r;
}

} // namespace tq::views
