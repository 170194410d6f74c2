// The span analysis of a spectrum: the powers of its tones and noise from the bins of their spans.
#include "engine/SpanAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <deque>
#include <optional>
#include <tuple>

#include "engine/SpanPasses.h"

namespace tq {

using namespace span_detail;
using namespace span_passes;

namespace {

// Enough noise bins are left, clear of the tones' leakage, to tell the noise of the whole band, and
// it stands clear of the rounding; or what the band's noise might be matters little beside what
// the spurs and the whitened band hold.
// `seen`: what the whitened band and the spurs add to it, seen whole.
bool noiseKnown(const SpectrumAnalysis& a, double seen) {
    const bool told = a.noiseBins >= std::max(kFewestNoiseBins, a.bandBins / kNoiseShare) && a.floor > kRoundingMargin * a.rounding;
    // Otherwise the whitened band tells its own noise, and what the other bins hold of it must be
    // small beside it; or the most the background may add moves what is seen by at most half
    // a dB.
    // (Where no bin tells the background, it may be as much as the most the floor may be, unless
    // the whitened band leaves too few bins beside it for any to tell that.)
    const bool byBins = a.noiseBins > 0 || a.bandBins < kFewestNoiseBins;
    const double rest = byBins ? a.background : std::max(a.most, a.background);
    const bool white = a.noiseBins + a.whitenedBins >= kFewestNoiseBins && rest * a.bandShare <= kClear * a.whitened;
    return told || white || std::max(a.most, a.background) * a.bandShare <= kHalfDb * seen;
}

// What a harmonic's main lobe holds beyond it (`off`, in the readouts' units), which may be that
// harmonic or a spur: counted as the one or the other, it moves SNR's noise by what it holds,
// THD by its share of the harmonics, and SFDR where it might be the largest or a good part of
// the harmonics. Each readout is left untold where its own share might move it, not where
// another's might: SNR where it is more than half a dB of the noise; THD where it is more than a
// kClear part of the harmonics (what a told THD may leave unknown of them), or more than the
// largest component; SFDR likewise. Where a tone stands too near a harmonic's position to be a
// spur beside it (`beside`), what that harmonic's lobe holds (`held`, the two together) is SNR's
// and THD's share: it may be all harmonic or all spur. SFDR is left untold there.
// Where what the lobe holds is no more than the harmonics leave unknown (their standard
// deviation together), THD and SFDR are left untold by this rule only where they would be told
// without it: where the harmonics together are not known to a quarter of a dB, THD is untold by
// that; where no harmonic or spur is known well enough, or one that is not might be the
// largest, SFDR is untold by that. Where the noise is not known, SNR is not told anyway: by this
// rule only where THD or SFDR is. Each is left untold by `why`.
void denyOffHarmonic(ReadoutPowers& p, bool beside, double held, double off, double largest, bool known,
                     NotTold why = NotTold::HarmonicOrSpur) {
    const bool over = std::max(off, held) > HarmonicsSigma(p);
    const bool thd = (held > kClear * p.harmonicSum || off > kClear * p.harmonicSum || off > largest) && (over || ThdKnown(p));
    const bool sfdr = (beside || off > kClear * p.harmonicSum || off > largest) && (over || SfdrOf(p));
    if (known ? std::max(off, held) > kHalfDb * p.noise : thd || sfdr) p.deny({Measure::SNR}, why);
    if (thd) p.deny({Measure::THD}, why);
    if (sfdr) p.deny({Measure::SFDR}, why);
}

// So for every harmonic a tone stands beside, and for one that lies off its position by what the
// fundamental's lobe may pull it (SpectrumAnalysis::pulledOff): where what that lobe holds leaves
// a readout untold itself (`lobeDenies`), what hangs on the harmonic hangs on what no one tells
// from the fundamental (`Unresolved`); where it does not, the harmonic is judged as one a tone
// stands beside.
void denyBesideHarmonics(ReadoutPowers& p, const SpectrumAnalysis& a, bool lobeDenies, double off, double largest, bool known,
                         double enbw) {
    const bool pulled = a.pulledOff && lobeDenies, beside = a.besideHarmonic || (a.pulledOff && !pulled);
    const double held = std::max(a.besideHarmonic ? a.besideHeld : 0.0, a.pulledOff && !pulled ? a.pulledHeld : 0.0);
    denyOffHarmonic(p, beside, held / enbw, off, largest, known);
    if (pulled) denyOffHarmonic(p, true, a.pulledHeld / enbw, 0.0, largest, known, NotTold::Unresolved);
}

// What the noise may hold that nothing counts (`unknown`, in the readouts' units): the noise
// readouts are not told where it might move what they divide by half a dB.
void denyNoiseUnknown(ReadoutPowers& p, double unknown) {
    if (unknown > kHalfDb * p.noise) p.deny({Measure::SNR}, NotTold::NoiseUntold);
    if (unknown > kHalfDb * (p.noise + p.harmonicSum)) p.deny({Measure::SINAD, Measure::THDN, Measure::ENOB}, NotTold::NoiseUntold);
}

} // namespace

SpectrumAnalysis AnalyseSpectrum(const std::vector<float>& mag, int32_t holdBins, int32_t peakBin,
                                 const WindowShape& window, const std::vector<double>& passed,
                                 const std::optional<Span>& whitened) {
    const int32_t L = std::max(window.lobe, 1);
    const Bins b(mag, holdBins, passed, peakBin, L, whitened);
    const int32_t H = b.count();
    if (peakBin - L < L || peakBin + L > H - 1) return {};
    const std::shared_ptr<const WindowTransform> t = TransformOf(window);
    const double f0 = fundamentalFrequency(b, peakBin, window, *t);
    // The fundamental and harmonics 2 .. 7 where they fold into the band, and DC.
    const int32_t N = t->known() ? t->n() : 2 * H;
    std::deque<Known> tones(size_t(kLastHarmonic) + 1);
    for (int m = 1; m <= kLastHarmonic; ++m) {
        Known& k = tones[size_t(m - 1)];
        k.owner = k.order = m;
        k.f = folded(double(m) * f0, N);
    }
    tones[size_t(kLastHarmonic)].owner = kDC;
    tones[size_t(kLastHarmonic)].order = 0;
    // A first floor from the median bin: noise powers spread as an exponential distribution,
    // whose median is ln 2 times its mean. Then once more with the mean of the noise bins.
    std::vector<double> p;
    for (int32_t k = 1; k < H; ++k)
        if (b.passed(k) >= 1.0) p.push_back(b.p(k));
    const double first = median(std::move(p)) / std::log(2.0);
    std::vector<Leakage> made;
    SpectrumAnalysis a = SpanPasses(b, tones, window, first, made).run(peakBin, f0, true);
    if (a.noiseBins == 0) return a;
    // Where taking the held lift off leaves a background at the rounding while the noise bins
    // themselves stand above it, the lift was overtaken, not the noise none: the next pass starts
    // from the noise bins' own level (over the rounding its deviations would weigh every bin as
    // if the noise were nothing).
    const double margin = kRoundingMargin * a.rounding;
    const double again = a.background > margin ? a.background : a.floor > margin ? a.floor : a.background;
    a = SpanPasses(b, tones, window, again, made).run(peakBin, f0);
    return a;
}

ReadoutPowers PowersOfSpans(const SpectrumAnalysis& a, const WindowShape& window) {
    ReadoutPowers p;
    if (!a.usable) p.denyAll(NotTold::AtEdge);
    if (!a.tone || !(a.fundamentalPower > 0.0)) p.denyAll(NotTold::NoTone);
    // In the units of the bins' powers over the window's equivalent noise bandwidth.
    const double enbw = window.enbw > 0.0 ? window.enbw : 1.0;
    p.fundamental = {a.fundamentalPower / enbw, 0.0};
    // The noise: the background taken over the whole band, the whitened band, and the spurs,
    // which are seen whole.
    double spurs = 0.0, unknown = 0.0, beating = 0.0, largest = 0.0, spursUnknown = 0.0;
    for (const Tone& t : a.spurs) {
        // A spur's beating with the tones' leakage may move its power by up to `beating`: SFDR
        // takes that bound as two standard deviations.
        p.spurs.push_back({t.power / enbw, std::hypot(t.sigma, t.beating / 2.0) / enbw});
        spurs += t.power;
        unknown += t.model;
        spursUnknown += t.model;
        beating += t.beating;
        largest = std::max(largest, t.power / enbw);
    }
    p.noise = (a.heldNoise * a.bandShare + a.whitened + spurs) / enbw;
    for (const Tone& h : a.harmonics) {
        // So a harmonic's beating with the other tones' leakage, in THD and SFDR.
        p.harmonics.push_back({h.power / enbw, std::hypot(h.sigma, h.beating / 2.0) / enbw});
        p.harmonicSum += h.power / enbw;
        unknown += h.model;
        largest = std::max(largest, h.power / enbw);
    }
    // What the main lobes hold beyond their tones: beside the fundamental, all six where it might
    // move what SNR divides by half a dB, SFDR where it might be the largest; beside DC, the noise
    // readouts and SFDR likewise; beside a harmonic, SNR, THD and SFDR. (Where the noise is not
    // known, SNR is not told anyway; SINAD, THD+N and ENOB only as below.)
    const bool known = noiseKnown(a, a.whitened + spurs);
    const double unresolved = a.unresolved / enbw, nearDC = a.nearDC / enbw, off = a.offHarmonic / enbw;
    if (known && unresolved > kHalfDb * p.noise) p.denyAll(NotTold::Unresolved);
    // What the fundamental's lobe holds beyond it may be the largest component: SFDR is left
    // untold by that only where it is told otherwise; where no harmonic or spur is known well
    // enough, the rule that leaves it untold is that one.
    if (unresolved > largest && SfdrOf(p)) p.deny({Measure::SFDR}, NotTold::Unresolved);
    if (a.hidden) p.deny(kDistortion, NotTold::HarmonicHidden);
    denyBesideHarmonics(p, a, (known && unresolved > kHalfDb * p.noise) || unresolved > largest, off, largest, known, enbw);
    if (nearDC > largest) p.deny({Measure::SFDR}, NotTold::SfdrUnknown);
    // Spurs left beyond the search's list, counted nowhere: the most they may hold moves the
    // noise readouts, and one of them might be the largest. So does how far the held noise may
    // lie off where the noise bins do not tell how far the held traces lift them.
    denyNoiseUnknown(p, a.spursLeft / enbw);
    denyNoiseUnknown(p, a.heldUnsure * a.bandShare / enbw);
    if (a.spurLeftMost / enbw > largest) p.deny({Measure::SFDR}, NotTold::SfdrUnknown);
    // A spur whose lobe holds more than one tone, or harmonics merged into one, may be the
    // largest: how much the largest of them holds is not known.
    if (a.together > 0.0 && a.together / enbw >= largest) p.deny({Measure::SFDR}, NotTold::SpursTogether);
    if (a.merged > 0.0 && a.merged / enbw >= largest) p.deny({Measure::SFDR}, NotTold::SfdrUnknown);
    // Where the noise itself is not known, what SINAD, THD+N and ENOB divide by may still be: the
    // harmonics stand in it whole, so the most the background may add may move it by at most
    // half a dB, and so may what the main lobes hold beyond their tones (no tone beside a
    // harmonic, whose beating the held peaks take). Only where some bin tells the background
    // and it stands above the rounding: where none is clear of the tones' leakage, what is not
    // known of that leakage may hide a component (a spur under the fundamental's skirt) that no
    // bound here sees; a floor at the rounding is no noise of the record.
    const bool background = a.noiseBins > 0 && a.floor > kRoundingMargin * a.rounding;
    const bool knownWithHarmonics =
        known || (background && noiseKnown(a, a.whitened + spurs + p.harmonicSum * enbw) && !a.besideHarmonic && !a.pulledOff &&
                  std::max({nearDC, unresolved, off}) <= kHalfDb * (p.harmonicSum + p.noise));
    const bool besideDC = known && nearDC > kHalfDb * p.noise;
    if (besideDC || !known) p.deny({Measure::SNR}, NotTold::NoiseUntold);
    if (besideDC || !knownWithHarmonics)
        p.deny({Measure::SINAD, Measure::THDN, Measure::ENOB}, NotTold::NoiseUntold);
    // The spurs' beating with the tones' leakage, or what is not known of them, might move what
    // SNR divides by more than half a dB.
    if (beating / enbw > kHalfDb * p.noise || spursUnknown / enbw > kHalfDb * p.noise) p.deny({Measure::SNR}, NotTold::NoiseUntold);
    // So what SINAD, THD+N and ENOB divide by, the harmonics with them.
    if (beating / enbw > kHalfDb * (p.harmonicSum + p.noise))
        p.deny({Measure::SINAD, Measure::THDN, Measure::ENOB}, NotTold::NoiseUntold);
    // The total of harmonics, spurs and noise is known as well as the noise and the tones'
    // leakage are, whatever each harmonic's share of it.
    if (unknown / enbw > kClear * (p.harmonicSum + p.noise))
        p.deny({Measure::SINAD, Measure::THDN, Measure::ENOB}, NotTold::NoiseUntold);
    return p;
}

MeasureValues CalcAn(const std::vector<float>& mag, int32_t holdBins, int32_t peakBin, const WindowShape& window,
                     int16_t thdDb) {
    return ValuesOf(ReadoutsOf(PowersOfSpans(AnalyseSpectrum(mag, holdBins, peakBin, window), window), thdDb));
}

} // namespace tq
