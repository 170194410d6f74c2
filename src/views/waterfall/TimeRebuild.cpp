#include "views/waterfall/TimeRebuild.h"

#include <algorithm>
#include <span>

#include "core/CommonSettings.h"
#include "engine/TimeRows.h"
#include "views/waterfall/ColourIndex.h"

namespace tq::waterfall {

namespace {
int32_t rowWidthOfDataSet() { return std::max<int32_t>(cs().ds.Sp_Samples, 0); }
} // namespace

bool RebuildTimeRows(int32_t first, int32_t last, TimeIndexRows& out) {
    const auto& c = cs();
    const int32_t width = rowWidthOfDataSet();
    first = std::max(first, 0);
    if (last < first || width == 0) {
        out = {};
        out.width = width;
        return true;
    }
    // Every index is written below; a buffer of a previous rebuild is reused as it is.
    out.width = width;
    out.first = first;
    out.last = last;
    out.indices.resize(static_cast<size_t>(last - first + 1) * static_cast<size_t>(width));
    TimeRows source;
    const size_t n = static_cast<size_t>(std::min<int32_t>(source.samples(), out.width));
    const float fullScale = c.ds.FullScale;
    const bool flipped = c.ws.Flipped != 0;
    // Every row is its own slice of the buffer, so the threads of the run write side by side.
    const bool ok = source.runInParts(first, last, [&](int64_t p, const float* s) {
        uint8_t* row = out.indices.data() + static_cast<size_t>(last - p) * static_cast<size_t>(out.width);
        TimeRow(std::span<const float>(s, n), fullScale, flipped, std::span<uint8_t>(row, size_t(out.width)));
    });
    if (!ok) out = {};
    return ok;
}

std::vector<uint8_t> TimeIndexRow(const std::vector<float>& samples) {
    const auto& c = cs();
    std::vector<uint8_t> row(static_cast<size_t>(rowWidthOfDataSet()));
    const size_t n = std::min(samples.size(), static_cast<size_t>(std::max<int32_t>(c.ds.FFTSize, 0)));
    TimeRow(std::span<const float>(samples.data(), n), c.ds.FullScale, c.ws.Flipped != 0, row);
    return row;
}

} // namespace tq::waterfall
