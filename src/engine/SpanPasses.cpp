// The span analysis's passes: the main lobes, the tones' leakage and amplitudes, the noise, the
// spurs, the checks of what the model leaves, and the powers.
#include "engine/SpanPasses.h"

#include <algorithm>
#include <cmath>

namespace tq::span_passes {

namespace {

// What a change d of a tone's squared amplitude adds to the sums over `count` bins: its leakage
// g as the band filter passes it, its halves' beating, and what is not known of it (`error`
// d times its part). None of the arrays overlaps another.
void addLeakage(const double* __restrict g, const double* __restrict beat, const double* __restrict pass, double d, double error,
                int64_t count, double* __restrict model, double* __restrict beats, double* __restrict errors) {
    for (int64_t i = 0; i < count; ++i) {
        const double gi = g[i] * pass[i];
        model[i] += d * gi;
        beats[i] += d * beat[i] * pass[i];
        errors[i] += error * gi;
    }
}

} // namespace

SpanPasses::SpanPasses(const Bins& b, const std::deque<Known>& tones, const WindowShape& w, double floor, std::vector<Leakage>& made)
    : bins_(b), tones_(tones), w_(w), tr_(TransformOf(w)), made_(&made), floor_(std::max(floor, b.rounding())), H_(b.count()),
      L_(std::max(w.lobe, 1)), enbw_(std::max(w.enbw, 1e-9)) {
    model_.assign(size_t(H_), 0.0);
    beats_.assign(size_t(H_), 0.0);
    errors_.assign(size_t(H_), 0.0);
    bg_ = floor_;
}

SpectrumAnalysis SpanPasses::run(int32_t P, double f0, bool floorOnly) {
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
    tonesAtLook_ = tones_.size();
    noiseOf(a);
    spursOf(a, floorOnly ? 1 : kSpurRounds);
    lobeAgain(a, P);
    unplacedBeside(a);
    unsureLeft(a);
    backgroundOf(a);
    if (floorOnly && a.noiseBins > 0) return a;
    fitAll(bg_);
    besideErrors(a);
    fSigma_ = frequencySigma(P);
    fBias_ = frequencySigma(P, true);
    lobeChecks(a, P);
    powers(a);
    return a;
}

void SpanPasses::lobes(SpectrumAnalysis& a, int32_t P) {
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

void SpanPasses::shape(Known& t, int64_t reach) {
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
    // Without the band filter a tone's leakage over the band is the window's noise bandwidth
    // (DC's, its two halves together, is summed). With it, the sum of what it passes of each
    // bin, where bin 0 and the Nyquist bin, each holding both halves of a tone (at f and at -f)
    // as no other bin does, count half: the band holds the half at f, whose leakage over the
    // whole circle is the bandwidth (a tone 0.83 bin from DC counted whole there read 18 %
    // high; one 0.75 bin below Nyquist, without that bin, 15 % low).
    t.total = 0.0;
    if (!bins_.filtered() && t.order != 0) {
        t.total = enbw_;
    } else if (t.modelled() && t.shape.hi >= t.shape.lo) {
        const double* pass = bins_.passedFrom(t.shape.lo);
        for (size_t i = 0; i < t.shape.power.size(); ++i)
            t.total += t.shape.power[i] * pass[i] * (t.order != 0 && t.shape.lo + int64_t(i) == 0 ? 0.5 : 1.0);
        // The Nyquist bin, which the spectrum does not show: half of what its two halves leave
        // there, |W(N/2 - f)|^2, passed as the last bin shown is.
        if (t.order != 0 && t.shape.hi == H_ - 1 && 2 * int64_t(H_) == int64_t(tr_->n()))
            t.total += tr_->power(double(H_) - t.f) * bins_.passed(H_ - 1);
    }
    setA2(t, a2);
}

Leakage SpanPasses::leakage(double f, int32_t lo, int32_t hi) {
    for (const Leakage& g : *made_)
        if (g.f == f && g.lo == lo && g.hi == hi) return g;
    made_->push_back(LeakageOf(*tr_, f, lo, hi));
    return made_->back();
}

void SpanPasses::reshape(Known& t) {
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

void SpanPasses::setA2(Known& t, double a2) {
    if (!std::isfinite(a2)) a2 = 0.0;
    const double d = a2 - t.a2;
    t.a2 = a2;
    if (d == 0.0 || !t.inModel() || t.shape.hi < t.shape.lo) return;
    // The leakage's bins lie within the band: each sum read straight from its first bin.
    const int64_t lo = t.shape.lo;
    addLeakage(t.shape.power.data(), t.shape.beat.data(), bins_.passedFrom(lo), d, d * t.error, int64_t(t.shape.hi) - lo + 1,
               model_.data() + lo, beats_.data() + lo, errors_.data() + lo);
}

void SpanPasses::setError(Known& t, double error) {
    const double a2 = t.a2;
    setA2(t, 0.0);
    t.error = error;
    setA2(t, a2);
}

void SpanPasses::mainLobes(SpectrumAnalysis& a) {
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
            t.into = int(j);
            break;
        }
    }
}

void SpanPasses::keepHidden() {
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

bool SpanPasses::byHidden(int64_t k) const {
    for (size_t i = 1; i < size_t(kLastHarmonic); ++i)
        if (tones_[i].hidden && std::abs(tones_[i].f - double(k)) <= L_ + 1) return true;
    return false;
}

bool SpanPasses::nearHidden(double f) const {
    for (size_t i = 1; i < size_t(kLastHarmonic); ++i)
        if (tones_[i].hidden && std::abs(tones_[i].f - f) <= 2 * L_ + 1) return true;
    return false;
}

double SpanPasses::model(int64_t k, const Known* except) const {
    double m = k >= 0 && k < H_ ? model_[size_t(k)] : 0.0;
    if (except && except->inModel()) m -= except->a2 * gp(*except, k);
    return std::max(m, 0.0);
}

double SpanPasses::modelError(int64_t k, const Known* own) const {
    double m = k >= 0 && k < H_ ? errors_[size_t(k)] : 0.0;
    if (own && own->inModel() && !own->beside()) m -= own->error * own->a2 * gp(*own, k);
    return std::max(m, 0.0);
}

double SpanPasses::variance(int64_t k, double fl) const {
    const double n = std::max(fl * bins_.passed(k), bins_.rounding());
    return (n * n + 2.0 * std::max(bins_.p(k) - n, 0.0) * n) * w_.spread;
}

double SpanPasses::slack(int64_t k, double fl, const Known* t) const {
    const double m = model(k, nullptr), n = fl * bins_.passed(k);
    return kShapeError * bins_.p(k) + modelError(k, t) + beat(k) + 2.0 * std::min(m, std::sqrt(m * n));
}

double SpanPasses::deviation(int64_t k, double fl, const Known* t) const {
    return kDeviations * std::sqrt(variance(k, fl)) + slack(k, fl, t) + (t ? beatsOthers(k, *t) : 0.0);
}

double SpanPasses::beatsOthers(int64_t k, const Known& t, const Known* without) const {
    const double others = model(k, &t) - (without && without->inModel() ? without->a2 * gp(*without, k) : 0.0);
    return 2.0 * std::sqrt(std::max(t.a2 * gp(t, k), 0.0) * std::max(others, 0.0));
}

void SpanPasses::fit(Known& t, double fl) {
    double s = 0.0, gs = 0.0;
    for (int64_t k = t.span.lo; k <= t.span.hi; ++k)
        if (bins_.owner(k) == t.owner) {
            s += bins_.p(k) - fl * bins_.passed(k) - model(k, &t);
            gs += gp(t, k);
        }
    setA2(t, std::max(0.0, t.modelled() && gs > 0.0 ? s / gs : s / enbw_));
}

void SpanPasses::fitAll(double fl) {
    for (int round = 0; round < 2; ++round)
        for (Known& t : tones_)
            if (t.counts() && !t.placed) fit(t, fl);
}

bool SpanPasses::noiseBin(int64_t k, const SpectrumAnalysis& a) const {
    return k > a.dc.hi && isFree(k) && bins_.passed(k) >= 1.0 && model(k, nullptr) + beat(k) <= kCleanLeak * floor_;
}

void SpanPasses::noiseOf(SpectrumAnalysis& a) const {
    const Level l = level(a, false);
    a.floor = l.floor;
    a.noiseBins = l.bins;
    // The most the noise may stand at: no more than the free bins hold, their median over
    // ln 2 (as of the noise alone).
    static thread_local std::vector<double> free; // its room kept from one pass to the next
    free.clear();
    for (int64_t k = a.dc.hi + 1; k < H_; ++k)
        if (isFree(k) && bins_.passed(k) >= 1.0) free.push_back(bins_.p(k));
    double mid = floor_;
    if (!free.empty()) {
        std::nth_element(free.begin(), free.begin() + std::ptrdiff_t(free.size() / 2), free.end());
        mid = free[free.size() / 2] / std::log(2.0);
    }
    a.most = std::max(mid, a.floor);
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

void SpanPasses::spursOf(SpectrumAnalysis& a, int rounds) {
    // Where no bin tells the noise, a spur stands above the most it may be.
    double fl = a.noiseBins > 0 ? a.floor : std::max(a.floor, a.most);
    size_t found = 0;
    for (int round = 0; round < rounds; ++round) {
        const size_t before = found;
        found = spursAbove(a, fl, found, round > 0);
        // Spurs the search had not found yet stood in the noise bins and lifted the floor it
        // searched above: with them taken out, the noise bins left may tell a floor well
        // below it, over which smaller spurs (the outer sidebands of a ladder) stand out.
        if (found == before || found >= kMostSpurs || a.noiseBins == 0) break;
        const double next = level(a, false).floor;
        if (!(kFloorDrop * next < fl) || !(next > kRoundingMargin * bins_.rounding())) break;
        fl = next;
    }
}

size_t SpanPasses::spursAbove(SpectrumAnalysis& a, double fl, size_t found, bool clearOnly) {
    const double least = kRoundingPeak * tones_[0].a2;
    auto over = [&](int64_t k) { return rest(k) - fl * bins_.passed(k); };
    auto stands = [&](int64_t k) {
        const double n = std::max(fl * bins_.passed(k), bins_.rounding());
        // (Below the first floor, only a peak well clear of the known tones' leakage: on a leaky
        // window's skirts what the model leaves there stands above the noise.)
        const bool clear = !clearOnly || over(k) > kForeign * (model(k, nullptr) + beat(k));
        return clear && over(k) > std::max(kSpanSpur * n + slack(k, fl), least);
    };
    auto peak = [&](int64_t k) {
        return isFree(k) && bins_.passed(k) > 0.0 && stands(k) && !(rest(k) < rest(k - 1) || rest(k) < rest(k + 1));
    };
    static thread_local std::vector<std::pair<double, int32_t>> peaks; // its room kept from one pass to the next
    peaks.clear();
    for (int32_t k = a.dc.hi + 1; k < H_; ++k)
        if (peak(k)) peaks.push_back({over(k), k});
    const Lobe lobe = shownLobe();
    if (found + peaks.size() <= kMostSpurs) {
        for (int32_t k = a.dc.hi + 1; k < H_; ++k) {
            if (!peak(k)) continue;
            // A peak standing beyond the last spur the list holds: what it holds is in no spur
            // and no noise bin.
            if (found >= kMostSpurs) leftOver(a, over(k));
            else k = spurAt(k, a.dc.hi, fl, lobe, found++).hi;
        }
        return found;
    }
    // More peaks than the list holds: the largest first. A strong spur's leakage, once fitted,
    // explains the peaks of its skirt, which are no spurs of their own.
    std::stable_sort(peaks.begin(), peaks.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (const auto& [height, k] : peaks) {
        if (!peak(k)) continue;
        if (found >= kMostSpurs) leftOver(a, height);
        else spurAt(k, a.dc.hi, fl, lobe, found++);
    }
    return found;
}

void SpanPasses::leftOver(SpectrumAnalysis& a, double over) const {
    // Its main lobe's bins hold no more than its peak each.
    const double most = std::max(over, 0.0) * double(2 * L_ + 1);
    a.spursLeft += most;
    a.spurLeftMost = std::max(a.spurLeftMost, most);
}

Span SpanPasses::spurAt(int32_t k, int32_t low, double fl, const Lobe& lobe, size_t index) {
    auto over = [&](int64_t j) { return rest(j) - fl * bins_.passed(j); };
    Span s{k, k};
    for (int dir : {-1, +1}) {
        for (int32_t j = k + dir; std::abs(j - k) <= L_ && j > low && j < H_ && isFree(j); j += dir)
            (dir < 0 ? s.lo : s.hi) = j;
        for (;;) {
            const int32_t edge = dir < 0 ? s.lo : s.hi, next = edge + dir;
            if (next <= low || next >= H_ || !isFree(next)) break;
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
    placeBesideImage(c, k, low, fl);
    bins_.take(s, c.owner);
    Known& added = tones_.emplace_back(c);
    if (index < kMostFitted) {
        shape(added, L_ + kWidestLobe);
        fit(added, fl);
        reshape(added);
    }
    return s;
}

void SpanPasses::backgroundOf(SpectrumAnalysis& a) {
    const Level l = level(a, true);
    a.background = l.floor;
    a.heldNoise = l.held;
    a.heldUnsure = l.unsure;
    quietBins_ = l.bins;
    traces_ = l.traces;
    bg_ = a.background;
}

void SpanPasses::besideErrors(SpectrumAnalysis& a) {
    for (Known& c : tones_) {
        if (!c.beside() || !c.inModel() || c.placed) continue;
        const bool harmonic = c.byHarmonic();
        const Known& host = hostOf(c);
        double left = 0.0, fitted = 0.0, noise = 0.0, share = 0.0, unsure = 0.0, beats = 0.0, farBeats = 0.0;
        for (int64_t k = c.span.lo; k <= c.span.hi; ++k)
            if (bins_.owner(k) == c.owner) {
                left += std::abs(bins_.p(k) - bg_ * bins_.passed(k) - model(k, nullptr));
                fitted += c.a2 * gp(c, k);
                share += gp(c, k);
                noise += std::sqrt(variance(k, bg_));
                unsure += slack(k, bg_, &c);
                beats += beatsOthers(k, c);
                farBeats += beatsOthers(k, c, harmonic ? &host : nullptr);
            }
        setError(c, fitted > 0.0 ? left / fitted : kModelError);
        // What its fit leaves beyond the noise's spread and how far the model may lie there (a
        // leaky window's skirts leave that much where the noise is all but nothing), and beyond
        // the spur's own beating with the leakage of the tones other than the harmonic in its
        // bins (the fundamental's or a sideband's skirt, whose phase against it the held
        // magnitudes do not tell). Beside a harmonic larger than it, its beating with the
        // harmonic's leakage too: that leakage, far above the spur, beats with it by more than
        // the spur's fit tells. Beside one no larger, what that beating leaves is what no one
        // tells apart.
        const bool smaller = harmonic && !asLargeAsHost(c);
        const double beyond = left - noise - unsure - (smaller ? beats : harmonic ? farBeats : 0.0);
        if (!(fitted > 0.0 && beyond > kClear * fitted)) continue;
        const double unexplained = beyond / share * c.total;
        if (c.host == kFundamental) a.unresolved = std::max(a.unresolved, unexplained);
        else if (c.host == kDC) a.nearDC = std::max(a.nearDC, unexplained);
        // A spur as large as the harmonic it stands beside, where its own bins tell it surely
        // (above the noise's spread and how far the model may lie from them), is what no one
        // tells from the harmonic.
        else if (asLargeAsHost(c)) {
            if (fitted > kDeviations * noise + unsure) {
                a.besideHarmonic = true;
                besideOwners_.push_back(c.host);
            }
        }
        else a.offHarmonic = std::max(a.offHarmonic, unexplained);
    }
}

void SpanPasses::lobeAgain(SpectrumAnalysis& a, int32_t P) {
    if (!(inLobe_ > 0.0)) return;
    if (tones_.size() > tonesAtLook_ && !placedBeside_) {
        fitAll(floor_);
        // The host's frequency as far as the other tones' leakage in its two bins may move it.
        if (lobeExplained(tones_[0], kDeviations * frequencySigma(P, true))) return;
    }
    a.unresolved = std::max(a.unresolved, inLobe_);
}

bool SpanPasses::lobeExplained(const Known& host, double move) const {
    const int32_t c = int32_t(std::nearbyint(host.f));
    for (int64_t k = std::max(c - L_, 0); k <= std::min(c + L_, H_ - 1); ++k) {
        if (bins_.owner(k) != host.owner) continue;
        const double left = bins_.p(k) - floor_ * bins_.passed(k) - model(k, nullptr);
        if (std::abs(left) > deviation(k, floor_, &host) + unfollowedBeat(host, k) + moved(host, k, move)) return false;
    }
    return true;
}

void SpanPasses::unplacedBeside(SpectrumAnalysis& a) const {
    for (const auto& u : unplaced_) {
        const double where = u.first;
        const bool found = std::any_of(tones_.begin(), tones_.end(),
                                       [&](const Known& t) { return t.isSpur() && std::abs(t.f - where) <= 0.5; });
        if (!found) a.unresolved = std::max(a.unresolved, u.second);
    }
}

const Known& SpanPasses::hostOf(const Known& c) const {
    for (const Known& t : tones_)
        if (t.owner == c.host) return t;
    return c;
}

double SpanPasses::frequencySigma(int32_t P, bool others, double tone) const {
    const Known& fund = tones_[0];
    const int side = fund.f >= double(P) ? 1 : -1;
    const double p0 = bins_.p(P), p1 = bins_.p(P + side);
    if (!tr_->known() || !(p0 > 0.0) || !(p1 > 0.0)) return 0.0;
    // With `others`, the other tones' leakage in the two bins and its beating with the
    // fundamental, which the ratio was taken with.
    auto unsure = [&](int64_t k) {
        const double m = others ? model(k, &fund) : 0.0;
        return std::sqrt(variance(k, bg_)) + slack(k, bg_, &fund) + m + 2.0 * std::sqrt(m * bins_.p(k));
    };
    // A tone of top `tone` leaves at most that in a bin and beats with what it holds by up to
    // twice the root of the two, the two bins each the worse way.
    auto most = [&](double p) { return (tone + 2.0 * std::sqrt(tone * p)) / p; };
    const double spread = p1 / p0 * (tone > 0.0 ? most(p1) + most(p0) : std::hypot(unsure(P + side) / p1, unsure(P) / p0));
    const double d = std::abs(fund.f - double(P)), lo = std::max(d - kRatioStep, 0.0), hi = std::min(d + kRatioStep, 0.5);
    auto ratioAt = [&](double x) { return tr_->power(1.0 - x) / tr_->power(x); };
    const double slope = std::abs(ratioAt(hi) - ratioAt(lo)) / (hi - lo);
    return slope > 0.0 ? std::min(spread / slope, 0.5) : 0.5;
}

double SpanPasses::moved(const Known& t, int64_t k, double move) const {
    if (!(move > 0.0) || !tr_->known() || !t.inModel()) return 0.0;
    const double at = tr_->power(double(k) - t.f);
    const double most = std::max(std::abs(tr_->power(double(k) - t.f - move) - at), std::abs(tr_->power(double(k) - t.f + move) - at));
    return t.a2 * most * bins_.passed(k);
}

double SpanPasses::unexplained(const Known& t) const {
    const int32_t c = int32_t(std::nearbyint(t.f));
    // A harmonic's position is known only as well as its placing judges it (placeMove).
    const bool harmonic = t.order > 1 && t.order <= kLastHarmonic;
    const double move = harmonic ? placeMove(t) : t.order == 1 ? kDeviations * fSigma_ : 0.0;
    std::vector<int64_t> ks;
    std::vector<double> beyond;
    double excess = 0.0, roots = 0.0;
    for (int64_t k = std::max(c - L_, 0); k <= std::min(c + L_, H_ - 1); ++k) {
        if (bins_.owner(k) != t.owner || byHidden(k)) continue;
        const double e = bins_.p(k) - bg_ * bins_.passed(k) - model(k, nullptr);
        const double over = std::max(std::abs(e) - deviation(k, bg_, &t) - moved(t, k, move), 0.0);
        excess += over;
        roots += std::sqrt(std::max(t.a2 * gp(t, k), 0.0));
        ks.push_back(k);
        beyond.push_back(e < 0.0 ? -over : over);
    }
    const double n = double(ks.size());
    if (!(excess > 0.0) || ks.empty()) return 0.0;
    // The least top a of a tone leaving that: a n + 2 sqrt(a) roots = excess.
    const double r = (-roots + std::sqrt(roots * roots + n * excess)) / n;
    return std::max(r * r, t.order == 1 ? leastBeside(t, ks, beyond) : 0.0) * enbw_;
}

double SpanPasses::leastBeside(const Known& t, const std::vector<int64_t>& ks, const std::vector<double>& beyond) const {
    double most = 0.0;
    for (size_t i = 0; i < ks.size(); ++i) {
        // A tone of top a leaves at most a in bin k and beats with t's leakage there (R squared)
        // by up to 2 sqrt(a) R either way.
        const double R = std::sqrt(std::max(t.a2 * gp(t, ks[i]), 0.0)), e = std::abs(beyond[i]);
        double s = 0.0;
        if (beyond[i] > 0.0) s = -R + std::sqrt(R * R + e);
        else if (beyond[i] < 0.0 && R * R >= e) s = R - std::sqrt(R * R - e);
        most = std::max(most, s * s);
    }
    return most;
}

bool SpanPasses::besideHidden(const Known& host, const Known& h) const {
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
    const PairBins b = pairBins(host, ks, y, wt, hostSlope(host, ks));
    const std::optional<Placed> at = pairAt(host, b, h.f);
    if (!at || !(at->misfit > kPlacedMisfit * double(at->bins))) return false;
    std::optional<Placed> best;
    for (double d = -L_; d <= L_; d += 0.25) {
        const double f = h.f + d;
        if (std::abs(d) <= kOffPlace || f <= 0.0 || std::abs(f - host.f) < 0.5) continue;
        const std::optional<Placed> p = pairAt(host, b, f);
        if (p && p->a2 > kDeviations * p->sigma && (!best || p->misfit < best->misfit)) best = p;
    }
    // A tone at the position of another harmonic hiding there is that harmonic, which what
    // counts the harmonics already names.
    for (size_t i = 1; i < size_t(kLastHarmonic) && best; ++i) {
        const Known& o = tones_[i];
        if (&o == &h || !o.hidden || std::abs(o.f - best->f) > kOffPlace) continue;
        const std::optional<Placed> there = pairAt(host, b, o.f);
        if (there && there->misfit <= kPlacedMisfit * double(there->bins)) return false;
    }
    return best && kForeign * best->misfit < at->misfit;
}

double SpanPasses::beatOfSpur(const Known& s, double sum, double noise, bool fundamentalOnly) const {
    if (!(sum > 0.0) || !tr_->known() || !s.inModel()) return 0.0;
    std::vector<const Known*> near;
    for (const Known& t : tones_) {
        if (&t == &s || !t.counts() || !t.inModel() || (fundamentalOnly && t.order != 1) || t.owner == s.host) continue;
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

std::pair<Tone, double> SpanPasses::toneOf(const Known& t) const {
    Tone out;
    out.span = t.span;
    double sum = 0.0, gs = 0.0, var = 0.0, unknown = 0.0;
    int32_t n = 0;
    for (int64_t k = t.span.lo; k <= t.span.hi; ++k) {
        if (bins_.owner(k) != t.owner) continue;
        const double sk = model(k, &t), own = bins_.p(k) - bg_ * bins_.passed(k) - sk;
        const double noise = std::max(bg_ * bins_.passed(k), bins_.rounding());
        // A spur's bins stand above it by what the held traces' noise lifts it by.
        sum += own - (t.isSpur() ? heldToneLift(own, bg_ * bins_.passed(k) / heldMean(traces_), traces_) : 0.0);
        gs += gp(t, k);
        var += (noise * noise + 2.0 * std::max(own, 0.0) * noise) * w_.spread;
        unknown += beat(k) + modelError(k, &t);
        ++n;
    }
    if (quietBins_ > 0) var += double(n) * bg_ * double(n) * bg_ * w_.spread / quietBins_;
    // What a harmonic's lobe leaves beyond its shape is not known of the harmonic; the total of
    // the tones and the noise holds it either way.
    double shape = 0.0;
    if (t.order > 1 && t.order <= kLastHarmonic) {
        unknown += unfollowed(t);
        shape = shapeLeft(t);
    }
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
    out.sigma = std::sqrt(var + (unknown + shape) * (unknown + shape)) * scale;
    return {out, sum};
}

double SpanPasses::shapeLeft(const Known& t) const {
    if (!t.modelled() || !tr_->known()) return 0.0;
    const int32_t c = int32_t(std::nearbyint(t.f));
    double left = 0.0;
    for (int64_t k = c - L_; k <= c + L_; ++k) {
        if (bins_.owner(k) != t.owner) continue;
        const double r = bins_.p(k) - bg_ * bins_.passed(k) - model(k, &t) - t.a2 * gp(t, k);
        left += std::max(std::abs(r) - deviation(k, bg_, &t) + (kDeviations - kShapeDeviations) * std::sqrt(variance(k, bg_)), 0.0);
    }
    return left;
}

double SpanPasses::unfollowed(const Known& t) const {
    double most = 0.0;
    for (const Known& c : tones_) {
        if (&c == &t || !c.inModel()) continue;
        for (int64_t k = t.span.lo; k <= t.span.hi; ++k)
            if (bins_.owner(k) == t.owner && (k < c.shape.lo || k > c.shape.hi))
                most += c.a2 * tr_->beyond(int64_t(std::floor(std::abs(double(k) - c.f)))) * bins_.passed(k);
    }
    return most;
}

void SpanPasses::powers(SpectrumAnalysis& a) const {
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
        // A spur beside a harmonic no larger than it, whose beating with the leakage of the tones
        // other than the harmonic its bins are not judged by (besideErrors), beats with them as
        // any spur does (with the harmonic's, what no one tells apart, it is judged beside the
        // harmonic). Beside the fundamental or DC the pair's fit holds its beating with the host;
        // beside a larger harmonic what it leaves counts in what the harmonic's lobe holds.
        if (!t.beside() || (t.byHarmonic() && !t.placed && asLargeAsHost(t)))
            tone.beating = beatOfSpur(t, tone.power, a.background * a.bandShare, !t.isSpur());
        if (t.merged && !mergedLargestKnown(i, floorSeen(a))) a.merged = std::max(a.merged, tone.power);
        (t.isSpur() ? a.spurs : a.harmonics).push_back(tone);
    }
}

} // namespace tq::span_passes
