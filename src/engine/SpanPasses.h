// The passes of the span analysis of a spectrum, for one estimate of the floor: the bins and
// the tones they know, and the class whose passes the analysis runs (engine-internal).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <tuple>

#include "engine/SpanAnalysis.h"
#include "engine/SpanBins.h"
#include "engine/SpanBorders.h"
#include "engine/SpanGeometry.h"
#include "engine/SpanLeastSquares.h"
#include "engine/SpanPairSearch.h"
#include "engine/SpanWindow.h"

namespace tq::span_passes {

using namespace span_detail;

// What the largest of `traces` held traces lifts a bin holding a steady tone by, beyond the held
// noise the background takes off it, where the bin holds `seen` beyond that background (`one`:
// one trace's noise there) (SpanHeld.cpp).
double heldToneLift(double seen, double one, int traces);
// The mean of the largest of `traces` noise powers over the mean of one: the harmonic number
// (SpanHeld.cpp).
double heldMean(int traces);
// Where the noise bins' slope against the leakage (of standard deviation `spread`, their mean
// leakage mx and level my) stands beyond the most held maxima lift them by (kHeldLift) but within
// its own standard deviation of the lift the held traces give (twice what `middle`, their level
// with half of it, takes off my), the bins tell neither: how far the level lies between `floor`
// (taken with that most) and `middle`; 0 where the slope tells the lift.
double heldLiftUntold(double slope, double spread, double mx, double my, double middle, double floor);

// Widens s one bin at a time towards `dir` (-1 down, +1 up) while the next bin stands clearly
// above the floor, or (with `ahead`) while the next few bins do on the whole, within lo .. hi
// and over bins that `open` lets it take. A run of bins that `across` names (the main lobes of
// other tones) is taken only when the skirt goes on beyond it. The span stops short of a bin
// that `explained` does not account for, and of the `look` bins before it: those are another
// tone's main lobe.
template <class Open, class Across, class Explained>
void widen(Span& s, int dir, int32_t lo, int32_t hi, const Bins& b, double floor, bool ahead, int32_t look,
           Open&& open, Across&& across, Explained&& explained) {
    auto skirtAt = [&](int64_t next) {
        if (b.p(next) > kBinFactor * floor) return true;
        if (!ahead) return false;
        double t = 0.0;
        int32_t c = 0;
        for (int64_t k = next; c < kLookAhead && k >= lo && k <= hi && open(k) && !across(k); k += dir, ++c) t += b.p(k);
        return c > 0 && t / c > kSkirtFactor * floor;
    };
    for (;;) {
        int64_t next = dir < 0 ? int64_t(s.lo) - 1 : int64_t(s.hi) + 1;
        while (next >= lo && next <= hi && open(next) && across(next)) next += dir;
        if (next < lo || next > hi || !open(next) || !skirtAt(next)) return;
        for (int64_t k = next, i = 0; i <= look && k >= lo && k <= hi; k += dir, ++i)
            if (!explained(k)) return;
        if (dir < 0) s.lo = int32_t(next);
        else s.hi = int32_t(next);
    }
}

// The fundamental's frequency in bins: the peak bin P and the offset towards its larger
// neighbour that gives the window's transform the same ratio of the neighbour's power to the
// peak's as the spectrum has. Without the window's weights, the centre of the main lobe's power.
inline double fundamentalFrequency(const Bins& b, int32_t P, const WindowShape& w, const WindowTransform& t) {
    const double pp = b.p(P);
    if (!t.known() || !(pp > 0.0)) {
        double s = 0.0, m = 0.0;
        for (int32_t k = P - w.lobe; k <= P + w.lobe; ++k) {
            s += b.p(k);
            m += double(k) * b.p(k);
        }
        return s > 0.0 ? m / s : double(P);
    }
    const int side = b.p(P + 1) >= b.p(P - 1) ? 1 : -1;
    const double ratio = std::min(b.p(P + side) / pp, 1.0);
    auto ratioAt = [&](double d) { return t.power(1.0 - d) / t.power(d); };
    double lo = 0.0, hi = 0.5;
    if (!(ratio > ratioAt(lo))) return double(P);
    for (int i = 0; i < 20; ++i) {   // to a millionth of a bin
        const double mid = (lo + hi) / 2;
        (ratioAt(mid) < ratio ? lo : hi) = mid;
    }
    return double(P) + side * (lo + hi) / 2;
}

// A tone whose frequency is known (DC, the fundamental, a harmonic) or has been placed (a spur),
// while its span is found.
struct Known {
    int owner = kFundamental;
    int order = 1;                  // 0 DC, 1 the fundamental, 2 .. 7 a harmonic, kSpurOrder a spur
    double f = 0.0;                 // its frequency in bins, folded into the band
    Leakage shape;                  // its leakage for amplitude 1 over the bins it reaches
    double total = 0.0;             // that leakage over the band, as the band filter passes it
    Span span;                      // its main lobe, then its span
    double a2 = 0.0;                // its squared amplitude: its power over its shape
    bool hidden = false;            // a harmonic folding onto the main lobe of the fundamental or
                                    // of DC: fitted beside it where it can be, never told
    bool merged = false;            // another harmonic folds onto its main lobe: both are one tone
    bool away = false;              // it folds onto an earlier harmonic's main lobe (merged there)
    int into = -1;                  // and that harmonic's index among the tones
    bool inSkirt = false;           // it stands in the fundamental's span
    int host = -1;                  // a spur placed beside the position of a known tone: its owner
    bool placed = false;            // its top is that of the fit that placed it beside the
    double placedSigma = 0.0;       // fundamental or DC, with this standard deviation
    double error = kModelError;     // what is not known of its leakage: this part of it
    bool modelled() const { return !shape.power.empty() && !merged; }
    bool inModel() const { return modelled() && !away; }
    double g(int64_t k) const { return modelled() ? shape.at(k) : 0.0; }
    double beat(int64_t k) const { return modelled() ? shape.beatAt(k) : 0.0; }
    bool isSpur() const { return order == kSpurOrder; }
    bool beside() const { return host >= 0; }
    // Placed beside a harmonic (not beside the fundamental or DC).
    bool byHarmonic() const { return beside() && host != kFundamental && host != kDC; }
    // It takes part in the analysis: a harmonic folding onto another's lobe does not.
    bool counts() const { return !away && !(hidden && !modelled()); }
};

// The passes of the span analysis for one estimate of the floor, over a copy of the bins: the
// main lobes, the tones beside the known ones, the spans widened over the tones' skirts, the
// noise, the spurs, the background the tones stand on, and the powers. tones[0] is the
// fundamental, tones[i] harmonic i + 1, tones[kLastHarmonic] DC; spurs follow. What the known
// tones leave in each bin is kept summed over them, each tone's leakage followed out to where
// it no longer counts beside the floor.
class SpanPasses {
public:
    SpanPasses(const Bins& b, const std::deque<Known>& tones, const WindowShape& w, double floor, std::vector<Leakage>& made);

