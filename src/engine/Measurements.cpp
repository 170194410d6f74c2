// The spectrum measurements and their readout texts.
#include "engine/Measurements.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>

#include "core/NumText.h"
#include "core/WindowFunctions.h"
#include "engine/Engine.h"
#include "platform/EoFFT.h"

namespace tq {

namespace {

// A result that is not a finite number cannot be shown.
std::optional<double> finite(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// 10*log10 of a power ratio; a ratio of 0 has no level.
std::optional<double> dB(double ratio) {
    if (!(ratio > 0.0)) return std::nullopt;
    return finite(10.0 * std::log10(ratio));
}

// THD and THD+N from a power ratio: dB, or percent of the amplitude.
std::optional<double> ratioIn(double powerRatio, int16_t thdDb) {
    if (thdDb == 1) return dB(powerRatio);
    if (thdDb == 0 && powerRatio >= 0.0) return finite(100.0 * std::sqrt(powerRatio));
    return std::nullopt;
}

// A span widens by a bin whose power stands this many times above the floor. The fundamental's
// also widens while the mean of the next kLookAhead bins stands kSkirtFactor times above it:
// its skirt fades slowly when it lies between bins (what is left of it beyond the span is
// taken off the noise, from the window's transform).
constexpr double kBinFactor = 8.0;
constexpr double kSkirtFactor = 3.0;
constexpr int32_t kLookAhead = 4;
// A tone's power is shown when its standard deviation is at most this part of it (about a
// quarter of a dB).
constexpr double kClear = 0.05;
// The noise is not told when the fundamental's leakage makes more than this part of the power
// of the noise bins, or when the two halves of that leakage beating together might move the
// floor by more than kMostBeat of it.
constexpr double kMostLeakage = 0.5;
constexpr double kMostBeat = 0.1;
// Bins either side of a harmonic in the fundamental's skirt that tell the skirt's level there.
constexpr int32_t kBesideBins = 2;
// Peaks of the noise this many times above the floor are looked at as spurs.
constexpr double kSpurFactor = 4.0;

// The transform of the window at d bins: sum of w(i) e^(-2 pi i d i / N).
std::complex<double> transformAt(const std::vector<double>& w, double d) {
    const double N = double(w.size());
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * d / N);
    std::complex<double> z = 1.0, sum = 0.0;
    for (double v : w) {
        sum += v * z;
        z *= step;
    }
    return sum;
}

// The power of each bin, and which tone (if any) a bin belongs to.
class Bins {
public:
    Bins(const std::vector<float>& mag, int32_t holdBins) : n_(std::max(holdBins, 0)) {
        p_.assign(size_t(n_), 0.0);
        const int32_t filled = int32_t(std::min<int64_t>(n_, int64_t(mag.size())));
        for (int32_t k = 0; k < filled; ++k) p_[size_t(k)] = double(mag[size_t(k)]) * double(mag[size_t(k)]);
        owner_.assign(size_t(n_), kFree);
    }
    int32_t count() const { return n_; }
    double p(int64_t k) const { return k >= 0 && k < n_ ? p_[size_t(k)] : 0.0; }
    static constexpr int kFree = -1;
    int owner(int64_t k) const { return k >= 0 && k < n_ ? owner_[size_t(k)] : -2; }
    void take(const Span& s, int who) {
        for (int64_t k = std::max(s.lo, 0); k <= std::min(s.hi, n_ - 1); ++k) owner_[size_t(k)] = who;
    }
    // Sums f(k) over the bins lo .. hi that belong to `who`, and counts them.
    template <class F>
    std::pair<double, int32_t> over(int who, int64_t lo, int64_t hi, F&& f) const {
        double t = 0.0;
        int32_t c = 0;
        for (int64_t k = std::max<int64_t>(lo, 0); k <= std::min<int64_t>(hi, n_ - 1); ++k)
            if (owner_[size_t(k)] == who) {
                t += f(k);
                ++c;
            }
        return {t, c};
    }

private:
    int32_t n_;
    std::vector<double> p_;
    std::vector<int> owner_;
};

// Widens s one bin at a time towards `dir` (-1 down, +1 up) while the next bin stands clearly
// above the floor, or (with `ahead`) while the next few bins do on the whole, within lo .. hi
// and over bins that `open` lets it take. A run of bins that `across` names (the main lobes of
// other tones) is taken only when the skirt goes on beyond it.
template <class Open, class Across>
void widen(Span& s, int dir, int32_t lo, int32_t hi, const Bins& b, double floor, bool ahead, Open&& open,
           Across&& across) {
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
        if (dir < 0) s.lo = int32_t(next);
        else s.hi = int32_t(next);
    }
}
template <class Open>
void widen(Span& s, int dir, int32_t lo, int32_t hi, const Bins& b, double floor, Open&& open) {
    widen(s, dir, lo, hi, b, floor, false, open, [](int64_t) { return false; });
}

// The power of a tone over its span above the noise floor (a mean power per bin told from
// floorBins bins) and above the skirt of a louder tone it stands in (skirt(k) more in bin k),
// with its standard deviation: the noise's own spread in the span, the noise beating with the
// tone, the uncertainty of the floor, and all of the skirt. A skirt hardly beats with the tone,
// as its bins alternate in sign across the tone's main lobe.
template <class Skirt>
Tone toneOver(const Span& s, const Bins& b, double floor, int32_t floorBins, Skirt&& skirt, const WindowShape& w) {
    Tone t;
    t.span = s;
    double sum = 0.0, skirts = 0.0, var = 0.0;
    for (int64_t k = s.lo; k <= s.hi; ++k) {
        const double p = b.p(k), sk = skirt(k);
        sum += p;
        skirts += sk;
        var += floor * floor + 2.0 * std::max(p - floor - sk, 0.0) * floor;
    }
    const double noise = s.bins() * floor;
    t.power = std::max(0.0, sum - noise - skirts);
    var *= w.spread;
    if (floorBins > 0) var += noise * noise * w.spread / floorBins;
    var += skirts * skirts;
    t.sigma = std::sqrt(var);
    return t;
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
double fundamentalFrequency(const Bins& b, int32_t P, const WindowShape& w) {
    const double pp = b.p(P);
    if (!w.weights || !(pp > 0.0)) {
        double t = 0.0, m = 0.0;
        for (int32_t k = P - w.lobe; k <= P + w.lobe; ++k) {
            t += b.p(k);
            m += double(k) * b.p(k);
        }
        return t > 0.0 ? m / t : double(P);
    }
    const int side = b.p(P + 1) >= b.p(P - 1) ? 1 : -1;
    const double ratio = std::min(b.p(P + side) / pp, 1.0);
    auto ratioAt = [&](double t) { return std::norm(transformAt(*w.weights, 1.0 - t)) / std::norm(transformAt(*w.weights, t)); };
    double lo = 0.0, hi = 0.5;
    if (!(ratio > ratioAt(lo))) return double(P);
    for (int i = 0; i < 20; ++i) {   // to a millionth of a bin
        const double mid = (lo + hi) / 2;
        (ratioAt(mid) < ratio ? lo : hi) = mid;
    }
    return double(P) + side * (lo + hi) / 2;
}

// The fundamental's leakage: for every bin k below H the power a tone of amplitude 1 at f0
// leaves there through the window, in the units of the bin powers, as the sum of the powers of
// its two halves (at f0 and at -f0), and the most by which the two halves beating together can
// move it. Empty when the window's weights are not those of the spectrum's transform length.
struct Leakage {
    std::vector<double> power, beat;
};
Leakage leakageOf(const WindowShape& w, double f0, int32_t H) {
    if (!w.weights || w.n < 2 || std::abs(int64_t(w.n) - 2 * int64_t(H)) > 1 || !(w.sum != 0.0)) return {};
    const int32_t N = w.n;
    const int64_t P = int64_t(std::floor(f0));
    const double delta = f0 - double(P);
    // Bin j of the transform of w(i) e^(2 pi i delta i / N) is the window's transform at j - delta.
    std::vector<float> re(static_cast<size_t>(N), 0.0f), im(static_cast<size_t>(N), 0.0f);
    const std::complex<double> step = std::polar(1.0, 2.0 * M_PI * delta / N);
    std::complex<double> z = 1.0;
    for (int32_t i = 0; i < N; ++i) {
        const std::complex<double> v = (*w.weights)[size_t(i)] * z;
        re[size_t(i)] = float(v.real());
        im[size_t(i)] = float(v.imag());
        z *= step;
    }
    const int32_t h = platform::EoFFTInit(N, platform::kFFTForward);
    if (h == 0) return {};
    platform::EoFFT(h, re.data(), im.data());
    platform::EoFFTClose(h);
    // The forward transform divides by N; a sine of amplitude 1 reads (sum w)^2 at its peak.
    const double scale = double(N) * double(N) / (w.sum * w.sum);
    auto at = [&](int64_t j) {
        const size_t m = size_t(((j % N) + N) % N);
        return (double(re[m]) * re[m] + double(im[m]) * im[m]) * scale;
    };
    Leakage g;
    g.power.resize(size_t(H));
    g.beat.resize(size_t(H));
    for (int64_t k = 0; k < H; ++k) {
        const double up = at(k - P), down = at(-k - P);
        g.power[size_t(k)] = up + down;
        g.beat[size_t(k)] = 2.0 * std::sqrt(up * down);
    }
    return g;
}

// Owners of the bins: DC, the fundamental, harmonic m (m), spurs.
constexpr int kDC = 0;
constexpr int kFundamental = 1;
constexpr int kSpur = 100;

// The spans and powers for one estimate of the floor.
SpectrumAnalysis analyse(const Bins& b, int32_t P, double f0, const Leakage& leakShape, const WindowShape& w,
                         double floor) {
    SpectrumAnalysis a;
    const int32_t H = b.count();
    const int32_t L = std::max(w.lobe, 1);
    // The fundamental's main lobe lies above DC's and below the last bin.
    if (P - L < L || P + L > H - 1) return a;
    a.usable = true;
    a.f0 = f0;

    // The main lobes of harmonics 2 .. 7 that lie in the spectrum.
    std::vector<Span> lobes;
    for (int m = 2; m <= 7; ++m) {
        const double c = std::nearbyint(double(m) * f0);
        if (!(c + L <= double(H - 1))) break;
        lobes.push_back({int32_t(c) - L, int32_t(c) + L});
    }
    auto inLobe = [&](int64_t k) {
        return std::any_of(lobes.begin(), lobes.end(), [&](const Span& l) { return l.has(k); });
    };

    // The fundamental's span widens over its skirt, across the harmonics standing in it, down to
    // DC's main lobe; DC's span then widens up to the fundamental's.
    Bins bins = b;
    a.fundamental = {P - L, P + L};
    const int32_t dcLobeEnd = std::min(L, P - L - 1);
    auto any = [](int64_t) { return true; };
    widen(a.fundamental, -1, dcLobeEnd + 1, H - 1, bins, floor, true, any, inLobe);
    widen(a.fundamental, +1, 0, H - 1, bins, floor, true, any, inLobe);
    a.dc = {0, dcLobeEnd};
    widen(a.dc, +1, 0, a.fundamental.lo - 1, bins, floor, any);
    bins.take(a.dc, kDC);
    bins.take(a.fundamental, kFundamental);

    // A harmonic in the fundamental's skirt is taken over its main lobe; one outside widens
    // over its own skirt. A harmonic whose main lobe only touches the fundamental's (the second
    // one of a fundamental at twice the lobe's half-width) gives up the bin they share.
    std::vector<bool> inSkirt;
    for (Span& l : lobes) {
        if (l.lo == a.fundamental.hi && a.fundamental.hi == P + L) ++l.lo;
        inSkirt.push_back(l.lo <= a.fundamental.hi && l.hi >= a.fundamental.lo);
    }
    for (size_t i = 0; i < lobes.size(); ++i) bins.take(lobes[i], int(i) + 2);
    auto isFree = [&](int64_t k) { return bins.owner(k) == Bins::kFree; };
    for (size_t i = 0; i < lobes.size(); ++i) {
        if (inSkirt[i]) continue;
        widen(lobes[i], -1, 0, H - 1, bins, floor, isFree);
        widen(lobes[i], +1, 0, H - 1, bins, floor, isFree);
        bins.take(lobes[i], int(i) + 2);
    }

    // The fundamental's leakage beyond its span, from its power and the window's transform.
    auto power = [&](int64_t k) { return bins.p(k); };
    const auto [fundamentalSum, fundamentalBins] = bins.over(kFundamental, a.fundamental.lo, a.fundamental.hi, power);
    const double amplitude2 = std::max(0.0, fundamentalSum - fundamentalBins * floor) / std::max(w.enbw, 1e-9);
    auto leak = [&](int64_t k) {
        return k >= 0 && size_t(k) < leakShape.power.size() ? amplitude2 * leakShape.power[size_t(k)] : 0.0;
    };
    auto beat = [&](int64_t k) {
        return k >= 0 && size_t(k) < leakShape.beat.size() ? amplitude2 * leakShape.beat[size_t(k)] : 0.0;
    };

    // The noise: every bin above DC's span that no tone has taken, less the leakage there.
    const auto [noiseSum, noiseBins] = bins.over(Bins::kFree, a.dc.hi + 1, H - 1, power);
    const double leaked = bins.over(Bins::kFree, a.dc.hi + 1, H - 1, leak).first;
    const double beating = bins.over(Bins::kFree, a.dc.hi + 1, H - 1, beat).first;
    a.noiseBins = noiseBins;
    a.bandBins = H - a.dc.hi;
    a.floor = noiseBins > 0 ? std::max(0.0, noiseSum - leaked) / noiseBins : 0.0;
    a.leakage = noiseSum > 0.0 ? std::min(leaked / noiseSum, 1.0) : 0.0;
    a.leakageBeat = noiseSum > leaked ? beating / (noiseSum - leaked) : (beating > 0.0 ? 1.0 : 0.0);

    // Spurs: peaks of the noise standing out of it and out of the leakage. They stay in the
    // noise, but not in the background that the tones stand on.
    std::vector<Span> spurs;
    for (int32_t k = a.dc.hi + 1; k < H; ++k) {
        if (!isFree(k) || !(bins.p(k) - leak(k) > kSpurFactor * a.floor)) continue;
        if (bins.p(k) < bins.p(k - 1) || bins.p(k) < bins.p(k + 1)) continue;
        Span s{std::max(k - L, a.dc.hi + 1), std::min(k + L, H - 1)};
        for (int64_t j = k - 1; j >= s.lo; --j)
            if (!isFree(j)) {
                s.lo = int32_t(j) + 1;
                break;
            }
        for (int64_t j = k + 1; j <= s.hi; ++j)
            if (!isFree(j)) {
                s.hi = int32_t(j) - 1;
                break;
            }
        widen(s, -1, a.dc.hi + 1, H - 1, bins, a.floor, isFree);
        widen(s, +1, a.dc.hi + 1, H - 1, bins, a.floor, isFree);
        bins.take(s, kSpur);
        spurs.push_back(s);
        k = s.hi;
    }
    const auto [quietSum, quietBins] = bins.over(Bins::kFree, a.dc.hi + 1, H - 1, power);
    const double quietLeak = bins.over(Bins::kFree, a.dc.hi + 1, H - 1, leak).first;
    a.background = quietBins > 0 ? std::max(0.0, quietSum - quietLeak) / quietBins : a.floor;
    const double bg = a.background;

    // The fundamental over its span, less the main lobes of the harmonics in its skirt.
    a.fundamentalPower = std::max(0.0, fundamentalSum - fundamentalBins * bg);
    for (const Span& s : spurs) a.spurs.push_back(toneOver(s, bins, bg, quietBins, leak, w));

    for (size_t i = 0; i < lobes.size(); ++i) {
        const Span& s = lobes[i];
        if (!inSkirt[i]) {
            a.harmonics.push_back(toneOver(s, bins, bg, quietBins, leak, w));
            continue;
        }
        // In the fundamental's skirt the skirt's level falls across the lobe from one side to
        // the other: it is taken from the bins on either side that are the fundamental's
        // (outside its main lobe) or the noise's, and followed geometrically between them.
        auto beside = [&](int64_t from, int64_t to) {
            double t = 0.0;
            int32_t c = 0;
            for (int64_t k = from; k <= to; ++k) {
                if (bins.owner(k) != kFundamental && !isFree(k)) continue;
                if (k >= P - L && k <= P + L) continue;
                t += bins.p(k);
                ++c;
            }
            return std::pair<double, int32_t>{c > 0 ? t / c : 0.0, c};
        };
        auto [below, nBelow] = beside(int64_t(s.lo) - kBesideBins, int64_t(s.lo) - 1);
        auto [above, nAbove] = beside(int64_t(s.hi) + 1, int64_t(s.hi) + kBesideBins);
        if (nBelow == 0) below = above;
        if (nAbove == 0) above = below;
        const double from = double(s.lo) - (kBesideBins + 1) / 2.0, to = double(s.hi) + (kBesideBins + 1) / 2.0;
        auto skirt = [&, below = below, above = above](int64_t k) {
            if (!(below > 0.0) || !(above > 0.0)) return 0.0;
            const double f = (double(k) - from) / (to - from);
            return std::max(std::pow(below, 1.0 - f) * std::pow(above, f) - bg, 0.0);
        };
        Tone tone = toneOver(s, bins, bg, quietBins, skirt, w);
        if (nBelow + nAbove == 0) tone.sigma = std::max(tone.sigma, tone.power); // nothing tells the skirt
        a.harmonics.push_back(tone);
    }
    return a;
}

// Enough noise bins are left, clear enough of the fundamental's leakage, to tell the noise of
// the whole band.
bool noiseKnown(const SpectrumAnalysis& a) {
    return a.floor > 0.0 && a.noiseBins >= std::max(16, a.bandBins / 4) && a.leakage <= kMostLeakage &&
           a.leakageBeat <= kMostBeat;
}

} // namespace

bool Tone::clear() const { return power > 0.0 && sigma <= kClear * power; }

WindowShape ShapeOfWindow(WindowFunction window, int32_t N) {
    static WindowShape last;
    const WindowRow& row = windowOrUniform(window);
    if (last.weights && last.window == row.window && last.n == N) return last;
    WindowShape s;
    s.window = row.window;
    s.n = N;
    s.lobe = row.lobe;
    if (N < 2) return s;
    auto w = std::make_shared<std::vector<double>>(size_t(N));
    std::vector<double> w2(static_cast<size_t>(N));
    double sum = 0.0, sum2 = 0.0;
    for (int32_t i = 0; i < N; ++i) {
        // Sample i stands at position i + 1 of the buffer the window weighs.
        const double v = double(WindowWeight(row.window, N, i + 1, 1));
        (*w)[size_t(i)] = v;
        w2[size_t(i)] = v * v;
        sum += v;
        sum2 += v * v;
    }
    if (!(sum != 0.0) || !(sum2 > 0.0)) return s;
    s.weights = std::move(w);
    s.sum = sum;
    s.enbw = double(N) * sum2 / (sum * sum);
    // The noise powers of bins j apart go together as |sum w^2 e^(-2 pi i j n / N)|^2.
    double spread = 1.0;
    for (int32_t j = 1; j <= 2 * s.lobe + 2 && j < N; ++j) spread += 2.0 * std::norm(transformAt(w2, j) / sum2);
    s.spread = spread;
    last = s;
    return s;
}

SpectrumAnalysis AnalyseSpectrum(const std::vector<float>& mag, int32_t holdBins, int32_t peakBin,
                                 const WindowShape& window) {
    const Bins b(mag, holdBins);
    const int32_t H = b.count();
    const int32_t L = std::max(window.lobe, 1);
    if (peakBin - L < L || peakBin + L > H - 1) return {};
    const double f0 = fundamentalFrequency(b, peakBin, window);
    const Leakage leakShape = leakageOf(window, f0, H);
    // A first floor from the median bin: noise powers spread as an exponential distribution,
    // whose median is ln 2 times its mean. Then once more with the mean of the noise bins.
    std::vector<double> p;
    for (int32_t k = 1; k < H; ++k) p.push_back(b.p(k));
    const double first = median(std::move(p)) / std::log(2.0);
    SpectrumAnalysis a = analyse(b, peakBin, f0, leakShape, window, first);
    if (a.background > 0.0) a = analyse(b, peakBin, f0, leakShape, window, a.background);
    return a;
}

MeasureValues Measures(const SpectrumAnalysis& a, const WindowShape& window, int16_t thdDb) {
    MeasureValues v;
    if (!a.usable || !(a.fundamentalPower > 0.0)) return v;
    const double enbw = window.enbw > 0.0 ? window.enbw : 1.0;
    const double Ps = a.fundamentalPower / enbw;
    // The noise: the background taken over the whole band, and the spurs, which are seen whole.
    const bool noise = noiseKnown(a);
    double spurs = 0.0;
    for (const Tone& t : a.spurs) spurs += t.power;
    const double Pn = (a.background * a.bandBins + spurs) / enbw;

    double sh = 0.0, var = 0.0;
    for (const Tone& h : a.harmonics) {
        sh += h.power;
        var += h.sigma * h.sigma;
    }
    const double Ph = sh / enbw, sigmaPh = std::sqrt(var) / enbw;

    if (noise) v[size_t(Measure::SNR)] = dB(Ps / Pn);
    if (!a.harmonics.empty() && Ph > 0.0 && sigmaPh <= kClear * Ph) v[size_t(Measure::THD)] = ratioIn(Ph / Ps, thdDb);
    if (noise && sigmaPh <= kClear * (Ph + Pn)) {
        v[size_t(Measure::SINAD)] = dB(Ps / (Ph + Pn));
        v[size_t(Measure::THDN)] = ratioIn((Ph + Pn) / Ps, thdDb);
    }
    if (v[size_t(Measure::SINAD)]) v[size_t(Measure::ENOB)] = finite((*v[size_t(Measure::SINAD)] - 1.76) / 6.02);

    // SFDR: over the largest harmonic or spur whose power is known, when no other might be
    // larger still.
    std::vector<const Tone*> tones;
    for (const Tone& t : a.harmonics) tones.push_back(&t);
    for (const Tone& t : a.spurs) tones.push_back(&t);
    double largest = 0.0;
    for (const Tone* t : tones)
        if (t->clear()) largest = std::max(largest, t->power);
    bool known = largest > 0.0;
    for (const Tone* t : tones)
        if (!t->clear() && t->power + 2.0 * t->sigma > largest) known = false;
    if (known) v[size_t(Measure::SFDR)] = dB(a.fundamentalPower / largest);
    return v;
}

MeasureValues CalcAn(const std::vector<float>& mag, int32_t holdBins, int32_t peakBin, const WindowShape& window,
                     int16_t thdDb) {
    return Measures(AnalyseSpectrum(mag, holdBins, peakBin, window), window, thdDb);
}

MeasureValues CalcAn() {
    const CommonSettings& c = cs();
    const WindowShape w = ShapeOfWindow(c.st.FFT_Window, c.ds.FFTSize);
    return CalcAn(c.sp.SpMag, c.sp.HoldBins, c.sp.PeakBin, w, c.st.THDdB);
}

std::string MeasureCaption(Measure m, std::optional<double> value, int16_t thdDb) {
    static const char* const kPrefix[kMeasureCount] = {"SNR: ", "THD: ", "SINAD: ", "SFDR: ", "ENOB: ", "THD+N: "};
    const char* unit = "dB  ";
    if (m == Measure::ENOB) unit = "Bits  ";
    if ((m == Measure::THD || m == Measure::THDN) && thdDb != 1) unit = "%  ";
    std::string text = kPrefix[int(m)];
    if (!value) return text + "N/A  ";
    // Two decimals, read back, in the shortest form: 12.50 shows as 12.5, 0.004 as 0.
    double shown = Val(FormatNum(*value, "###0.00"));
    if (m == Measure::SFDR) shown = -shown;
    if (shown == 0.0) shown = 0.0; // no "-0"
    return text + NumText(shown) + unit;
}

std::array<std::optional<std::string>, kMeasureCount> NewValue() {
    const MeasureValues v = CalcAn();
    std::array<std::optional<std::string>, kMeasureCount> captions;
    for (int i = 0; i < kMeasureCount; ++i) {
        const Measure m = Measure(i);
        if (MeasureFlag(m) != 0) captions[size_t(i)] = MeasureCaption(m, v[size_t(i)], cs().st.THDdB);
    }
    return captions;
}

Flag& MeasureFlag(Measure m) {
    Spectrum& sp = cs().sp;
    switch (m) {
    case Measure::SNR: return sp.SnrOn;
    case Measure::THD: return sp.ThdOn;
    case Measure::SINAD: return sp.SinadOn;
    case Measure::SFDR: return sp.SfdrOn;
    case Measure::ENOB: return sp.EnobOn;
    case Measure::THDN: break;
    }
    return sp.ThdNOn;
}

void SetMeasureOn(Measure m, bool on) {
    MeasureFlag(m) = on ? kTrue : kFalse;
    bool any = false;
    for (int i = 0; i < kMeasureCount; ++i) any = any || MeasureFlag(Measure(i)) != 0;
    cs().sp.AnActive = any ? kTrue : kFalse;
}

void MeasuresOff() {
    for (int i = 0; i < kMeasureCount; ++i) MeasureFlag(Measure(i)) = kFalse;
    cs().sp.AnActive = kFalse;
}

} // namespace tq
