#pragma once
// What the band filter or the whitening leaves of a fitted record. Both act bin by bin on the
// transform of the windowed samples, so the record shown is the fit's components and its
// residual, each windowed and processed: a component keeps the part of its power that the
// processing keeps of its transform, and the noise is the residual so processed, with the flat
// band the whitening adds.
#include <cstdint>
#include <vector>

#include "engine/fit/FitModel.h"
#include "engine/fit/Record.h"

namespace tq::fit {

struct Left {
    std::vector<double> part; // per slot of the model: the part of its power kept
    std::vector<double> kept; // per slot: the mean square of the gain over what it keeps
    double dcPart = 0.0;      // the part of DC kept
    double residual = 0.0;    // the residual as processed: its power per sample of the record
};

// What the processing p leaves of the model m fitted to d (r: what the fit leaves of d's
// samples), for a transform of n samples. False when p does not match the transform, or what
// it leaves is no number.
bool leftOf(const Model& m, const Data& d, const std::vector<double>& r, const Processing& p, int32_t n, Left& out);

} // namespace tq::fit