    // With `floorOnly`, a pass whose noise bins tell a background ends there: what follows would
    // serve only the pass at that background, which makes it anew.
    SpectrumAnalysis run(int32_t P, double f0, bool floorOnly = false);

private:
    // The main lobes of the fundamental, of DC and of the harmonics, and the bins they take.
    void lobes(SpectrumAnalysis& a, int32_t P);

    // The leakage of t over the bins within `reach` of its frequency, and what it leaves in the
    // sums of the known tones. DC's two halves are one: its leakage is their sum, with no beating.
    void shape(Known& t, int64_t reach);
    // The leakage of a tone at f over bins lo .. hi, kept for the next estimate of the floor.
    Leakage leakage(double f, int32_t lo, int32_t hi);
    // The leakage of t followed out to where it stays below kNegligible of the floor (which the
    // spectrum tells no lower than kRoundingMargin roundings).
    // The spurs' leakage together is followed over at most kSpurReach times the band's bins (the
    // largest spurs are fitted first); beyond that a spur's over its main lobe's reach alone.
    void reshape(Known& t);
    // Sets t's squared amplitude, and what it leaves in the sums of the known tones.
    void setA2(Known& t, double a2);
    void setError(Known& t, double error);
    // t's leakage in bin k as the band filter passes it.
    double gp(const Known& t, int64_t k) const { return t.g(k) * bins_.passed(k); }

    // The main lobes of harmonics 2 .. 7 where they fold to, up to the band's edge. One that
    // folds onto the main lobe of the fundamental or of DC cannot be told from them (it keeps
    // the bins of its lobe beyond theirs); two that fold onto one another are one tone.
    void mainLobes(SpectrumAnalysis& a);

    // A hidden harmonic stays in the model where the bins left to it hold enough of its leakage
    // to fit it, above what is not known of the other tones' there; otherwise its bins are its
    // host's (the fundamental's or DC's), which holds it.
    void keepHidden();

    // Bin k lies in the main lobe of a hidden harmonic, or in the bin next to it: what no fit
    // tells of the harmonic may stand there.
    bool byHidden(int64_t k) const;
    // A harmonic hides within two main lobes of f: what no fit tells of it stands there.
    bool nearHidden(double f) const;

    // What the known tones but `except` leave in bin k.
    double model(int64_t k, const Known* except) const;
    // What is not known of the leakage the tones leave in bin k: of the tones but `own`, and of
    // `own` itself where it is a spur placed beside a known tone (which its fit may leave a part
    // of).
    double modelError(int64_t k, const Known* own) const;
    double beat(int64_t k) const { return k >= 0 && k < H_ ? beats_[size_t(k)] : 0.0; }
    bool isFree(int64_t k) const { return bins_.owner(k) == Bins::kFree; }
    // What bin k holds beyond the known tones' leakage.
    double rest(int64_t k) const { return bins_.p(k) - model(k, nullptr); }
    // The noise's variance in bin k at the floor fl (as the band filter passes it, and at least
    // the rounding): its own spread, and its beating with what stands there.
    double variance(int64_t k, double fl) const;
    // How far what the known tones leave in bin k may lie from their model: what is not known of
    // it (of tone t's own leakage, only the window's transform), their halves beating together,
    // and the held noise beating with it (held maxima take what the noise adds to a tone where the
    // two beat, up to twice the tone where it is small beside the noise, twice the root of the two
    // where it is large).
    double slack(int64_t k, double fl, const Known* t = nullptr) const;
    // How far a bin's power may lie from what is expected there with nothing else in it; with
    // tone t in it, that tone beating with the others' leakage too (beatsOthers).
    double deviation(int64_t k, double fl, const Known* t = nullptr) const;
    // The most tone t's leakage in bin k and the other tones' there may add by beating together:
    // twice the root of the two (the others' without `without`'s, where given).
    double beatsOthers(int64_t k, const Known& t, const Known* without = nullptr) const;
    // Whether t, placed beside a tone, holds over the band no less than that tone.
    bool asLargeAsHost(const Known& t) const { return t.a2 * t.total >= hostOf(t).a2 * hostOf(t).total; }

    // A tone's amplitude from the bins it owns: their power above the floor and above the other
    // tones' leakage, over the part of its own leakage that falls in them.
    void fit(Known& t, double fl);
    void fitAll(double fl);

    // A harmonic's main lobe takes only what stands at the harmonic's position. Where the largest
    // tone in it lies more than kOffPlace bins from there, it is a spur beside the harmonic; where
    // it is the harmonic, a tone that the harmonic's lobe leaves beside it may be. Such a spur
    // and the harmonic share the bins, each taking those nearer its own frequency, and each is
    // fitted with its own leakage. A tone nearer the position, but surely not at it, may be the
    // harmonic or a spur.
    void spursBeside(SpectrumAnalysis& a);

