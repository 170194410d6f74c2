// The span analysis of a spectrum: the powers of its tones and noise from the bins of their spans.
#include "engine/SpanAnalysis.h"

#include <algorithm>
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
// floor (held maxima take a tone's leakage up to three times over where the noise beats with
// it). It is not told when fewer than kFewestNoiseBins such bins, or fewer than a kNoiseShare
// part of the band's, are left to it.
constexpr double kCleanLeak = 0.05;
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
// A peak of the noise bins this many times (6 dB) above the floor is a spur with a span of its own.
constexpr double kSpanSpur = 4.0;
// A tone in a harmonic's main lobe more than kOffPlace bins from the harmonic's position is a spur
// beside the harmonic; nearer, but more than kSamePlace bins and kSure standard deviations of
// its frequency from there, it cannot be told from the harmonic; nearer still it is the harmonic.
constexpr double kSamePlace = 0.05;
constexpr double kSure = 6.0;
constexpr double kOffPlace = 0.5;
// The harmonics counted: orders 2 .. kLastHarmonic.
constexpr int kLastHarmonic = 7;
// Single precision's rounding. What the transform's rounding leaves in a bin is about
// kRoundingBin times the mean power of the bins per halving of the transform's length: the
// floor is never taken below that. A peak kRoundingPeak (120 dB) or more below the fundamental's
// top is rounding, not a component. A floor within kRoundingMargin of the rounding is not a noise
// the spectrum tells.
constexpr double kRoundingBin = 0x1p-48;
constexpr double kRoundingMargin = 10.0;
constexpr double kRoundingPeak = 1e-12;
// A tone's leakage is followed out to where it stays below this part of the floor.
constexpr double kNegligible = 1e-3;

// The power of each bin, and which tone (if any) a bin belongs to.
class Bins {
public:
    // passed: the part of each bin's power the band filter passes (empty: the whole of every
    // bin). A bin it does not pass whole holds no noise of the band's one level: it is never free.
    Bins(const std::vector<float>& mag, int32_t holdBins, const std::vector<double>& passed) : n_(std::max(holdBins, 0)) {
        p_.assign(size_t(n_), 0.0);
        const int32_t filled = int32_t(std::min<int64_t>(n_, int64_t(mag.size())));
        for (int32_t k = 0; k < filled; ++k) p_[size_t(k)] = double(mag[size_t(k)]) * double(mag[size_t(k)]);
        owner_.assign(size_t(n_), kFree);
        passed_.assign(size_t(n_), 1.0);
        for (int32_t k = 0; k < n_ && size_t(k) < passed.size(); ++k) {
            passed_[size_t(k)] = passed[size_t(k)];
            if (!(passed[size_t(k)] >= 1.0)) owner_[size_t(k)] = kStopped;
        }
        double sum = 0.0;
        for (double v : p_) sum += std::isfinite(v) ? v : 0.0;
        // The rounding of a transform of 2 H samples.
        rounding_ = n_ > 0 ? kRoundingBin * std::log2(2.0 * n_) * sum / n_ : 0.0;
    }
    int32_t count() const { return n_; }
    double p(int64_t k) const { return k >= 0 && k < n_ ? p_[size_t(k)] : 0.0; }
    double passed(int64_t k) const { return k >= 0 && k < n_ ? passed_[size_t(k)] : 0.0; }
    // What the transform's rounding leaves in a bin.
    double rounding() const { return rounding_; }
    static constexpr int kFree = -1;
    static constexpr int kStopped = -3;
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
    std::vector<double> p_, passed_;
    std::vector<int> owner_;
    double rounding_ = 0.0;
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

// Owners of the bins: DC, the fundamental, harmonic m (m), spurs, the spur beside harmonic m
// (kBesideSpur + m).
constexpr int kDC = 0;
constexpr int kFundamental = 1;
constexpr int kSpur = 100;
// A spur's beating with the tones' leakage is looked for where it might move the spur and the
// noise together by more than this part.
constexpr double kQuietBeat = 1e-3;
// Half a dB, as a part of a power.
constexpr double kHalfDb = 0.122;
constexpr int kBesideSpur = 200;

// A tone whose frequency is known, the fundamental, a harmonic or a spur beside a harmonic's
// position, while its span is found.
struct Known {
    int owner = kFundamental;
    double f = 0.0;                 // its frequency in bins, folded into the band
    Leakage shape;                  // its leakage for amplitude 1 over the bins it reaches
    Span span;                      // its main lobe, then its span
    double a2 = 0.0;                // its squared amplitude: its power over its shape
    bool hidden = false;            // it folds onto the main lobe of the fundamental or of DC
    bool merged = false;            // another harmonic folds onto its main lobe: both are one tone
    bool away = false;              // it folds onto an earlier harmonic's main lobe (merged there)
    bool inSkirt = false;           // it stands in the fundamental's span
    bool beside = false;            // a spur beside a harmonic's position
    int harmonic = 0;               // that harmonic's owner
    double error = kModelError;     // what is not known of its leakage: this part of it
    bool modelled() const { return !shape.power.empty() && !merged; }
    double g(int64_t k) const { return modelled() ? shape.at(k) : 0.0; }
    double beat(int64_t k) const { return modelled() ? shape.beatAt(k) : 0.0; }
    bool counts() const { return !hidden && !away; }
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

// The passes of the span analysis for one estimate of the floor, over a copy of the bins: the
// main lobes, the spans widened over the tones' skirts, the noise, the spurs, the background the
// tones stand on, and the powers. tones[0] is the fundamental, tones[i] harmonic i + 1, each at
// its frequency. What the known tones leave in each bin is kept summed over them, each tone's
// leakage followed out to where it no longer counts beside the floor.
class SpanPasses {
public:
    SpanPasses(const Bins& b, const std::deque<Known>& tones, const WindowShape& w, double floor)
        : bins_(b), tones_(tones), w_(w), tr_(TransformOf(w)), floor_(std::max(floor, b.rounding())), H_(b.count()),
          L_(std::max(w.lobe, 1)), enbw_(std::max(w.enbw, 1e-9)) {
        model_.assign(size_t(H_), 0.0);
        beats_.assign(size_t(H_), 0.0);
        errors_.assign(size_t(H_), 0.0);
    }

