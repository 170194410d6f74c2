#pragma once
// The rows of the time waterfall made again from the work file: the palette indices of every
// position of a range, each row the time samples the per-trace pipeline gives that position
// (window, band filter or whitening, gain) coloured as a row drawn while stepping is (flip
// included), so the rebuilt plot equals the one built by stepping.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tq::waterfall {

struct TimeIndexRows {
    int32_t width = 0;               // indices per row: the samples per trace
    int32_t first = 1, last = 0;     // the positions made
    std::vector<uint8_t> indices;    // row of `last` first (the top row), width each
    const uint8_t* row(int32_t position) const {
        return indices.data() + static_cast<size_t>(last - position) * static_cast<size_t>(width);
    }
};

// The rows of positions first .. last with the settings as they stand. False when the work
// file cannot be read (out is then left empty).
bool RebuildTimeRows(int32_t first, int32_t last, TimeIndexRows& out);

// The row of one position's time samples (samples past the end of data count as 0).
std::vector<uint8_t> TimeIndexRow(const std::vector<float>& samples);

} // namespace tq::waterfall