    // What the frequency of a tone in a lobe is known from: bin k's noise and what is not known
    // of the other tones' leakage there, as a variance.
    double lobeNoise(int64_t k) const {
        const double unsure = slack(k, floor_);
        return variance(k, floor_) + unsure * unsure;
    }
    // The window's main lobe as the bins show it, through the band filter where it is on.
    Lobe shownLobe() const { return bins_.filtered() ? Lobe(w_, bins_.passedFrom(0), bins_.count()) : Lobe(w_); }
    // The largest tone that power(k) holds in span s (where the span's edge is its largest bin,
    // the largest within a main lobe beyond) when it stands kSpanSpur times above the floor, and
    // above allowance(k); a tone beyond a bin from that bin is followed up to a main lobe and a
    // bin on, over free bins.
    template <class Power, class Allowance>
    std::optional<Found> largestIn(const Span& s, Power&& power, Allowance&& allowance, const Lobe& lobe) const {
        // (Each bin's power taken once: `most` is the peak's.)
        int32_t peak = s.lo;
        double most = power(peak);
        for (int32_t k = s.lo + 1; k <= s.hi; ++k)
            if (const double v = power(k); v > most) peak = k, most = v;
        for (int dir : {-1, +1}) {
            const int32_t edge = dir < 0 ? s.lo : s.hi;
            if (peak != edge) continue;
            for (int32_t k = edge + dir; std::abs(k - edge) <= L_ && isFree(k); k += dir)
                if (const double v = power(k); v > most) peak = k, most = v;
            // Still rising past a main lobe beyond the edge: the skirt of a tone farther out,
            // which is none of this span's.
            if (peak != edge && isFree(peak + dir) && power(peak + dir) > most) return std::nullopt;
        }
        if (!(most > kSpanSpur * floor_ + allowance(peak))) return std::nullopt;
        // The frequency is known as well as the noise and what is not known of the other
        // tones' leakage leave its bins.
        auto noise = [&](int64_t k) { return lobeNoise(k); };
        std::optional<Found> tone = lobe.fit(power, noise, peak, L_ + 1);
        // Followed into another tone's bins, it is that tone's lobe: the one at the peak is looked at.
        const int32_t at = tone ? int32_t(std::nearbyint(tone->f)) : peak;
        if ((at < s.lo || at > s.hi) && !isFree(at)) tone = lobe.fit(power, noise, peak);
        return tone;
    }

    // The spur at f beside the known tone `host`: the two share the bins of their lobes and of
    // the host's span, each taking those nearer its own frequency. A spur placed with its top
    // beside the fundamental or DC (whose spans reach far) takes the bins of its main lobe beyond
    // the host's, where the two beat; it keeps the top its fit gives it, with bins or without.
    // Otherwise none when it takes no bin.
    Known* besideOf(Known& host, double f, const Placed* placed = nullptr);

    // The fundamental's span widens over its skirt, across the harmonics standing in it, down to
    // DC's main lobe; DC's span then widens up to the fundamental's. The other tones widen over
    // their own skirts. A bin belongs to the known tones while it stands less than kForeign times
    // above what they leave there and the noise; a bin above that is another tone's.
    void widenSpans(SpectrumAnalysis& a);

    // The bin of the host's span and main lobe that lies furthest from what the known tones and
    // the noise leave there (above it, or below it where another tone beats with the host),
    // beyond how far it may lie from that; -1 where none does.
    int64_t standing(const Known& host) const;

    // What stands beside the fundamental or DC in its span: the bin that the known tones and the
    // noise explain least is another tone's. It is placed, with its beating with the host, where
    // it best explains the host's bins on that side; outside the host's main lobe (beside DC, more
    // than kOffPlace from it) it is a spur beside the host, with the top that fit gives it and its
    // spread, where the top stands kBesideSure standard deviations above 0 (the host's frequency
    // free to move a little, or as its bins gave it where only that tells the tone). Inside, it
    // is what the host cannot be told from, judged with the host's frequency as its bins gave it
    // (and, where pairs fitted with the host's halves beating together place no tone inside,
    // by those pairs). A tone no pair explains (one of several)
    // beyond the host's main lobe keeps the bins from its own lobe outwards as a spur of its own.
    // Beside a host near which a harmonic hides, what stands there may be that harmonic, and
    // nothing is placed.
    void besideHost(SpectrumAnalysis& a, Known& host);
    // A tone placed beyond the fundamental's main lobe that no pair told well enough to be a
    // spur beside it: what the lobe holds beyond the fundamental is at least its top, unless the
    // spur search finds a spur there (within half a bin), whose leakage the lobe is judged
    // with once every tone is known (lobeChecks).
    void unplacedBeside(SpectrumAnalysis& a) const;
    // A tone the pair placed inside the fundamental's main lobe before the spur search ran may be
    // what spurs not yet modelled leave there (an FM ladder's sidebands beyond the lobe, their
    // leakage and its beating with the fundamental): where the spur search has found tones
    // since, and the look placed no spur beside the fundamental (which may be that leakage as
    // well), the lobe is judged again with every tone refitted. Where each of its bins is then
    // explained (lobeExplained, the fundamental's frequency free to move as far as the other
    // tones' leakage in its two bins may have moved it), the lobe holds nothing beyond the
    // fundamental; otherwise what the look placed is what it holds.
    void lobeAgain(SpectrumAnalysis& a, int32_t P);
    // Every bin of the host's main lobe holds no more than the host, the other tones' leakage
    // and the floor, within the noise's spread, what their beating with the host may leave, what
    // the leakage of the tones followed short of the bin may leave (unfollowedBeat) and what a
    // move of the host's frequency by `move` bins would.
    bool lobeExplained(const Known& host, double move) const;
    // The most the leakage of the tones followed short of bin k (the spurs' together are
    // followed over at most kSpurReach times the band) may leave there with t's: each one's top
    // times the most the window leaves that far out, their amplitudes added, and their beating
    // with t's leakage.
    double unfollowedBeat(const Known& t, int64_t k) const;
    // The bins of the main lobe of a tone the pair placed beside a host far from DC can hold it:
    // in none does its own leakage (as an amplitude) stand beyond what the bin holds, the known
    // tones' leakage and the floor there (beating against it at most cancels that much of it)
    // and the bin's deviation, all as amplitudes. A pair fitted where the host's leakage stands
    // far above the tone may place one a bin's fraction off with a top many times what its bins
    // hold; it is no tone beside the host, nor a measure of what the host's lobe holds.
    bool holds(const Known& host, const Placed& p) const;
    // Gives the bins of the host's span from a main lobe short of `at` (bins) outwards back:
    // another tone's, to find as a spur of its own.
    void release(Known& host, double at);
    // Tones the pair placed beside the fundamental beyond its main lobe, plainly there but their
    // tops not told, that the spur search did not find either: the least each holds is counted
    // with the spurs left beyond the search's list (what is counted nowhere).
    void unsureLeft(SpectrumAnalysis& a) const;
    // The least top (as Known::a2) of a tone the pair `p` placed beside the host, from how much
    // better than the host alone it explains the bins besideBins(host, side, at) gives.
    double leastTop(const Known& host, const Placed& p, int64_t at) const;

