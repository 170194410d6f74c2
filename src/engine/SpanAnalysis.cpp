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

#include "engine/SpanWindow.h"

namespace tq {

using namespace span_detail;

namespace {

// A span widens by a bin whose power stands this many times above the floor. The fundamental's
// also widens while the mean of the next kLookAhead bins stands kSkirtFactor times above it:
// its skirt fades slowly when it lies between bins (what is left of it beyond the span is
// taken off the noise, from the window's transform).
constexpr double kBinFactor = 8.0;
constexpr double kSkirtFactor = 3.0;
constexpr int32_t kLookAhead = 4;
// The noise is taken from the bins where the known tones' leakage is at most kCleanLeak of the
// floor; held maxima lift a bin by up to kHeldLift times the leakage in it (where the noise beats
// with it), which is taken off. It is not told when fewer than kFewestNoiseBins such bins, or
// fewer than a kNoiseShare part of the band's, are left to it.
constexpr double kCleanLeak = 0.3;
constexpr double kHeldLift = 3.0;
constexpr int32_t kFewestNoiseBins = 16;
constexpr int32_t kNoiseShare = 8;
// Where no bin is that clear, the level the tones stand on is taken from the tenth of the free
// bins with the least of it.
constexpr size_t kQuietest = 10;
// A bin standing this many times above what the known tones leave there and the noise belongs
// to another tone.
constexpr double kForeign = 4.0;
// What is not known of a tone's leakage besides the beating of its two halves: this part of it.
constexpr double kModelError = 0.02;
// What the table of the window's transform and the magnitudes' single precision leave unknown of
// a tone's power in a bin: this part of it.
constexpr double kShapeError = 4e-7;
// A bin's power lies within kDeviations standard deviations of its noise of what is expected
// there, or something else stands in it.
constexpr double kDeviations = 4.0;
// A peak of the noise bins this many times (6 dB) above the floor is a spur with a span of its own.
constexpr double kSpanSpur = 4.0;
// At most this many spurs are fitted with their leakage; further ones count as their spans show
// them, up to kMostSpurs in all.
constexpr size_t kMostFitted = 32;
constexpr size_t kMostSpurs = 256;
// A tone in a harmonic's main lobe more than kOffPlace bins from the harmonic's position is a spur
// beside the harmonic; nearer, but more than kSamePlace bins and kSure standard deviations of
// its frequency from there, it cannot be told from the harmonic; nearer still it is the harmonic.
// So with DC.
constexpr double kSamePlace = 0.05;
constexpr double kSure = 6.0;
constexpr double kOffPlace = 0.5;
// The harmonics counted: orders 2 .. kLastHarmonic.
constexpr int kLastHarmonic = 7;
// A harmonic that folds onto the main lobe of the fundamental or of DC is fitted beside it when
// the bins left to it hold this part of its main lobe's leakage.
constexpr double kOwnShare = 0.25;
// At most this many tones are placed beside the fundamental, and beside DC, within kBesideReach
// main lobes of it (and the widest lobe's reach beyond); further out a tone has bins of its own.
constexpr int kMostBeside = 4;
constexpr int32_t kBesideReach = 4;
// A tone placed beside another explains what the other alone leaves by this much (the sum of
// the squares of what each leaves over its noise).
constexpr double kPlaced = 25.0;
// A pair that leaves its bins further from explained than this many times their count, each over
// its deviation, does not tell the tone placed beside the host.
constexpr double kPlacedMisfit = 16.0;
// Single precision's rounding. What the transform's rounding leaves in a bin is about
// kRoundingBin times the mean power of the bins per halving of the transform's length: the
// floor is never taken below that. A floor within kRoundingMargin of the rounding is not a noise
// the spectrum tells. A peak kRoundingPeak (120 dB) or more below the fundamental's top is
// rounding, not a component.
constexpr double kRoundingBin = 0x1p-48;
constexpr double kRoundingMargin = 10.0;
constexpr double kRoundingPeak = 1e-12;
// A tone's leakage is followed out to where it stays below this part of the floor; the spurs'
// together over at most kSpurReach times the band.
constexpr double kNegligible = 1e-3;
constexpr int64_t kSpurReach = 4;
// A spur's beating with the tones' leakage is looked for where it might move the spur and the
// noise together by more than this part.
constexpr double kQuietBeat = 1e-3;
// Half a dB, as a part of a power.
constexpr double kHalfDb = 0.122;
// Bins of one and the same magnitude, at least this many in a row, are a band the whitening set.
constexpr int32_t kFlatRun = 3;

// Owners of the bins: DC, the fundamental, harmonic m (m), spur i (kSpur + i).
constexpr int kDC = 0;
constexpr int kFundamental = 1;
constexpr int kSpur = 100;
// The order of a spur (0 is DC's, 1 the fundamental's, 2 .. 7 the harmonics').
constexpr int kSpurOrder = -1;

// The power of each bin, and which tone (if any) a bin belongs to.
class Bins {
public:
    static constexpr int kFree = -1;
    static constexpr int kOutside = -2;
    static constexpr int kStopped = -3;  // the band filter passes nothing of it
    static constexpr int kWhitened = -4; // in the band the whitening set

    // passed: the part of each bin's power the band filter passes (empty: the whole of every
    // bin). A bin it does not pass whole holds no noise of the band's one level: it is no noise
    // bin. The bins of `band`, the whitening's (where it is not given, runs of bins of one
    // magnitude), are noise at their own level.
    Bins(const std::vector<float>& mag, int32_t holdBins, const std::vector<double>& passed, int32_t peak, int32_t lobe,
         const std::optional<Span>& band)
        : n_(std::max(holdBins, 0)) {
        p_.assign(size_t(n_), 0.0);
        const int32_t filled = int32_t(std::min<int64_t>(n_, int64_t(mag.size())));
        for (int32_t k = 0; k < filled; ++k) p_[size_t(k)] = double(mag[size_t(k)]) * double(mag[size_t(k)]);
        owner_.assign(size_t(n_), kFree);
        passed_.assign(size_t(n_), 1.0);
        for (int32_t k = 0; k < n_ && size_t(k) < passed.size(); ++k) {
            const double v = passed[size_t(k)];
            passed_[size_t(k)] = v >= 1.0 ? 1.0 : v > 0.0 ? v : 0.0;
            filtered_ = filtered_ || !(v >= 1.0);
            if (!(v > 0.0)) owner_[size_t(k)] = kStopped;
        }
        if (band)
            for (int32_t k = std::max(band->lo, 0); k <= std::min(band->hi, filled - 1); ++k) whitenBin(k);
        else
            whiten(mag, filled, peak, lobe);
        double sum = 0.0;
        for (double v : p_) sum += std::isfinite(v) ? v : 0.0;
        // The rounding of a transform of 2 H samples.
        rounding_ = n_ > 0 ? kRoundingBin * std::log2(2.0 * n_) * sum / n_ : 0.0;
    }
    int32_t count() const { return n_; }
    double p(int64_t k) const { return k >= 0 && k < n_ ? p_[size_t(k)] : 0.0; }
    double passed(int64_t k) const { return k >= 0 && k < n_ ? passed_[size_t(k)] : 0.0; }
    bool filtered() const { return filtered_; }
    // What the transform's rounding leaves in a bin.
    double rounding() const { return rounding_; }
    // What the whitened band holds, and its bins.
    double whitened() const { return whitened_; }
    int32_t whitenedBins() const { return whitenedBins_; }
    int owner(int64_t k) const { return k >= 0 && k < n_ ? owner_[size_t(k)] : kOutside; }
    // Gives the bins of s to `who`, but those of the whitened band.
    void take(const Span& s, int who) {
        for (int64_t k = std::max(s.lo, 0); k <= std::min(s.hi, n_ - 1); ++k)
            if (owner_[size_t(k)] != kWhitened) owner_[size_t(k)] = who;
    }
    void takeFree(const Span& s, int who) {
        for (int64_t k = std::max(s.lo, 0); k <= std::min(s.hi, n_ - 1); ++k)
            if (owner_[size_t(k)] == kFree) owner_[size_t(k)] = who;
    }

private:
    // Every run of at least kFlatRun bins of one magnitude: the whitening's band. Its bins hold
    // noise at the level the whitening gives it, and nothing of any tone. So do the bins between
    // two runs of one magnitude, a main lobe or two apart and no lower (where the held maxima of
    // the trace before whitening stood higher), unless a run reaches the fundamental's main lobe.
    void whiten(const std::vector<float>& mag, int32_t filled, int32_t peak, int32_t lobe) {
        int32_t lastStart = -1, lastEnd = -1;
        float last = 0.0f;
        // Bins lo .. hi lie clear of the fundamental's main lobe.
        auto clearOf = [&](int32_t lo, int32_t hi) { return hi < peak - lobe - 1 || lo > peak + lobe + 1; };
        for (int32_t k = 0; k < filled;) {
            int32_t j = k + 1;
            while (j < filled && mag[size_t(j)] == mag[size_t(k)]) ++j;
            const float v = mag[size_t(k)];
            if (j - k >= kFlatRun && v > 0.0f && std::isfinite(v)) {
                const bool clear = clearOf(k, j - 1) && clearOf(lastStart, lastEnd);
                const int32_t from = lastEnd >= 0 && last == v && clear && k - lastEnd <= 2 * (lobe + kWidestLobe) &&
                                             std::all_of(mag.begin() + lastEnd, mag.begin() + k, [&](float m) { return m >= v; })
                                         ? lastEnd + 1
                                         : k;
                for (int32_t i = from; i < j; ++i) whitenBin(i);
                lastStart = k;
                lastEnd = j - 1;
                last = v;
            }
            k = j;
        }
    }
    void whitenBin(int32_t k) {
        owner_[size_t(k)] = kWhitened;
        passed_[size_t(k)] = 0.0;
        whitened_ += p_[size_t(k)];
        ++whitenedBins_;
        filtered_ = true;
    }

