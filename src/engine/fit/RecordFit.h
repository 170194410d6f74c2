#pragma once
// A record's fit as its passes leave it: where it started, the tones, the tones and spurs fitted
// together, what the last look at their residual found, and that residual. The powers and the
// rules read it.
#include <algorithm>
#include <vector>

#include "engine/fit/Record.h"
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
    Residual res; // what `all` leaves of the samples, and each slot's power over the record
    // The noise per bin of the first look at the residual (its spectrum's bins 0 .. R/2), and
    // what a sinusoid of amplitude A reads there: A^2/4 times floorGain.
    std::vector<double> floor;
    double floorGain = 0.0;
    // A spur the fit took for one where the record holds two (SpursTogether): what the record
    // holds of them, per sample (0: none).
    double pairPower = 0.0;
    // A component beside a harmonic's place that moves the amplitude of the harmonic's columns and
    // that a spur of its own tells apart (HarmonicOrSpur): its power per sample (0: none), and the
    // most by which what it and the harmonic hold together may differ from their powers as their
    // phases fall (twice the root of their powers times sinc(pi D), D bins apart).
    double besidePower = 0.0, besideBeat = 0.0;
    // Each spur looked at for two components taken for one: what it holds with what the columns
    // of a moving amplitude explain beside it (power per sample), that part over the noise per
    // sample, and that part as a sum of squares over the record.
    struct Looked {
        size_t slot = 0;
        double held = 0.0, over = 0.0, moving = 0.0;
    };
    std::vector<Looked> looked;
};

// The samples a fit takes (numbers, not all 0) and their mean.
struct Prepared {
    Data d;
    double mean = 0.0;
};

// The passes of the fit: the fundamental's start, the tones, the spurs found in the residual of
// the tones, then the tones and the spurs fitted together; what that fit leaves is looked at once
// more, for spurs left beside a tone or another spur (and for new ones, fitted as well); last,
// whether a harmonic's column holds a component off its place. False when the fit runs away.
bool fitRecord(const Prepared& pr, const ToneRecord& rec, RecordFit& f);

// The noise per sample that the fit leaves: its residual over the samples beyond its columns.
inline double residualPerSample(const RecordFit& f, const Data& d) {
    return std::max(f.res.rr, 0.0) / std::max(1.0, double(d.R) - double(f.all.columns()));
}

} // namespace tq::fit