    // The bins a tone beside the host on side `side` is placed by, where bin `at` stands out: the
    // host's main lobe and what it owns on that side, and the free bins out to two main lobes
    // beyond them and beyond `at`, within kBesideReach main lobes of the host; beside DC, at
    // least kDcPairBins.
    std::vector<int64_t> besideBins(const Known& host, int side, int64_t at) const;
    // The pairs beside the host (from `at`) placed anew over bins holding whole the main lobe of
    // the tone the cut bins placed (`by` those bins' `at`; `doubted`: pairs left cut and unsure).
    void pairsOverLobe(const Known& host, int64_t at, std::optional<Placed>& still, std::optional<Placed>& moved, int64_t& by,
                       std::array<bool, 2>& doubted) const;
    // The bin to give besideBins in place of `at` for the bins on the side of a tone at f to
    // hold its main lobe whole, as far as they may reach; `at` where they gain no bin by it.
    int64_t lobeWhole(const Known& host, int64_t at, double f) const;
    // Whether pair p, over bins holding whole the lobe of `cut` (placed over bins cutting it), tells
    // a sure top on its side that the same fit over those (`before`, else `cut`) does not.
    bool otherTop(const Known& host, const std::optional<Placed>& before, const Placed& cut, const std::optional<Placed>& p) const;
    // What those bins hold with the floor and the other tones' leakage taken off (y), and each
    // bin's weight, the inverse square of its deviation over kDeviations (wt).
    void besideResidual(const Known& host, const std::vector<int64_t>& ks, std::vector<double>& y,
                        std::vector<double>& wt) const;
    // The host's two halves (at f and -f) beating together over bins ks, as two columns one
    // after the other (the real and imaginary parts of what they share, which its phase turns),
    // where what the host's top and the held noise's lift leave of either, at the host's top and
    // over the bins' weights wt, sums to more than kImageSeen; none otherwise (and beside DC,
    // whose halves are one).
    std::vector<double> imageColumns(const Known& host, const std::vector<int64_t>& ks, const std::vector<double>& wt) const;
    // The host alone over those bins: its top and the held noise's lift, with `halves` its two
    // halves' beating where imageColumns gives it, and with `slope` (hostSlope's column) its
    // slope. None where they are not told apart.
    std::optional<Fitted> hostAlone(const Known& host, const std::vector<int64_t>& ks, const std::vector<double>& y,
                                    const std::vector<double>& wt, const std::vector<double>& slope, bool halves) const;

    // The tone beside `host` on side `side` that, beating with it, best explains the bins
    // besideBins gives (the floor and the other tones' leakage taken off), weighted by each bin's
    // deviation: least squares on a grid of a quarter of a bin, refined to a thirty-second; with
    // `moves`, the host's frequency may move a little in both fits. None when it does not explain
    // the bins by kPlaced more than the host alone; `sure` where its top stands kDeviations
    // standard deviations above 0.
    std::optional<Placed> place(const Known& host, int side, int64_t at, bool moves) const;
    // place over the bins it looks at, what the host leaves there and their weights (a search
    // PairSearches has not made).
    std::optional<Placed> placeOver(const Known& host, int side, const std::vector<int64_t>& ks, const std::vector<double>& y,
                                    const std::vector<double>& wt, bool moves) const;
    // The pair p placed beside DC over b fitted anew in its own unknowns (DC's value, the tone's
    // two parts, the held noise's lift and the tone's frequency); false where that fails. From
    // p's place alone where `there`, otherwise from each quarter bin too.
    bool tiedDcPair(const Known& host, const PairBins& b, Placed& p, bool there) const;
    // place beside a host far from DC without `moves` and with it, from one sweep of the grid:
    // at each frequency the fit with the host's slope is the one without it and the slope's
    // column after the others.
    // With `halves`, both fits and the host alone take the host's two halves' beating where
    // imageColumns gives it. `wanted` names the fits asked for (1 the first, 2 the second, 3
    // both); the others are none. Kept in searches_ by the side's key (and which are wanted).
    std::pair<std::optional<Placed>, std::optional<Placed>> placeBoth(const Known& host, PairSide& s, bool halves, int wanted) const;
    // placeBoth over the side's bins, a search not made before.
    std::pair<std::optional<Placed>, std::optional<Placed>> placeBothOver(const Known& host, PairSide& s, bool halves, int wanted) const;
    // The side of the pair searches beside `host` where bin `at` stands out: its bins, what the
    // host leaves there, their weights and the search's key.
    PairSide pairSide(const Known& host, int side, int64_t at, bool halves) const;
    // The host's slope over the side's bins and the host alone there, without it and with it
    // (once a side).
    void hostAloneOn(const Known& host, PairSide& s, bool halves) const;
    // What a pair search's result follows from beyond the pass's own window and band filter:
    // which search (`kind`), its side, the host's order, frequency, and top where it is in the
    // model, the bins, what the host leaves in them and their weights, and the host's leakage
    // there as the band filter passes it; as the bits of each.
    std::string searchKey(int kind, const Known& host, int side, const std::vector<int64_t>& ks, const std::vector<double>& y,
                          const std::vector<double>& wt) const;
    // imageColumns gives columns over the bins of a pair on either side of the host where bin
    // `at` stands out (where it gives none, pairs fitted with `halves` are those without).
    bool halvesShow(const Known& host, int64_t at) const;
    // The pairs beside the host where bin `at` stands out: without the host's move (none beside
    // DC) and with it, each the better of the two sides' (placeBoth with `halves`; beside DC,
    // place).
    std::pair<std::optional<Placed>, std::optional<Placed>> pairsBeside(const Known& host, int64_t at, bool halves) const;