    int32_t n_;
    std::vector<double> p_, passed_;
    std::vector<int> owner_;
    bool filtered_ = false;
    double rounding_ = 0.0, whitened_ = 0.0;
    int32_t whitenedBins_ = 0;
};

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

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(mid), v.end());
    return v[mid];
}

// The fundamental's frequency in bins: the peak bin P and the offset towards its larger
// neighbour that gives the window's transform the same ratio of the neighbour's power to the
// peak's as the spectrum has. Without the window's weights, the centre of the main lobe's power.
double fundamentalFrequency(const Bins& b, int32_t P, const WindowShape& w, const WindowTransform& t) {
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
    // It takes part in the analysis: a harmonic folding onto another's lobe does not.
    bool counts() const { return !away && !(hidden && !modelled()); }
};

// Frequency f (bins) of a transform of N samples folded into the band: f modulo the sample
// rate, mirrored about Nyquist.
double folded(double f, int32_t N) {
    double x = std::fmod(f, double(N));
    if (x < 0.0) x += N;
    return x > N / 2.0 ? double(N) - x : x;
}

// Bins lo .. hi shared by two spans.
int32_t shared(const Span& a, const Span& b) { return std::max(0, std::min(a.hi, b.hi) - std::max(a.lo, b.lo) + 1); }

// Where two main lobes share a single bin, the second gives it up.
void giveUp(Span& s, const Span& other) {
    if (shared(s, other) != 1) return;
    if (s.lo == other.hi) ++s.lo;
    else if (s.hi == other.lo) --s.hi;
}

// The bins of s that other does not hold (s holding no more than one run beyond it).
Span beyond(const Span& s, const Span& other) {
    if (shared(s, other) == 0) return s;
    if (s.lo < other.lo) return {s.lo, other.lo - 1};
    return {other.hi + 1, s.hi};
}

// A tone placed beside a known one: its frequency, its top and that top's standard deviation,
// the known one's top, and what the pair leaves unexplained (the sum of the squares of what each
// bin is left with over its deviation).
struct Placed {
    double f = 0.0, a2 = 0.0, sigma = 0.0, host = 0.0, misfit = 0.0;
    double gain = 0.0; // how much better than the host alone it explains them
    size_t bins = 0;   // the bins it was placed by
};

// Weighted least squares of a few unknowns: rows of m basis values (one after the other), the
// value and the weight.
// The unknowns, what they leave, and the variance of the sum of those `sum` names, scaled by
// what they leave where that is more than the weights expect. Solved by Householder reflections
// of the weighted rows, each column scaled to length 1 (the columns' sizes differ by many
// orders); none when a column is all but a combination of the others.
struct Fitted {
    std::vector<double> x;
    double misfit = 0.0, variance = 0.0;
};
std::optional<Fitted> leastSquares(const std::vector<double>& basis, size_t m, const std::vector<double>& y,
                                   const std::vector<double>& w, const std::vector<size_t>& sum) {
    const size_t n = y.size();
    if (m == 0 || n <= m) return std::nullopt;
    std::vector<std::vector<double>> a(m, std::vector<double>(n)); // columns
    std::vector<double> b(n), scale(m, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double r = std::sqrt(std::max(w[i], 0.0));
        b[i] = r * y[i];
        for (size_t j = 0; j < m; ++j) {
            a[j][i] = r * basis[i * m + j];
            scale[j] += a[j][i] * a[j][i];
        }
    }
    for (size_t j = 0; j < m; ++j) {
        scale[j] = std::sqrt(scale[j]);
        if (!(scale[j] > 0.0) || !std::isfinite(scale[j])) return std::nullopt;
        for (double& v : a[j]) v /= scale[j];
    }
    for (size_t j = 0; j < m; ++j) {
        double norm = 0.0;
        for (size_t i = j; i < n; ++i) norm += a[j][i] * a[j][i];
        norm = std::sqrt(norm);
        if (!(norm > 1e-10)) return std::nullopt;
        const double alpha = a[j][j] > 0.0 ? -norm : norm;
        std::vector<double> v(a[j].begin() + std::ptrdiff_t(j), a[j].end());
        v[0] -= alpha;
        double vv = 0.0;
        for (double e : v) vv += e * e;
        auto reflect = [&](std::vector<double>& col) {
            double d = 0.0;
            for (size_t i = j; i < n; ++i) d += v[i - j] * col[i];
            d *= 2.0 / vv;
            for (size_t i = j; i < n; ++i) col[i] -= d * v[i - j];
        };
        for (size_t c = j; c < m; ++c) reflect(a[c]);
        reflect(b);
    }
    Fitted f;
    f.x.assign(m, 0.0);
    for (size_t j = m; j-- > 0;) {
        double t = b[j];
        for (size_t c = j + 1; c < m; ++c) t -= a[c][j] * f.x[c];
        f.x[j] = t / a[j][j];
    }
    for (size_t i = m; i < n; ++i) f.misfit += b[i] * b[i];
    // The variance of the sum: |u|^2 with R^T u = the sum's weights on the scaled unknowns.
    std::vector<double> u(m, 0.0);
    for (size_t j = 0; j < m; ++j) {
        double t = std::find(sum.begin(), sum.end(), j) != sum.end() ? 1.0 / scale[j] : 0.0;
        for (size_t c = 0; c < j; ++c) t -= a[j][c] * u[c];
        u[j] = t / a[j][j];
        f.variance += u[j] * u[j];
    }
    for (size_t j = 0; j < m; ++j) f.x[j] /= scale[j];
    f.variance *= std::max(f.misfit / double(n - m), 1.0);
    for (double v : f.x)
        if (!std::isfinite(v)) return std::nullopt;
    if (!std::isfinite(f.misfit) || !std::isfinite(f.variance)) return std::nullopt;
    return f;
}

// The passes of the span analysis for one estimate of the floor, over a copy of the bins: the
// main lobes, the tones beside the known ones, the spans widened over the tones' skirts, the
// noise, the spurs, the background the tones stand on, and the powers. tones[0] is the
// fundamental, tones[i] harmonic i + 1, tones[kLastHarmonic] DC; spurs follow. What the known
// tones leave in each bin is kept summed over them, each tone's leakage followed out to where
// it no longer counts beside the floor.
class SpanPasses {
public:
    SpanPasses(const Bins& b, const std::deque<Known>& tones, const WindowShape& w, double floor, std::vector<Leakage>& made)
        : bins_(b), tones_(tones), w_(w), tr_(TransformOf(w)), made_(&made), floor_(std::max(floor, b.rounding())), H_(b.count()),
          L_(std::max(w.lobe, 1)), enbw_(std::max(w.enbw, 1e-9)) {
        model_.assign(size_t(H_), 0.0);
        beats_.assign(size_t(H_), 0.0);
        errors_.assign(size_t(H_), 0.0);
        bg_ = floor_;
    }

