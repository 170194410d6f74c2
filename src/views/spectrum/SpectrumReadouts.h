#pragma once
// The row of measurement readouts at the top of the Spectrum window.
#include <array>
#include <optional>

#include "engine/Measurements.h"

namespace tq::spectrum {

// The left edge of each shown readout, from the plot's left edge (rounded to a whole pixel):
// each next one 3 pixels right of the one before it. Hidden readouts take no room and have
// no place. A readout per measurement, in the order of Measure.
std::array<std::optional<int>, kMeasureCount> ReadoutRow(double picLeft, const std::array<int, kMeasureCount>& widths,
                                                         const std::array<bool, kMeasureCount>& shown);

} // namespace tq::spectrum