    // The pair at f by least squares: bin k holds |a W(k - f_h) + b W(k - f)|^2 beside a host far
    // from DC (unknowns: the two tops and the real and imaginary parts of their common part), and
    // |c 2 W(k) + x (W(k - f) + W(k + f)) + i y (W(k - f) - W(k + f))|^2 beside DC, whose value is
    // real, where each half of the tone beats with DC and with the other (unknowns: the products
    // of c, x and y; the tone's top is x^2 + y^2); and what the held noise lifts the host's bins
    // by; with `slope` (hostSlope's column, or empty), a small move of the host's frequency. The
    // tone's top is the better known of its own and |a b|^2 / |a|^2 from its beating with the
    // host. The host alone is fitted the same way.
    // `quarter`: where above 0, f is host.f + side quarter / 4, whose transform b's grid holds.
    // None where the pair would change nothing of what a search keeps (`kept`).
    std::optional<Placed> pairAt(const Known& host, const PairBins& b, double f, int64_t quarter = 0, const SearchKept& kept = {}) const;
    // Whether a pair beside `host` placed at p (fit w of the search over b) leaves its bins
    // explained, or would at its place as the misfit a step either side follows it.
    bool explainedFiner(const Known& host, const PairBins& b, const std::vector<double>& slope, const Placed& p, size_t w) const;
    // pairAt beside a host far from DC over b (no slope among its fixed columns), and with
    // `slope` after the tone's columns; `only` 0 or 1: that one alone (2: both).
    std::pair<std::optional<Placed>, std::optional<Placed>> pairBoth(const Known& host, const PairBins& b, const std::vector<double>& slope,
                                                                     double f, int64_t quarter, size_t only,
                                                                     const std::array<SearchKept, 2>& kept) const;
    // The columns of pairAt that move with f into `moving`, one after the other; how many.
    size_t movingColumns(const Known& host, const PairBins& b, double f, int64_t quarter, std::vector<double>& moving) const;
    // Fills b's quarter-bin grid for tones up to `quarters` quarter bins from the host on `side`.
    void quarterGrid(const Known& host, PairBins& b, int side, int64_t quarters) const;
    // The pair's bins with the host's transform over them, and the columns of its fits that
    // stay the same, reflected once; with `image`, imageColumns' among them.
    PairBins pairBins(const Known& host, std::vector<int64_t> ks, std::vector<double> y, std::vector<double> wt,
                      std::vector<double> slope, bool image = false) const;
    // How the host's leakage in bins ks moves as its frequency moves (a column of the fits
    // above, for a frequency taken from the bins a tone beside it also lifts); none for DC.
    std::vector<double> hostSlope(const Known& host, const std::vector<int64_t>& ks) const;

    // A bin of the noise: one above DC's span that no tone has taken and the band filter passes
    // whole, where what the known tones leave (their halves beating together at most) is at most
    // kCleanLeak of the floor.
    bool noiseBin(int64_t k, const SpectrumAnalysis& a) const;
    // The mean power the noise bins hold beyond the known tones' leakage, and how many there are.
    // Held maxima lift a bin by a part of the leakage in it (up to kHeldLift times it, where the
    // noise beats with it; not at all where nothing is held): that part is the slope of what the
    // noise bins hold beyond the leakage against the leakage, and the level where the leakage is
    // none is the noise's. Where there are no noise bins (the noise is then not told: the leakage
    // stands above it in every free bin, and each tone's uncertainty counts what is not known of
    // the leakage), what the free bins with the least of that leakage (a kQuietest part of them)
    // hold beyond it. At least the rounding.
    // With `held`, `Level::held` is that level as the noise readouts take it: where the slope is
    // below 0 (no lift held maxima give: what the bins hold beyond the leakage goes with
    // something else), with half the lift the held traces give (heldLevel); elsewhere the same.
    // Where the slope stands beyond kHeldLift but within its own standard deviation of the lift
    // the held traces give, `Level::unsure` is how far the level with that lift lies from it.
    struct Level {
        double floor = 0.0;
        int32_t bins = 0;
        double held = 0.0;
        int traces = 1; // how many traces the noise bins' spread tells the held level holds
        double unsure = 0.0;
    };
    Level level(const SpectrumAnalysis& a, bool held) const;
    // The noise bins' level (x the leakage, y what is left beyond it; my, mx their means; floor
    // their level with no lift) with half the lift of held maxima over a leakage x in them:
    // (h - 1) x where x is small beside one trace's noise (h the mean of the largest of the
    // traces' noise over one's), fading as x grows. The slope telling nothing of the lift, it lies
    // between none and that, and the middle is never more than half of it off. `traces`: how
    // many the spread of the half of the noise bins with the least leakage tells.
    double heldLevel(const std::vector<std::pair<double, double>>& xy, double my, double mx, double floor, int traces) const;

