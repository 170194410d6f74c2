// The rules of the fit.
#include "engine/fit/FitRules.h"

#include <algorithm>
#include <cmath>

#include "engine/Readouts.h"
#include "engine/fit/Record.h"
#include "engine/fit/RecordFit.h"

namespace tq::fit {

bool harmonicHidden(double x, double x1, int32_t R) {
    return x * R < kHarmonicApart - kBorderSlack || std::abs(x - x1) * R < kHarmonicApart - kBorderSlack;
}

bool columnsShared(const Slot& s, int32_t R) { return std::max(s.vc, s.vs) * R / 2.0 >= kShared; }

namespace {

// A spur the fit takes to less than kFromFundamental from the fundamental, or a peak left beside
// the fundamental that no fit took apart.
bool unresolved(const RecordFit& f, int32_t R) {
    const double x1 = f.all.slots[0].x;
    bool out = f.search.besideFundamental;
    for (size_t k = f.tones.m.slots.size(); k < f.all.slots.size(); ++k)
        if (std::abs(f.all.slots[k].x - x1) * R < kFromFundamental - kBorderSlack) out = true;
    return out;
}

// The fundamental lies in the band; where the record's largest lay at its edge, a fit that leaves
// a component beside its tones or spurs could not tell the fundamental from its mirror.
bool atEdge(const RecordFit& f, int32_t R, bool unresolvedToo) {
    const double x1 = f.all.slots[0].x;
    const bool mirrored = f.start.beyond && (unresolvedToo || f.search.besideHarmonic || f.search.together);
    return x1 * R < kDcEdge - kBorderSlack || (0.5 - x1) * R < kNyquistEdge - kBorderSlack || f.search.atEdge || mirrored;
}

// The fundamental is the largest tone of the peak search: it lies at or above its first bin, and
// nothing below that bin is larger.
bool largest(const RecordFit& f, const ToneRecord& rec, const Weighed& w, const ReadoutPowers& out) {
    bool is = f.all.slots[0].x * double(rec.n) >= double(rec.searchFrom) - 0.5 && !f.start.largerBelow;
    for (size_t k = 0; k < out.spurs.size(); ++k)
        if (w.spurBins[k] < double(rec.searchFrom) && out.spurs[k].power >= out.fundamental.power) is = false;
    return is;
}

// The most that one of two spurs not told apart may hold: however the record shares their power,
// and with their beating, the square of the sum of their amplitudes (each power taken two
// standard deviations up).
double pairMost(const ReadoutPowers& out, size_t i, size_t j) {
    auto most = [](const Power& t) { return std::max(t.power, 0.0) + 2.0 * t.sigma; };
    return std::pow(std::sqrt(most(out.spurs[i])) + std::sqrt(most(out.spurs[j])), 2.0);
}

// Two spurs less than kSpursApart apart, or a peak left beside a spur that no fit took apart,
// where what one of them may hold moves SFDR: it might be larger than the largest harmonic or
// spur by more than kPairShare of it (half a dB). `beat` takes the most by which what such spurs hold
// may differ from their powers together: two fitted Δ bins apart beat by up to twice the root of
// their powers times sinc(π Δ), which the fit's columns share between them as the record's phases
// fall; of two the fit took for one, what the record holds of them.
bool spursTogether(const RecordFit& f, int32_t R, const Weighed& w, double N, const ReadoutPowers& out, double& beat) {
    double largest = 0.0;
    for (const Power& t : out.harmonics) largest = std::max(largest, t.power);
    for (const Power& t : out.spurs) largest = std::max(largest, t.power);
    const double moves = (1.0 + kPairShare) * largest;
    bool together = f.search.together && f.search.togetherMost > moves;
    beat = f.pairPower;
    // A spur whose amplitude moves over the record by less than the sure sign of two, but by more
    // than the noise alone moves it but rarely (kPairHint), may hold two whose beating the fit's
    // one sinusoid counts in part only: what it holds, as the processing on show keeps it, moves
    // the noise readouts, and SFDR as two the fit took for one do.
    const size_t toneSlots = f.tones.m.slots.size();
    for (const RecordFit::Looked& l : f.looked) {
        if (!(l.over > kPairHint)) continue;
        const double raw = f.all.slots[l.slot].size() / 2.0;
        const double kept = raw > 0.0 ? std::max(out.spurs[l.slot - toneSlots].power, 0.0) / raw : 0.0;
        const double held = l.held * std::min(kept, 1.0);
        beat = std::max(beat, held);
        together = together || 4.0 * held > moves;
    }
    for (size_t i = 0; i < w.spurBins.size(); ++i)
        for (size_t j = i + 1; j < w.spurBins.size(); ++j) {
            const double apart = std::abs(w.spurBins[i] - w.spurBins[j]) / N * R;
            if (apart >= kSpursApart) continue;
            together = together || pairMost(out, i, j) > moves;
            const double share = std::abs(std::sin(M_PI * apart) / (M_PI * std::max(apart, 1e-9)));
            beat = std::max(beat, 2.0 * std::sqrt(std::max(out.spurs[i].power, 0.0) * std::max(out.spurs[j].power, 0.0)) * share);
        }
    return together;
}

// Too few samples beyond the columns fitted, or what a readout divides by is less than `least`:
// SNR's, the noise and spurs; SINAD's, THD+N's and ENOB's, those and the harmonics.
void noiseUntold(const Weighed& w, double least, ReadoutPowers& out) {
    if (w.dof < kLeastNoiseSamples) out.deny(kNoise, NotTold::NoiseUntold);
    if (!(out.noise >= least)) out.deny({Measure::SNR}, NotTold::NoiseUntold);
    if (!(out.noise + out.harmonicSum >= least)) out.deny({Measure::SINAD, Measure::ENOB, Measure::THDN}, NotTold::NoiseUntold);
}

// SINAD, THD+N and ENOB count the harmonics: untold where those whose columns the record does not
// tell apart (one beside Nyquist, whose sine column is small, or two sharing what they hold) are
// not known together to kHarmonicsShare of what those readouts divide by. Elsewhere what a
// harmonic's columns take of the noise leaves the noise, and the two together are what the record
// holds.
void harmonicsUntold(const Weighed& w, ReadoutPowers& out) {
    if (std::sqrt(w.sharedVariance) > kHarmonicsShare * (out.noise + out.harmonicSum))
        out.deny({Measure::SINAD, Measure::ENOB, Measure::THDN}, NotTold::NoiseUntold);
}

// SFDR with the processing on show: the largest harmonic or spur known must be larger than the
// largest spur the processed band might hide, one that stands just below the spur search's
// threshold over the noise where the processing keeps the most of it (the first look's floor,
// each bin times the gain's square there). Without processing, a component is known only where it
// stands well above that threshold.
bool hiddenMightBeLarger(const RecordFit& f, const ToneRecord& rec, const ReadoutPowers& out) {
    const std::vector<double>& g = rec.processing.gain;
    if (g.empty() || f.floor.size() < 2 || !(f.floorGain > 0.0)) return false;
    double hidden = 0.0;
    const double L = 2.0 * double(f.floor.size() - 1), n = double(rec.n);
    for (size_t k = 1; k < f.floor.size(); ++k) {
        const size_t b = std::min(g.size() - 1, size_t(std::lround(double(k) / L * n)));
        hidden = std::max(hidden, 2.0 * kSpurFactor * f.floor[k] / f.floorGain * g[b] * g[b]);
    }
    double largest = 0.0;
    for (const Power& t : out.harmonics)
        if (t.clear()) largest = std::max(largest, t.power);
    for (const Power& t : out.spurs)
        if (t.clear()) largest = std::max(largest, t.power);
    return largest <= hidden;
}

// A component beside a harmonic's place that moves the amplitude of the harmonic's columns
// (f.besidePower): whether it is a spur or that harmonic's cannot be told, and the readouts that
// hang on which are not told where it may move them by more than kPairShare (half a dB): SNR
// where it holds that share of the noise and spurs; THD and SFDR where it, with its beating with
// the harmonic (f.besideBeat), holds that share of the harmonics or of the largest harmonic or
// spur; SINAD, THD+N and ENOB, which count the harmonics, the noise and the spurs together,
// where its beating holds that share of those.
void besideHarmonic(const RecordFit& f, ReadoutPowers& out) {
    const double p = f.besidePower, moved = p + f.besideBeat;
    if (!(p > 0.0)) return;
    double largest = 0.0;
    for (const Power& t : out.harmonics) largest = std::max(largest, t.power);
    for (const Power& t : out.spurs) largest = std::max(largest, t.power);
    if (p > kPairShare * out.noise) out.deny({Measure::SNR}, NotTold::HarmonicOrSpur);
    if (moved > kPairShare * out.harmonicSum) out.deny({Measure::THD}, NotTold::HarmonicOrSpur);
    if (moved > kPairShare * largest) out.deny({Measure::SFDR}, NotTold::HarmonicOrSpur);
    if (f.besideBeat > kPairShare * (out.noise + out.harmonicSum))
        out.deny({Measure::SINAD, Measure::ENOB, Measure::THDN}, NotTold::HarmonicOrSpur);
}

} // namespace

void reasonsOf(const RecordFit& f, const ToneRecord& rec, int32_t R, const Weighed& w, ReadoutPowers& out) {
    // What a readout divides by is the rounding.
    noiseUntold(w, kRoundingNoise * out.fundamental.power, out);
    const bool beside = unresolved(f, R);
    if (atEdge(f, R, beside)) out.denyAll(NotTold::AtEdge);
    if (!largest(f, rec, w, out)) out.denyAll(NotTold::NotLargest);
    if (!(out.fundamental.power > 0.0) ||
        out.fundamental.power < kToneMargin * double(2 * std::max(rec.lobe, 1) + 1) * w.nb)
        out.denyAll(NotTold::NoTone);
    if (beside) out.denyAll(NotTold::Unresolved);
    if (f.tones.hidden) out.deny(kDistortion, NotTold::HarmonicHidden);
    if (f.search.besideHarmonic) out.denyAll(NotTold::HarmonicOrSpur);
    besideHarmonic(f, out);
    double beat = 0.0;
    if (spursTogether(f, R, w, double(rec.n), out, beat)) out.deny({Measure::SFDR}, NotTold::SpursTogether);
    if (beat > kPairShare * out.noise) out.deny(kNoise, NotTold::SpursTogether);
    if (hiddenMightBeLarger(f, rec, out)) out.deny({Measure::SFDR}, NotTold::SfdrUnknown);
    harmonicsUntold(w, out);
    // With processing on show, what a readout divides by is not known for the noise the columns
    // took of it: judged last, where no rule above names what the record holds.
    noiseUntold(w, w.takenSigma / kTakenShare, out);
}

} // namespace tq::fit