    SpectrumAnalysis run(int32_t P, double f0) {
        SpectrumAnalysis a;
        // The fundamental's main lobe lies above DC's and below the last bin.
        if (P - L_ < L_ || P + L_ > H_ - 1) return a;
        a.usable = true;
        a.f0 = f0;
        a.whitened = bins_.whitened();
        a.whitenedBins = bins_.whitenedBins();
        a.rounding = bins_.rounding();
        // A peak in the whitened band: the band holds no tone.
        if (bins_.owner(P) == Bins::kWhitened) return a;
        lobes(a, P);
        for (Known& t : tones_) shape(t, L_ + kWidestLobe);
        fitAll(floor_);
        for (Known& t : tones_) reshape(t);
        keepHidden();
        spursBeside(a);
        fitAll(floor_);
        widenSpans(a);
        fitAll(floor_);
        besideHost(a, tones_[0]);
        besideHost(a, tones_[kLastHarmonic]);
        noiseOf(a);
        spursOf(a);
        backgroundOf(a);
        fitAll(bg_);
        besideErrors(a);
        lobeChecks(a);
        powers(a);
        return a;
    }

private:
    // The main lobes of the fundamental, of DC and of the harmonics, and the bins they take.
    void lobes(SpectrumAnalysis& a, int32_t P) {
        tones_[0].span = {P - L_, P + L_};
        dcLobe_ = {0, std::min(L_, P - L_ - 1)};
        mainLobes(a);
        Known& dc = tones_[kLastHarmonic];
        dc.span = dcLobe_;
        bins_.take(tones_[0].span, kFundamental);
        for (size_t i = 1; i < size_t(kLastHarmonic); ++i)
            if (tones_[i].counts() && !tones_[i].hidden) bins_.take(tones_[i].span, tones_[i].owner);
        bins_.takeFree(dc.span, kDC);
        for (size_t i = 1; i < size_t(kLastHarmonic); ++i)
            if (tones_[i].hidden) bins_.takeFree(tones_[i].span, tones_[i].owner);
    }

    // The leakage of t over the bins within `reach` of its frequency, and what it leaves in the
    // sums of the known tones. DC's two halves are one: its leakage is their sum, with no beating.
    void shape(Known& t, int64_t reach) {
        const double a2 = t.a2;
        setA2(t, 0.0);
        const int64_t lo = std::max<int64_t>(0, int64_t(std::floor(t.f)) - reach);
        const int64_t hi = std::min<int64_t>(H_ - 1, int64_t(std::ceil(t.f)) + reach);
        t.shape = leakage(t.f, int32_t(lo), int32_t(hi));
        if (t.order == 0)
            for (size_t i = 0; i < t.shape.power.size(); ++i) {
                t.shape.power[i] += t.shape.beat[i];
                t.shape.beat[i] = 0.0;
            }
        t.total = 0.0;
        for (int64_t k = t.shape.lo; k <= t.shape.hi; ++k) t.total += t.g(k) * bins_.passed(k);
        if (!bins_.filtered()) t.total = t.order == 0 ? t.total : enbw_;
        setA2(t, a2);
    }
    // The leakage of a tone at f over bins lo .. hi, kept for the next estimate of the floor.
    Leakage leakage(double f, int32_t lo, int32_t hi) {
        for (const Leakage& g : *made_)
            if (g.f == f && g.lo == lo && g.hi == hi) return g;
        made_->push_back(LeakageOf(*tr_, f, lo, hi));
        return made_->back();
    }
    // The leakage of t followed out to where it stays below kNegligible of the floor (which the
    // spectrum tells no lower than kRoundingMargin roundings).
    // The spurs' leakage together is followed over at most kSpurReach times the band's bins (the
    // largest spurs are fitted first); beyond that a spur's over its main lobe's reach alone.
    void reshape(Known& t) {
        const double least = kNegligible * std::max(floor_, kRoundingMargin * bins_.rounding());
        auto counts = [&](int64_t d) { return t.a2 * tr_->beyond(d) > least; };
        int64_t near = L_ + kWidestLobe, far = H_;
        if (counts(near))
            while (near + 1 < far) {
                const int64_t mid = (near + far) / 2;
                (counts(mid) ? near : far) = mid;
            }
        int64_t reach = counts(near) ? far : near;
        if (t.isSpur()) {
            if (spurReach_ + 2 * reach > kSpurReach * int64_t(H_)) reach = L_ + kWidestLobe;
            spurReach_ += 2 * reach;
        }
        shape(t, reach);
    }
    // Sets t's squared amplitude, and what it leaves in the sums of the known tones.
    void setA2(Known& t, double a2) {
        if (!std::isfinite(a2)) a2 = 0.0;
        const double d = a2 - t.a2;
        t.a2 = a2;
        if (d == 0.0 || !t.inModel()) return;
        for (int64_t k = t.shape.lo; k <= t.shape.hi; ++k) {
            const double g = t.shape.power[size_t(k - t.shape.lo)] * bins_.passed(k);
            model_[size_t(k)] += d * g;
            beats_[size_t(k)] += d * t.shape.beat[size_t(k - t.shape.lo)] * bins_.passed(k);
            errors_[size_t(k)] += d * t.error * g;
        }
    }
    void setError(Known& t, double error) {
        const double a2 = t.a2;
        setA2(t, 0.0);
        t.error = error;
        setA2(t, a2);
    }
    // t's leakage in bin k as the band filter passes it.
    double gp(const Known& t, int64_t k) const { return t.g(k) * bins_.passed(k); }

    // The main lobes of harmonics 2 .. 7 where they fold to, up to the band's edge. One that
    // folds onto the main lobe of the fundamental or of DC cannot be told from them (it keeps
    // the bins of its lobe beyond theirs); two that fold onto one another are one tone.
    void mainLobes(SpectrumAnalysis& a) {
        const Known& fund = tones_[0];
        for (size_t i = 1; i < size_t(kLastHarmonic); ++i) {
            Known& t = tones_[i];
            const double c = std::nearbyint(t.f);
            t.span = {std::max(int32_t(c) - L_, 0), std::min(int32_t(c) + L_, H_ - 1)};
            if (t.span.bins() == 0 || shared(t.span, fund.span) > 1 || shared(t.span, dcLobe_) > 1) {
                t.hidden = true;
                a.hidden = true;
                t.span = beyond(beyond(t.span, fund.span), dcLobe_);
                continue;
            }
            giveUp(t.span, fund.span);
            giveUp(t.span, dcLobe_);
            for (size_t j = 1; j < i; ++j) {
                Known& u = tones_[j];
                if (!u.counts() || u.hidden || shared(t.span, u.span) == 0) continue;
                if (shared(t.span, u.span) == 1) {
                    giveUp(t.span, u.span);
                    continue;
                }
                u.span = {std::min(u.span.lo, t.span.lo), std::max(u.span.hi, t.span.hi)};
                u.merged = true;
                t.away = true;
                break;
            }
        }
    }

    // A hidden harmonic stays in the model where the bins left to it hold enough of its leakage
    // to fit it, above what is not known of the other tones' there; otherwise its bins are its
    // host's (the fundamental's or DC's), which holds it.
    void keepHidden() {
        for (size_t i = 1; i < size_t(kLastHarmonic); ++i) {
            Known& t = tones_[i];
            if (!t.hidden || !t.modelled()) continue;
            const int32_t c = int32_t(std::nearbyint(t.f));
            double own = 0.0, lobe = 0.0, unknown = 0.0;
            for (int64_t k = c - L_; k <= c + L_; ++k) {
                lobe += t.g(k);
                if (bins_.owner(k) != t.owner) continue;
                own += t.g(k);
                unknown += modelError(k, &t) + beat(k);
            }
            if (lobe > 0.0 && own >= kOwnShare * lobe && t.a2 * own > kForeign * unknown) continue;
            setA2(t, 0.0);
            t.shape = {};
            Known& host = shared(Span{c - L_, c + L_}, dcLobe_) > 1 ? tones_[kLastHarmonic] : tones_[0];
            for (int32_t k = t.span.lo; k <= t.span.hi; ++k)
                if (bins_.owner(k) == t.owner) {
                    bins_.take({k, k}, host.owner);
                    host.span = {std::min(host.span.lo, k), std::max(host.span.hi, k)};
                }
        }
    }

    // Bin k lies in the main lobe of a hidden harmonic, or in the bin next to it: what no fit
    // tells of the harmonic may stand there.
    bool byHidden(int64_t k) const {
        for (size_t i = 1; i < size_t(kLastHarmonic); ++i)
            if (tones_[i].hidden && std::abs(tones_[i].f - double(k)) <= L_ + 1) return true;
        return false;
    }
    // A harmonic hides within two main lobes of f: what no fit tells of it stands there.
    bool nearHidden(double f) const {
        for (size_t i = 1; i < size_t(kLastHarmonic); ++i)
            if (tones_[i].hidden && std::abs(tones_[i].f - f) <= 2 * L_ + 1) return true;
        return false;
    }