    // The noise: the bins of the noise, less the known tones' leakage there, and the band they
    // stand for.
    void noiseOf(SpectrumAnalysis& a) const;

    // Spurs: peaks of the free bins standing out of the noise (as the band filter passes it),
    // beyond how far the known tones' leakage may lie from its model, and out of the rounding of
    // single precision. A spur's span is its main lobe among the free bins, widened while its
    // skirt falls away above the noise; it is placed where the window's main lobe best fits its
    // bins and fitted with its leakage (the first kMostFitted; further ones count as their spans
    // show them). Spurs stay in the noise, but not in the background that the tones stand on.
    // Where more peaks stand out than kMostSpurs, the largest are taken first; a peak left
    // beyond the list counts in SpectrumAnalysis::spursLeft.
    // Once spurs are found, the floor is taken again from the noise bins left; where it comes
    // down by more than kFloorDrop, the search goes on above it (at most `rounds` searches; one
    // where the pass only tells the floor the next one starts from).
    void spursOf(SpectrumAnalysis& a, int rounds);
    // One search above the floor fl, `found` spurs listed before it: how many are listed after.
    // With `clearOnly`, a peak is taken only where it stands kForeign times above the known
    // tones' leakage there.
    size_t spursAbove(SpectrumAnalysis& a, double fl, size_t found, bool clearOnly);
    // A peak standing `over` above the floor left beyond the list: the most it may hold.
    void leftOver(SpectrumAnalysis& a, double over) const;
    // The spur whose peak is bin k, above bin `low` (DC's span), at the floor fl: its span, its
    // place and (the first kMostFitted, counted by `index`) its leakage fitted.
    Span spurAt(int32_t k, int32_t low, double fl, const Lobe& lobe, size_t index);
    // A spur whose peak, bin k, lies so near Nyquist that its main lobe meets its image's (at
    // N - f): the bins there hold both halves of the real tone beating at an angle its phase
    // fixes, which one lobe does not describe (placed by one, a spur a quarter of a bin below
    // Nyquist with Hann stood 0.8 bin off, its image's beating left out of what is not known of
    // it). Places it at the frequency where both halves, at the angle that fits them best,
    // explain the bins free above `low` at the floor fl; false where it lies farther out or the
    // bins are too few.
    bool placeBesideImage(Known& c, int32_t k, int32_t low, double fl) const;
    // Whether harmonic t's two halves (at its place and its image beyond DC or Nyquist), at
    // the angle that fits them best, explain the bins of its span within what the noise and the
    // other tones' leakage may leave there: within a main lobe of either end its place is known,
    // and what its bins hold beside one lobe is its image's, not another tone's.
    bool halvesExplain(const Known& t) const;
    // What the bins of t's span that `counts` takes, holding `held`, hold beyond `shape` at the
    // top that best fits them (least squares; into `top`, at least 0), past what the noise and
    // the other tones' leakage beating with t may move them: each over the noise's deviation,
    // squared and summed, until the sum passes `enough`. The noise's where it is no more than its
    // deviation a bin on average.
    template <class Counts, class Held, class Shape>
    double beyondShape(const Known& t, Counts counts, Held held, Shape shape, double enough, double& top) const {
        double rg = 0.0, gg = 0.0;
        for (int32_t k = t.span.lo; k <= t.span.hi; ++k) {
            if (!counts(k)) continue;
            const double g = shape(k);
            rg += held(k) * g;
            gg += g * g;
        }
        top = gg > 0.0 ? std::max(rg / gg, 0.0) : 0.0;
        double misfit = 0.0;
        for (int32_t k = t.span.lo; k <= t.span.hi && misfit < enough; ++k) {
            if (!counts(k)) continue;
            const double sd = std::sqrt(variance(k, floor_)), known = deviation(k, floor_, &t) - kDeviations * sd;
            const double beyond = std::max(std::abs(held(k) - top * shape(k)) - known, 0.0);
            misfit += sd > 0.0 ? beyond * beyond / (sd * sd) : beyond > 0.0 ? HUGE_VAL : 0.0;
        }
        return misfit;
    }

    // What the tones stand on: the noise bins left beside the spurs, less the tones' leakage.
    void backgroundOf(SpectrumAnalysis& a);

    // A spur placed beside a known tone stands where no frequency is known, and the two beat
    // together where both are: what is not known of its leakage is what its fit leaves in its
    // own bins (which a tone beside it would fill). Where that is more than the noise leaves
    // there and how far the model may lie from them (beside a larger harmonic, the spur's own
    // beating with the tones' leakage among it) by a kClear part of the spur, the two are not
    // told apart: the lobe holds more than the spur and the tone, or not where they were found. Beside a
    // harmonic larger than the spur, what the lobe holds beyond the two is judged as what any
    // harmonic's lobe holds beyond it: what the fit leaves over the noise, taken over the spur's
    // share of its leakage.
    // A spur as large as the harmonic is told from it only where the spur's own bins tell it
    // surely: above kDeviations times their noise's spread and how far the model may lie there.
    void besideErrors(SpectrumAnalysis& a);
    // The known tone that spur c was placed beside.
    const Known& hostOf(const Known& c) const;

