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
    // The fundamental lies in the band; where the record's largest lay at its edge, a fit that
    // leaves a component beside the tones could not tell the fundamental from its mirror.
    const bool mirrored = f.start.beyond && (f.search.besideFundamental || f.search.besideHarmonic);
    if (!(x1 * R > kDcEdge + kEdgeSlack && (0.5 - x1) * R > kNyquistEdge + kEdgeSlack) || f.search.atEdge || mirrored)
        out.denyAll(NotTold::AtEdge);
    bool largest = f0 >= double(rec.searchFrom) - 0.5 && !f.start.largerBelow;
    for (size_t k = 0; k < out.spurs.size(); ++k)
        if (spurBins[k] < double(rec.searchFrom) && out.spurs[k].power >= out.fundamental.power) largest = false;
    if (!largest) out.denyAll(NotTold::NotLargest);
    if (!(out.fundamental.power > 0.0) ||
        out.fundamental.power < kToneMargin * double(2 * std::max(rec.lobe, 1) + 1) * nb)
        out.denyAll(NotTold::NoTone);
    if (f.search.besideFundamental) out.denyAll(NotTold::Unresolved);
    if (f.tones.hidden || f.search.besideHarmonic) out.deny(kDistortion, NotTold::HarmonicHidden);
    bool together = f.search.together;
    for (size_t i = 0; i < out.spurs.size(); ++i)
        for (size_t j = i + 1; j < out.spurs.size(); ++j) {
            const double a = out.spurs[i].power, b = out.spurs[j].power;
            if (std::abs(spurBins[i] - spurBins[j]) / N * R < kSpursApart && std::min(a, b) >= kLeftover * std::max(a, b))
                together = true;
        }
    if (together) out.deny({Measure::SFDR}, NotTold::SpursTogether);
}

} // namespace tq::fit