    // What the known tones but `except` leave in bin k.
    double model(int64_t k, const Known* except) const {
        double m = k >= 0 && k < H_ ? model_[size_t(k)] : 0.0;
        if (except && except->inModel()) m -= except->a2 * gp(*except, k);
        return std::max(m, 0.0);
    }
    // What is not known of the leakage the tones leave in bin k: of the tones but `own`, and of
    // `own` itself where it is a spur placed beside a known tone (which its fit may leave a part
    // of).
    double modelError(int64_t k, const Known* own) const {
        double m = k >= 0 && k < H_ ? errors_[size_t(k)] : 0.0;
        if (own && own->inModel() && !own->beside()) m -= own->error * own->a2 * gp(*own, k);
        return std::max(m, 0.0);
    }
    double beat(int64_t k) const { return k >= 0 && k < H_ ? beats_[size_t(k)] : 0.0; }
    bool isFree(int64_t k) const { return bins_.owner(k) == Bins::kFree; }
    // What bin k holds beyond the known tones' leakage.
    double rest(int64_t k) const { return bins_.p(k) - model(k, nullptr); }
    // The noise's variance in bin k at the floor fl (as the band filter passes it, and at least
    // the rounding): its own spread, and its beating with what stands there.
    double variance(int64_t k, double fl) const {
        const double n = std::max(fl * bins_.passed(k), bins_.rounding());
        return (n * n + 2.0 * std::max(bins_.p(k) - n, 0.0) * n) * w_.spread;
    }
    // How far what the known tones leave in bin k may lie from their model: what is not known of
    // it (of tone t's own leakage, only the window's transform), their halves beating together,
    // and the held noise beating with it (held maxima take what the noise adds to a tone where the
    // two beat, up to twice the tone where it is small beside the noise, twice the root of the two
    // where it is large).
    double slack(int64_t k, double fl, const Known* t = nullptr) const {
        const double m = model(k, nullptr), n = fl * bins_.passed(k);
        return kShapeError * bins_.p(k) + modelError(k, t) + beat(k) + 2.0 * std::min(m, std::sqrt(m * n));
    }
    // How far a bin's power may lie from what is expected there with nothing else in it; with
    // tone t in it, that tone beating with the others' leakage too.
    double deviation(int64_t k, double fl, const Known* t = nullptr) const {
        const double cross = t ? 2.0 * std::sqrt(std::max(t->a2 * gp(*t, k), 0.0) * model(k, t)) : 0.0;
        return kDeviations * std::sqrt(variance(k, fl)) + slack(k, fl, t) + cross;
    }

    // A tone's amplitude from the bins it owns: their power above the floor and above the other
    // tones' leakage, over the part of its own leakage that falls in them.
    void fit(Known& t, double fl) {
        double s = 0.0, gs = 0.0;
        for (int64_t k = t.span.lo; k <= t.span.hi; ++k)
            if (bins_.owner(k) == t.owner) {
                s += bins_.p(k) - fl * bins_.passed(k) - model(k, &t);
                gs += gp(t, k);
            }
        setA2(t, std::max(0.0, t.modelled() && gs > 0.0 ? s / gs : s / enbw_));
    }
    void fitAll(double fl) {
        for (int round = 0; round < 2; ++round)
            for (Known& t : tones_)
                if (t.counts() && !t.placed) fit(t, fl);
    }

    // A harmonic's main lobe takes only what stands at the harmonic's position. Where the largest
    // tone in it lies more than kOffPlace bins from there, it is a spur beside the harmonic; where
    // it is the harmonic, a tone that the harmonic's lobe leaves beside it may be. Such a spur
    // and the harmonic share the bins, each taking those nearer its own frequency, and each is
    // fitted with its own leakage. A tone nearer the position, but surely not at it, may be the
    // harmonic or a spur.
    void spursBeside(SpectrumAnalysis& a) {
        const Lobe lobe(w_);
        for (size_t i = 1; i < size_t(kLastHarmonic); ++i) {
            Known& t = tones_[i];
            if (!t.counts() || t.hidden || !t.modelled() || t.span.bins() == 0) continue;
            auto rest = [&](int64_t k) { return bins_.p(k) - floor_ * bins_.passed(k) - model(k, &t); };
            // A tone of its own stands out of the floor, and kForeign times above what the other
            // tones leave there.
            auto others = [&](int64_t k) { return (kForeign - 1.0) * model(k, &t); };
            std::optional<Found> tone = largestIn(t.span, rest, others, lobe);
            if (!tone) continue;
            const double apart = std::abs(tone->f - t.f);
            if (apart <= kOffPlace) {
                if (apart > kSamePlace && apart > kSure * tone->sigma) {
                    a.besideHarmonic = true;
                    continue;
                }
                // What the harmonic leaves: a bin standing kForeign times above the harmonic's lobe
                // is another tone's.
                const Found h = *tone;
                auto harmonic = [&](int64_t k) { return h.top * lobe.at(double(k) - h.f); };
                auto left = [&](int64_t k) { return rest(k) - harmonic(k); };
                auto allowance = [&](int64_t k) { return (kForeign - 1.0) * harmonic(k) + slack(k, floor_, &t); };
                tone = largestIn(t.span, left, allowance, lobe);
                if (!tone || std::abs(tone->f - t.f) <= kOffPlace) continue;
            }
            if (Known* c = besideOf(t, tone->f)) {
                fit(*c, floor_);
                reshape(*c);
            }
        }
    }

    // The largest tone that power(k) holds in span s (where the span's edge is its largest bin,
    // the largest within a main lobe beyond) when it stands kSpanSpur times above the floor, and
    // above allowance(k).
    template <class Power, class Allowance>
    std::optional<Found> largestIn(const Span& s, Power&& power, Allowance&& allowance, const Lobe& lobe) const {
        int32_t peak = s.lo;
        for (int32_t k = s.lo; k <= s.hi; ++k)
            if (power(k) > power(peak)) peak = k;
        for (int dir : {-1, +1}) {
            const int32_t edge = dir < 0 ? s.lo : s.hi;
            if (peak != edge) continue;
            for (int32_t k = edge + dir; std::abs(k - edge) <= L_ && isFree(k); k += dir)
                if (power(k) > power(peak)) peak = k;
        }
        if (!(power(peak) > kSpanSpur * floor_ + allowance(peak))) return std::nullopt;
        return lobe.fit(power, [&](int64_t k) { return variance(k, floor_); }, peak);
    }

    // The spur at f beside the known tone `host`: the two share the bins of their lobes and of
    // the host's span, each taking those nearer its own frequency. A spur placed with its top
    // beside the fundamental or DC (whose spans reach far) takes the bins of its main lobe beyond
    // the host's, where the two beat; it keeps the top its fit gives it, with bins or without.
    // Otherwise none when it takes no bin.
    Known* besideOf(Known& host, double f, const Placed* placed = nullptr) {
        Known c;
        c.owner = kSpur + int(tones_.size());
        c.order = kSpurOrder;
        c.f = f;
        c.host = host.owner;
        const int32_t at = int32_t(std::nearbyint(f)), h = int32_t(std::nearbyint(host.f));
        const Span lobe{std::max(at - L_, 0), std::min(at + L_, H_ - 1)};
        Span mine{host.span.hi + 1, host.span.lo - 1}, its{lobe.hi + 1, lobe.lo - 1};
        const Span over = placed ? lobe : Span{std::min(host.span.lo, lobe.lo), std::max(host.span.hi, lobe.hi)};
        for (int32_t k = over.lo; k <= over.hi; ++k) {
            if (bins_.owner(k) != host.owner && bins_.owner(k) != Bins::kFree) continue;
            const bool nearer = placed ? std::abs(k - h) > L_ : std::abs(k - f) < std::abs(k - host.f);
            if (placed && !nearer) continue;
            Span& to = nearer ? its : mine;
            bins_.take({k, k}, nearer ? c.owner : host.owner);
            to = {std::min(to.lo, k), std::max(to.hi, k)};
        }
        if (!placed) host.span = mine;
        c.span = its;
        if (its.bins() == 0 && !placed) return nullptr;
        if (placed) {
            c.placed = true;
            c.a2 = placed->a2;
            c.placedSigma = placed->sigma;
        }
        Known& added = tones_.emplace_back(c);
        shape(added, L_ + kWidestLobe);
        return &added;
    }