    // What the main lobe of t holds beyond the tones found there (bin-power units): the least
    // power of a tone whose leakage and beating with t leave, over the bins of the lobe that t
    // owns (but those by a hidden harmonic), what they hold beyond how far they may lie from what
    // is expected.
    // A tone's frequency is as well known as the fundamental's (times its order): what its lobe's
    // bins hold beyond its leakage may be no more than a move of it by kDeviations times that.
    // In the fundamental's lobe every bin is to be explained by the tone (leastBeside); in DC's
    // and a harmonic's, whose bins the tones' halves and the placed spurs' fits share, the bins
    // together.
    double unexplained(const Known& t) const;
    // How far (bins) harmonic t's position may lie from where the fundamental's frequency puts it:
    // kDeviations times that frequency's standard deviation with the other tones' leakage in its
    // two bins, times t's order; at least kPlaceKnown.
    double placeMove(const Known& t) const { return std::max(kDeviations * fBias_ * t.order, kPlaceKnown); }
    // The floor a lobe's bins are judged against: where no bin tells the noise, the most it may be.
    double floorSeen(const SpectrumAnalysis& a) const { return a.noiseBins > 0 ? bg_ : std::max(bg_, a.most); }
    // The least top (squared amplitude) of a tone that leaves in each of bins ks what it holds
    // beyond what is expected, beyond[i] (signed: below it, by beating against t's leakage):
    // every bin, not their sum, is to be explained.
    double leastBeside(const Known& t, const std::vector<int64_t>& ks, const std::vector<double>& beyond) const;
    // The standard deviation (bins) of the fundamental's frequency from the ratio of its peak
    // bin P and the larger neighbour: what is not known of the two (their noise, the noise
    // beating with the tone, how far the model of the tones' leakage may lie from them) over
    // how fast the window's ratio moves with the offset there. At most half a bin.
    // With `others`, what the other tones' leakage there moves it by counts too (the ratio was
    // taken before any of them was known). With `tone`, the most a tone of that top anywhere in
    // the lobe may pull it (still at most half a bin).
    double frequencySigma(int32_t P, bool others = false, double tone = 0.0) const;
    // How far the leakage of t may lie in bin k from its model at its frequency, where that
    // moves by up to `move` bins.
    double moved(const Known& t, int64_t k, double move) const;
    // A tone the pair places beside harmonic h inside its main lobe, where a bin of the lobe
    // stands beyond how far it may lie from what is expected (as besideHost places one beside
    // the fundamental, h's frequency free to move a little), with its top sure and one its own
    // bins can hold (holds): its power (bin-power units), or 0. A tone the harmonic's lobe
    // takes whole leaves its bins only through its beating with the harmonic, which a tone of
    // far less power leaves too.
    double besideHarmonic(const Known& h) const;
    // What harmonic h's main lobe holds is more than h at its position: its bins lie from h's
    // lobe there (its top fitted by least squares) by more than kPlaceMisfit times their count,
    // each beyond what the other tones' leakage (their amplitudes added), its beating and a move
    // of its position by kDeviations times its standard deviation (the fundamental's frequency's
    // with the other tones' leakage in its two bins, times h's order; at least kPlaceKnown) may
    // leave, over its noise's spread (where no bin tells the noise, at the most it may be); and
    // the one lobe that best explains them, kForeign times better, peaks further from the
    // position than that move and than the other tones' leakage beating with h may pull it (the
    // root of their power over h's in its lobe, amplitudes added, times the lobe's half-width).
    // A spur nearer its place than a main lobe, which no search places apart from it, leaves
    // that; not judged where a spur stands placed beside it, or within a main lobe of DC or
    // Nyquist.
    // Where it does, how far from the position that lobe peaks.
    std::optional<double> offPlace(const Known& h, const SpectrumAnalysis& a) const;
    // What the span of harmonics merged into one tone (tones_[i], and those folding onto its
    // lobe) holds is more than those harmonics at their positions: the bins of their main lobes
    // lie from their lobes there (each top, and the common parts of each two that beat together,
    // fitted by least squares, each bin over its variance) by more than kPlaceMisfit times their
    // count, each beyond how far the other tones' leakage may lie from its model, and the one
    // lobe that best explains them lies kSure standard deviations from every position
    // (Lobe::deviationsTo). A spur standing between their positions, which the span would count
    // as theirs, leaves that. Not judged within a main lobe of DC or Nyquist, nor over fewer
    // bins than the fit has unknowns and one.
    bool mergedOffPlace(size_t i, const SpectrumAnalysis& a) const;
    // The lobes of harmonics merged into tones_[i] fitted at their positions over their bins (at
    // the floor fl): each one's power and each two's common part, as mergedOffPlace takes them.
    // None within a main lobe of DC or Nyquist, nor over fewer bins than unknowns and one.
    struct MergedBins {
        std::vector<double> places, basis, y, sd;
        std::vector<int64_t> ks;
    };
    std::optional<Fitted> mergedFit(size_t i, double fl, MergedBins& b) const;
    // The span of those merged harmonics holds the largest of them within kClear: what the others
    // leave there, and the most each two may beat by, is no more than that part of what it leaves.
    bool mergedLargestKnown(size_t i, double fl) const;
    // How far the bins of h's main lobe lie from one lobe at f (its top by least squares), as
    // offPlace judges it at the floor fl with h's position known to `move`; and their count.
    std::pair<double, int32_t> lobeMisfit(const Known& h, double f, double fl, double move) const;
    // The most the leakage of the tones but t may reach in bin k as an amplitude: each tone's
    // two halves, and the tones one beside the other, added.
    double othersAmplitude(const Known& t, int64_t k) const;
    // What the main lobe of t holds beyond t, surely (bin-power units): the sum over the bins of
    // the lobe that t owns (but those by a hidden harmonic) of what they hold beyond t's leakage
    // at the top that best fits their shape (least squares, each bin over its deviation), less
    // how far the model may lie from them and kDeviations times the noise's spread. A tone, or a
    // pair of sidebands, in the lobe lifts the lobe's sum more than its shape; the least tone
    // unexplained() finds counts only its beating.
    double lobeExcess(const Known& t) const;
    // The least tone inside t's main lobe whose beating with t leaves what t's bins hold beyond
    // t's fitted top, frequency and held lift (past kDeviations of their spread taken together).
    double lobeBeat(const Known& t) const;
    // How far the leakage of the known tones more than a main lobe and a bin from t may beat with
    // t's in bin k: twice the root of the two, each such tone. (A tone nearer is what the lobe
    // check is for.)
    double farBeat(const Known& t, int64_t k) const;
    // Whether a known tone but t lies within a main lobe and a bin of t.
    bool crowded(const Known& t) const;
    // A harmonic hiding in the host's span: what the host's bins and the harmonic's in and next
    // to the harmonic's main lobe hold beside the host is a tone at the harmonic's place, or
    // a tone surely away from it (a spur) that explains them kForeign times better where one at
    // the place leaves them far from explained. Each beats with the host. A tone within kOffPlace
    // of where another harmonic hides, which a tone at that harmonic's place explains as well, is
    // that harmonic.
    bool besideHidden(const Known& host, const Known& h) const;

