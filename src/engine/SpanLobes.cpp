// The span analysis's checks of what stands in each tone's main lobe beyond the tone: a
// harmonic's lobe that holds a component off its place (alone, or merged with another
// harmonic's), what the fundamental's lobe holds beyond it, a spur's lobe that holds two tones,
// and how a lobe placed off a position fits the bins.
#include "engine/SpanPasses.h"

#include <algorithm>
#include <cmath>

namespace tq::span_passes {

void SpanPasses::lobeChecks(SpectrumAnalysis& a, int32_t P) const {
    if (!tr_->known()) return;
    for (size_t i = 1; i < size_t(kLastHarmonic); ++i) {
        const Known& h = tones_[i];
        const int32_t c = int32_t(std::nearbyint(h.f));
        const Known& host = shared(Span{c - L_, c + L_}, dcLobe_) > 1 ? tones_[kLastHarmonic] : tones_[0];
        if (h.hidden && !h.away && host.modelled() && besideHidden(host, h)) {
            a.besideHarmonic = true;
            a.besideHeld = HUGE_VAL;
        }
    }
    a.unresolved = std::max({a.unresolved, unexplained(tones_[0]), lobeExcess(tones_[0]), lobeBeat(tones_[0])});
    a.nearDC = std::max(a.nearDC, unexplained(tones_[kLastHarmonic]));
    // What the fundamental's lobe holds beyond it may pull the fundamental's frequency, and each
    // harmonic's position by its order times that: a harmonic no further off than that may lie
    // at its position.
    const double pull = a.unresolved > 0.0 ? frequencySigma(P, false, a.unresolved / enbw_) : 0.0;
    auto offBy = [&](const Known& t, double apart) { markBeside(a, t, apart <= pull * double(t.order)); };
    for (size_t i = 1; i < size_t(kLastHarmonic); ++i) {
        const Known& t = tones_[i];
        if (!t.counts() || t.hidden || !t.inModel() || !(t.a2 > kSpanSpur * bg_) || nearHidden(t.f)) continue;
        // Within a main lobe of DC or Nyquist, what its two halves at its place explain is no
        // more than one lobe leaves of them.
        const bool halves = !(std::min(t.f, double(H_ - 1) - t.f) > double(L_)) && halvesExplain(t);
        a.offHarmonic = std::max({a.offHarmonic, halves ? 0.0 : unexplained(t), besideHarmonic(t)});
        // Where what the lobe holds stands no more than kBesideSure standard deviations above 0,
        // no placing tells whether it lies off the place (what is not known of the tones'
        // leakage there shapes it).
        const Tone h = toneOf(t).first;
        if (h.power > kBesideSure * h.sigma)
            if (const std::optional<double> apart = offPlace(t, a)) offBy(t, *apart);
    }
    for (size_t i = 1; i < size_t(kLastHarmonic); ++i) {
        const Known& t = tones_[i];
        if (t.merged && t.counts() && !t.hidden && mergedOffPlace(i, a)) markBeside(a, t);
    }
    for (int owner : besideOwners_)
        for (size_t i = 1; i < size_t(kLastHarmonic); ++i)
            if (tones_[i].owner == owner) markBeside(a, tones_[i]);
    for (const auto& [owner, apart] : offPlaced_)
        for (size_t i = 1; i < size_t(kLastHarmonic); ++i)
            if (tones_[i].owner == owner) offBy(tones_[i], apart);
    for (const Known& t : tones_)
        if (t.isSpur() && !t.beside() && holdsMore(t, a)) a.together = std::max(a.together, toneOf(t).first.power);
}

bool SpanPasses::holdsMore(const Known& t, const SpectrumAnalysis& a) const {
    // Within a main lobe of DC or Nyquist its two halves share its bins, which one lobe does not
    // describe.
    if (!tr_->known() || !t.inModel() || !(t.a2 > kSpanSpur * bg_) || !(std::min(t.f, double(H_ - 1) - t.f) > double(L_)))
        return false;
    // No one lobe within kOffPlace of where the search placed it (nearer it is that tone) explains
    // its bins.
    const double fl = floorSeen(a);
    const auto [atPlace, n] = lobeMisfit(t, t.f, fl, 0.0);
    if (!(atPlace > kPlaceMisfit * double(n))) return false;
    for (double d = -kOffPlace; d <= kOffPlace; d += kPlaceStep)
        if (!(lobeMisfit(t, t.f + d, fl, 0.0).first > kPlaceMisfit * double(n))) return false;
    // Two do: a tone placed beside it, beating with it, leaves them explained, more than kOffPlace
    // from it and larger than what is not known of its leakage (which a tone placed there as
    // small may be: FM sidebands at -10 dBc with Hamming, 35 dB above such a tone).
    const int64_t at = standing(t);
    if (at < 0) return false;
    for (int side : {-1, 1}) {
        const std::optional<Placed> p = place(t, side, at, true);
        if (p && p->sure && std::abs(p->f - t.f) > kOffPlace && p->a2 > t.error * t.a2 &&
            p->misfit <= kPlacedMisfit * double(p->bins) && holds(t, *p))
            return true;
    }
    return false;
}

void SpanPasses::markBeside(SpectrumAnalysis& a, const Known& h, bool pulled) const {
    (pulled ? a.pulledOff : a.besideHarmonic) = true;
    double& held = pulled ? a.pulledHeld : a.besideHeld;
    held = std::max(held, heldBy(h));
}

double SpanPasses::heldBy(const Known& h) const {
    double held = toneOf(h).first.power;
    for (const Known& c : tones_)
        if (c.host == h.owner && c.inModel()) held += c.placed ? c.a2 * c.total : toneOf(c).first.power;
    return held;
}

std::optional<Fitted> SpanPasses::mergedFit(size_t i, double fl, MergedBins& b) const {
    if (!tr_->known()) return std::nullopt;
    const Known& t = tones_[i];
    b.places = {t.f};
    for (size_t j = 1; j < size_t(kLastHarmonic); ++j)
        if (tones_[j].away && tones_[j].into == int(i)) b.places.push_back(tones_[j].f);
    const auto [lo, hi] = std::minmax_element(b.places.begin(), b.places.end());
    if (!(std::min(*lo, double(H_ - 1) - *hi) > double(L_))) return std::nullopt;
    b.ks.clear();
    for (int64_t k = int64_t(std::nearbyint(*lo)) - L_; k <= int64_t(std::nearbyint(*hi)) + L_; ++k)
        if (bins_.owner(k) == t.owner && variance(k, fl) > 0.0) b.ks.push_back(k);
    const size_t m = b.places.size(), columns = m * m;
    if (b.ks.size() <= columns + 1) return std::nullopt;
    // Each harmonic's power, and for each two the real and imaginary parts of their common part.
    std::vector<double> wt;
    b.basis.clear();
    b.y.clear();
    b.sd.clear();
    for (int64_t k : b.ks) {
        for (size_t i = 0; i < m; ++i) b.basis.push_back(tr_->power(double(k) - b.places[i]) * bins_.passed(k));
        for (size_t i = 0; i < m; ++i)
            for (size_t j = i + 1; j < m; ++j) {
                const std::complex<double> c = tr_->at(double(k) - b.places[i]) * std::conj(tr_->at(double(k) - b.places[j]));
                b.basis.push_back(2.0 * c.real() * bins_.passed(k));
                b.basis.push_back(-2.0 * c.imag() * bins_.passed(k));
            }
        b.y.push_back(bins_.p(k) - bg_ * bins_.passed(k) - model(k, &t));
        b.sd.push_back(std::sqrt(variance(k, fl)));
        wt.push_back(1.0 / (b.sd.back() * b.sd.back()));
    }
    return leastSquares(b.basis, columns, b.y, wt, {});
}

bool SpanPasses::mergedLargestKnown(size_t i, double fl) const {
    MergedBins b;
    const std::optional<Fitted> f = mergedFit(i, fl, b);
    if (!f) return false;
    const size_t m = b.places.size(), columns = m * m;
    // What each harmonic leaves over the bins (its top times its lobe's sum there), and for each
    // two the most their beating may: twice the root of their tops times what their lobes hold
    // in common there.
    std::vector<double> own(m, 0.0);
    for (size_t r = 0; r < b.ks.size(); ++r)
        for (size_t j = 0; j < m; ++j) own[j] += std::max(f->x[j], 0.0) * b.basis[r * columns + j];
    const size_t largest = size_t(std::max_element(own.begin(), own.end()) - own.begin());
    double others = 0.0;
    for (size_t j = 0; j < m; ++j)
        if (j != largest) others += own[j];
    for (size_t j = 0; j < m; ++j)
        for (size_t l = j + 1; l < m; ++l) {
            std::complex<double> common = 0.0;
            for (int64_t k : b.ks) common += tr_->at(double(k) - b.places[j]) * std::conj(tr_->at(double(k) - b.places[l])) * bins_.passed(k);
            others += 2.0 * std::sqrt(std::max(f->x[j], 0.0) * std::max(f->x[l], 0.0)) * std::abs(common);
        }
    return own[largest] > 0.0 && others <= kClear * own[largest];
}

bool SpanPasses::mergedOffPlace(size_t i, const SpectrumAnalysis& a) const {
    const double fl = floorSeen(a);
    MergedBins b;
    const std::optional<Fitted> f = mergedFit(i, fl, b);
    if (!f) return false;
    const Known& t = tones_[i];
    const std::vector<double>& places = b.places;
    const std::vector<int64_t>& ks = b.ks;
    const std::vector<double>& basis = b.basis;
    const std::vector<double>& y = b.y;
    const std::vector<double>& sd = b.sd;
    const size_t columns = places.size() * places.size();
    double misfit = 0.0;
    for (size_t r = 0; r < ks.size(); ++r) {
        double fitted = 0.0;
        for (size_t j = 0; j < columns; ++j) fitted += basis[r * columns + j] * f->x[j];
        const double known = deviation(ks[r], fl, &t) - kDeviations * sd[r];
        const double beyond = std::max(std::abs(y[r] - fitted) - known, 0.0);
        misfit += beyond * beyond / (sd[r] * sd[r]);
    }
    if (!(misfit > kPlaceMisfit * double(ks.size()))) return false;
    // The one lobe that best explains the bins lies surely off every position.
    auto power = [&](int64_t k) { return bins_.owner(k) == t.owner ? bins_.p(k) - bg_ * bins_.passed(k) - model(k, &t) : 0.0; };
    auto noise = [&](int64_t k) {
        const double unsure = slack(k, fl, &t);
        return bins_.owner(k) == t.owner ? variance(k, fl) + unsure * unsure : 0.0;
    };
    const Lobe lobe = shownLobe();
    const std::optional<Found> best = lobe.fit(power, noise, int32_t(std::nearbyint(t.f)), L_);
    return best && std::all_of(places.begin(), places.end(), [&](double p) { return lobe.deviationsTo(power, noise, *best, p) > kSure; });
}

std::optional<double> SpanPasses::offPlace(const Known& t, const SpectrumAnalysis& a) const {
    // Within a main lobe of DC or Nyquist its two halves share its bins, which one lobe does not
    // describe; a spur placed beside it holds what stands off its place.
    if (!(std::min(t.f, double(H_ - 1) - t.f) > double(L_))) return std::nullopt;
    for (const Known& c : tones_)
        if (c.host == t.owner) return std::nullopt;
    const double fl = floorSeen(a);
    const double move = placeMove(t);
    const auto [atPlace, n] = lobeMisfit(t, t.f, fl, move);
    if (!(atPlace > kPlaceMisfit * double(n))) return std::nullopt;
    // The one lobe that best explains the bins: a tone off the place explains them kForeign
    // times better than the harmonic's lobe at its place (what the other tones leave there
    // unknown explains them no better anywhere).
    auto power = [&](int64_t k) { return bins_.owner(k) == t.owner ? bins_.p(k) - bg_ * bins_.passed(k) - model(k, &t) : 0.0; };
    const std::optional<Found> best = shownLobe().fit(power, [&](int64_t k) { return variance(k, fl); }, int32_t(std::nearbyint(t.f)));
    // The other tones' leakage over its lobe, as a part of its own (amplitudes): beating with
    // it, the lobe's peak moves by no more than that part of its half-width.
    const int32_t c = int32_t(std::nearbyint(t.f));
    double others = 0.0, own = 0.0;
    for (int64_t k = c - L_; k <= c + L_; ++k) {
        if (bins_.owner(k) != t.owner) continue;
        const double amplitudes = othersAmplitude(t, k);
        others += amplitudes * amplitudes;
        own += std::max(t.a2 * gp(t, k), 0.0);
    }
    const double pull = own > 0.0 ? std::sqrt(others / own) * L_ : HUGE_VAL;
    if (!best || !(std::abs(best->f - t.f) > move + pull) || !(kForeign * lobeMisfit(t, best->f, fl, move).first < atPlace))
        return std::nullopt;
    return std::abs(best->f - t.f);
}

double SpanPasses::othersAmplitude(const Known& t, int64_t k) const {
    double sum = 0.0;
    for (const Known& u : tones_)
        if (&u != &t && u.inModel()) sum += std::sqrt(std::max(2.0 * u.a2 * gp(u, k), 0.0));
    return sum;
}

std::pair<double, int32_t> SpanPasses::lobeMisfit(const Known& t, double f, double fl, double move) const {
    const int32_t c = int32_t(std::nearbyint(t.f));
    auto g = [&](int64_t k) { return tr_->power(double(k) - f) * bins_.passed(k); };
    auto rest = [&](int64_t k) { return bins_.p(k) - bg_ * bins_.passed(k) - model(k, &t); };
    double rg = 0.0, gg = 0.0;
    int32_t n = 0;
    for (int64_t k = c - L_; k <= c + L_; ++k) {
        if (bins_.owner(k) != t.owner) continue;
        rg += rest(k) * g(k);
        gg += g(k) * g(k);
        ++n;
    }
    if (!(gg > 0.0)) return {0.0, n};
    const double top = rg / gg;
    double misfit = 0.0;
    for (int64_t k = c - L_; k <= c + L_; ++k) {
        if (bins_.owner(k) != t.owner) continue;
        // The other tones' leakage beats with it as amplitudes add.
        const double amplitudes = othersAmplitude(t, k);
        const double own = std::sqrt(std::max(t.a2 * gp(t, k), 0.0));
        const double cross = 2.0 * own * std::max(amplitudes - std::sqrt(model(k, &t)), 0.0);
        const double sd = std::sqrt(variance(k, fl));
        const double known = deviation(k, fl, &t) - kDeviations * sd + moved(t, k, move) + cross;
        const double beyond = std::max(std::abs(rest(k) - top * g(k)) - known, 0.0);
        misfit += sd > 0.0 ? beyond * beyond / (sd * sd) : beyond > 0.0 ? HUGE_VAL : 0.0;
    }
    return {misfit, n};
}

double SpanPasses::farBeat(const Known& t, int64_t k) const {
    const double own = std::max(t.a2 * gp(t, k), 0.0);
    double beat = 0.0;
    for (const Known& u : tones_)
        if (&u != &t && u.inModel() && std::abs(u.f - t.f) > double(L_ + 1)) beat += 2.0 * std::sqrt(own * std::max(u.a2 * gp(u, k), 0.0));
    return beat;
}

bool SpanPasses::crowded(const Known& t) const {
    return std::any_of(tones_.begin(), tones_.end(), [&](const Known& u) { return &u != &t && u.inModel() && std::abs(u.f - t.f) <= double(L_ + 1); });
}

double SpanPasses::unfollowedBeat(const Known& t, int64_t k) const {
    double amplitude = 0.0;
    for (const Known& c : tones_)
        if (&c != &t && c.inModel() && (k < c.shape.lo || k > c.shape.hi)) {
            const double far = tr_->beyond(int64_t(std::floor(std::abs(double(k) - c.f))));
            amplitude += std::sqrt(std::max(c.a2 * far * bins_.passed(k), 0.0));
        }
    const double own = std::sqrt(std::max(t.a2 * gp(t, k), 0.0));
    return amplitude * amplitude + 2.0 * own * amplitude;
}

double SpanPasses::lobeExcess(const Known& t) const {
    const int32_t c = int32_t(std::nearbyint(t.f));
    std::vector<double> y, g, w;
    double slackSum = 0.0, var = 0.0;
    // Where every other tone lies beyond a main lobe and a bin (farBeat), their leakage in the
    // fundamental's two largest bins may have moved its frequency: the lobe may leave what that
    // move would. (A tone nearer is what the lobe check is for.)
    const double move = t.order == 1 && !crowded(t) ? kDeviations * fBias_ : 0.0;
    for (int64_t k = std::max(c - L_, 0); k <= std::min(c + L_, H_ - 1); ++k) {
        if (bins_.owner(k) != t.owner || byHidden(k)) continue;
        y.push_back(bins_.p(k) - bg_ * bins_.passed(k) - model(k, &t));
        g.push_back(gp(t, k));
        const double d = deviation(k, bg_, &t);
        w.push_back(d > 0.0 ? 1.0 / (d * d) : 0.0);
        slackSum += slack(k, bg_, &t) + farBeat(t, k) + moved(t, k, move);
        var += variance(k, bg_);
    }
    double yg = 0.0, gg = 0.0;
    for (size_t i = 0; i < y.size(); ++i) {
        yg += w[i] * y[i] * g[i];
        gg += w[i] * g[i] * g[i];
    }
    if (!(gg > 0.0)) return 0.0;
    const double top = yg / gg;
    double excess = 0.0;
    for (size_t i = 0; i < y.size(); ++i) excess += y[i] - top * g[i];
    return std::max(excess - slackSum - kDeviations * std::sqrt(var), 0.0);
}

double SpanPasses::besideHarmonic(const Known& h) const {
    const int64_t at = standing(h);
    if (at < 0) return 0.0;
    double most = 0.0;
    for (int side : {-1, 1}) {
        const std::optional<Placed> p = place(h, side, at, true);
        if (p && p->sure && p->a2 < h.a2 && p->misfit <= kPlacedMisfit * double(p->bins) && std::abs(p->f - h.f) <= double(L_) &&
            holds(h, *p))
            most = std::max(most, p->a2 * enbw_);
    }
    return most;
}

} // namespace tq::span_passes