    // The fundamental's span widens over its skirt, across the harmonics standing in it, down to
    // DC's main lobe; DC's span then widens up to the fundamental's. The other tones widen over
    // their own skirts. A bin belongs to the known tones while it stands less than kForeign times
    // above what they leave there and the noise; a bin above that is another tone's.
    void widenSpans(SpectrumAnalysis& a) {
        auto explained = [&](int64_t k) { return bins_.p(k) <= kForeign * (model(k, nullptr) + floor_ * bins_.passed(k)); };
        auto open = [&](int64_t k) { return isFree(k); };
        auto shown = [&](int64_t k) { return bins_.owner(k) != Bins::kWhitened && bins_.owner(k) != Bins::kOutside; };
        auto isTone = [&](int64_t k) { return bins_.owner(k) > kFundamental; };
        auto none = [](int64_t) { return false; };
        Known& fund = tones_[0];
        widen(fund.span, -1, dcLobe_.hi + 1, H_ - 1, bins_, floor_, true, L_, shown, isTone, explained);
        widen(fund.span, +1, 0, H_ - 1, bins_, floor_, true, L_, shown, isTone, explained);
        for (int32_t k = fund.span.lo; k <= fund.span.hi; ++k)
            if (bins_.owner(k) == Bins::kFree || bins_.owner(k) == Bins::kStopped) bins_.take({k, k}, kFundamental);
        a.fundamental = fund.span;
        Known& dc = tones_[kLastHarmonic];
        a.dc = dc.span;
        widen(a.dc, +1, 0, a.fundamental.lo - 1, bins_, floor_, false, 0, open, none, explained);
        bins_.takeFree(a.dc, kDC);
        dc.span = a.dc;
        for (size_t i = 1; i < tones_.size(); ++i) {
            Known& t = tones_[i];
            if (!t.counts() || t.order == 0 || t.span.bins() == 0) continue;
            t.inSkirt = shared(t.span, fund.span) > 0;
            if (t.inSkirt) continue;
            widen(t.span, -1, 0, H_ - 1, bins_, floor_, false, L_, open, none, explained);
            widen(t.span, +1, 0, H_ - 1, bins_, floor_, false, L_, open, none, explained);
            bins_.takeFree(t.span, t.owner);
        }
    }

    // The bin of the host's span and main lobe that lies furthest from what the known tones and
    // the noise leave there (above it, or below it where another tone beats with the host),
    // beyond how far it may lie from that; -1 where none does.
    int64_t standing(const Known& host) const {
        const int32_t c = int32_t(std::nearbyint(host.f));
        const Span lobe{std::max(c - L_, 0), std::min(c + L_, H_ - 1)};
        int64_t at = -1;
        double most = 0.0;
        for (int64_t k = std::min(host.span.lo, lobe.lo); k <= std::max(host.span.hi, lobe.hi); ++k) {
            if (bins_.owner(k) != host.owner) continue;
            const double left = rest(k) - floor_ * bins_.passed(k), over = std::abs(left) - deviation(k, floor_, &host);
            if (over > most && std::abs(left) > kRoundingPeak * tones_[0].a2) {
                most = over;
                at = k;
            }
        }
        return at;
    }

    // What stands beside the fundamental or DC in its span: the bin that the known tones and the
    // noise explain least is another tone's. It is placed, with its beating with the host, where
    // it best explains the host's bins on that side; outside the host's main lobe (beside DC, more
    // than kOffPlace from it) it is a spur beside the host, with the top that fit gives it.
    // Inside, it is what the host cannot be told from. A tone no pair explains (one of several)
    // beyond the host's main lobe keeps the bins from its own lobe outwards as a spur of its own.
    // Beside a host near which a harmonic hides, what stands there may be that harmonic, and
    // nothing is placed.
    void besideHost(SpectrumAnalysis& a, Known& host) {
        if (!tr_->known() || !host.modelled() || nearHidden(host.f)) return;
        const bool dc = host.order == 0;
        for (int round = 0; round < kMostBeside; ++round) {
            const int64_t at = standing(host);
            if (at < 0) return;
            std::optional<Placed> p = place(host, 1, at);
            if (!dc) {
                const std::optional<Placed> other = place(host, -1, at);
                if (other && (!p || other->gain > p->gain)) p = other;
            }
            // A tone larger than the fundamental, or one the pair leaves far from explained, is
            // no tone beside it that the bins tell (DC may be none).
            const bool told = p && (dc || p->a2 < host.a2) && p->misfit <= kPlacedMisfit * double(p->bins);
            const bool inside = told && std::abs(p->f - host.f) < (dc ? kOffPlace : double(L_));
            if (told && !inside && besideOf(host, p->f, &*p)) {
                fit(host, floor_);
                reshape(tones_.back());
                continue;
            }
            const double where = p ? p->f : double(at);
            if (!told && std::abs(where - host.f) > L_ + 1) {
                release(host, where);
                continue;
            }
            double& what = dc ? a.nearDC : a.unresolved;
            what = std::max(what, p ? p->a2 * enbw_ : 0.0);
            return;
        }
    }
    // Gives the bins of the host's span from a main lobe short of `at` (bins) outwards back:
    // another tone's, to find as a spur of its own.
    void release(Known& host, double at) {
        const int side = at > host.f ? 1 : -1;
        const int64_t from = int64_t(std::nearbyint(at)) - side * L_;
        for (int64_t k = host.span.lo; k <= host.span.hi; ++k)
            if ((k - from) * side >= 0 && bins_.owner(k) == host.owner) bins_.take({int32_t(k), int32_t(k)}, Bins::kFree);
        if (side > 0) host.span.hi = int32_t(std::max<int64_t>(host.span.lo, from - 1));
        else host.span.lo = int32_t(std::min<int64_t>(host.span.hi, from + 1));
        fit(host, floor_);
    }

    // The bins a tone beside the host on side `side` is placed by, where bin `at` stands out: the
    // host's main lobe and what it owns on that side, and the free bins out to two main lobes
    // beyond them and beyond `at`, within kBesideReach main lobes of the host.
    std::vector<int64_t> besideBins(const Known& host, int side, int64_t at) const {
        const int32_t c = int32_t(std::nearbyint(host.f)), most = kBesideReach * L_ + kWidestLobe;
        const int32_t far = side > 0 ? int32_t(std::min<int64_t>(std::max<int64_t>({host.span.hi, c + L_, at}) + 2 * L_, c + most))
                                     : int32_t(std::max<int64_t>(std::min<int64_t>({host.span.lo, c - L_, at}) - 2 * L_, c - most));
        std::vector<int64_t> ks;
        for (int32_t k = std::min(c - side * L_, far); k <= std::max(c - side * L_, far); ++k)
            if (k >= 0 && k < H_ && (bins_.owner(k) == host.owner || isFree(k)) && bins_.passed(k) > 0.0) ks.push_back(k);
        return ks;
    }

    // The tone beside `host` on side `side` that, beating with it, best explains the bins
    // besideBins gives (the floor and the other tones' leakage taken off), weighted by each bin's
    // deviation: least squares on a grid of a quarter of a bin, refined to a thirty-second. None
    // when it does not explain the bins by kPlaced more than the host alone, or its top does not
    // stand kDeviations standard deviations above 0.
    std::optional<Placed> place(const Known& host, int side, int64_t at) const {
        const std::vector<int64_t> ks = besideBins(host, side, at);
        if (ks.size() < 8) return std::nullopt;
        std::vector<double> y(ks.size()), wt(ks.size());
        for (size_t i = 0; i < ks.size(); ++i) {
            const int64_t k = ks[i];
            y[i] = bins_.p(k) - floor_ * bins_.passed(k) - model(k, &host);
            const double d = deviation(k, floor_, &host) / kDeviations;
            wt[i] = d > 0.0 ? 1.0 / (d * d) : 0.0;
        }
        std::vector<double> alone(2 * ks.size());
        for (size_t i = 0; i < ks.size(); ++i) {
            alone[2 * i] = gp(host, ks[i]);
            alone[2 * i + 1] = std::sqrt(gp(host, ks[i]));
        }
        const std::optional<Fitted> one = leastSquares(alone, 2, y, wt, {});
        if (!one) return std::nullopt;
        const double reach = double(std::abs(ks.back() - ks.front()) + 1);
        Placed best;
        best.misfit = one->misfit;
        auto tryAt = [&](double f) {
            const std::optional<Placed> p = pairAt(host, ks, y, wt, f);
            if (p && p->a2 > 0.0 && p->misfit < best.misfit) best = *p;
        };
        for (double d = 0.25; d <= reach; d += 0.25) tryAt(host.f + side * d);
        if (!(best.a2 > 0.0)) return std::nullopt;
        const double from = best.f;
        for (double d = -0.25; d <= 0.25; d += 1.0 / 32) tryAt(from + d);
        if (!(best.misfit + kPlaced < one->misfit) || !(best.a2 > kDeviations * best.sigma)) return std::nullopt;
        best.gain = one->misfit - best.misfit;
        return best;
    }

