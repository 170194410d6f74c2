#pragma once
// The row of measurement readouts at the top of the Spectrum window.
#include <array>
#include <optional>

namespace tq::spectrum {

constexpr int kReadouts = 6;

// The left edge of each shown readout, from the plot's left edge (rounded to a whole pixel):
// each next one 3 pixels right of the one before it. Hidden readouts take no room and have
// no place.
std::array<std::optional<int>, kReadouts> ReadoutRow(double picLeft, const std::array<int, kReadouts>& widths,
                                                     const std::array<bool, kReadouts>& shown);

} // namespace tq::spectrum