    SpectrumAnalysis run(int32_t P, double f0) {
        SpectrumAnalysis a;
        // The fundamental's main lobe lies above DC's and below the last bin.
        if (P - L_ < L_ || P + L_ > H_ - 1) return a;
        a.usable = true;
        a.f0 = f0;
        tones_[0].span = {P - L_, P + L_};
        dcLobe_ = {0, std::min(L_, P - L_ - 1)};
        mainLobes(a);
        bins_.take(tones_[0].span, kFundamental);
        for (size_t i = 1; i < tones_.size(); ++i)
            if (tones_[i].counts()) bins_.take(tones_[i].span, tones_[i].owner);
        for (Known& t : tones_) shape(t, L_ + kWidestLobe);
        fitAll(floor_);
        for (Known& t : tones_) reshape(t);
        spursBeside(a);
        fitAll(floor_);
        widenSpans(a);
        fitAll(floor_);
        noiseOf(a);
        const std::vector<Span> spurs = spursOf(a);
        backgroundOf(a);
        fitAll(bg_);
        besideErrors(a);
        powers(a, spurs);
        return a;
    }

private:
    // The leakage of t over the bins within `reach` of its frequency, and what it leaves in the
    // sums of the known tones.
    void shape(Known& t, int64_t reach) {
        const double a2 = t.a2;
        setA2(t, 0.0);
        const int64_t lo = std::max<int64_t>(0, int64_t(std::floor(t.f)) - reach);
        const int64_t hi = std::min<int64_t>(H_ - 1, int64_t(std::ceil(t.f)) + reach);
        t.shape = LeakageOf(*tr_, t.f, int32_t(lo), int32_t(hi));
        setA2(t, a2);
    }
    // The leakage of t followed out to where it stays below kNegligible of the floor.
    void reshape(Known& t) {
        auto counts = [&](int64_t d) { return t.a2 * tr_->beyond(d) > kNegligible * floor_; };
        int64_t near = L_ + kWidestLobe, far = H_;
        if (counts(near))
            while (near + 1 < far) {
                const int64_t mid = (near + far) / 2;
                (counts(mid) ? near : far) = mid;
            }
        shape(t, counts(near) ? far : near);
    }
    // Sets t's squared amplitude, and what it leaves in the sums of the known tones.
    void setA2(Known& t, double a2) {
        if (!std::isfinite(a2)) a2 = 0.0;
        const double d = a2 - t.a2;
        t.a2 = a2;
        if (d == 0.0 || !t.counts() || !t.modelled()) return;
        for (int64_t k = t.shape.lo; k <= t.shape.hi; ++k) {
            const double g = t.shape.power[size_t(k - t.shape.lo)];
            model_[size_t(k)] += d * g;
            beats_[size_t(k)] += d * t.shape.beat[size_t(k - t.shape.lo)];
            errors_[size_t(k)] += d * t.error * g;
        }
    }
    void setError(Known& t, double error) {
        const double a2 = t.a2;
        setA2(t, 0.0);
        t.error = error;
        setA2(t, a2);
    }