    // The pair at f by least squares: bin k holds |a W(k - f_h) + b W(k - f)|^2 beside a host far
    // from DC (unknowns: the two tops and the real and imaginary parts of their common part), and
    // |c 2 W(k) + x (W(k - f) + W(k + f)) + i y (W(k - f) - W(k + f))|^2 beside DC, whose value is
    // real, where each half of the tone beats with DC and with the other (unknowns: the products
    // of c, x and y; the tone's top is x^2 + y^2); and what the held noise lifts the host's bins
    // by. The host alone is fitted the same way.
    std::optional<Placed> pairAt(const Known& host, const std::vector<int64_t>& ks, const std::vector<double>& y,
                                 const std::vector<double>& wt, double f) const {
        const bool dc = host.order == 0;
        // The window's transform over the bins from the first to the last: at k - f, k + f and
        // at the host's k - f_h (or at k, for DC).
        const int64_t first = ks.front(), count = ks.back() - first + 1;
        const size_t span = static_cast<size_t>(count);
        std::vector<std::complex<double>> up(span), down(span), at(span);
        tr_->values(double(first) - f, int32_t(count), up.data());
        tr_->values(double(first) + f, int32_t(count), down.data());
        tr_->values(double(first) - host.f, int32_t(count), at.data());
        const size_t m = dc ? 7 : 5;
        std::vector<double> basis;
        basis.reserve(ks.size() * m);
        for (size_t i = 0; i < ks.size(); ++i) {
            const size_t j = size_t(ks[i] - first);
            const double pass = bins_.passed(ks[i]);
            if (dc) {
                const std::complex<double> atoms[3] = {2.0 * at[j], up[j] + down[j], std::complex<double>(0.0, 1.0) * (up[j] - down[j])};
                for (size_t r = 0; r < 3; ++r)
                    for (size_t c = r; c < 3; ++c) basis.push_back((r == c ? 1.0 : 2.0) * std::real(atoms[r] * std::conj(atoms[c])) * pass);
            } else {
                const std::complex<double> q = at[j] * std::conj(up[j]) * pass;
                for (double v : {gp(host, ks[i]), (std::norm(up[j]) + std::norm(down[j])) * pass, 2.0 * q.real(), -2.0 * q.imag()})
                    basis.push_back(v);
            }
            // The held noise beating with the host: held maxima lift each bin by about the root
            // of what the host leaves there.
            basis.push_back(std::sqrt(gp(host, ks[i])));
        }
        // Beside DC the monomials run c^2, cx, cy, x^2, xy, y^2.
        const std::vector<size_t> tone = dc ? std::vector<size_t>{3, 5} : std::vector<size_t>{1};
        const std::optional<Fitted> fit = leastSquares(basis, m, y, wt, tone);
        if (!fit) return std::nullopt;
        Placed p;
        p.f = f;
        p.bins = ks.size();
        p.host = fit->x[0];
        for (size_t r : tone) p.a2 += fit->x[r];
        p.sigma = std::sqrt(fit->variance);
        p.misfit = fit->misfit;
        return p;
    }

    // A bin of the noise: one above DC's span that no tone has taken and the band filter passes
    // whole, where what the known tones leave (their halves beating together at most) is at most
    // kCleanLeak of the floor.
    bool noiseBin(int64_t k, const SpectrumAnalysis& a) const {
        return k > a.dc.hi && isFree(k) && bins_.passed(k) >= 1.0 && model(k, nullptr) + beat(k) <= kCleanLeak * floor_;
    }
    // The mean power the noise bins hold beyond the known tones' leakage, and how many there are.
    // Held maxima lift a bin by a part of the leakage in it (up to kHeldLift times it, where the
    // noise beats with it; not at all where nothing is held): that part is the slope of what the
    // noise bins hold beyond the leakage against the leakage, and the level where the leakage is
    // none is the noise's. Where there are no noise bins (the noise is then not told: the leakage
    // stands above it in every free bin, and each tone's uncertainty counts what is not known of
    // the leakage), what the free bins with the least of that leakage (a kQuietest part of them)
    // hold beyond it. At least the rounding.
    std::pair<double, int32_t> level(const SpectrumAnalysis& a) const {
        double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
        int32_t n = 0;
        std::vector<std::pair<double, double>> free; // leakage, what is left beyond it
        for (int64_t k = a.dc.hi + 1; k < H_; ++k) {
            if (!isFree(k) || !(bins_.passed(k) >= 1.0)) continue;
            const double x = model(k, nullptr), y = rest(k);
            free.push_back({x + beat(k), y});
            if (!noiseBin(k, a)) continue;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
            ++n;
        }
        if (n > 0) {
            const double mx = sx / n, my = sy / n, vxx = sxx / n - mx * mx;
            const double lift = vxx > 0.0 ? std::clamp((sxy / n - mx * my) / vxx, 0.0, kHeldLift) : 0.0;
            return {std::max(my - lift * mx, bins_.rounding()), n};
        }
        double sum = 0.0;
        const size_t m = std::max<size_t>(free.size() / kQuietest, std::min<size_t>(free.size(), kFewestNoiseBins));
        if (m > 0) std::nth_element(free.begin(), free.begin() + std::ptrdiff_t(m - 1), free.end());
        for (size_t i = 0; i < m; ++i) sum += free[i].second;
        return {std::max(m > 0 ? sum / double(m) : 0.0, bins_.rounding()), 0};
    }

    // The noise: the bins of the noise, less the known tones' leakage there, and the band they
    // stand for.
    void noiseOf(SpectrumAnalysis& a) const {
        std::tie(a.floor, a.noiseBins) = level(a);
        // The most the noise may stand at: no more than the free bins hold, their median over
        // ln 2 (as of the noise alone).
        std::vector<double> free;
        for (int64_t k = a.dc.hi + 1; k < H_; ++k)
            if (isFree(k) && bins_.passed(k) >= 1.0) free.push_back(bins_.p(k));
        a.most = std::max(free.empty() ? floor_ : median(std::move(free)) / std::log(2.0), a.floor);
        // The band above DC's span up to Nyquist (the bin past the last, as the last), each bin
        // as much as the band filter passes of it.
        a.bandBins = 0;
        a.bandShare = 0.0;
        for (int32_t k = a.dc.hi + 1; k <= H_; ++k) {
            const double passed = bins_.passed(std::min(k, H_ - 1));
            a.bandBins += passed >= 1.0 ? 1 : 0;
            a.bandShare += passed;
        }
    }

