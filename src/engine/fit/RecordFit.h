#pragma once
// A record's fit as its passes leave it: where it started, the tones, the tones and spurs fitted
// together, and what the last look at their residual found. The rules read it.
#include <vector>

#include "engine/fit/SpurSearch.h"

namespace tq::fit {

// Where the fit starts: the largest of the record's spectrum within a bin and a half of the peak
// bin. `beyond` tells that the largest lay beyond the band's edges; `largerBelow` that a
// component below the peak search is larger in the record shown (as processed), and `below`
// where the largest such component of the record as read lies (0: none is larger).
struct Start {
    double nu = 0.0;
    bool beyond = false, largerBelow = false;
    double below = 0.0;
};

// The tones of the model: the fundamental and harmonics 2 to 7 where they fold to.
struct ToneModel {
    Model m;
    bool hidden = false;       // a harmonic less than kHarmonicApart from DC or from the fundamental
    std::vector<char> counted; // per slot: a harmonic whose power is told
};

struct RecordFit {
    Start start;
    ToneModel tones;
    Model all; // the tones first, then the spurs
    SpurSearch search;
};

} // namespace tq::fit