    // The main lobes of harmonics 2 .. 7 where they fold to, up to the band's edge. One that
    // folds onto the main lobe of the fundamental or of DC cannot be told from them; two that
    // fold onto one another are one tone.
    void mainLobes(SpectrumAnalysis& a) {
        const Known& fund = tones_[0];
        for (size_t i = 1; i < tones_.size(); ++i) {
            Known& t = tones_[i];
            const double c = std::nearbyint(t.f);
            t.span = {std::max(int32_t(c) - L_, 0), std::min(int32_t(c) + L_, H_ - 1)};
            if (t.span.bins() == 0 || shared(t.span, fund.span) > 1 || shared(t.span, dcLobe_) > 1) {
                t.hidden = true;
                a.hidden = true;
                continue;
            }
            giveUp(t.span, fund.span);
            giveUp(t.span, dcLobe_);
            for (size_t j = 1; j < i; ++j) {
                Known& u = tones_[j];
                if (!u.counts() || shared(t.span, u.span) == 0) continue;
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

    // A harmonic's main lobe takes only what stands at the harmonic's position. Where the largest
    // tone in it lies more than kOffPlace bins from there, it is a spur beside the harmonic; where
    // it is the harmonic, a tone that the harmonic's lobe leaves beside it may be. Such a spur
    // and the harmonic share the bins, each taking those nearer its own frequency, and each is
    // fitted with its own leakage. A tone nearer the position, but surely not at it, may be the
    // harmonic or a spur.
    void spursBeside(SpectrumAnalysis& a) {
        const Lobe lobe(w_);
        const size_t harmonics = tones_.size();
        for (size_t i = 1; i < harmonics; ++i) {
            Known& t = tones_[i];
            if (!t.counts() || !t.modelled() || t.span.bins() == 0) continue;
            auto rest = [&](int64_t k) { return bins_.p(k) - floor_ - model(k, &t); };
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
                auto allowance = [&](int64_t k) { return (kForeign - 1.0) * harmonic(k); };
                tone = largestIn(t.span, left, allowance, lobe);
                if (!tone || std::abs(tone->f - t.f) <= kOffPlace) continue;
            }
            besideOf(t, i, tone->f);
        }
    }

    // The largest tone that power(k) holds in span s (where the span's edge rises outwards, the
    // peak it rises to) when it stands kSpanSpur times above the floor, and above allowance(k).
    template <class Power, class Allowance>
    std::optional<Found> largestIn(const Span& s, Power&& power, Allowance&& allowance, const Lobe& lobe) const {
        int32_t peak = s.lo;
        for (int32_t k = s.lo; k <= s.hi; ++k)
            if (power(k) > power(peak)) peak = k;
        for (int dir : {-1, +1}) {
            const int32_t edge = dir < 0 ? s.lo : s.hi;
            if (peak != edge) continue;
            for (int32_t k = edge + dir; std::abs(k - edge) <= L_ && isFree(k) && power(k) > power(k - dir); k += dir)
                peak = k;
        }
        if (!(power(peak) > kSpanSpur * floor_ + allowance(peak))) return std::nullopt;
        // The noise of a bin's power: its own spread and its beating with what stands there.
        auto variance = [&](int64_t k) {
            return (floor_ * floor_ + 2.0 * std::max(bins_.p(k) - floor_, 0.0) * floor_) * w_.spread;
        };
        return lobe.fit(power, variance, peak);
    }

    // The spur at f beside harmonic t (tones_[i]).
    void besideOf(Known& t, size_t i, double f) {
        Known c;
        c.owner = kBesideSpur + int(i) + 1;
        c.f = f;
        c.beside = true;
        c.harmonic = t.owner;
        const int32_t at = int32_t(std::nearbyint(f));
        const Span lobe{std::max(at - L_, 0), std::min(at + L_, H_ - 1)};
        Span mine{t.span.hi + 1, t.span.lo - 1}, its{lobe.hi + 1, lobe.lo - 1};
        for (int32_t k = std::min(t.span.lo, lobe.lo); k <= std::max(t.span.hi, lobe.hi); ++k) {
            if (bins_.owner(k) != t.owner && bins_.owner(k) != Bins::kFree) continue;
            const bool nearer = std::abs(k - f) < std::abs(k - t.f);
            Span& to = nearer ? its : mine;
            bins_.take({k, k}, nearer ? c.owner : t.owner);
            to = {std::min(to.lo, k), std::max(to.hi, k)};
        }
        t.span = mine;
        c.span = its;
        if (its.bins() == 0) return;
        Known& added = tones_.emplace_back(c);
        shape(added, L_ + kWidestLobe);
    }

    // What the known tones but `except` leave in bin k.
    double model(int64_t k, const Known* except) const {
        double m = k >= 0 && k < H_ ? model_[size_t(k)] : 0.0;
        if (except && except->counts()) m -= except->a2 * except->g(k);
        return std::max(m, 0.0);
    }
    // What is not known of the leakage the tones leave in bin k: of the tones but `own`, and of
    // `own` itself where its fit leaves a part of its bins unexplained.
    double modelError(int64_t k, const Known* own) const {
        double m = k >= 0 && k < H_ ? errors_[size_t(k)] : 0.0;
        if (own && own->counts() && !own->beside) m -= own->error * own->a2 * own->g(k);
        return std::max(m, 0.0);
    }

    // A spur beside a harmonic stands where no frequency is known, and the two beat together
    // where both are: what is not known of its leakage is what its fit leaves in its own bins
    // (which a harmonic beside it would fill). Where that is more than the noise leaves there by
    // a kClear part of the spur, the two are not told apart: the lobe holds more than the spur
    // and the harmonic, or not where they were found.
    void besideErrors(SpectrumAnalysis& a) {
        for (Known& c : tones_) {
            if (!c.beside) continue;
            double left = 0.0, fitted = 0.0, noise = 0.0;
            for (int64_t k = c.span.lo; k <= c.span.hi; ++k)
                if (bins_.owner(k) == c.owner) {
                    const double p = bins_.p(k), rest = p - bg_ - model(k, nullptr);
                    left += std::abs(rest);
                    fitted += c.a2 * c.g(k);
                    noise += std::sqrt((bg_ * bg_ + 2.0 * std::max(p - bg_, 0.0) * bg_) * w_.spread);
                }
            setError(c, fitted > 0.0 ? left / fitted : kModelError);
            if (fitted > 0.0 && left - noise > kClear * fitted) a.besideHarmonic = true;
        }
    }

    double beat(int64_t k) const { return k >= 0 && k < H_ ? beats_[size_t(k)] : 0.0; }

    // A tone's amplitude from the bins it owns: their power above the floor and above the other
    // tones' leakage, over the part of its own leakage that falls in them.
    void fit(Known& t, double fl) {
        double s = 0.0, gs = 0.0;
        for (int64_t k = t.span.lo; k <= t.span.hi; ++k)
            if (bins_.owner(k) == t.owner) {
                s += bins_.p(k) - fl - model(k, &t);
                gs += t.g(k);
            }
        setA2(t, std::max(0.0, t.modelled() && gs > 0.0 ? s / gs : s / enbw_));
    }
    void fitAll(double fl) {
        for (int round = 0; round < 2; ++round)
            for (Known& t : tones_)
                if (t.counts()) fit(t, fl);
    }

    // The fundamental's span widens over its skirt, across the harmonics standing in it, down to
    // DC's main lobe; DC's span then widens up to the fundamental's. A harmonic outside widens
    // over its own skirt. A bin belongs to the known tones while it stands less than kForeign
    // times above what they leave there and the noise; a bin above that is another tone's.
    void widenSpans(SpectrumAnalysis& a) {
        auto explained = [&](int64_t k) { return bins_.p(k) <= kForeign * (model(k, nullptr) + floor_); };
        auto open = [&](int64_t k) { return isFree(k); };
        auto isTone = [&](int64_t k) {
            const int o = bins_.owner(k);
            return (o > kFundamental && o <= kLastHarmonic) || o > kBesideSpur;
        };
        auto any = [](int64_t) { return true; };
        auto none = [](int64_t) { return false; };
        Known& fund = tones_[0];
        widen(fund.span, -1, dcLobe_.hi + 1, H_ - 1, bins_, floor_, true, L_, any, isTone, explained);
        widen(fund.span, +1, 0, H_ - 1, bins_, floor_, true, L_, any, isTone, explained);
        for (int64_t k = fund.span.lo; k <= fund.span.hi; ++k)
            if (!isTone(k)) bins_.take({int32_t(k), int32_t(k)}, kFundamental);
        a.fundamental = fund.span;
        // DC's span widens over the bins that DC's own leakage (its main lobe, from bin 0)
        // explains, with the tones' and the noise: a tone beside DC keeps a span of its own.
        const Lobe lobe(w_);
        const double dcTop = std::max(0.0, bins_.p(0) - floor_ - model(0, nullptr));
        auto byDC = [&](int64_t k) {
            return !lobe.known() || bins_.p(k) <= kForeign * (dcTop * lobe.at(double(k)) + model(k, nullptr) + floor_);
        };
        a.dc = dcLobe_;
        widen(a.dc, +1, 0, a.fundamental.lo - 1, bins_, floor_, false, 0, open, none, byDC);
        bins_.take(a.dc, kDC);
        for (size_t i = 1; i < tones_.size(); ++i) {
            Known& t = tones_[i];
            if (!t.counts() || t.span.bins() == 0) continue;
            t.inSkirt = shared(t.span, fund.span) > 0;
            if (t.inSkirt) continue;
            widen(t.span, -1, 0, H_ - 1, bins_, floor_, false, L_, open, none, explained);
            widen(t.span, +1, 0, H_ - 1, bins_, floor_, false, L_, open, none, explained);
            bins_.take(t.span, t.owner);
        }
    }

    // A bin of the noise: one above DC's span that no tone has taken and the band filter passes
    // whole, where what the known tones leave (their halves beating together at most) is at most
    // kCleanLeak of the floor.
    bool noiseBin(int64_t k, const SpectrumAnalysis& a) const {
        return k > a.dc.hi && isFree(k) && bins_.passed(k) >= 1.0 && model(k, nullptr) + beat(k) <= kCleanLeak * floor_;
    }
    // The mean power the noise bins hold beyond the known tones' leakage, and how many there are.
    // Where there are none (the noise is then not told), what the free bins with the least of
    // that leakage (a kQuietest part of them) hold beyond it; at least the rounding.
    std::pair<double, int32_t> level(const SpectrumAnalysis& a) const {
        double sum = 0.0;
        int32_t n = 0;
        std::vector<std::pair<double, double>> free; // leakage, what is left beyond it
        for (int64_t k = a.dc.hi + 1; k < H_; ++k) {
            if (!isFree(k) || !(bins_.passed(k) >= 1.0)) continue;
            const double left = bins_.p(k) - model(k, nullptr);
            free.push_back({model(k, nullptr) + beat(k), left});
            if (noiseBin(k, a)) {
                sum += left;
                ++n;
            }
        }
        if (n == 0 && !free.empty()) {
            const size_t m = std::max<size_t>(free.size() / kQuietest, std::min<size_t>(free.size(), kFewestNoiseBins));
            std::nth_element(free.begin(), free.begin() + std::ptrdiff_t(m - 1), free.end());
            for (size_t i = 0; i < m; ++i) sum += free[i].second;
            return {std::max(sum / double(m), bins_.rounding()), 0};
        }
        return {std::max(n > 0 ? sum / n : 0.0, bins_.rounding()), n};
    }

    // The noise: the bins of the noise, less the known tones' leakage there, and the band they
    // stand for.
    void noiseOf(SpectrumAnalysis& a) const {
        std::tie(a.floor, a.noiseBins) = level(a);
        a.rounding = bins_.rounding();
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

    // Spurs: peaks of the noise standing out of it and out of the known tones' leakage, and out
    // of the rounding of single precision. A spur's span is its main lobe among the free bins,
    // widened while its skirt falls away above the noise. Spurs stay in the noise, but not in the
    // background that the tones stand on.
    double rest(int64_t k) const { return bins_.p(k) - model(k, nullptr); }
    bool isFree(int64_t k) const { return bins_.owner(k) == Bins::kFree; }
    // How far what the known tones leave in bin k may lie from their model: what is not known of
    // it, their halves beating together, and the held noise beating with it (held maxima take
    // what the noise adds to a tone where the two beat, up to twice the tone where it is small
    // beside the noise, twice the root of the two where it is large).
    double slack(int64_t k, double fl) const {
        const double t = model(k, nullptr);
        return kModelError * t + beat(k) + 2.0 * std::min(t, std::sqrt(t * fl));
    }
    std::vector<Span> spursOf(const SpectrumAnalysis& a) {
        std::vector<Span> spurs;
        const double least = kRoundingPeak * bins_.p(int64_t(std::nearbyint(a.f0)));
        auto stands = [&](int64_t k) { return rest(k) > std::max(kSpanSpur * a.floor + slack(k, a.floor), least); };
        for (int32_t k = a.dc.hi + 1; k < H_; ++k) {
            if (!isFree(k) || !stands(k)) continue;
            if (rest(k) < rest(k - 1) || rest(k) < rest(k + 1)) continue;
            Span s{k, k};
            for (int dir : {-1, +1}) {
                for (int32_t j = k + dir; std::abs(j - k) <= L_ && j > a.dc.hi && j < H_ && isFree(j); j += dir)
                    (dir < 0 ? s.lo : s.hi) = j;
                for (;;) {
                    const int32_t edge = dir < 0 ? s.lo : s.hi, next = edge + dir;
                    if (next <= a.dc.hi || next >= H_ || !isFree(next)) break;
                    if (!(rest(next) > kBinFactor * a.floor) || rest(next) > rest(edge)) break;
                    (dir < 0 ? s.lo : s.hi) = next;
                }
            }
            bins_.take(s, kSpur);
            spurs.push_back(s);
            k = s.hi;
        }
        return spurs;
    }

    // What the tones stand on: the noise bins left beside the spurs, less the tones' leakage.
    void backgroundOf(SpectrumAnalysis& a) {
        std::tie(a.background, quietBins_) = level(a);
        bg_ = a.background;
    }

    // A spur of the noise beats with the known tones' leakage in its bins: as two tones do, by up
    // to twice the root of their powers times how much their transforms hold in common there
    // (two tones whose leakages alternate across the bins mostly cancel). Its frequency is that
    // of the window's main lobe fitted at its peak. Where the most it might beat by (twice the
    // root of what its bins hold times what the tones leave there) is less than a thousandth of
    // it and the noise together, nothing is looked for. sum: what its bins hold.
    double beatOfSpur(int owner, const Span& s, double sum, double noise) const {
        if (!(sum > 0.0) || !tr_->known()) return 0.0;
        int32_t peak = -1;
        auto rest = [&](int64_t k) { return bins_.owner(k) == owner ? bins_.p(k) - bg_ - model(k, nullptr) : 0.0; };
        for (int64_t k = s.lo; k <= s.hi; ++k)
            if (bins_.owner(k) == owner && (peak < 0 || rest(k) > rest(peak))) peak = int32_t(k);
        if (peak < 0) return 0.0;
        // The tones whose leakage might move it by more than the least that counts.
        std::vector<const Known*> near;
        for (const Known& t : tones_) {
            if (!t.counts() || !t.modelled()) continue;
            double left = 0.0;
            for (int64_t k = s.lo; k <= s.hi; ++k)
                if (bins_.owner(k) == owner) left += t.a2 * t.g(k);
            if (2.0 * std::sqrt(sum * left) > kQuietBeat * (sum + noise)) near.push_back(&t);
        }
        if (near.empty()) return 0.0;
        auto variance = [&](int64_t k) { return (bg_ * bg_ + 2.0 * std::max(bins_.p(k) - bg_, 0.0) * bg_) * w_.spread; };
        const std::optional<Found> found = Lobe(w_).fit(rest, variance, peak);
        if (!found) return 0.0;
        // A tone at f leaves the transform value W(k - f) / W(0) times its amplitude in bin k
        // (the half at f; its power there is that value's squared magnitude).
        std::vector<std::complex<double>> mine;
        double gs = 0.0;
        for (int64_t k = s.lo; k <= s.hi; ++k) {
            mine.push_back(bins_.owner(k) == owner ? tr_->at(double(k) - found->f) : 0.0);
            gs += std::norm(mine.back());
        }
        if (!(gs > 0.0)) return 0.0;
        const double a2 = sum / gs;
        double beating = 0.0;
        for (const Known* t : near) {
            std::complex<double> common = 0.0;
            for (int64_t k = s.lo; k <= s.hi; ++k)
                if (bins_.owner(k) == owner) common += mine[size_t(k - s.lo)] * std::conj(tr_->at(double(k) - t->f));
            beating += 2.0 * std::sqrt(a2 * t->a2) * std::abs(common);
        }
        return beating;
    }

    // The power over the bins a tone owns, with its standard deviation: the noise's own spread
    // there, the noise beating with the tone, the uncertainty of the floor, and what is not known
    // of the tones' leakage: the beating of the two halves of each tone (at f and at -f, which
    // meet near DC and Nyquist), and a small part of the others' leakage for the model. With it,
    // the part of the tone's leakage its bins hold.
    std::pair<Tone, double> toneOf(int owner, const Span& s, const Known* own) const {
        Tone t;
        t.span = s;
        double sum = 0.0, gs = 0.0, var = 0.0, unknown = 0.0;
        int32_t n = 0;
        for (int64_t k = s.lo; k <= s.hi; ++k) {
            if (bins_.owner(k) != owner) continue;
            const double p = bins_.p(k), sk = model(k, own);
            sum += p - bg_ - sk;
            gs += own ? own->g(k) : 0.0;
            var += bg_ * bg_ + 2.0 * std::max(p - bg_ - sk, 0.0) * bg_;
            unknown += beat(k) + modelError(k, own);
            ++n;
        }
        var *= w_.spread;
        if (quietBins_ > 0) var += double(n) * bg_ * double(n) * bg_ * w_.spread / quietBins_;
        // A harmonic beside a spur beats with it in its bins: by as much as the two together
        // might, or as their fit and the noise leave there, whichever is less.
        if (own)
            for (const Known& c : tones_)
                if (c.beside && c.harmonic == own->owner)
                    for (int64_t k = s.lo; k <= s.hi; ++k) {
                        if (bins_.owner(k) != owner) continue;
                        const double p = bins_.p(k), left = std::abs(p - bg_ - model(k, nullptr));
                        const double noise = std::sqrt((bg_ * bg_ + 2.0 * std::max(p - bg_, 0.0) * bg_) * w_.spread);
                        unknown += std::min(2.0 * std::sqrt(own->a2 * own->g(k) * c.a2 * c.g(k)), left + noise);
                    }
        const double scale = own && own->modelled() && gs > 0.0 ? enbw_ / gs : 1.0;
        t.power = std::max(0.0, sum * scale);
        t.model = unknown * scale;
        t.sigma = std::sqrt(var + unknown * unknown) * scale;
        return {t, own && own->modelled() ? gs : enbw_};
    }

    // The powers of the fundamental, the spurs and the harmonics; the fundamental is a tone when
    // it stands kToneMargin times above the noise in its span.
    void powers(SpectrumAnalysis& a, const std::vector<Span>& spurs) const {
        const Known& fund = tones_[0];
        const auto [fundamentalTone, fundamentalShare] = toneOf(kFundamental, fund.span, &fund);
        a.fundamentalPower = fundamentalTone.power;
        int32_t fundamentalBins = 0;
        for (int64_t k = fund.span.lo; k <= fund.span.hi; ++k) fundamentalBins += bins_.owner(k) == kFundamental;
        a.tone = a.fundamentalPower * fundamentalShare / enbw_ >= kToneMargin * bg_ * fundamentalBins;
        for (const Span& s : spurs) {
            Tone spur = toneOf(kSpur, s, nullptr).first;
            spur.beating = beatOfSpur(kSpur, s, spur.power, a.background * a.bandShare);
            a.spurs.push_back(spur);
        }
        for (size_t i = 1; i < tones_.size(); ++i) {
            const Known& t = tones_[i];
            if (!t.counts()) continue;
            const Tone tone = toneOf(t.owner, t.span, &t).first;
            (t.beside ? a.spurs : a.harmonics).push_back(tone);
        }
    }

    Bins bins_;
    std::deque<Known> tones_;
    const WindowShape& w_;
    std::shared_ptr<const WindowTransform> tr_;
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
// it stands clear of the rounding.
bool noiseKnown(const SpectrumAnalysis& a) {
    return a.floor > kRoundingMargin * a.rounding && a.noiseBins >= std::max(kFewestNoiseBins, a.bandBins / kNoiseShare);
}

} // namespace

SpectrumAnalysis AnalyseSpectrum(const std::vector<float>& mag, int32_t holdBins, int32_t peakBin,
                                 const WindowShape& window, const std::vector<double>& passed) {
    const Bins b(mag, holdBins, passed);
    const int32_t H = b.count();
    const int32_t L = std::max(window.lobe, 1);
    if (peakBin - L < L || peakBin + L > H - 1) return {};
    const std::shared_ptr<const WindowTransform> t = TransformOf(window);
    const double f0 = fundamentalFrequency(b, peakBin, window, *t);
    // The fundamental and harmonics 2 .. 7 where they fold into the band.
    const int32_t N = t->known() ? t->n() : 2 * H;
    std::deque<Known> tones(kLastHarmonic);
    for (size_t i = 0; i < tones.size(); ++i) {
        tones[i].owner = int(i) + 1;
        tones[i].f = folded(double(i + 1) * f0, N);
    }
    // A first floor from the median bin: noise powers spread as an exponential distribution,
    // whose median is ln 2 times its mean. Then once more with the mean of the noise bins.
    std::vector<double> p;
    for (int32_t k = 1; k < H; ++k)
        if (b.passed(k) >= 1.0) p.push_back(b.p(k));
    const double first = median(std::move(p)) / std::log(2.0);
    SpectrumAnalysis a = SpanPasses(b, tones, window, first).run(peakBin, f0);
    if (a.noiseBins > 0) a = SpanPasses(b, tones, window, a.background).run(peakBin, f0);
    return a;
}

ReadoutPowers PowersOfSpans(const SpectrumAnalysis& a, const WindowShape& window) {
    ReadoutPowers p;
    if (!a.usable) p.denyAll(NotTold::AtEdge);
    if (!a.tone || !(a.fundamentalPower > 0.0)) p.denyAll(NotTold::NoTone);
    // In the units of the bins' powers over the window's equivalent noise bandwidth.
    const double enbw = window.enbw > 0.0 ? window.enbw : 1.0;
    p.fundamental = {a.fundamentalPower / enbw, 0.0};
    // The noise: the background taken over the whole band, and the spurs, which are seen whole.
    double spurs = 0.0, unknown = 0.0, beating = 0.0;
    for (const Tone& t : a.spurs) {
        p.spurs.push_back({t.power / enbw, t.sigma / enbw});
        spurs += t.power;
        unknown += t.model;
        beating += t.beating;
    }
    p.noise = (a.background * a.bandShare + spurs) / enbw;
    for (const Tone& h : a.harmonics) {
        p.harmonics.push_back({h.power / enbw, h.sigma / enbw});
        p.harmonicSum += h.power / enbw;
        unknown += h.model;
    }
    if (a.hidden) p.deny(kDistortion, NotTold::HarmonicHidden);
    if (a.besideHarmonic) p.deny({Measure::SNR, Measure::THD, Measure::SFDR}, NotTold::HarmonicOrSpur);
    if (!noiseKnown(a)) p.deny(kNoise, NotTold::NoiseUntold);
    // The spurs' beating with the tones' leakage might move what SNR divides by more than half a
    // dB.
    if (beating / enbw > kHalfDb * p.noise) p.deny({Measure::SNR}, NotTold::NoiseUntold);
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