    // Spurs: peaks of the free bins standing out of the noise (as the band filter passes it),
    // beyond how far the known tones' leakage may lie from its model, and out of the rounding of
    // single precision. A spur's span is its main lobe among the free bins, widened while its
    // skirt falls away above the noise; it is placed where the window's main lobe best fits its
    // bins and fitted with its leakage (the first kMostFitted; further ones count as their spans
    // show them). Spurs stay in the noise, but not in the background that the tones stand on.
    void spursOf(SpectrumAnalysis& a) {
        const double least = kRoundingPeak * tones_[0].a2;
        // Where no bin tells the noise, a spur stands above the most it may be.
        const double fl = a.noiseBins > 0 ? a.floor : std::max(a.floor, a.most);
        auto over = [&](int64_t k) { return rest(k) - fl * bins_.passed(k); };
        auto stands = [&](int64_t k) {
            const double n = std::max(fl * bins_.passed(k), bins_.rounding());
            return over(k) > std::max(kSpanSpur * n + slack(k, fl), least);
        };
        const Lobe lobe(w_);
        size_t fitted = 0, found = 0;
        for (int32_t k = a.dc.hi + 1; k < H_ && found < kMostSpurs; ++k) {
            if (!isFree(k) || !(bins_.passed(k) > 0.0) || !stands(k)) continue;
            if (rest(k) < rest(k - 1) || rest(k) < rest(k + 1)) continue;
            Span s{k, k};
            for (int dir : {-1, +1}) {
                for (int32_t j = k + dir; std::abs(j - k) <= L_ && j > a.dc.hi && j < H_ && isFree(j); j += dir)
                    (dir < 0 ? s.lo : s.hi) = j;
                for (;;) {
                    const int32_t edge = dir < 0 ? s.lo : s.hi, next = edge + dir;
                    if (next <= a.dc.hi || next >= H_ || !isFree(next)) break;
                    if (!(over(next) > kBinFactor * fl * bins_.passed(next)) || rest(next) > rest(edge)) break;
                    (dir < 0 ? s.lo : s.hi) = next;
                }
            }
            Known c;
            c.owner = kSpur + int(tones_.size());
            c.order = kSpurOrder;
            c.span = s;
            const std::optional<Found> at = lobe.fit(over, [&](int64_t j) { return variance(j, fl); }, k);
            c.f = at ? at->f : double(k);
            bins_.take(s, c.owner);
            Known& added = tones_.emplace_back(c);
            ++found;
            if (fitted++ < kMostFitted) {
                shape(added, L_ + kWidestLobe);
                fit(added, fl);
                reshape(added);
            }
            k = s.hi;
        }
    }

    // What the tones stand on: the noise bins left beside the spurs, less the tones' leakage.
    void backgroundOf(SpectrumAnalysis& a) {
        std::tie(a.background, quietBins_) = level(a);
        bg_ = a.background;
    }

    // A spur placed beside a known tone stands where no frequency is known, and the two beat
    // together where both are: what is not known of its leakage is what its fit leaves in its
    // own bins (which a tone beside it would fill). Where that is more than the noise leaves
    // there by a kClear part of the spur, the two are not told apart: the lobe holds more than
    // the spur and the tone, or not where they were found. Beside a harmonic larger than the
    // spur, what the lobe holds beyond the two is judged as what any harmonic's lobe holds
    // beyond it: what the fit leaves over the noise, taken over the spur's share of its leakage.
    void besideErrors(SpectrumAnalysis& a) {
        for (Known& c : tones_) {
            if (!c.beside() || !c.inModel() || c.placed) continue;
            double left = 0.0, fitted = 0.0, noise = 0.0, share = 0.0;
            for (int64_t k = c.span.lo; k <= c.span.hi; ++k)
                if (bins_.owner(k) == c.owner) {
                    left += std::abs(bins_.p(k) - bg_ * bins_.passed(k) - model(k, nullptr));
                    fitted += c.a2 * gp(c, k);
                    share += gp(c, k);
                    noise += std::sqrt(variance(k, bg_));
                }
            setError(c, fitted > 0.0 ? left / fitted : kModelError);
            if (!(fitted > 0.0 && left - noise > kClear * fitted)) continue;
            const double unexplained = (left - noise) / share * c.total;
            if (c.host == kFundamental) a.unresolved = std::max(a.unresolved, unexplained);
            else if (c.host == kDC) a.nearDC = std::max(a.nearDC, unexplained);
            else if (c.a2 * c.total >= hostOf(c).a2 * hostOf(c).total) a.besideHarmonic = true;
            else a.offHarmonic = std::max(a.offHarmonic, unexplained);
        }
    }
    // The known tone that spur c was placed beside.
    const Known& hostOf(const Known& c) const {
        for (const Known& t : tones_)
            if (t.owner == c.host) return t;
        return c;
    }

    // What the main lobe of t holds beyond the tones found there (bin-power units): the least
    // power of a tone whose leakage and beating with t leave, over the bins of the lobe that t
    // owns (but those by a hidden harmonic), what they hold beyond how far they may lie from what
    // is expected.
    double unexplained(const Known& t) const {
        const int32_t c = int32_t(std::nearbyint(t.f));
        double excess = 0.0, roots = 0.0;
        int32_t n = 0;
        for (int64_t k = std::max(c - L_, 0); k <= std::min(c + L_, H_ - 1); ++k) {
            if (bins_.owner(k) != t.owner || byHidden(k)) continue;
            const double e = bins_.p(k) - bg_ * bins_.passed(k) - model(k, nullptr);
            excess += std::max(std::abs(e) - deviation(k, bg_, &t), 0.0);
            roots += std::sqrt(std::max(t.a2 * gp(t, k), 0.0));
            ++n;
        }
        if (!(excess > 0.0) || n == 0) return 0.0;
        // The least top a of a tone leaving that: a n + 2 sqrt(a) roots = excess.
        const double r = (-roots + std::sqrt(roots * roots + double(n) * excess)) / double(n);
        return r * r * enbw_;
    }
    // A harmonic hiding in the host's span: what the host's bins and the harmonic's in and next
    // to the harmonic's main lobe hold beside the host is a tone at the harmonic's place, or
    // a tone surely away from it (a spur) that explains them kForeign times better where one at
    // the place leaves them far from explained. Each beats with the host.
    bool besideHidden(const Known& host, const Known& h) const {
        std::vector<int64_t> ks;
        for (int64_t k = int64_t(std::floor(h.f)) - L_ - 1; k <= int64_t(std::ceil(h.f)) + L_ + 1; ++k)
            if (k >= 0 && k < H_ && (bins_.owner(k) == host.owner || bins_.owner(k) == h.owner) && bins_.passed(k) > 0.0)
                ks.push_back(k);
        if (ks.size() < 8) return false;
        std::vector<double> y(ks.size()), wt(ks.size());
        for (size_t i = 0; i < ks.size(); ++i) {
            const double own = h.inModel() ? h.a2 * gp(h, ks[i]) : 0.0;
            y[i] = bins_.p(ks[i]) - bg_ * bins_.passed(ks[i]) - std::max(model(ks[i], &host) - own, 0.0);
            const double d = deviation(ks[i], bg_, &host) / kDeviations;
            wt[i] = d > 0.0 ? 1.0 / (d * d) : 0.0;
        }
        const std::optional<Placed> at = pairAt(host, ks, y, wt, h.f);
        if (!at || !(at->misfit > kPlacedMisfit * double(at->bins))) return false;
        std::optional<Placed> best;
        for (double d = -L_; d <= L_; d += 0.25) {
            const double f = h.f + d;
            if (std::abs(d) <= kOffPlace || f <= 0.0 || std::abs(f - host.f) < 0.5) continue;
            const std::optional<Placed> p = pairAt(host, ks, y, wt, f);
            if (p && p->a2 > kDeviations * p->sigma && (!best || p->misfit < best->misfit)) best = p;
        }
        return best && kForeign * best->misfit < at->misfit;
    }

    // The main lobes of the fundamental, of DC and of each harmonic that stands out of the noise:
    // what they hold beyond their tones. What no fit tells of a hidden harmonic stands in and next
    // to its main lobe: the fundamental's and DC's are judged beyond those bins (and what stands
    // there by the harmonic's place), a harmonic's near which another hides not at all.
    void lobeChecks(SpectrumAnalysis& a) const {
        if (!tr_->known()) return;
        for (size_t i = 1; i < size_t(kLastHarmonic); ++i) {
            const Known& h = tones_[i];
            const int32_t c = int32_t(std::nearbyint(h.f));
            const Known& host = shared(Span{c - L_, c + L_}, dcLobe_) > 1 ? tones_[kLastHarmonic] : tones_[0];
            if (h.hidden && !h.away && host.modelled() && besideHidden(host, h)) a.besideHarmonic = true;
        }
        a.unresolved = std::max(a.unresolved, unexplained(tones_[0]));
        a.nearDC = std::max(a.nearDC, unexplained(tones_[kLastHarmonic]));
        for (size_t i = 1; i < size_t(kLastHarmonic); ++i) {
            const Known& t = tones_[i];
            if (t.counts() && !t.hidden && t.inModel() && t.a2 > kSpanSpur * bg_ && !nearHidden(t.f))
                a.offHarmonic = std::max(a.offHarmonic, unexplained(t));
        }
    }

