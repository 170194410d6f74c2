// The rules of the fit.
#include "engine/fit/FitRules.h"

#include <algorithm>
#include <cmath>

namespace tq::fit {

namespace {
// Two spurs less than this many bins of the record apart cannot be told apart.
constexpr double kSpursApart = 1.0;
// The fundamental's distance from the band's edges is judged this much inside them (bins).
constexpr double kEdgeSlack = 1e-6;
} // namespace

void reasonsOf(const RecordFit& f, const ToneRecord& rec, int32_t R, const std::vector<double>& spurBins, double nb,
               ReadoutPowers& out) {
    const double x1 = f.all.slots[0].x, N = double(rec.n), f0 = x1 * N;
    // A spur is judged by where the fit took it: less than kBeside from the fundamental it is not
    // told from the fundamental. (One less than kResolved from where a harmonic lies, present or
    // not, was given to that harmonic: whether it is that harmonic or a spur is not told, and
    // where the harmonic is there too, neither power is.)
    bool unresolved = f.search.besideFundamental;
    for (size_t k = f.tones.m.slots.size(); k < f.all.slots.size(); ++k)
        if (std::abs(f.all.slots[k].x - x1) * R < kBeside - kBorderSlack) unresolved = true;
    // The fundamental lies in the band; where the record's largest lay at its edge, a fit that
    // leaves a component beside its tones or spurs could not tell the fundamental from its mirror.
    const bool mirrored = f.start.beyond && (unresolved || f.search.besideHarmonic || f.search.together);
    if (!(x1 * R > kDcEdge + kEdgeSlack && (0.5 - x1) * R > kNyquistEdge + kEdgeSlack) || f.search.atEdge || mirrored)
        out.denyAll(NotTold::AtEdge);
    bool largest = f0 >= double(rec.searchFrom) - 0.5 && !f.start.largerBelow;
    for (size_t k = 0; k < out.spurs.size(); ++k)
        if (spurBins[k] < double(rec.searchFrom) && out.spurs[k].power >= out.fundamental.power) largest = false;
    if (!largest) out.denyAll(NotTold::NotLargest);
    if (!(out.fundamental.power > 0.0) ||
        out.fundamental.power < kToneMargin * double(2 * std::max(rec.lobe, 1) + 1) * nb)
        out.denyAll(NotTold::NoTone);
    if (unresolved) out.denyAll(NotTold::Unresolved);
    if (f.tones.hidden) out.deny(kDistortion, NotTold::HarmonicHidden);
    if (f.search.besideHarmonic) out.denyAll(NotTold::HarmonicOrSpur);
    bool together = f.search.together;
    for (size_t i = 0; i < spurBins.size(); ++i)
        for (size_t j = i + 1; j < spurBins.size(); ++j)
            if (std::abs(spurBins[i] - spurBins[j]) / N * R < kSpursApart) together = true;
    if (together) out.deny({Measure::SFDR}, NotTold::SpursTogether);
}

} // namespace tq::fit
