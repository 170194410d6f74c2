// The passes of a record's fit: the start, the tones, the spurs, the tones and spurs fitted
// together, and the look at what that leaves.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/fit/FitRules.h"
#include "engine/fit/FitSolver.h"
#include "engine/fit/RecordFit.h"

namespace tq::fit {

namespace {

// Distances in bins of the record (its sample rate over the samples read):
constexpr double kOneTone = 0.25; // a harmonic folding closer than this to the fundamental is it
constexpr int kJointRounds = 3;   // fits of the tones and the spurs together
constexpr int kMoreRounds = 2;    // further fits, while each holds more spurs than the one before
constexpr double kSettled = 8.0;  // a spur this far from every change of the spurs keeps its frequency

// Where the fit starts: the largest of the record's spectrum within a bin and a half of the peak
// bin, on a grid of half a bin, between grid points from the logarithms of three. The grid stays
// inside the band's edges: nearer, a tone and its mirror add, and their sum peaks at the band's
// edge, where no fit can start. What lies below the first bin of the peak search is judged as the
// processing on show (rec.processing) leaves it.
Start startOf(const Data& d, const ToneRecord& rec, double mean) {
    const double peakNu = double(rec.peakBin) / double(rec.n), searchNu = double(rec.searchFrom) / double(rec.n);
    auto kept = [&](double nu) {
        const std::vector<double>& g = rec.processing.gain;
        if (g.empty()) return 1.0;
        const double at = g[std::min(g.size() - 1, size_t(std::lround(nu * double(rec.n))))];
        return at * at;
    };
    constexpr int kGrid = 3;
    const RecordSpectrum spectrum(d, mean);
    const double stepNu = 0.5 / double(d.R), lowest = (kDcEdge - kEdgeReach) / double(d.R),
                 highest = 0.5 - (kNyquistEdge - kEdgeReach) / double(d.R);
    std::vector<double> grid(2 * kGrid + 1), p(2 * kGrid + 1);
    Start out;
    int best = kGrid;
    for (int j = 0; j <= 2 * kGrid; ++j) {
        const double at = peakNu + (j - kGrid) * stepNu;
        grid[size_t(j)] = std::clamp(at, lowest, highest);
        p[size_t(j)] = spectrum.at(grid[size_t(j)]);
        if (p[size_t(j)] > p[size_t(best)]) best = j;
        if (at != grid[size_t(j)] && spectrum.at(std::clamp(at, 0.0, 0.5)) > p[size_t(best)]) out.beyond = true;
    }
    out.nu = grid[size_t(best)];
    const bool inner = best > 0 && best < 2 * kGrid && grid[size_t(best - 1)] < out.nu && out.nu < grid[size_t(best + 1)];
    if (inner && p[size_t(best)] > 0.0) {
        const double l0 = std::log(std::max(p[size_t(best - 1)], 1e-300)), l1 = std::log(p[size_t(best)]),
                     l2 = std::log(std::max(p[size_t(best + 1)], 1e-300));
        const double den = l0 - 2.0 * l1 + l2;
        if (den < 0.0) out.nu += std::clamp(0.5 * (l0 - l2) / den, -0.5, 0.5) * stepNu;
    }
    out.nu = std::clamp(out.nu, lowest, highest);
    double below = p[size_t(best)];
    for (double nu = stepNu; nu < searchNu - stepNu / 2; nu += stepNu) {
        const double at = spectrum.at(nu);
        out.largerBelow = out.largerBelow || at * kept(nu) > p[size_t(best)] * kept(out.nu);
        if (at > below) {
            below = at;
            out.below = nu;
        }
    }
    return out;
}

// A sinusoid of a frequency of its own at `below`, found there, whose power is not told.
void withBelow(ToneModel& t, double below) {
    if (!(below > 0.0)) return;
    Slot s;
    s.x = s.found = below;
    s.free = true;
    t.m.slots.push_back(s);
    t.counted.push_back(0);
}

// The tones at the fundamental nu. Harmonics folding onto one place (to a hundredth of a bin) are
// one tone; others each have their own columns, however near (the normal equations tell their
// powers apart, as uncertain as their nearness makes them). One hidden by DC or by the
// fundamental is fitted beside it (out of the noise) but its power is not told; one folding onto
// the fundamental itself is the fundamental. A component below the peak search larger than the
// fundamental (at `below`; 0: none) is fitted with them, so that it pulls none of them, and is
// not told.
ToneModel tonesAt(double nu, int32_t R, double below) {
    ToneModel t;
    t.m.slots.push_back(Slot{1});
    t.counted.push_back(0);
    const double x1 = fold(nu).x;
    std::vector<double> taken;
    for (int h = 2; h <= 7; ++h) {
        const double x = fold(double(h) * nu).x;
        const bool beside = harmonicHidden(x, x1, R);
        t.hidden = t.hidden || beside;
        if (std::abs(x - x1) * R < kOneTone) continue;
        bool merged = false;
        for (double u : taken) merged = merged || std::abs(x - u) * R <= kBorderSlack;
        if (merged) continue;
        taken.push_back(x);
        t.m.slots.push_back(Slot{h});
        t.counted.push_back(beside ? 0 : 1);
    }
    withBelow(t, below);
    return t;
}

// The tones fitted: the fundamental alone first (harmonics tied to it that fold near it would
// otherwise take a part of it while its frequency is still off: they move several times as
// fast), then with its harmonics. Where the frequency runs away (a larger component the tones do
// not hold pulls it), the tones at the start, and the spurs' search tells what that component is.
double fitTones(const Data& d, RecordFit& f) {
    double nu = f.start.nu;
    ToneModel alone;
    alone.m.slots.push_back(Slot{1});
    alone.counted.push_back(0);
    withBelow(alone, f.start.below);
    double first = nu;
    if (fitModel(alone.m, d, first, true)) nu = first;
    f.tones = tonesAt(nu, d.R, f.start.below);
    const double start = nu;
    if (!fitModel(f.tones.m, d, nu, true)) {
        nu = start;
        f.tones = tonesAt(nu, d.R, f.start.below);
        fitModel(f.tones.m, d, nu, false);
    }
    return nu;
}

// What a look left beside a tone or a spur, and no fit took apart, is not told from it; what it
// found beyond the first `found` spurs, no fit took.
void nameLeft(const std::vector<Beside>& beside, size_t found, SpurSearch& search) {
    for (Beside at : beside) {
        if (at == Beside::Fundamental) search.besideFundamental = true;
        if (at == Beside::Harmonic) search.besideHarmonic = true;
        if (at == Beside::Spur) search.together = true;
    }
    search.spurs.slots.resize(std::min(found, search.spurs.slots.size()));
}

// The spurs as the joint fit (f.all, its tones' slots first) left them, into the search's: the
// search then holds those spurs and no others (a joint fit whose last look went unfitted leaves
// the search without the spurs its merges took, while the fit still holds them).
void spursFromJoint(RecordFit& f) {
    const size_t toneSlots = f.tones.m.slots.size();
    f.search.spurs.slots.assign(f.all.slots.begin() + std::ptrdiff_t(toneSlots), f.all.slots.end());
}

// The places (cycles per sample) of the spurs in `was` that `now` no longer holds.
std::vector<double> gone(const Model& was, const Model& now) {
    std::vector<double> out;
    for (const Slot& s : was.slots) {
        bool kept = false;
        for (const Slot& t : now.slots) kept = kept || t.x == s.x;
        if (!kept) out.push_back(s.x);
    }
    return out;
}

// The tones and the spurs fitted together, every frequency free, and what that leaves looked at
// again (up to kJointRounds fits): a peak left there joins the spurs, and two spurs the fit takes
// to one are merged. A group of spurs nearer than a window's main lobe shows one peak at a time,
// so up to kMoreRounds further fits follow while each keeps more spurs than the one before (the
// fits are telling the group apart); one that keeps no more has told what it can. A fit made
// again only because the one before left spurs fainter than a look finds (dropFaint) is not looked
// at: what those leave stands below what a look finds. After the first fit, a spur kSettled or more from every change of the spurs
// (one that joined or went) keeps the frequency that fit gave it, its amplitude fitted again:
// sinusoids that far apart do not move one another. `floor` is the first look's noise floor.
void fitJointly(const Data& d, RecordFit& f, ResidualSpectrum& spectrum, std::vector<double>& floor, double& nu) {
    const size_t toneSlots = f.tones.m.slots.size();
    const double quiet = quietOf(floor, spectrum.gain()); // the floor of the first look
    size_t found = 0;
    std::vector<Beside> beside;
    std::vector<double> changed;
    bool refit = true;
    size_t kept = 0;
    bool grew = true, faintOnly = false;
    for (int round = 0; refit && (round < kJointRounds || (round < kJointRounds + kMoreRounds && grew)); ++round) {
        f.all = withSpurs(f.tones.m, f.search.spurs);
        f.all.quiet = quiet;
        for (size_t k = toneSlots; round > 0 && k < f.all.slots.size(); ++k) {
            bool near = false;
            for (double x : changed) near = near || std::abs(f.all.slots[k].x - x) * d.R < kSettled;
            f.all.slots[k].free = near;
        }
        const double before = nu;
        if (!fitModel(f.all, d, nu, true)) {
            // The frequencies ran away: the amplitudes at those the searches found.
            nu = before;
            f.all = withSpurs(f.tones.m, f.search.spurs);
            for (Slot& s : f.all.slots) s.free = false;
            fitModel(f.all, d, nu, false);
        }
        residualInto(f.all, d, f.res);
        spursFromJoint(f);
        const Model fitted = f.search.spurs;
        const bool faint = dropFaint(f.search.spurs, f.search.fallen, spectrum.gain(), d.R);
        const bool mergedApart = mergeSpurs(f.search.spurs, d.R);
        const bool merged = mergedApart || faint;
        found = f.search.spurs.slots.size();
        grew = found > kept;
        kept = found;
        beside.clear();
        // Where the last round only took spurs away that the fit left fainter than a look finds
        // (its look found nothing new) and this one takes none, what they leave now stands below
        // what a look finds: no look follows, the spurs are told.
        if (faintOnly && !merged) {
            refit = false;
            break;
        }
        lookAt(f.res.r, d, f.all, spectrum, floor, f.search, true, &beside);
        refit = merged || f.search.spurs.slots.size() > found;
        faintOnly = faint && !mergedApart && f.search.spurs.slots.size() == found;
        changed = gone(fitted, f.search.spurs);
        for (size_t k = found; k < f.search.spurs.slots.size(); ++k) changed.push_back(f.search.spurs.slots[k].x);
    }
    if (refit) nameLeft(beside, found, f.search);
}

// A spur the fit takes to less than kFromHarmonic from where a harmonic lies is not told from
// that harmonic, and the two columns would share it as they please: the harmonic's column takes
// it alone. So is one beside a harmonic that the fit held where its peak was found. One less than
// kFromFundamental from the fundamental stays: it is not told from the fundamental either, and
// the rules name that (a harmonic's place may lie as near). Spurs then taken to one are merged.
void giveToHarmonics(const Model& tones, SpurSearch& search, int32_t R) {
    for (size_t k = search.spurs.slots.size(); k-- > 0;)
        for (size_t h = 1; h < tones.slots.size(); ++h) {
            if (std::abs(search.spurs.slots[k].x - tones.slots[0].x) * R < kFromFundamental - kBorderSlack) break;
            const Slot& s = search.spurs.slots[k];
            const double apart = std::abs(s.x - tones.slots[h].x) * R;
            if (apart < kFromHarmonic - kBorderSlack || (apart < kBesideTone && atDriftEdge(s, R))) {
                search.spurs.slots.erase(search.spurs.slots.begin() + std::ptrdiff_t(k));
                break;
            }
        }
    while (mergeSpurs(search.spurs, R)) {
    }
}

// Whether the model `moved` leaves less of the samples than `stood` fitted at its frequencies
// (the fundamental's free from nu).
bool leavesLess(const Model& moved, const Model& stood, const Data& d, double nu) {
    Model fixed = stood;
    for (Slot& s : fixed.slots) s.free = false;
    if (!fitModel(fixed, d, nu, false)) return true;
    Residual& a = workspace().tried;
    Residual& b = workspace().spare;
    residualInto(moved, d, a);
    residualInto(fixed, d, b);
    return a.rr <= b.rr;
}

// The model told is the tones and the spurs as they now stand: where the last fit took two spurs
// to one, or some were given to a harmonic, it is fitted again, the spurs near what went moving
// on from where they stand (at their frequencies where that fit runs away; one it takes to a
// harmonic's place or onto another spur goes as before), and where what went is left beside a
// harmonic or a spur, the look names it.
void fitAsTold(const Data& d, RecordFit& f, ResidualSpectrum& spectrum, std::vector<double>& floor, double& nu) {
    const size_t toneSlots = f.tones.m.slots.size();
    bool same = f.all.slots.size() == toneSlots + f.search.spurs.slots.size();
    for (size_t k = 0; same && k < f.search.spurs.slots.size(); ++k)
        same = f.all.slots[toneSlots + k].x == f.search.spurs.slots[k].x;
    if (same) return;
    Model was;
    was.slots.assign(f.all.slots.begin() + std::ptrdiff_t(toneSlots), f.all.slots.end());
    const std::vector<double> went = gone(was, f.search.spurs);
    f.all = withSpurs(f.tones.m, f.search.spurs);
    // A spur less than kSettled from one that went moves on from where the fit took it: what went
    // pulled it there.
    bool moves = false;
    for (size_t k = toneSlots; k < f.all.slots.size(); ++k) {
        Slot& s = f.all.slots[k];
        s.free = false;
        for (double x : went)
            if (std::abs(s.x - x) * d.R < kSettled) s.free = true;
        s.found = s.free ? s.x : s.found;
        moves = moves || s.free;
    }
    const Model before = f.all;
    const double nuBefore = nu;
    if (!moves || !fitModel(f.all, d, nu, true)) {
        f.all = before;
        nu = nuBefore;
    } else if (!leavesLess(f.all, before, d, nuBefore)) {
        // Moving on took the spurs where they leave more than where they stand: they stay.
        f.all = before;
        nu = nuBefore;
    }
    spursFromJoint(f);
    // Where that takes a spur to a harmonic's place or onto another, it goes as before, and the
    // rest are fitted at their frequencies.
    const size_t moved = f.search.spurs.slots.size();
    giveToHarmonics(f.tones.m, f.search, d.R);
    if (f.search.spurs.slots.size() != moved) f.all = withSpurs(f.tones.m, f.search.spurs);
    for (Slot& s : f.all.slots) s.free = false;
    fitModel(f.all, d, nu, false);
    residualInto(f.all, d, f.res);
    const size_t found = f.search.spurs.slots.size();
    std::vector<Beside> beside;
    lookAt(f.res.r, d, f.all, spectrum, floor, f.search, true, &beside);
    nameLeft(beside, found, f.search);
}

// What the model m leaves of the samples' squares once fitted again from where it stands, its
// sinusoids of their own fixed but those flagged in `moving`, the fundamental's frequency free
// (nu takes where that takes it); `left` takes the residual. False where the fit runs away.
bool refitLeft(Model& m, const Data& d, const std::vector<char>& moving, double& nu, Residual& left) {
    for (size_t k = 0; k < m.slots.size(); ++k) {
        Slot& s = m.slots[k];
        s.free = k < moving.size() && moving[k] != 0;
        if (s.free) s.found = s.x;
    }
    if (!fitModel(m, d, nu, true)) return false;
    residualInto(m, d, left);
    return true;
}

// Spurs the joint fit held at the edge of their reach beside another spur (less than kBesideTone
// from it) were on their way to where the record holds them: two components a fraction of a bin
// apart whose phases nearly cancel show two peaks about a bin apart, and a spur started from each
// stops half a bin on, both holding less than the record does, with nothing left beside them for
// a look to find. Such a pair is fitted again two ways, the rest of the model as it stands: from
// where the two stand, each free to move on up to kMoveOn bins; and from either side of their
// midpoint, kPairStart from it. The fit that leaves the least is kept where it leaves less than
// the one before (up to kEdgePasses times). After the first, a pair one of whose members holds
// less than kLopsided of the other's power is not fitted again: that member is the large one's
// leakage that the window's shape leaves beside it, not half of two that cancel, and a further
// fit (every tone bears on so small a sinusoid) costs as much as the first and leaves less by a
// few times the noise per sample at most, which moves no readout. Two spurs it takes to one are
// merged after, as the joint fit's are (what the record holds of them is then judged:
// SpursTogether).
constexpr int kEdgePasses = 3;
constexpr double kMoveOn = 1.0;
constexpr double kPairStart = 0.25;
constexpr double kLopsided = 1e-6;
void moveOnFromEdges(const Data& d, RecordFit& f, double& nu) {
    const size_t toneSlots = f.tones.m.slots.size();
    for (int pass = 0; pass < kEdgePasses; ++pass) {
        size_t a = 0, b = 0;
        for (size_t k = toneSlots; k < f.all.slots.size() && a == 0; ++k) {
            if (!atDriftEdge(f.all.slots[k], d.R)) continue;
            double nearest = kBesideTone;
            for (size_t j = toneSlots; j < f.all.slots.size(); ++j) {
                const double apart = std::abs(f.all.slots[j].x - f.all.slots[k].x) * d.R;
                const double sj = f.all.slots[j].size(), sk = f.all.slots[k].size();
                if (j != k && apart < nearest && (pass == 0 || std::min(sj, sk) >= kLopsided * std::max(sj, sk))) {
                    nearest = apart;
                    a = std::min(j, k);
                    b = std::max(j, k);
                }
            }
        }
        if (a == 0) return;
        std::vector<char> pair(f.all.slots.size(), 0);
        pair[a] = pair[b] = 1;
        Model best;
        Residual& least = workspace().least;
        least.rr = f.res.rr;
        double bestNu = nu;
        for (int way = 0; way < 2; ++way) {
            Model g = f.all;
            if (way == 0) {
                g.slots[a].reach = g.slots[b].reach = kMoveOn;
            } else {
                const double mid = (g.slots[a].x + g.slots[b].x) / 2.0, side = g.slots[a].x < g.slots[b].x ? 1.0 : -1.0;
                g.slots[a].x = mid - side * kPairStart / d.R;
                g.slots[b].x = mid + side * kPairStart / d.R;
                g.slots[a].reach = g.slots[b].reach = 0.0;
            }
            double at = nu;
            Residual& left = workspace().tried;
            if (!refitLeft(g, d, pair, at, left)) continue;
            if (!(left.rr < least.rr)) continue;
            best = std::move(g);
            std::swap(least, left);
            bestNu = at;
        }
        if (best.slots.empty()) return;
        f.all = std::move(best);
        std::swap(f.res, least);
        spursFromJoint(f);
        nu = bestNu;
    }
}

// Two spurs the joint fit left less than kPairOne apart may be one component that fit split
// between them (a local least of the residual: each holds part of it, beating with the other,
// and the spurs beside them stand off their places, pulled there). The pair is fitted again as
// one sinusoid at their power-weighted place, it and every spur less than kSettled from it moving
// on from where they stand: where that leaves no more of the samples than the pair did, with
// fewer sinusoids, the record holds the one. A pair that is truly two leaves more as one. A pair
// less than kSpursOne apart is merged after all the same (giveToHarmonics), and the fit as told
// moves the spurs near it on: it is not fitted again here.
constexpr double kPairOne = 1.0;
void mergeNearPair(const Data& d, RecordFit& f, double& nu) {
    const size_t toneSlots = f.tones.m.slots.size();
    for (size_t a = toneSlots; a < f.all.slots.size(); ++a)
        for (size_t b = a + 1; b < f.all.slots.size(); ++b) {
            const Slot &sa = f.all.slots[a], &sb = f.all.slots[b];
            const double apart = std::abs(sa.x - sb.x) * d.R;
            if (!(apart < kPairOne) || apart < kSpursOne || !(sa.size() + sb.size() > 0.0)) continue;
            Model g = f.all;
            const size_t keep = sa.size() >= sb.size() ? a : b, drop = keep == a ? b : a;
            g.slots[keep].x = (sa.x * sa.size() + sb.x * sb.size()) / (sa.size() + sb.size());
            g.slots[keep].reach = 0.0;
            g.slots.erase(g.slots.begin() + std::ptrdiff_t(drop));
            const size_t one = keep < drop ? keep : keep - 1;
            std::vector<char> moving(g.slots.size(), 0);
            for (size_t k = toneSlots; k < g.slots.size(); ++k)
                moving[k] = std::abs(g.slots[k].x - g.slots[one].x) * d.R < kSettled;
            double at = nu;
            Residual& left = workspace().tried;
            if (!refitLeft(g, d, moving, at, left)) continue;
            if (!(left.rr <= f.res.rr)) continue;
            f.all = std::move(g);
            std::swap(f.res, left);
            spursFromJoint(f);
            nu = at;
            return;
        }
}

// A spur the settled fit took to less than kFromFundamental from the fundamental is told from it
// only where what it explains beyond the fundamental (its columns and its frequency, which the
// fit moves where the spur goes) stands kApartFromFundamental times the noise per sample: less,
// and the record shows no component apart from the fundamental there (a spur a few thousandths
// of a bin from it is the fundamental's own, however large its columns). Both fits start from
// where the fit stands, the spur free in the one that keeps it, so that a fit not yet settled
// (a large harmonic folding a tenth of a bin from the fundamental, which the spur holds) does not
// count for it. Such a spur goes, and the fundamental takes it. Where a harmonic's place lies less
// than kHarmonicApart from the fundamental, a spur there may be that harmonic (present or not),
// which the record does not tell from the fundamental: none goes.
void foldNearFundamental(const Data& d, RecordFit& f, double& nu) {
    const size_t toneSlots = f.tones.m.slots.size();
    for (int h = 2; h <= 7; ++h)
        if (std::abs(fold(double(h) * nu).x - f.all.slots[0].x) * d.R < kHarmonicApart + kBorderSlack) return;
    const double perSample = 1.0 / std::max(1.0, double(d.R - f.all.columns()));
    for (size_t k = f.search.spurs.slots.size(); k-- > 0;) {
        const size_t slot = toneSlots + k;
        const double apart = std::abs(f.all.slots[slot].x - f.all.slots[0].x) * d.R;
        if (apart >= kFromFundamental - kBorderSlack) continue;
        // At least this share of a sinusoid apart bins from the fundamental lies beyond the
        // fundamental's columns and frequency (0.79 % at a quarter bin, 10 % at half a bin): one
        // whose share stands four times over the border is told apart without a fit.
        const double beyond = 0.1 * std::min(1.0, std::pow(2.0 * apart, 4.0));
        if (beyond * f.all.slots[slot].size() / 2.0 * d.R > 4.0 * kApartFromFundamental * f.res.rr * perSample) continue;
        Model without = f.all;
        without.slots.erase(without.slots.begin() + std::ptrdiff_t(slot));
        double atWithout = nu;
        Residual& left = workspace().least;
        if (!refitLeft(without, d, {}, atWithout, left)) continue;
        // The spur's own fit, moved on, can only leave less: it is made where the one as it
        // stands would not keep the spur.
        double least = f.res.rr;
        if (left.rr - least < kApartFromFundamental * least * perSample) {
            Model with = f.all;
            std::vector<char> moving(with.slots.size(), 0);
            moving[slot] = 1;
            double atWith = nu;
            Residual& kept = workspace().tried;
            if (!refitLeft(with, d, moving, atWith, kept)) continue;
            least = std::min(least, kept.rr);
        }
        if (!(left.rr - least < kApartFromFundamental * least * perSample)) continue;
        f.search.spurs.slots.erase(f.search.spurs.slots.begin() + std::ptrdiff_t(k));
        f.all = without;
        std::swap(f.res, left);
        nu = atWithout;
    }
}

// A harmonic whose columns are looked at for a component off its place: its power told, both its
// columns of like size, standing clearly out of the noise (var: the noise per sample); no other
// sinusoid of the model within kBesideTone, nor DC or Nyquist (where its own mirror lies), whose
// leakage into the columns looked with would take a part of what they explain; nor a spur that
// holds two components less than kSettled from it (what the fit leaves of those reaches its
// columns, and they would follow that, not a component at its place).
bool lookedAtAlone(const ToneModel& tones, const Model& all, size_t k, const Data& d, double var, const std::vector<double>& holdingTwo) {
    const Slot& s = all.slots[k];
    if (!tones.counted[k] || s.kept < 2 || !s.even || !(s.size() * d.R > kStandsOut * var)) return false;
    if (s.x * d.R < kBesideTone || (0.5 - s.x) * d.R < kBesideTone) return false;
    for (size_t j = 0; j < all.slots.size(); ++j)
        if (j != k && std::abs(all.slots[j].x - s.x) * d.R < kBesideTone) return false;
    for (double x : holdingTwo)
        if (std::abs(x - s.x) * d.R < kSettled) return false;
    return true;
}

// Whether a component that a harmonic's column holds lies off that harmonic's place: one step of
// the fit with every harmonic whose power is told and that stands clearly out of the noise (var:
// the noise per sample) given a frequency of its own; one the step takes significantly off its
// place, and less than kFromHarmonic from it, is not told from that harmonic (a larger step is a
// spur's, which the look at the residual finds). `holdingTwo`: the spurs that hold two components.
bool offPlace(const ToneModel& tones, const Model& all, const Data& d, double nu, double var, const std::vector<double>& holdingTwo) {
    Model g = all;
    std::vector<size_t> freed;
    for (size_t k = 1; k < tones.m.slots.size(); ++k) {
        Slot& s = g.slots[k];
        if (!lookedAtAlone(tones, all, k, d, var, holdingTwo)) continue;
        s.m = 0;
        s.free = true;
        s.dx = 0.0;
        s.found = s.x;
        s.reach = kFromHarmonic;
        freed.push_back(k);
    }
    if (freed.empty()) return false;
    // The spurs less than kSettled from a harmonic freed take their own steps with it: where the
    // fit left one a little off, the harmonic's step does not take up what that leaves.
    for (size_t j = tones.m.slots.size(); j < g.slots.size(); ++j)
        for (size_t k : freed)
            if (std::abs(g.slots[j].x - g.slots[k].x) * d.R < kSettled) {
                g.slots[j].free = true;
                g.slots[j].found = g.slots[j].x;
                g.slots[j].reach = 0.0;
            }
    double largest = 0.0;
    if (!gaussNewtonStep(g, d, kFromHarmonic / d.R, nu, largest)) return false;
    // A frequency's variance in bins^2 for a sinusoid of amplitude^2 `size`: 6 var / (pi^2 A^2 R).
    auto variance = [&](double size) { return 6.0 * var / (M_PI * M_PI * size * d.R); };
    for (size_t k : freed) {
        const Slot& s = g.slots[k];
        // The harmonic's place, where the step took the fundamental once the harmonic no longer
        // pulls it, is known as well as h times the fundamental's frequency.
        const int h = tones.m.slots[k].m;
        const double place = fold(double(h) * nu).x;
        const double sd = std::sqrt(variance(s.size()) + double(h * h) * variance(g.slots[0].size()));
        const double off = std::abs(s.x - place) * d.R;
        if (off > kSignificant * sd && off > kBorderSlack && off < kFromHarmonic - kBorderSlack) return true;
    }
    return false;
}

// What the first p columns of the envelope's normal equations explain of the residual: b' G^-1 b,
// by Cholesky (a column the ones before it give adds nothing).
double explained(const EnvelopeSums& e, int p) {
    double L[36] = {}, z[6] = {}, out = 0.0;
    for (int j = 0; j < p; ++j) {
        double dj = e.G[size_t(j * 6 + j)];
        for (int k = 0; k < j; ++k) dj -= L[j * 6 + k] * L[j * 6 + k];
        if (!(dj > 1e-12 * e.G[size_t(j * 6 + j)])) continue;
        L[j * 6 + j] = std::sqrt(dj);
        for (int i = j + 1; i < p; ++i) {
            double v = e.G[size_t(j * 6 + i)];
            for (int k = 0; k < j; ++k) v -= L[i * 6 + k] * L[j * 6 + k];
            L[i * 6 + j] = v / L[j * 6 + j];
        }
        double v = e.b[size_t(j)];
        for (int k = 0; k < j; ++k) v -= L[j * 6 + k] * z[k];
        z[j] = v / L[j * 6 + j];
        out += z[j] * z[j];
    }
    return out;
}

// What a step of the frequency of the sinusoid s explains of the residual whose envelope sums are
// e: the residual along the frequency's column, u (b cos - a sin) in the envelope's columns (a
// and b the sinusoid's as those columns turn: a slot turned by a further half cycle a sample holds
// them turned by pi c), which is orthogonal to cos and sin there. A fit settled at s's frequency
// leaves nothing along it; one that held s where an earlier fit placed it leaves there what the
// frequency's error leaves, which is no moving amplitude.
double alongStep(const EnvelopeSums& e, const Slot& s, const Data& d) {
    const double turn = s.alt ? M_PI * std::fmod(d.c, 2.0) : 0.0;
    const double a = s.a * std::cos(turn) + s.b * std::sin(turn), b = s.b * std::cos(turn) - s.a * std::sin(turn);
    const double norm = (a * a + b * b) * e.G[2 * 6 + 2];
    if (!(norm > 0.0)) return 0.0;
    const double along = b * e.b[2] - a * e.b[3];
    return along * along / norm;
}

// The harmonics looked at for a component beside them that moves the amplitude of their columns
// (besidePower), each with the normal equations of a moving amplitude at it against the residual.
struct HarmonicLooks {
    static constexpr size_t kMost = 6;
    size_t count = 0;
    std::array<size_t, kMost> slot{};
    std::array<EnvelopeSums, kMost> sums;
};

// The harmonics looked at alone (lookedAtAlone, the spurs holding two judged after).
void harmonicsLooked(const RecordFit& f, const Data& d, HarmonicLooks& h) {
    const double var = residualPerSample(f, d);
    h.count = 0;
    for (size_t k = 1; k < f.tones.m.slots.size() && h.count < HarmonicLooks::kMost; ++k)
        if (var > 0.0 && lookedAtAlone(f.tones, f.all, k, d, var, {})) h.slot[h.count++] = k;
}

// Whether the fit took two components for one spur (SpursTogether): of the spurs that might be
// the largest component (a sixteenth of the largest harmonic or spur or more) or that weigh in
// the noise and spurs (an eighth of kPairShare of them or more), the kPairsLooked largest, one
// whose amplitude moves over the record by more than its noise and a drift would. f.pairPower
// takes what the record holds of the largest such pair, `holdingTwo` where each such spur lies;
// f.looked each spur looked at whose amplitude moves by more than a drift would, with how far
// that stands above the noise (the noise readouts' rule judges it).
constexpr size_t kPairsLooked = 3;
bool twoInOne(RecordFit& f, const Data& d, std::vector<double>& holdingTwo, HarmonicLooks& h) {
    const size_t toneSlots = f.tones.m.slots.size();
    double largest = 0.0;
    for (size_t k = 1; k < f.all.slots.size(); ++k)
        if (k >= toneSlots || f.tones.counted[k]) largest = std::max(largest, f.all.slots[k].size());
    const double var = residualPerSample(f, d);
    // A spur beside DC, Nyquist or another sinusoid fitted (less than kBesideTone from it) moves with
    // what the fit leaves of that one: it is not looked at. Beside spurs less than kLeftBeside of
    // its power only, it is (what the fit leaves of two components taken for one, fitted a bin or
    // two off, is such a spur): what the fit leaves of those is less than kLeftBeside of their
    // power (`beside`, a sum of squares over the record), and a moving amplitude that explains
    // more is not theirs.
    std::vector<double> beside(f.all.slots.size(), 0.0);
    auto clear = [&](size_t k) {
        const double x = f.all.slots[k].x, own = f.all.slots[k].size();
        if (x * d.R < kBesideTone || (0.5 - x) * d.R < kBesideTone) return false;
        for (size_t j = 0; j < f.all.slots.size(); ++j) {
            const double size = f.all.slots[j].size();
            if (j == k || std::abs(f.all.slots[j].x - x) * d.R >= kBesideTone) continue;
            if (!(size < kLeftBeside * own) || j < toneSlots) return false;
            beside[k] += size / 2.0 * double(d.R);
        }
        return true;
    };
    // What the noise readouts divide by: the noise and the spurs.
    double noise = f.res.rr / double(d.R);
    for (size_t k = toneSlots; k < f.all.slots.size(); ++k) noise += f.all.slots[k].size() / 2.0;
    std::vector<size_t> looked;
    for (size_t k = toneSlots; k < f.all.slots.size(); ++k) {
        const double size = f.all.slots[k].size();
        const bool weighs = size >= largest / 16.0 || size / 2.0 >= kPairShare / 8.0 * noise;
        if (weighs && var > 0.0 && clear(k)) looked.push_back(k);
    }
    std::sort(looked.begin(), looked.end(), [&](size_t a, size_t b) { return f.all.slots[a].size() > f.all.slots[b].size(); });
    looked.resize(std::min(looked.size(), kPairsLooked));
    // The envelopes of those looked at, and of the harmonics looked at (h), in one pass over the
    // residual for every kEnvelopes of them.
    std::array<EnvelopeSums, kPairsLooked + HarmonicLooks::kMost> envelopes;
    std::array<double, kPairsLooked + HarmonicLooks::kMost> at{};
    for (size_t i = 0; i < looked.size(); ++i) at[i] = f.all.slots[looked[i]].x;
    for (size_t i = 0; i < h.count; ++i) at[looked.size() + i] = f.all.slots[h.slot[i]].x;
    envelopeSums(at.data(), looked.size() + h.count, d, f.res.r, envelopes.data());
    for (size_t i = 0; i < h.count; ++i) h.sums[i] = envelopes[looked.size() + i];
    for (size_t i = 0; i < looked.size(); ++i) {
        const Slot& s = f.all.slots[looked[i]];
        const EnvelopeSums& e = envelopes[i];
        // What the columns of a moving amplitude explain beyond the spur's own (`lies`: all of it
        // lies at the spur), and of that what a step of its frequency does not (`moving`).
        const double lies = explained(e, 6) - explained(e, 2), moving = lies - alongStep(e, s, d);
        // More than a drift would move it, and more than the fit may leave of smaller spurs beside it.
        if (!(moving > kTwoInOneShare * s.size() / 2.0 * double(d.R)) || !(moving > kLeftBeside * beside[looked[i]])) continue;
        const double held = s.size() / 2.0 + lies / double(d.R);
        f.looked.push_back({looked[i], held, moving / var, lies});
        if (moving > kTwoInOne * var) {
            f.pairPower = std::max(f.pairPower, held);
            holdingTwo.push_back(s.x);
            // Two components sharing what the record holds of them: one holds at most the square
            // of the sum of their amplitudes.
            f.search.togetherMost = std::max(f.search.togetherMost, 4.0 * held);
        }
    }
    return f.pairPower > 0.0;
}

// What the model `all` leaves once its coefficients are fitted again with a sinusoid of its own
// added at `x` (cycles per sample), every frequency held where it stands; `power` takes the added
// sinusoid's power (A^2/2) and `host` that of slot k. -1 where the fit fails, or x lies beyond DC
// or Nyquist.
double leftWith(const Model& all, const Data& d, double nu, double x, double& power, size_t k, double& host) {
    if (!(x > 0.0 && x < 0.5)) return -1.0;
    Model g = all;
    for (Slot& s : g.slots) s.free = false;
    Slot spur;
    spur.x = spur.found = x;
    spur.free = true;
    g.slots.push_back(spur);
    double fixed = nu;
    if (!fitModel(g, d, fixed, false)) return -1.0;
    Residual& left = workspace().tried;
    residualInto(g, d, left);
    power = g.slots.back().size() / 2.0;
    host = g.slots[k].size() / 2.0;
    return left.rr;
}

// Whether a sinusoid of its own a quarter of a bin (kBesideStart) beside the harmonic in slot k,
// the rest of the model as it stands, explains kTwoInOne times the noise per sample (var) of what
// the model leaves (rr), and more than one further out (kBesideTone and a half, and kSettled,
// bins either side): what moves the harmonic's columns is then a component beside it, not one
// further out that no look took apart (a sideband of the harmonic's own, or what the fit left of
// a spur or of two taken for one a few bins off) and that reaches them. The side that leaves the
// least counts: the power of its sinusoid and its beating with the harmonic a quarter of a bin
// apart where it is such a component, none where not. The sinusoid's frequency is held, so its
// power is what a quarter of a bin off takes of the component, not the component's own: a step of
// its own tells that no better (beside h3, a spur 10 dB under it 0.12 bin off, 27 dB over one
// bin's noise, was stepped 0.25 bin off from either side and read a quarter of its power).
struct BesideFound {
    double power = 0.0, beat = 0.0;
};
BesideFound spurBeside(const Model& all, size_t k, const Data& d, double nu, double var, double rr) {
    constexpr double kBesideStart = 0.25;
    const double place = all.slots[k].x;
    double beside = rr, further = rr, held = 0.0, host = 0.0;
    BesideFound out;
    for (double side : {-1.0, 1.0}) {
        const double at = place + side * kBesideStart / d.R;
        const double left = leftWith(all, d, nu, at, held, k, host);
        if (left >= 0.0 && left < beside) {
            beside = left;
            const double off = std::abs(at - place) * d.R;
            const double sinc = std::abs(std::sin(M_PI * off) / (M_PI * std::max(off, 1e-9)));
            out = {held, 2.0 * std::sqrt(held * host) * sinc};
        }
        for (double far : {kBesideTone + 0.5, kSettled}) {
            const double away = leftWith(all, d, nu, place + side * far / d.R, held, k, host);
            if (away >= 0.0) further = std::min(further, away);
        }
    }
    const bool apart = rr - beside > kTwoInOne * var && beside < further;
    return apart ? out : BesideFound{};
}

// What a harmonic's columns hold beside their place that moves their amplitude over the record
// (HarmonicOrSpur): where a spur lies a fraction of a bin from a harmonic that is there, the two
// beat, and what they do to the harmonic's columns depends on their phases at the record's
// middle; in phase, the pair moves the columns' frequency (offPlace sees it), in quadrature their
// amplitude, which a step of the frequency does not take. At each harmonic looked at (h), clear of
// a spur holding two (within kSettled), the columns of a moving amplitude (those of twoInOne)
// explain of the residual beyond the harmonic's own kTwoInOne times the noise per sample (a
// chance of about 1e-7 for noise alone) and more than a drift of the harmonic's amplitude would
// (kTwoInOneShare of its power), and a spur of its own beside it tells the component apart
// (spurBeside). The largest such spur's power per sample and beating; none where none is.
BesideFound besideOf(const RecordFit& f, const Data& d, double nu, const HarmonicLooks& h, const std::vector<double>& holdingTwo) {
    const double var = residualPerSample(f, d);
    BesideFound most;
    for (size_t i = 0; i < h.count; ++i) {
        const Slot& s = f.all.slots[h.slot[i]];
        bool clear = true;
        for (double x : holdingTwo)
            if (std::abs(x - s.x) * d.R < kSettled) clear = false;
        const double moving = explained(h.sums[i], 6) - explained(h.sums[i], 2);
        const double own = s.size() / 2.0 * double(d.R);
        if (!clear || !(moving > kTwoInOne * var) || !(moving > kTwoInOneShare * own)) continue;
        const BesideFound b = spurBeside(f.all, h.slot[i], d, nu, var, f.res.rr);
        most = {std::max(most.power, b.power), std::max(most.beat, b.beat)};
    }
    return most;
}

} // namespace

bool fitRecord(const Prepared& pr, const ToneRecord& rec, RecordFit& f) {
    const Data& d = pr.d;
    const KeptSums keep(d);
    startAfresh();
    f.start = startOf(d, rec, pr.mean);
    ResidualSpectrum& spectrum = residualSpectrum(d.R);
    if (!spectrum.ok()) return false;
    f.search = SpurSearch{};
    f.pairPower = 0.0;
    f.besidePower = f.besideBeat = 0.0;
    f.looked.clear();
    double nu = fitTones(d, f);
    residualInto(f.tones.m, d, f.res);
    std::vector<double>& floor = f.floor;
    floor.clear();
    f.floorGain = spectrum.gain();
    spursOf(f.res, d, f.tones.m, spectrum, floor, f.search);
    f.all = f.tones.m;
    // The tones and the spurs are fitted together where a spur was found or a peak was left
    // beside a tone (which that fit tells apart or leaves).
    if (!f.search.spurs.slots.empty() || f.search.besideFundamental || f.search.besideHarmonic)
        fitJointly(d, f, spectrum, floor, nu);
    moveOnFromEdges(d, f, nu);
    mergeNearPair(d, f, nu);
    giveToHarmonics(f.tones.m, f.search, d.R);
    fitAsTold(d, f, spectrum, floor, nu);
    foldNearFundamental(d, f, nu);
    std::vector<double> holdingTwo;
    HarmonicLooks looks;
    harmonicsLooked(f, d, looks);
    if (twoInOne(f, d, holdingTwo, looks)) f.search.together = true;
    if (offPlace(f.tones, f.all, d, nu, f.res.rr / d.R, holdingTwo)) f.search.besideHarmonic = true;
    const BesideFound beside = f.search.besideHarmonic ? BesideFound{} : besideOf(f, d, nu, looks, holdingTwo);
    f.besidePower = beside.power;
    f.besideBeat = beside.beat;
    columnVariances(f.all, d);
    return true;
}

} // namespace tq::fit