    // A spur of the noise beats with the known tones' leakage in its bins: as two tones do, by up
    // to twice the root of their powers times how much their transforms hold in common there
    // (two tones whose leakages alternate across the bins mostly cancel). Where the most it might
    // beat by (twice the root of what its bins hold times what the tones leave there) is less
    // than a kQuietBeat part of it and the noise together, nothing is looked for.
    double beatOfSpur(const Known& s, double sum, double noise) const {
        if (!(sum > 0.0) || !tr_->known() || !s.inModel()) return 0.0;
        std::vector<const Known*> near;
        for (const Known& t : tones_) {
            if (&t == &s || !t.counts() || !t.inModel()) continue;
            double left = 0.0;
            for (int64_t k = s.span.lo; k <= s.span.hi; ++k)
                if (bins_.owner(k) == s.owner) left += t.a2 * gp(t, k);
            if (2.0 * std::sqrt(sum * left) > kQuietBeat * (sum + noise)) near.push_back(&t);
        }
        double beating = 0.0;
        const size_t count = size_t(s.span.bins());
        std::vector<std::complex<double>> mine(count), its(count);
        tr_->values(double(s.span.lo) - s.f, int32_t(count), mine.data());
        for (const Known* t : near) {
            tr_->values(double(s.span.lo) - t->f, int32_t(count), its.data());
            std::complex<double> common = 0.0;
            for (int64_t k = s.span.lo; k <= s.span.hi; ++k)
                if (bins_.owner(k) == s.owner) common += mine[size_t(k - s.span.lo)] * std::conj(its[size_t(k - s.span.lo)]) * bins_.passed(k);
            beating += 2.0 * std::sqrt(s.a2 * t->a2) * std::abs(common);
        }
        return beating;
    }

    // The power of tone t from the bins it owns (as the band filter passes it), with its standard
    // deviation: the noise's own spread there, the noise beating with the tone, the uncertainty
    // of the floor, and what is not known of the tones' leakage: the beating of the two halves of
    // each tone (at f and at -f, which meet near DC and Nyquist), a small part of the others'
    // leakage for the model, and the beating of a spur placed beside it. With it, what its bins
    // hold of it.
    std::pair<Tone, double> toneOf(const Known& t) const {
        Tone out;
        out.span = t.span;
        double sum = 0.0, gs = 0.0, var = 0.0, unknown = 0.0;
        int32_t n = 0;
        for (int64_t k = t.span.lo; k <= t.span.hi; ++k) {
            if (bins_.owner(k) != t.owner) continue;
            const double sk = model(k, &t), own = bins_.p(k) - bg_ * bins_.passed(k) - sk;
            const double noise = std::max(bg_ * bins_.passed(k), bins_.rounding());
            sum += own;
            gs += gp(t, k);
            var += (noise * noise + 2.0 * std::max(own, 0.0) * noise) * w_.spread;
            unknown += beat(k) + modelError(k, &t);
            ++n;
        }
        if (quietBins_ > 0) var += double(n) * bg_ * double(n) * bg_ * w_.spread / quietBins_;
        for (const Known& c : tones_)
            if (c.host == t.owner && c.inModel())
                for (int64_t k = t.span.lo; k <= t.span.hi; ++k) {
                    if (bins_.owner(k) != t.owner) continue;
                    const double left = std::abs(bins_.p(k) - bg_ * bins_.passed(k) - model(k, nullptr));
                    unknown += std::min(2.0 * std::sqrt(t.a2 * gp(t, k) * c.a2 * gp(c, k)), left + std::sqrt(variance(k, bg_)));
                }
        const double scale = t.modelled() && gs > 0.0 ? t.total / gs : 1.0;
        out.power = std::max(0.0, sum * scale);
        out.model = unknown * scale;
        out.sigma = std::sqrt(var + unknown * unknown) * scale;
        return {out, sum};
    }

    // The powers of the fundamental, the spurs and the harmonics; the fundamental is a tone when
    // what its bins hold of it stands kToneMargin times above the noise in them.
    void powers(SpectrumAnalysis& a) const {
        const Known& fund = tones_[0];
        const auto [fundamentalTone, held] = toneOf(fund);
        a.fundamentalPower = fundamentalTone.power;
        double noise = 0.0;
        for (int64_t k = fund.span.lo; k <= fund.span.hi; ++k)
            if (bins_.owner(k) == kFundamental) noise += bg_ * bins_.passed(k);
        a.tone = held >= kToneMargin * noise;
        for (size_t i = 1; i < tones_.size(); ++i) {
            const Known& t = tones_[i];
            if (!t.counts() || t.order == 0 || t.hidden) continue;
            Tone tone = toneOf(t).first;
            if (t.placed) {
                tone.power = t.a2 * t.total;
                tone.sigma = tone.model = t.placedSigma * t.total;
            }
            if (t.isSpur() && !t.beside()) tone.beating = beatOfSpur(t, tone.power, a.background * a.bandShare);
            (t.isSpur() ? a.spurs : a.harmonics).push_back(tone);
        }
    }

    Bins bins_;
    std::deque<Known> tones_;
    const WindowShape& w_;
    std::shared_ptr<const WindowTransform> tr_;
    std::vector<Leakage>* made_; // the leakages made so far
    int64_t spurReach_ = 0;      // the bins the spurs' leakage is followed over
    double floor_;
    int32_t H_, L_;
    double enbw_;
    Span dcLobe_;
    int32_t quietBins_ = 0;
    double bg_ = 0.0;
    // What the known tones leave in each bin, summed over them: their leakage, the most their
    // halves beating together may move it, and what is not known of it.
    std::vector<double> model_, beats_, errors_;
};

// Enough noise bins are left, clear of the tones' leakage, to tell the noise of the whole band, and
// it stands clear of the rounding; or what the band's noise might be matters little beside what
// the spurs and the whitened band hold.
// `seen`: what the whitened band and the spurs add to it, seen whole.
bool noiseKnown(const SpectrumAnalysis& a, double seen) {
    const bool told = a.noiseBins >= std::max(kFewestNoiseBins, a.bandBins / kNoiseShare) && a.floor > kRoundingMargin * a.rounding;
    // Otherwise the whitened band tells its own noise, and what the other bins hold of it must be
    // small beside it; or the most the background may add moves what is seen by at most half
    // a dB.
    const bool white = a.noiseBins + a.whitenedBins >= kFewestNoiseBins && a.background * a.bandShare <= kClear * a.whitened;
    return told || white || std::max(a.most, a.background) * a.bandShare <= kHalfDb * seen;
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
    SpectrumAnalysis a = SpanPasses(b, tones, window, first, made).run(peakBin, f0);
    if (a.noiseBins > 0) a = SpanPasses(b, tones, window, a.background, made).run(peakBin, f0);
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
        p.spurs.push_back({t.power / enbw, t.sigma / enbw});
        spurs += t.power;
        unknown += t.model;
        spursUnknown += t.model;
        beating += t.beating;
        largest = std::max(largest, t.power / enbw);
    }
    p.noise = (a.background * a.bandShare + a.whitened + spurs) / enbw;
    for (const Tone& h : a.harmonics) {
        p.harmonics.push_back({h.power / enbw, h.sigma / enbw});
        p.harmonicSum += h.power / enbw;
        unknown += h.model;
        largest = std::max(largest, h.power / enbw);
    }
    // What the main lobes hold beyond their tones: beside the fundamental, all six where it might
    // move what SNR divides by half a dB, SFDR where it might be the largest; beside DC, the noise
    // readouts and SFDR likewise; beside a harmonic, SNR, THD and SFDR. (Where the noise is not
    // known, the noise readouts are not told anyway.)
    const bool known = noiseKnown(a, a.whitened + spurs);
    const double unresolved = a.unresolved / enbw, nearDC = a.nearDC / enbw, off = a.offHarmonic / enbw;
    if (known && unresolved > kHalfDb * p.noise) p.denyAll(NotTold::Unresolved);
    if (unresolved > largest) p.deny({Measure::SFDR}, NotTold::Unresolved);
    if (a.hidden) p.deny(kDistortion, NotTold::HarmonicHidden);
    if (a.besideHarmonic || (known && off > kHalfDb * p.noise) || off > kClear * p.harmonicSum || off > largest)
        p.deny({Measure::SNR, Measure::THD, Measure::SFDR}, NotTold::HarmonicOrSpur);
    if (nearDC > largest) p.deny({Measure::SFDR}, NotTold::SfdrUnknown);
    if ((known && nearDC > kHalfDb * p.noise) || !known) p.deny(kNoise, NotTold::NoiseUntold);
    // The spurs' beating with the tones' leakage, or what is not known of them, might move what
    // SNR divides by more than half a dB.
    if (beating / enbw > kHalfDb * p.noise || spursUnknown / enbw > kHalfDb * p.noise) p.deny({Measure::SNR}, NotTold::NoiseUntold);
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
