#include "views/spectrum/SpectrumReadouts.h"

#include "core/NumText.h"

namespace tq::spectrum {

std::array<std::optional<int>, kReadouts> ReadoutRow(double picLeft, const std::array<int, kReadouts>& widths,
                                                     const std::array<bool, kReadouts>& shown) {
    std::array<std::optional<int>, kReadouts> lefts;
    int x = static_cast<int>(RoundHalfEven(picLeft));
    for (int i = 0; i < kReadouts; ++i) {
        if (!shown[size_t(i)]) continue;
        lefts[size_t(i)] = x;
        x += widths[size_t(i)] + 3;
    }
    return lefts;
}

} // namespace tq::spectrum
