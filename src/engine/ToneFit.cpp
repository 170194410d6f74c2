// The least-squares fit of a record's tones and the measurements taken from it: the samples
// prepared, the passes of the fit (engine/fit/RecordPasses.cpp), the powers, and the rules
// (engine/fit/FitRules.cpp). The model, the solver, the passes over the samples and the spur
// search each have a room of their own (engine/fit/).
#include "engine/ToneFit.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "engine/fit/FitRules.h"
#include "engine/fit/FitSolver.h"
#include "engine/fit/Processed.h"
#include "engine/fit/RecordFit.h"

namespace tq {

namespace {

using namespace fit;

// The samples to fit: numbers, not all 0.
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

// A slot's power as the record tells it, before any processing, with the two parts of its
// variance: `linear` (the noise beating with the sinusoid) and `square` (the noise alone). var:
// the noise per sample. A^2/2 of the sinusoid fitted, less the noise its columns take: each
// coefficient's variance is var times the inverse of the normal equations' matrix there (2 var / R
// for a sinusoid well inside the band and clear of the others). Where a column dropped out (a
// tone at Nyquist is a cosine), or the two are of unlike size for a sinusoid that is no harmonic
// beside Nyquist (one beside DC), the mean square of its samples over the record, less its
// columns' noise.
struct Told {
    double power, linear, square;
};
Told toldPower(const Slot& s, double meanSquare, double var, double R) {
    if (s.kept == 2 && (s.even || (s.m > 1 && s.alt))) {
        const double vc = var * s.vc, vs = var * s.vs, noise = (vc + vs) / 2.0;
        return {s.size() / 2.0 - noise, s.a * s.a * vc + s.b * s.b * vs, (vc * vc + vs * vs) / 2.0};
    }
    const double noise = double(s.kept) * var / R;
    const double power = meanSquare - noise;
    return {power, 2.0 * std::max(power, 0.0) * noise, noise * noise};
}

// One pass over the samples y and the residual r at the fundamental's frequency x (cycles per
// sample): the record's projections on its cosine and sine (t from the record's middle), their
// Gram matrix, and the residual's and those columns' products with t: y cos, y sin, cos^2, sin^2,
// cos sin, r t cos, r t sin, t^2 cos^2, t^2 sin^2, t^2 cos sin, each summed. Four rotors a sample
// apart, each turning four samples a step and set afresh every kRotorRun samples, each with sums
// of its own.
struct FundamentalSums {
    double s[10] = {};
};
FundamentalSums fundamentalSums(double x, const Data& d, const std::vector<double>& r) {
    constexpr int32_t kRotorRun = 1024;
    constexpr int kLanes = 4, kSums = 10;
    double sum[kSums][kLanes] = {};
    const std::complex<double> turn = std::polar(1.0, 2.0 * M_PI * x * kLanes);
    for (int32_t i0 = 0; i0 < d.R; i0 += kRotorRun) {
        double zc[kLanes], zs[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            const double angle = 2.0 * M_PI * std::fmod(x * (double(i0 + l) - d.c), 1.0);
            zc[l] = std::cos(angle);
            zs[l] = std::sin(angle);
        }
        const int32_t end = std::min(d.R, i0 + kRotorRun);
        for (int32_t i = i0; i < end; i += kLanes)
            for (int l = 0; l < kLanes; ++l) {
                const bool in = i + l < end;
                const double t = double(i + l) - d.c, c = zc[l], sn = zs[l];
                const double y = in ? d.y[i + l] : 0.0, e = in ? r[size_t(i + l)] * t : 0.0, w = in ? 1.0 : 0.0;
                sum[0][l] += y * c;
                sum[1][l] += y * sn;
                sum[2][l] += w * c * c;
                sum[3][l] += w * sn * sn;
                sum[4][l] += w * c * sn;
                sum[5][l] += e * c;
                sum[6][l] += e * sn;
                sum[7][l] += w * t * t * c * c;
                sum[8][l] += w * t * t * sn * sn;
                sum[9][l] += w * t * t * c * sn;
                zc[l] = c * turn.real() - sn * turn.imag();
                zs[l] = c * turn.imag() + sn * turn.real();
            }
    }
    FundamentalSums out;
    for (int k = 0; k < kSums; ++k)
        for (int l = 0; l < kLanes; ++l) out.s[k] += sum[k][l];
    return out;
}

// Whether the harmonics' columns pull the fundamental off where its own columns place it. Where a
// harmonic's columns hold a component off its place, the fit tied to the harmonics moves the
// fundamental so that the harmonic lands on it (a -9.4 dBc sideband a tenth of a bin from h6's
// place moved the fundamental by a sixtieth of a bin), and leaves no harmonic off its place to
// be seen. The fundamental's own columns tell it: the residual along the derivative of the
// fundamental's sinusoid by its frequency, D = 2 pi t (b cos - a sin) (t from the record's middle,
// a and b the fundamental's as the record holds it), is what a step of its frequency alone would
// take, <r, D> / <D, D>, and its standard deviation is sqrt(var / <D, D>) (var: the noise per
// sample), about sqrt(6 var / (pi^2 A^2 R)) bins. Judged where no other sinusoid, DC or
// Nyquist lies within kBesideTone of the fundamental (D is then as good as orthogonal to every
// other column) and a harmonic whose power is told stands kStandsOut over the noise (only such a
// one pulls it that far); a step kSignificant standard deviations long, and more than
// kBorderSlack once the order of the highest such harmonic multiplies it, is the harmonics' pull.
bool pullsFundamental(const RecordFit& f, const Data& d, double var) {
    const Slot& one = f.all.slots[0];
    const double R = double(d.R), x = one.x;
    if (!(var > 0.0) || x * R < kBesideTone || (0.5 - x) * R < kBesideTone) return false;
    for (size_t j = 1; j < f.all.slots.size(); ++j)
        if (std::abs(f.all.slots[j].x - x) * R < kBesideTone) return false;
    // The most the harmonics may pull it: harmonic h holding a component D bins off its place
    // (less than kFromHarmonic: further, the look finds it) moves the fundamental by about
    // h (A_h / A_1)^2 D bins (each sinusoid's misfit weighs as its A^2 times its frequency's
    // error squared, and the fit shares the error between them); less than kBorderSlack once
    // times the highest order, and no pull is looked for.
    int most = 0;
    double pull = 0.0;
    for (size_t k = 1; k < f.tones.m.slots.size(); ++k) {
        const Slot& s = f.all.slots[k];
        if (!f.tones.counted[k] || !(s.size() * R > kStandsOut * var)) continue;
        most = std::max(most, s.m);
        pull += double(s.m) * s.size() / one.size() * kFromHarmonic;
    }
    if (!(double(most) * pull > kBorderSlack)) return false;
    const FundamentalSums u = fundamentalSums(x, d, f.res.r);
    const double yc = u.s[0], ys = u.s[1], cc = u.s[2], ss = u.s[3], cs = u.s[4], rtc = u.s[5], rts = u.s[6], tcc = u.s[7],
                 tss = u.s[8], tcs = u.s[9];
    const double det = cc * ss - cs * cs;
    if (!(det > 0.0)) return false;
    const double a = (yc * ss - ys * cs) / det, b = (ys * cc - yc * cs) / det;
    const double rd = 2.0 * M_PI * (b * rtc - a * rts);
    const double dd = 4.0 * M_PI * M_PI * (b * b * tcc + a * a * tss - 2.0 * a * b * tcs);
    if (!(dd > 0.0)) return false;
    const double step = std::abs(rd) / dd * R, sd = std::sqrt(var / dd) * R; // bins
    return step > kSignificant * sd && double(most) * step > kBorderSlack;
}

// What the spurs that are lines of a repeating residual hold, power per sample (kRepeating): the
// fundamental makes a whole number of cycles in P samples (to kSignificant standard deviations of
// its frequency, or to kFound where the record has less noise than that), P at most a
// kLeastRepeats-th of the record, and the residual repeats every P samples. Only the least such P
// is looked at (its multiples repeat where it does). 0: no such lines.
double onLines(const RecordFit& f, const Data& d) {
    const size_t toneSlots = f.tones.m.slots.size();
    const double x1 = f.all.slots[0].x, A2 = f.all.slots[0].size(), R = double(d.R);
    if (f.all.slots.size() == toneSlots || !(A2 > 0.0)) return 0.0;
    const double var = residualPerSample(f, d);
    const double within = std::max(kSignificant * std::sqrt(6.0 * var / (M_PI * M_PI * A2 * R)), kFound);
    // How far (bins) the frequency x lies from the nearest multiple of 1/P.
    auto offLine = [&](double x, int P) { return std::abs(x * P - std::round(x * P)) * R / P; };
    int P = 2;
    while (P <= int(R / kLeastRepeats) && offLine(x1, P) > within) ++P;
    if (P > int(R / kLeastRepeats)) return 0.0;
    const std::vector<double>& r = f.res.r;
    double change = 0.0, power = 0.0;
    for (int32_t i = 0; i + P < d.R; ++i) {
        const double a = r[size_t(i)], b = r[size_t(i + P)];
        change += (b - a) * (b - a);
        power += a * a + b * b;
    }
    if (!(change < kRepeating * power)) return 0.0;
    double held = 0.0;
    for (size_t k = toneSlots; k < f.all.slots.size(); ++k)
        if (offLine(f.all.slots[k].x, P) < kOnLine) held += f.all.slots[k].size() / 2.0;
    return held;
}

// The powers of the fit: each tone's A^2/2 less the noise that falls into its columns; the noise
// per sample from what the fit leaves over the samples beyond its columns and frequencies; the
// spurs counted in the noise as fitted. Where a processing is shown (`left`), each power is the
// part of it that the processing keeps, and the noise is the residual processed, with the noise
// the fit's columns took as the processing keeps each. `w` takes what the rules weigh besides:
// the spurs' bins, the background's power in the two columns of a tone, the samples left, the
// variance of the harmonics whose columns the record does not tell apart.
ReadoutPowers powersOf(const RecordFit& f, const Prepared& pr, const Left* left, double N, Weighed& w) {
    const Residual& res = f.res;
    const size_t toneSlots = f.tones.m.slots.size();
    const size_t spurCount = f.all.slots.size() - toneSlots;
    const double R = pr.d.R;
    w.dof = R - double(f.all.columns() + 2 + int(spurCount));
    const double fitted = std::max(res.rr, 0.0) / std::max(w.dof, 1.0);
    // What the fit leaves beside a spur that holds two (its amplitude moves over the record by
    // the sure sign of two) lies at that spur: the tones' powers are known to the noise without
    // it, less the four columns that explain it.
    double apart = std::max(res.rr, 0.0), movingColumns = 0.0;
    for (const RecordFit::Looked& l : f.looked)
        if (l.over > kTwoInOne) {
            apart -= l.moving;
            movingColumns += 4.0;
        }
    // A repeating residual's lines, which the tones' columns hold as they hold the noise.
    const double toneNoise = std::max(apart, 0.0) / std::max(w.dof - movingColumns, 1.0) + onLines(f, pr.d);
    auto part = [&](size_t k) { return left ? left->part[k] : 1.0; };
    double background = fitted;
    if (left) {
        // The columns as the background's count has them: DC, each tone's and spur's kept
        // columns, the fundamental's frequency and one more, and each spur's frequency.
        // Each column took a share of the noise that varies as a chi-square of one degree
        // (variance twice its mean squared): what is added back is its mean, known to the root of
        // the sum of those variances.
        double columns = (f.all.dc ? left->dcPart : 0.0) + 2.0 * part(0);
        double squares = (f.all.dc ? left->dcPart * left->dcPart : 0.0) + 2.0 * part(0) * part(0);
        for (size_t k = 0; k < f.all.slots.size(); ++k) {
            const double count = double(f.all.slots[k].kept) + (k >= toneSlots ? 1.0 : 0.0);
            columns += count * part(k);
            squares += count * part(k) * part(k);
        }
        background = left->residual + fitted * columns / R;
        w.takenSigma = fitted / R * std::sqrt(2.0 * squares);
    }
    w.nb = 2.0 * background / R;
    // Processed, a power keeps its part, and the noise in the bins that hold it is the noise there
    // times the mean square of the gain over what it keeps (`kept`): a component the processing
    // takes away leaves its far leakage among the band's noise, and is not known from it.
    auto powerAt = [&](size_t k) {
        const Told told = toldPower(f.all.slots[k], res.power[k], k < toneSlots ? toneNoise : fitted, R);
        const double g = left ? left->kept[k] : 1.0;
        Power t;
        t.power = told.power * part(k);
        t.sigma = left ? std::sqrt(part(k) * g * told.linear + g * g * told.square) : std::sqrt(told.linear + told.square);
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
            w.spurBins.push_back(f.all.slots[k].x * N);
            out.noise += t.power;
        } else if (f.tones.counted[k]) {
            out.harmonics.push_back(t);
            out.harmonicSum += std::max(t.power, 0.0);
            if (columnsShared(f.all.slots[k], pr.d.R)) w.sharedVariance += t.sigma * t.sigma;
        }
    }
    return out;
}

ReadoutPowers untoldAll(NotTold why) {
    ReadoutPowers none;
    none.denyAll(why);
    return none;
}

} // namespace

ReadoutPowers FitTones(const ToneRecord& rec) {
    static thread_local RecordFit f; // its buffers kept from one record to the next
    Prepared pr;
    if (!prepare(rec, pr) || !fitRecord(pr, rec, f)) return untoldAll(NotTold::NoTone);
    if (!f.search.besideHarmonic && pullsFundamental(f, pr.d, residualPerSample(f, pr.d))) f.search.besideHarmonic = true;
    Left left;
    if (rec.processing.on() && !leftOf(f.all, pr.d, f.res.r, rec.processing, rec.n, left))
        return untoldAll(NotTold::NoTone);
    Weighed w;
    ReadoutPowers out = powersOf(f, pr, rec.processing.on() ? &left : nullptr, double(rec.n), w);
    reasonsOf(f, rec, pr.d.R, w, out);
    return out;
}

} // namespace tq
