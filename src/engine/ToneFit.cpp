// The least-squares fit of a record's tones and the measurements taken from it: the start, the
// tones, the spurs, the tones and spurs fitted together, and the powers. The model, the solver,
// the passes over the samples, the spur search and the rules each have a room of their own
// (engine/fit/).
#include "engine/ToneFit.h"

#include <algorithm>
#include <cmath>

#include "engine/fit/FitRules.h"
#include "engine/fit/FitSolver.h"
#include "engine/fit/Processed.h"

namespace tq {

namespace {

using namespace fit;

// The noise is told when at least this many samples are left beyond the columns fitted.
constexpr double kLeastNoiseSamples = 16.0;
// A noise less than this part of the fundamental's power (140 dB down) is the rounding of the
// record's single-precision samples or of the fit's arithmetic, not a noise the record tells.
constexpr double kRoundingNoise = 1e-14;
// Distances in bins of the record (its sample rate over the samples read):
constexpr double kMerge = 0.5;          // harmonics folding closer than this to one another are one tone
constexpr double kOneTone = 0.25;       // a harmonic folding closer than this to the fundamental is it
constexpr double kHarmonicApart = 1.0;  // a harmonic closer than this to DC or to the fundamental is not told from it
constexpr int kJointRounds = 3; // fits of the tones and the spurs together
// A harmonic stands clearly out of the noise where A^2 R is this many times the noise per sample
// (its frequency is then told to a few hundredths of a bin), and a frequency lies significantly
// off a place this many standard deviations away.
constexpr double kStandsOut = 1000.0;
constexpr double kSignificant = 5.0;

// Where the fit starts: the largest of the record's spectrum within a bin and a half of the peak
// bin, on a grid of half a bin, between grid points from the logarithms of three. The grid stays
// inside the band's edges: nearer, a tone and its mirror add, and their sum peaks at the band's
// edge, where no fit can start. searchNu: the first frequency of the peak search. What lies
// below it is judged as the processing on show (rec.processing) leaves it.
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
    const double stepNu = 0.5 / double(d.R), lowest = kDcEdge / double(d.R), highest = 0.5 - kNyquistEdge / double(d.R);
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

// The tones at the fundamental nu. Harmonics folding onto one another are one tone; one less
// than kHarmonicApart from DC or from the fundamental is fitted beside it (out of the noise) but
// its power is not told; one folding onto the fundamental itself is the fundamental. A component
// below the peak search larger than the fundamental (at `below`; 0: none) is fitted with them,
// so that it pulls none of them, and is not told.
ToneModel tonesAt(double nu, int32_t R, double below) {
    ToneModel t;
    t.m.slots.push_back(Slot{1});
    t.counted.push_back(0);
    const double x1 = fold(nu).x;
    std::vector<double> taken;
    for (int h = 2; h <= 7; ++h) {
        const double x = fold(double(h) * nu).x;
        const bool beside = x * R < kHarmonicApart || std::abs(x - x1) * R < kHarmonicApart;
        t.hidden = t.hidden || beside;
        if (std::abs(x - x1) * R < kOneTone) continue;
        bool merged = false;
        for (double u : taken) merged = merged || std::abs(x - u) * R < kMerge;
        if (merged) continue;
        taken.push_back(x);
        t.m.slots.push_back(Slot{h});
        t.counted.push_back(beside ? 0 : 1);
    }
    withBelow(t, below);
    return t;
}

// What a fit of the record needs: the samples to fit (numbers, not all 0) and their mean.
struct Prepared {
    Data d;
    double mean = 0.0;
};
bool prepare(const ToneRecord& rec, Prepared& pr) {
    const int32_t R = std::min<int32_t>(rec.read > 0 ? rec.read : int32_t(rec.samples.size()), int32_t(rec.samples.size()));
    if (R < 16 || rec.n < 2) return false;
    Data& d = pr.d;
    d.y = rec.samples.data();
    d.R = R;
    d.c = (double(R) - 1.0) / 2.0;
    double yy = 0.0, sum = 0.0;
    for (int32_t i = 0; i < R; ++i) {
        if (!std::isfinite(d.y[i])) return false;
        yy += d.y[i] * d.y[i];
        sum += d.y[i];
    }
    if (!(yy > 0.0)) return false;
    pr.mean = sum / R;
    return true;
}

// Whether a component that a harmonic's column holds lies off that harmonic's place: one step
// of the fit with every harmonic whose power is told and that stands clearly out of the noise
// (var: the noise per sample) given a frequency of its own; one the step takes significantly off its place, and less
// than kResolved from it, is not told from that harmonic (a larger step is a spur's, which the
// look at the residual finds).
bool offPlace(const ToneModel& tones, const Model& all, const Data& d, double nu, double var) {
    Model g = all;
    std::vector<size_t> freed;
    for (size_t k = 1; k < tones.m.slots.size(); ++k) {
        Slot& s = g.slots[k];
        if (!tones.counted[k] || s.kept < 2 || !s.even || !(s.size() * d.R > kStandsOut * var)) continue;
        s.m = 0;
        s.free = true;
        s.dx = 0.0;
        s.found = s.x;
        s.reach = kResolved;
        freed.push_back(k);
    }
    if (freed.empty()) return false;
    double largest = 0.0;
    if (!gaussNewtonStep(g, d, kResolved / d.R, nu, largest)) return false;
    for (size_t k : freed) {
        const Slot& s = g.slots[k];
        // The frequency's standard deviation in bins: sqrt(3 var / (pi^2 A^2 R)).
        const double sd = std::sqrt(3.0 * var / (M_PI * M_PI * s.size() * d.R));
        const double off = std::abs(s.x - all.slots[k].x) * d.R;
        if (off > kSignificant * sd && off > kBorderSlack && off < kResolved - kBorderSlack) return true;
    }
    return false;
}

// The passes of the fit: the fundamental's start, the tones, the spurs found in the residual of
// the tones, then the tones and the spurs fitted together; what that fit leaves is looked at once
// more, for spurs left beside a tone or another spur (and for new ones, fitted as well). False
// when the fit runs away.
bool fitRecord(const Prepared& pr, const ToneRecord& rec, RecordFit& f) {
    const Data& d = pr.d;
    f.start = startOf(d, rec, pr.mean);
    double nu = f.start.nu;
    ResidualSpectrum& spectrum = residualSpectrum(d.R);
    if (!spectrum.ok()) return false;
    // The fundamental alone first: harmonics tied to it that fold near it would otherwise take a
    // part of it while its frequency is still off (they move several times as fast).
    ToneModel alone;
    alone.m.slots.push_back(Slot{1});
    alone.counted.push_back(0);
    withBelow(alone, f.start.below);
    double first = nu;
    if (fitModel(alone.m, d, first, true)) nu = first;
    f.tones = tonesAt(nu, d.R, f.start.below);
    const double start = nu;
    if (!fitModel(f.tones.m, d, nu, true)) {
        // The frequency ran away (a larger component the tones do not hold pulls it): the tones
        // at the start, and the spurs' search tells what that component is.
        nu = start;
        f.tones = tonesAt(nu, d.R, f.start.below);
        fitModel(f.tones.m, d, nu, false);
    }
    Residual& res = workspace().res;
    residualInto(f.tones.m, d, res);
    std::vector<double> floor;
    spursOf(res, d, f.tones.m, spectrum, floor, f.search);
    const size_t toneSlots = f.tones.m.slots.size();
    f.all = f.tones.m;
    // The tones and the spurs are fitted together where a spur was found or a peak was left
    // beside a tone (which that fit tells apart or leaves).
    bool refit = !f.search.spurs.slots.empty() || f.search.besideFundamental || f.search.besideHarmonic;
    const double quiet = refit ? quietOf(floor, spectrum.gain()) : 0.0; // the floor of the first look
    size_t found = 0;
    std::vector<Beside> beside;
    for (int round = 0; round < kJointRounds && refit; ++round) {
        f.all = withSpurs(f.tones.m, f.search.spurs);
        f.all.quiet = quiet;
        const double before = nu;
        if (!fitModel(f.all, d, nu, true)) {
            // The frequencies ran away: the amplitudes at those the searches found.
            nu = before;
            f.all = withSpurs(f.tones.m, f.search.spurs);
            for (Slot& s : f.all.slots) s.free = false;
            fitModel(f.all, d, nu, false);
        }
        residualInto(f.all, d, res);
        for (size_t k = toneSlots; k < f.all.slots.size(); ++k) f.search.spurs.slots[k - toneSlots] = f.all.slots[k];
        const bool merged = mergeSpurs(f.search.spurs, d.R);
        found = f.search.spurs.slots.size();
        beside.clear();
        lookAt(res.r, d, f.all, spectrum, floor, f.search, true, &beside);
        refit = merged || f.search.spurs.slots.size() > found;
    }
    // What the last look left beside a tone or a spur, and no fit took apart, is not told from it
    // (and what it found, no fit took).
    auto nameLeft = [&] {
        for (Beside at : beside) {
            if (at == Beside::Fundamental) f.search.besideFundamental = true;
            if (at == Beside::Harmonic) f.search.besideHarmonic = true;
            if (at == Beside::Spur) f.search.together = true;
        }
        f.search.spurs.slots.resize(std::min(found, f.search.spurs.slots.size()));
    };
    if (refit) nameLeft();
    // A spur the fit takes to less than kResolved from where a harmonic lies is not told from
    // that harmonic, and the two columns would share it as they please: the harmonic's column
    // takes it alone. So is one beside a harmonic that the fit held where its peak was found.
    for (size_t k = f.search.spurs.slots.size(); k-- > 0;)
        for (size_t h = 1; h < toneSlots; ++h) {
            const Slot& s = f.search.spurs.slots[k];
            const double apart = std::abs(s.x - f.tones.m.slots[h].x) * d.R;
            if (apart < kResolved - kBorderSlack || (apart < kBeside && atDriftEdge(s, d.R))) {
                f.search.spurs.slots.erase(f.search.spurs.slots.begin() + std::ptrdiff_t(k));
                break;
            }
        }
    while (mergeSpurs(f.search.spurs, d.R)) {
    }
    // The model told is the tones and the spurs as they now stand: where the last fit took two
    // spurs to one, or some were given to a harmonic, it is fitted again at their frequencies.
    bool same = f.all.slots.size() == toneSlots + f.search.spurs.slots.size();
    for (size_t k = 0; same && k < f.search.spurs.slots.size(); ++k)
        same = f.all.slots[toneSlots + k].x == f.search.spurs.slots[k].x;
    if (!same) {
        f.all = withSpurs(f.tones.m, f.search.spurs);
        for (Slot& s : f.all.slots) s.free = false;
        fitModel(f.all, d, nu, false);
        residualInto(f.all, d, res);
        // Where what went is left beside a harmonic or a spur, the look names it.
        found = f.search.spurs.slots.size();
        beside.clear();
        lookAt(res.r, d, f.all, spectrum, floor, f.search, true, &beside);
        nameLeft();
    }
    if (offPlace(f.tones, f.all, d, nu, res.rr / d.R)) f.search.besideHarmonic = true;
    return true;
}

// A tone's power: A^2/2 of the sinusoid fitted, or where one of its columns dropped out (a tone
// at Nyquist is a cosine) or the two are of unlike size, the mean square of its samples over the
// record.
double powerOf(const Slot& s, double meanSquare) { return s.kept == 2 && s.even ? s.size() / 2.0 : meanSquare; }

// The powers of the fit: each tone's A^2/2 less the noise that falls into its columns; the noise
// per sample from what the fit leaves over the samples beyond its columns and frequencies; the
// spurs counted in the noise as fitted. `nb` takes the background's power in the two columns of
// a tone. Where a processing is shown (`left`), each power is the part of it that the processing
// keeps, and the noise is the residual processed, with the noise the fit's columns took as the
// processing keeps each.
ReadoutPowers powersOf(const RecordFit& f, const Prepared& pr, const Left* left, std::vector<double>& spurBins,
                       double N, double& nb) {
    const Residual& res = workspace().res;
    const size_t toneSlots = f.tones.m.slots.size();
    const size_t spurCount = f.all.slots.size() - toneSlots;
    const double R = pr.d.R;
    const double dof = R - double(f.all.columns() + 2 + int(spurCount));
    const double fitted = std::max(res.rr, 0.0) / std::max(dof, 1.0);
    auto part = [&](size_t k) { return left ? left->part[k] : 1.0; };
    double background = fitted;
    if (left) {
        // The columns as the background's count has them: DC, each tone's and spur's kept
        // columns, the fundamental's frequency and one more, and each spur's frequency.
        double columns = (f.all.dc ? left->dcPart : 0.0) + 2.0 * part(0);
        for (size_t k = 0; k < f.all.slots.size(); ++k)
            columns += (double(f.all.slots[k].kept) + (k >= toneSlots ? 1.0 : 0.0)) * part(k);
        background = left->residual + fitted * columns / R;
    }
    nb = 2.0 * background / R;
    auto powerAt = [&](size_t k) {
        const Slot& s = f.all.slots[k];
        const double noise = double(s.kept) * fitted / R;
        const double power = powerOf(s, res.power[k]) - noise;
        Power t;
        t.power = power * part(k);
        t.sigma = std::sqrt(2.0 * std::max(power, 0.0) * noise + noise * noise) * part(k);
        return t;
    };
    ReadoutPowers out;
    out.fundamental = powerAt(0);
    out.fundamental.power = std::max(out.fundamental.power, 0.0);
    out.noise = background;
    for (size_t k = 1; k < f.all.slots.size(); ++k) {
        const Power t = powerAt(k);
        if (k >= toneSlots) {
            out.spurs.push_back(t);
            spurBins.push_back(f.all.slots[k].x * N);
            out.noise += t.power;
        } else if (f.tones.counted[k]) {
            out.harmonics.push_back(t);
            out.harmonicSum += t.power;
        }
    }
    if (dof < kLeastNoiseSamples) out.deny(kNoise, NotTold::NoiseUntold);
    // What is below the rounding is no noise to tell: SNR's, the noise and spurs; SINAD's, THD+N's
    // and ENOB's, those and the harmonics.
    const double rounding = kRoundingNoise * out.fundamental.power;
    if (out.noise < rounding) out.deny({Measure::SNR}, NotTold::NoiseUntold);
    if (out.noise + out.harmonicSum < rounding) out.deny({Measure::SINAD, Measure::ENOB, Measure::THDN}, NotTold::NoiseUntold);
    return out;
}

} // namespace

ReadoutPowers FitTones(const ToneRecord& rec) {
    Prepared pr;
    RecordFit f;
    if (!prepare(rec, pr) || !fitRecord(pr, rec, f)) {
        ReadoutPowers none;
        none.denyAll(NotTold::NoTone);
        return none;
    }
    Left left;
    if (rec.processing.on() && !leftOf(f.all, pr.d, workspace().res.r, rec.processing, rec.n, left)) {
        ReadoutPowers none;
        none.denyAll(NotTold::NoTone);
        return none;
    }
    std::vector<double> spurBins;
    double nb = 0.0;
    ReadoutPowers out = powersOf(f, pr, rec.processing.on() ? &left : nullptr, spurBins, double(rec.n), nb);
    reasonsOf(f, rec, pr.d.R, spurBins, nb, out);

    return out;
}

} // namespace tq
