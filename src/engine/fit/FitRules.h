#pragma once
// The rules that leave readouts of a fitted record untold, each by its name.
#include <vector>

#include "engine/ToneFit.h"
#include "engine/fit/RecordFit.h"

namespace tq::fit {

// The rules of the fit, in the order they are told: the fundamental in the band, the largest
// tone of the peak search, standing out of the noise, told from what lies beside it; its
// harmonics told from DC, from it and from the spurs; the spurs told apart. spurBins: each
// spur's frequency in bins of the transform; nb: the background's power in a tone's two columns.
void reasonsOf(const RecordFit& f, const ToneRecord& rec, int32_t R, const std::vector<double>& spurBins, double nb,
               ReadoutPowers& out);

} // namespace tq::fit
