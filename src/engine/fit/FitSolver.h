#pragma once
// The solver of the fit: the normal equations of the model's columns solved by Cholesky, and
// Gauss-Newton on the frequencies fitted (the fundamental's, which its harmonics follow, and
// each of a sinusoid of its own), the coefficients solved at every step.
#include <vector>

#include "engine/fit/FitModel.h"

namespace tq::fit {

// A step in bins below which a frequency is found: what it leaves of its sinusoid is about 2e-6 of
// the sinusoid's amplitude (114 dB down).
constexpr double kFound = 1e-6;

// A spur's frequency stays within this many bins of where its peak was found (a small one would
// otherwise wander towards what a large tone beside it leaves).
constexpr double kDrift = 0.5;
// The fit took the spur s as far from where its peak was found as it may go: where it would
// have gone further, its frequency is not told.
bool atDriftEdge(const Slot& s, int32_t R);

// What the solver keeps from one step to the next is forgotten: a record's fit starts afresh, and
// what it makes depends on the record alone.
void startAfresh();

// The variance of each slot's coefficients over the noise per sample (Slot::vc, vs): the
// diagonal of the inverse of the normal equations' matrix at the model's frequencies.
void columnVariances(Model& m, const Data& d);

// One least-squares step: the model's columns at its frequencies, and with `deriv` a column for
// each frequency fitted at the present coefficients. The model takes the new coefficients; the
// frequencies' steps are returned (the fundamental's first), none without `deriv`.
std::vector<double> fitStep(Model& m, const Data& d, bool deriv);

// One Gauss-Newton step of the model's frequencies: the fundamental's (nu) and those of the free
// spurs, each step at most `most`; `largest` is the largest step taken, where a spur's step counts
// only by what it leaves above the noise (Model::quiet). False when a step is not a number.
bool gaussNewtonStep(Model& m, const Data& d, double most, double& nu, double& largest);

// Gauss-Newton on the fundamental's frequency nu (cycles per sample, with `freeNu`) and the
// frequencies of the sinusoids of their own, the linear part solved at every step; then the
// linear part at the frequencies found. Returns false when they run away.
bool fitModel(Model& m, const Data& d, double& nu, bool freeNu);

} // namespace tq::fit
