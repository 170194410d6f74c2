/*
 * Lays out the readout row: each shown readout is placed left to right from the rounded plot edge,
 * and each one moves the next by its width plus a 3-pixel gap.
 */
#include "views/spectrum/SpectrumReadouts.h"

#include "core/NumText.h"

namespace tq::spectrum {

std::array<std::optional<int>, kMeasureCount> ReadoutRow(double picLeft, const std::array<int, kMeasureCount>& widths,
                                                         const std::array<bool, kMeasureCount>& shown) {
    std::array<std::optional<int>, kMeasureCount> lefts;
    int x = static_cast<int>(RoundHalfEven(picLeft));
    for (int i = 0; i < kMeasureCount; ++i) {
        if (!shown[size_t(i)]) continue;
        lefts[size_t(i)] = x;
        x += widths[size_t(i)] + 3;
    }
    return lefts;
}

} // namespace tq::spectrum