    // The main lobes of the fundamental, of DC and of each harmonic that stands out of the noise:
    // what they hold beyond their tones. What no fit tells of a hidden harmonic stands in and next
    // to its main lobe: the fundamental's and DC's are judged beyond those bins (and what stands
    // there by the harmonic's place), a harmonic's near which another hides not at all.
    void lobeChecks(SpectrumAnalysis& a, int32_t P) const;
    // The main lobe of spur t, which the search found, holds more than one tone: no one lobe
    // near where it was placed explains its bins (as offPlace judges a harmonic's), and a tone
    // placed beside it inside them does (SpectrumAnalysis::together).
    bool holdsMore(const Known& t, const SpectrumAnalysis& a) const;
    // What harmonic h's main lobe holds (bin-power units): h and the tones placed beside it.
    double heldBy(const Known& h) const;
    // A tone stands beside harmonic h too near its position to be told from it: SpectrumAnalysis
    // ::besideHarmonic, and what h's lobe holds in SpectrumAnalysis::besideHeld; or, `pulled`, h
    // may lie where the fundamental's pull puts it (SpectrumAnalysis::pulledOff, pulledHeld).
    void markBeside(SpectrumAnalysis& a, const Known& h, bool pulled = false) const;

    // A spur of the noise beats with the known tones' leakage in its bins: as two tones do, by up
    // to twice the root of their powers times how much their transforms hold in common there
    // (two tones whose leakages alternate across the bins mostly cancel). Where the most it might
    // beat by (twice the root of what its bins hold times what the tones leave there) is less
    // than a kQuietBeat part of it and the noise together, nothing is looked for.
    // A harmonic beats so with the fundamental's leakage alone (`fundamentalOnly`): beside a
    // larger spur a harmonic that is not there holds only the noise, whose beating with the
    // spur its spread counts. A spur beside a harmonic beats so with the others, not with it.
    double beatOfSpur(const Known& s, double sum, double noise, bool fundamentalOnly = false) const;

    // The power of tone t from the bins it owns (as the band filter passes it), with its standard
    // deviation: the noise's own spread there, the noise beating with the tone, the uncertainty
    // of the floor, and what is not known of the tones' leakage: the beating of the two halves of
    // each tone (at f and at -f, which meet near DC and Nyquist), a small part of the others'
    // leakage for the model, the beating of a spur placed beside it, and (for a harmonic) what
    // the leakage of the tones followed short of its bins may leave there. With it, what its
    // bins hold of it.
    std::pair<Tone, double> toneOf(const Known& t) const;

    // What harmonic t's main lobe leaves beyond t's leakage at its place and top: each bin's
    // difference beyond kShapeDeviations standard deviations of its noise and how far the model
    // may lie there (a spur beside the harmonic that no check placed apart leaves that, and the
    // harmonic's power is known no better).
    double shapeLeft(const Known& t) const;
    // What the leakage of the tones followed short of t's bins (the spurs' together are followed
    // over at most kSpurReach times the band) may leave there: each one's top times the most the
    // window leaves that far out.
    double unfollowed(const Known& t) const;
    // The powers of the fundamental, the spurs and the harmonics; the fundamental is a tone when
    // what its bins hold of it stands kToneMargin times above the noise in them.
    void powers(SpectrumAnalysis& a) const;

    Bins bins_;
    std::deque<Known> tones_;
    const WindowShape& w_;
    std::shared_ptr<const WindowTransform> tr_;
    std::vector<Leakage>* made_; // the leakages made so far
    mutable PairSearches searches_; // the pair searches this pass has made
    int64_t spurReach_ = 0;      // the bins the spurs' leakage is followed over
    double floor_;
    int32_t H_, L_;
    double enbw_;
    Span dcLobe_;
    int32_t quietBins_ = 0;
    int traces_ = 1; // Level::traces of the background
    double bg_ = 0.0;
    double fSigma_ = 0.0; // frequencySigma() of the fundamental
    double fBias_ = 0.0;  // and with the other tones' leakage in its two bins
    // Tones placed beyond the fundamental's main lobe and not told: where, and their tops.
    std::vector<std::pair<double, double>> unplaced_;
    // Tones placed beside the fundamental beyond its main lobe whose tops the pair does not tell:
    // where, and the least they hold (bin-power units).
    std::vector<std::pair<double, double>> unsure_;
    // What the look beside the fundamental placed inside its main lobe, and how many tones were
    // known then.
    double inLobe_ = 0.0;
    size_t tonesAtLook_ = 0;
    bool placedBeside_ = false; // the look placed a spur beside the fundamental
    // The harmonics (owners) a tone was found beside too near their positions to be told apart;
    // and those whose tone was placed surely off their positions, with how far.
    std::vector<int> besideOwners_;
    std::vector<std::pair<int, double>> offPlaced_;
    // What the known tones leave in each bin, summed over them: their leakage, the most their
    // halves beating together may move it, and what is not known of it.
    std::vector<double> model_, beats_, errors_;
};

} // namespace tq::span_passes
