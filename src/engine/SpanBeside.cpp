// The span analysis's tones beside the known ones: spurs beside a harmonic, tones placed beside
// the fundamental or DC, and the spans widened over the tones' skirts.
#include "engine/SpanPasses.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq::span_passes {

void SpanPasses::spursBeside(SpectrumAnalysis& a) {
    const Lobe lobe = shownLobe();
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
        // The tone lies surely off the harmonic's position: its lobe's bins place it kSure
        // standard deviations from there (those the band filter or the whitening took tell
        // nothing of it).
        auto told = [&](int64_t k) { return bins_.passed(k) > 0.0 ? lobeNoise(k) : 0.0; };
        const bool sure = lobe.deviationsTo(rest, told, *tone, t.f) > kSure;
        // A tone placed beyond kOffPlace, but not surely off the harmonic's position, is the
        // harmonic where the harmonic's lobe at its position explains the bins of the span within
        // what the noise and the other tones' leakage beating with it may move them. Within a
        // main lobe of DC or Nyquist the harmonic's two halves share its bins, which one lobe
        // does not describe: there its place is known, and where its two halves there explain
        // its bins nothing stands beside it; otherwise the tone stays where it was placed.
        const bool inBand = std::min(t.f, double(H_ - 1) - t.f) > double(L_);
        if (!inBand && halvesExplain(t)) continue;
        if (inBand && apart > kOffPlace && !sure) {
            double top = 0.0;
            auto all = [](int64_t) { return true; };
            auto held = [&](int64_t k) { return rest(k); };
            auto harmonic = [&](int64_t k) { return lobe.in(k, t.f); };
            const bool explained = beyondShape(t, all, held, harmonic, HUGE_VAL, top) <= double(t.span.bins());
            if (explained) tone = Found{t.f, tone->sigma, top};
        }
        if (apart <= kOffPlace || tone->f == t.f) {
            if (apart > kSamePlace && sure) {
                offPlaced_.emplace_back(t.owner, apart);
                continue;
            }
            // What the harmonic leaves: a bin standing kForeign times above the harmonic's lobe,
            // and beyond what its beating with the other tones' leakage there may leave, is
            // another tone's.
            const Found h = *tone;
            auto harmonic = [&](int64_t k) { return h.top * lobe.in(k, h.f); };
            auto left = [&](int64_t k) { return rest(k) - harmonic(k); };
            auto allowance = [&](int64_t k) {
                const double cross = 2.0 * std::sqrt(std::max(harmonic(k) * model(k, &t), 0.0));
                return (kForeign - 1.0) * harmonic(k) + slack(k, floor_, &t) + cross;
            };
            tone = largestIn(t.span, left, allowance, lobe);
            if (!tone || std::abs(tone->f - t.f) <= kOffPlace) continue;
        }
        if (Known* c = besideOf(t, tone->f)) {
            fit(*c, floor_);
            reshape(*c);
        }
    }
}

Known* SpanPasses::besideOf(Known& host, double f, const Placed* placed) {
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
        c.placedSigma = placed->unsure ? std::max(placed->sigma, placed->a2 / 2.0) : placed->sigma;
    }
    Known& added = tones_.emplace_back(c);
    shape(added, L_ + kWidestLobe);
    return &added;
}

void SpanPasses::widenSpans(SpectrumAnalysis& a) {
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
        for (int dir : {-1, +1}) {
            // No model tells the skirt of harmonics merged into one tone: their span widens
            // while its bins fall away above the floor.
            auto falling = [&](int64_t k) { return bins_.p(k) <= bins_.p(k - dir); };
            // A modelled tone's skirt is its own leakage: its span widens only over bins where
            // that stands above the floor (not over another tone's skirt where its own has
            // faded, which would count what the other's model leaves there as its power).
            auto skirt = [&](int64_t k) { return isFree(k) && t.a2 * gp(t, k) > floor_ * bins_.passed(k); };
            if (t.merged) widen(t.span, dir, 0, H_ - 1, bins_, floor_, false, 0, open, none, falling);
            else widen(t.span, dir, 0, H_ - 1, bins_, floor_, false, L_, skirt, none, explained);
        }
        bins_.takeFree(t.span, t.owner);
    }
}

int64_t SpanPasses::standing(const Known& host) const {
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

void SpanPasses::besideHost(SpectrumAnalysis& a, Known& host) {
    if (!tr_->known() || !host.modelled() || nearHidden(host.f)) return;
    const bool dc = host.order == 0;
    for (int round = 0; round < kMostBeside; ++round) {
        const int64_t at = standing(host);
        if (at < 0) return;
        int64_t by = at;
        auto [still, moved] = pairsBeside(host, at, false);
        std::array<bool, 2> doubted{};
        if (!dc) pairsOverLobe(host, at, still, moved, by, doubted);
        // A tone placed inside the host's main lobe may be what the host's halves beating
        // together leave there: where pairs fitted with that beating (where it shows) place
        // none inside, they are the pairs.
        auto inLobe = [&](const std::optional<Placed>& q) { return q && q->sure && std::abs(q->f - host.f) < double(L_); };
        if (!dc && (inLobe(still) || inLobe(moved)) && halvesShow(host, at)) {
            auto [halvesStill, halvesMoved] = pairsBeside(host, by, true);
            if (!inLobe(halvesStill) && !inLobe(halvesMoved)) {
                still = halvesStill;
                moved = halvesMoved;
                doubted = {};
            }
        }
        // A tone larger than the fundamental, or one the pair leaves far from explained, or
        // whose top it does not tell, is no tone beside it that the bins tell (DC may be none).
        auto tells = [&](const std::optional<Placed>& p) {
            return p && p->sure && (dc || p->a2 < host.a2) && p->misfit <= kPlacedMisfit * double(p->bins) && holds(host, *p);
        };
        // Inside the host's main lobe a tone beating with the host in quadrature leaves what a
        // move of the host's frequency would: what the lobe holds is judged with the host's
        // frequency as its bins gave it. Beyond, the host's frequency may move a little.
        double& what = dc ? a.nearDC : inLobe_;
        if (tells(still) && std::abs(still->f - host.f) < double(L_)) {
            what = std::max(what, still->a2 * enbw_);
            return;
        }
        const size_t which = tells(moved) || !tells(still) ? 1 : 0; // moved, or still
        const std::optional<Placed>& p = which == 1 ? moved : still;
        const bool told = tells(p);
        // Beyond the host's main lobe a tone the pair places well is a tone, though its top be
        // known only to a few standard deviations: what hangs on it is told as well as it is.
        const bool beyond = p && std::abs(p->f - host.f) >= (dc ? kOffPlace : double(L_));
        const bool beside = beyond && p->misfit <= kPlacedMisfit * double(p->bins) && p->a2 > kBesideSure * p->sigma &&
                            (dc || p->a2 < host.a2) && holds(host, *p);
        if (beside && besideOf(host, p->f, &*p)) {
            placedBeside_ = placedBeside_ || !dc;
            fit(host, floor_);
            reshape(tones_.back());
            continue;
        }
        // (A pair whose top the whole lobe denies stands where its tone's lobe is.)
        const bool placedThere = p && (p->sure || doubted[which]);
        const double where = placedThere ? p->f : double(at);
        // A pair that explains the bins far better than the host alone (by kPlaced) and leaves
        // them explained holds a tone there, though its top be unknown: beyond the fundamental's
        // main lobe, where the spur search does not find it either (what the fundamental's
        // leakage may hold unknown there hides it from the search), the least it holds is
        // counted nowhere.
        if (!dc && beyond && !p->sure && p->misfit <= kPlacedMisfit * double(p->bins) && holds(host, *p))
            unsure_.emplace_back(p->f, leastTop(host, *p, by) * enbw_);
        if (!told && std::abs(where - host.f) > L_ + 1) {
            release(host, where);
            continue;
        }
        // A top the tone's own bins cannot hold tells nothing of what the lobe holds (what its
        // bins hold beyond the host is judged once every tone is known).
        auto top = [&](const std::optional<Placed>& q) { return q && q->sure && holds(host, *q) ? q->a2 : 0.0; };
        const double most = std::max(top(moved), top(still)) * enbw_;
        // Beyond the fundamental's main lobe the spur search may yet find it.
        if (!dc && beyond && p->sure) unplaced_.emplace_back(p->f, most);
        else what = std::max(what, most);
        return;
    }
}

double SpanPasses::leastTop(const Known& host, const Placed& p, int64_t at) const {
    // A tone of top s^2 moves bin k by at most s^2 t_k + 2 s sqrt(m_k t_k) (its own leakage t_k
    // there, and its beating with the host's m_k); over the bins' deviations (the weights the
    // pair was fitted with) that is at most s^2 B + s A. The pair's gain is at most the square of
    // that plus what the noise lends any tone (kPlaced, where a pair is taken at all): the least
    // s solves B s^2 + A s = sqrt(gain) - sqrt(kPlaced).
    const std::vector<int64_t> ks = besideBins(host, p.f > host.f ? 1 : -1, at);
    std::vector<double> y, wt;
    besideResidual(host, ks, y, wt);
    double aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < ks.size(); ++i) {
        const double m = host.a2 * gp(host, ks[i]), t = tr_->power(double(ks[i]) - p.f) * bins_.passed(ks[i]);
        aa += wt[i] * 4.0 * m * t;
        bb += wt[i] * t * t;
    }
    const double g = std::max(std::sqrt(std::max(p.gain, 0.0)) - std::sqrt(kPlaced), 0.0), A = std::sqrt(aa), B = std::sqrt(bb);
    const double root = B > 0.0 ? (std::sqrt(aa + 4.0 * B * g) - A) / (2.0 * B) : A > 0.0 ? g / A : 0.0;
    return root * root;
}

void SpanPasses::unsureLeft(SpectrumAnalysis& a) const {
    for (const auto& u : unsure_) {
        const double where = u.first, most = u.second;
        // (Found where a spur or harmonic the search holds takes the bin it stands in: what the
        // pair saw there may be that tone's leakage.)
        const int64_t k = int64_t(std::nearbyint(where));
        const bool found = std::any_of(tones_.begin() + 1, tones_.end(), [&](const Known& t) {
            return t.counts() && t.order != 0 && (t.span.has(k) || std::abs(t.f - where) <= double(L_));
        });
        if (found) continue;
        a.spursLeft += most;
        a.spurLeftMost = std::max(a.spurLeftMost, most);
    }
}

bool SpanPasses::holds(const Known& host, const Placed& p) const {
    // Beside DC each half of the tone beats with DC and with the other: one lobe does not
    // bound what its bins hold.
    if (host.order == 0) return true;
    const int64_t c = int64_t(std::nearbyint(p.f));
    for (int64_t k = std::max<int64_t>(c - L_, 0); k <= std::min<int64_t>(c + L_, H_ - 1); ++k) {
        const double own = std::sqrt(std::max(p.a2 * tr_->power(double(k) - p.f) * bins_.passed(k), 0.0));
        const double known = std::sqrt(std::max(model(k, nullptr), 0.0) + floor_ * bins_.passed(k));
        if (own > std::sqrt(std::max(bins_.p(k), 0.0)) + known + std::sqrt(deviation(k, floor_))) return false;
    }
    return true;
}

bool SpanPasses::halvesShow(const Known& host, int64_t at) const {
    for (int side : {-1, 1}) {
        const std::vector<int64_t> ks = besideBins(host, side, at);
        if (ks.size() < 8) continue;
        std::vector<double> y, wt;
        besideResidual(host, ks, y, wt);
        if (!imageColumns(host, ks, wt).empty()) return true;
    }
    return false;
}

std::pair<std::optional<Placed>, std::optional<Placed>> SpanPasses::pairsBeside(const Known& host, int64_t at, bool halves) const {
    if (host.order == 0) return {std::nullopt, place(host, 1, at, false)};
    // Either side: the pair beside it that stands surer, or explains the bins better.
    std::array<PairSide, 2> sides = {pairSide(host, 1, at, halves), pairSide(host, -1, at, halves)};
    std::array<PairSearches::Pairs, 2> pairs;
    std::array<bool, 2> have{};
    for (size_t i = 0; i < 2; ++i) {
        const PairSearches::Pairs* made = sides[i].searched() ? searches_.find(sides[i].key) : nullptr;
        have[i] = !sides[i].searched() || made;
        if (made) pairs[i] = *made;
    }
    // Neither made yet: first the side the host alone leaves the more unexplained (its pairs
    // may gain more there than the host alone leaves on the other side).
    if (!have[0] && !have[1]) {
        auto most = [&](PairSide& s) {
            hostAloneOn(host, s, halves);
            return s.one[0] ? s.one[0]->misfit : s.one[1] ? s.one[1]->misfit : -HUGE_VAL;
        };
        const double up = most(sides[0]), down = most(sides[1]);
        const size_t first = down > up ? 1 : 0;
        pairs[first] = placeBoth(host, sides[first], halves, 3);
        have[first] = true;
    }
    // A pair gains at most what the host alone leaves in its bins: a fit of the other side is
    // not made where the pair found stands sure and gains more than that (below, as much), for
    // that side's pair could not be the better.
    for (size_t i = 0; i < 2; ++i) {
        if (have[i]) continue;
        PairSide& s = sides[i];
        hostAloneOn(host, s, halves);
        std::array<std::optional<double>, 2> alone;
        for (size_t w = 0; w < 2; ++w)
            if (s.one[w]) alone[w] = s.one[w]->misfit;
        if (const int wanted = fitsThatMayWin(pairs[1 - i], alone, i == 1)) pairs[i] = placeBoth(host, s, halves, wanted);
    }
    return {betterPair(pairs[0].first, pairs[1].first), betterPair(pairs[0].second, pairs[1].second)};
}

void SpanPasses::release(Known& host, double at) {
    const int side = at > host.f ? 1 : -1;
    const int64_t from = int64_t(std::nearbyint(at)) - side * L_;
    for (int64_t k = host.span.lo; k <= host.span.hi; ++k)
        if ((k - from) * side >= 0 && bins_.owner(k) == host.owner) bins_.take({int32_t(k), int32_t(k)}, Bins::kFree);
    if (side > 0) host.span.hi = int32_t(std::max<int64_t>(host.span.lo, from - 1));
    else host.span.lo = int32_t(std::min<int64_t>(host.span.hi, from + 1));
    fit(host, floor_);
}

void SpanPasses::pairsOverLobe(const Known& host, int64_t at, std::optional<Placed>& still, std::optional<Placed>& moved, int64_t& by,
                               std::array<bool, 2>& doubted) const {
    // A pair whose bins cut its tone's main lobe tells its place and top from part of the
    // lobe: the pairs are placed by bins that hold it whole, where the spans let them. Where
    // a pair over those explains them with a sure top other than the one the cut lobe told
    // (beyond both's deviations), neither top is known: the cut pairs stand, unsure.
    const std::optional<Placed>& q = moved && moved->sure ? moved : still;
    const int64_t whole = q && q->sure ? lobeWhole(host, at, q->f) : at;
    if (whole != at) {
        const Placed cut = *q;
        auto wider = pairsBeside(host, whole, false);
        if (otherTop(host, still, cut, wider.first) || otherTop(host, moved, cut, wider.second)) {
            for (size_t w = 0; w < 2; ++w) {
                std::optional<Placed>& c = w == 0 ? still : moved;
                doubted[w] = c && c->sure && (c->f - host.f) * (cut.f - host.f) > 0.0;
                if (doubted[w]) c->sure = false;
            }
        } else {
            by = whole;
            still = wider.first;
            moved = wider.second;
        }
    }
}

bool SpanPasses::otherTop(const Known& host, const std::optional<Placed>& before, const Placed& cut, const std::optional<Placed>& p) const {
    if (!p || !p->sure || (p->f - host.f) * (cut.f - host.f) <= 0.0 || p->misfit > kPlacedMisfit * double(p->bins)) return false;
    // The same fit over the cut bins where it placed a sure tone on that side, the cut tone
    // otherwise.
    const Placed& was = before && before->sure && (before->f - host.f) * (cut.f - host.f) > 0.0 ? *before : cut;
    return std::abs(p->a2 - was.a2) > kDeviations * std::hypot(p->sigma, was.sigma);
}

int64_t SpanPasses::lobeWhole(const Known& host, int64_t at, double f) const {
    const int side = f > host.f ? 1 : -1;
    // besideBins runs two main lobes past `at`: past the last bin of the tone's main lobe by as
    // much less.
    const int64_t last = side > 0 ? int64_t(std::floor(f + L_)) : int64_t(std::ceil(f - L_));
    const int64_t whole = side > 0 ? std::max<int64_t>(at, last - 2 * L_) : std::min<int64_t>(at, last + 2 * L_);
    if (whole == at) return at;
    // Only where they then hold it whole: bins that still cut it leave a place and a top that
    // the part they hold tells no better.
    const std::vector<int64_t> now = besideBins(host, side, at), wider = besideBins(host, side, whole);
    if (now.empty() || wider.size() <= now.size()) return at;
    const int64_t from = side > 0 ? now.back() : last, to = side > 0 ? last : now.front();
    for (int64_t k = from; k <= to; ++k)
        if (!std::binary_search(wider.begin(), wider.end(), k)) return at;
    return whole;
}

std::vector<int64_t> SpanPasses::besideBins(const Known& host, int side, int64_t at) const {
    const int32_t c = int32_t(std::nearbyint(host.f)), most = kBesideReach * L_ + kWidestLobe;
    // Beside DC, the bins run out to at least kDcPairBins.
    const int32_t least = c + std::max(L_, host.order == 0 ? kDcPairBins - 1 - 2 * L_ : 0);
    const int32_t far = side > 0 ? int32_t(std::min<int64_t>(std::max<int64_t>({host.span.hi, least, at}) + 2 * L_, c + most))
                                 : int32_t(std::max<int64_t>(std::min<int64_t>({host.span.lo, c - L_, at}) - 2 * L_, c - most));
    std::vector<int64_t> ks;
    for (int32_t k = std::min(c - side * L_, far); k <= std::max(c - side * L_, far); ++k)
        if (k >= 0 && k < H_ && (bins_.owner(k) == host.owner || isFree(k)) && bins_.passed(k) > 0.0) ks.push_back(k);
    return ks;
}

void SpanPasses::besideResidual(const Known& host, const std::vector<int64_t>& ks, std::vector<double>& y,
                                std::vector<double>& wt) const {
    y.resize(ks.size());
    wt.resize(ks.size());
    for (size_t i = 0; i < ks.size(); ++i) {
        const int64_t k = ks[i];
        y[i] = bins_.p(k) - floor_ * bins_.passed(k) - model(k, &host);
        const double d = deviation(k, floor_, &host) / kDeviations;
        wt[i] = d > 0.0 ? 1.0 / (d * d) : 0.0;
    }
}

std::vector<double> SpanPasses::imageColumns(const Known& host, const std::vector<int64_t>& ks, const std::vector<double>& wt) const {
    const size_t n = ks.size();
    if (n == 0 || host.order == 0 || !host.inModel() || !tr_->known()) return {};
    const int64_t first = ks.front(), count = ks.back() - first + 1;
    std::vector<std::complex<double>> up(static_cast<size_t>(count)), down(static_cast<size_t>(count));
    tr_->values(double(first) - host.f, int32_t(count), up.data());
    tr_->values(double(first) + host.f, int32_t(count), down.data());
    std::vector<double> columns(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = size_t(ks[i] - first);
        const std::complex<double> z = 2.0 * up[j] * std::conj(down[j]) * bins_.passed(ks[i]);
        columns[i] = z.real();
        columns[n + i] = z.imag();
    }
    // Far from the host's image the beating moves the host's bins as its top and the held
    // noise's lift do: only what those leave of it, at the host's top, over the bins' deviations,
    // is a column of its own.
    double aa = 0.0, ab = 0.0, bb = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double a = gp(host, ks[i]), b = std::sqrt(a);
        aa += wt[i] * a * a;
        ab += wt[i] * a * b;
        bb += wt[i] * b * b;
    }
    const double det = aa * bb - ab * ab;
    double seen = 0.0;
    for (size_t c = 0; c < 2; ++c) {
        double ca = 0.0, cb = 0.0, vv = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double a = gp(host, ks[i]), b = std::sqrt(a), v = columns[c * n + i];
            ca += wt[i] * a * v;
            cb += wt[i] * b * v;
            vv += wt[i] * v * v;
        }
        const double left = det > 0.0 ? vv - (bb * ca * ca - 2.0 * ab * ca * cb + aa * cb * cb) / det : vv;
        seen = std::max(seen, host.a2 * host.a2 * std::max(left, 0.0));
    }
    if (!(seen > kImageSeen)) return {};
    return columns;
}

std::optional<Fitted> SpanPasses::hostAlone(const Known& host, const std::vector<int64_t>& ks, const std::vector<double>& y,
                                            const std::vector<double>& wt, const std::vector<double>& slope, bool halves) const {
    const std::vector<double> image = halves ? imageColumns(host, ks, wt) : std::vector<double>{};
    const size_t n = ks.size(), images = image.size() / std::max<size_t>(n, 1), m = 2 + images + (slope.empty() ? 0 : 1);
    std::vector<double> alone;
    alone.reserve(m * n);
    for (size_t i = 0; i < n; ++i) {
        alone.push_back(gp(host, ks[i]));
        alone.push_back(std::sqrt(gp(host, ks[i])));
        for (size_t c = 0; c < images; ++c) alone.push_back(image[c * n + i]);
        if (!slope.empty()) alone.push_back(slope[i]);
    }
    return leastSquares(alone, m, y, wt, {});
}

namespace {

// A pair placed beside the host, leaving less than the host alone (`one`) by kPlaced or more:
// sure where its top stands kDeviations standard deviations above 0, how much better it
// explains the bins, and unsure where a pair with no tone beside the host (`none`) explains them
// better still (its top is then not known).
void judge(Placed& best, double one, double none) {
    best.sure = best.a2 > kDeviations * best.sigma;
    best.gain = one - best.misfit;
    best.unsure = none < best.misfit;
}

// Every point within `half` a bin of `from` in steps of `step`, tried.
template <class Try>
void stepAround(double from, double half, double step, Try&& tryAt) {
    for (double d = -half; d <= half; d += step) tryAt(from + d);
}

// Placed again in steps of an eighth of the last, from `step` (the last `half` a bin either side)
// down to kFinestPlaceStep, while `goes` holds: `around(half, step)` tries each step's points
// around where the pair stands then.
template <class Goes, class Around>
void placeFiner(double step, double half, Goes&& goes, Around&& around) {
    for (; step >= kFinestPlaceStep && goes(); half = step, step /= 8) around(half, step);
}

} // namespace

std::optional<Placed> SpanPasses::place(const Known& host, int side, int64_t at, bool moves) const {
    const std::vector<int64_t> ks = besideBins(host, side, at);
    if (ks.size() < 8) return std::nullopt;
    std::vector<double> y, wt;
    besideResidual(host, ks, y, wt);
    const std::string key = searchKey(moves ? 1 : 0, host, side, ks, y, wt);
    if (const PairSearches::Pairs* made = searches_.find(key)) return made->second;
    const std::optional<Placed> p = placeOver(host, side, ks, y, wt, moves);
    searches_.keep(key, {std::nullopt, p});
    return p;
}

std::optional<Placed> SpanPasses::placeOver(const Known& host, int side, const std::vector<int64_t>& ks, const std::vector<double>& y,
                                            const std::vector<double>& wt, bool moves) const {
    PairBins b = pairBins(host, ks, y, wt, moves ? hostSlope(host, ks) : std::vector<double>{});
    const std::optional<Fitted> one = hostAlone(host, ks, y, wt, b.slope, false);
    if (!one) return std::nullopt;
    const double reach = double(std::abs(ks.back() - ks.front()) + 1);
    Placed best;
    best.misfit = one->misfit;
    double none = one->misfit; // the least misfit of a pair whose tone's top is no more than 0
    // A pair leaving no less than both least misfits changes neither: it is not solved.
    TriedPoints tried(host.f);
    auto tryAt = [&](double f, int64_t quarter) {
        if (quarter == 0 && tried.again(f, 0)) return;
        const std::optional<Placed> p = pairAt(host, b, f, quarter, {best.misfit, none});
        if (p && !(p->a2 > 0.0)) none = std::min(none, p->misfit);
        if (p && p->a2 > 0.0 && p->misfit < best.misfit) best = *p;
    };
    // Beside DC, whose pair has the more unknowns, a tone whose main lobe reaches beyond the
    // bins would fit the part it leaves there freely.
    const double last = host.order == 0 ? double(ks.back() - L_) : host.f + reach;
    quarterGrid(host, b, side, int64_t(std::floor(4.0 * reach)));
    int64_t quarter = 1;
    for (double d = 0.25; d <= reach && host.f + side * d <= last; d += 0.25) tryAt(host.f + side * d, quarter++);
    tried.grid(side, quarter - 1);
    if (!(best.a2 > 0.0)) return std::nullopt;
    // Refined in steps of a thirty-second of a bin; then, in steps of an eighth of the last,
    // where the pair still leaves its bins far from explained with its tone within a bin of DC's
    // main lobe (where what DC's lobe holds beyond it would take the tone whole; farther out the
    // spur search measures it): a tone far above the noise leaves a misfit that a thirty-second
    // of a bin off its place already takes beyond what a tone placed well leaves.
    auto refines = [&] {
        return host.order == 0 && best.misfit > kPlacedMisfit * double(best.bins) && std::abs(best.f - host.f) <= double(L_ + 1);
    };
    auto at = [&](double f) { tryAt(f, 0); };
    stepAround(best.f, 0.25, 1.0 / 32, at);
    placeFiner(1.0 / 256, 1.0 / 32, refines, [&](double half, double step) { stepAround(best.f, half, step, at); });
    if (!(best.misfit + kPlaced < one->misfit)) return std::nullopt;
    judge(best, one->misfit, none);
    // Beside DC the products the pair fits freely may tell no tone (its top not sure, or DC's top
    // at or below 0, which no tone makes): where the tone's own unknowns explain the bins within
    // what the noise lends any tone of what the free products leave, and tell its top surely,
    // they tell where it lies and that top. Where the free products do tell it, they tell its top
    // no better than six free unknowns can, some of which no tone makes: where the tone's own
    // unknowns, settled from the free products' place, leave no more than their two lost unknowns
    // take of the noise and tell the same top within both's deviations more surely, they tell
    // where it lies, that top and its spread.
    Placed tied = best;
    const bool told = best.sure && best.host > 0.0;
    auto agrees = [&] {
        return tied.misfit <= best.misfit + kTwoUnknownsLeft && tied.sigma < best.sigma &&
               std::abs(tied.a2 - best.a2) <= kDeviations * std::hypot(tied.sigma, best.sigma);
    };
    if (host.order == 0 && tiedDcPair(host, b, tied, told) && tied.misfit <= best.misfit + kPlaced &&
        tied.a2 > kDeviations * tied.sigma && (!told || agrees())) {
        tied.sure = true;
        tied.gain = one->misfit - tied.misfit;
        best = tied;
    }
    return best;
}

PairSide SpanPasses::pairSide(const Known& host, int side, int64_t at, bool halves) const {
    PairSide s;
    s.side = side;
    s.ks = besideBins(host, side, at);
    if (!s.searched()) return s;
    besideResidual(host, s.ks, s.y, s.wt);
    s.key = searchKey(halves ? 3 : 2, host, side, s.ks, s.y, s.wt);
    return s;
}

void SpanPasses::hostAloneOn(const Known& host, PairSide& s, bool halves) const {
    if (s.alone || !s.searched()) return;
    s.alone = true;
    s.slope = hostSlope(host, s.ks);
    for (size_t w = 0; w < 2; ++w) s.one[w] = hostAlone(host, s.ks, s.y, s.wt, w == 0 ? std::vector<double>{} : s.slope, halves);
}

std::pair<std::optional<Placed>, std::optional<Placed>> SpanPasses::placeBoth(const Known& host, PairSide& s, bool halves, int wanted) const {
    if (!s.searched()) return {};
    // (A search of one fit is kept apart from one of both.)
    const std::string key = wanted == 3 ? s.key : s.key + char(wanted);
    if (const PairSearches::Pairs* made = searches_.find(key)) return *made;
    const PairSearches::Pairs both = placeBothOver(host, s, halves, wanted);
    searches_.keep(key, both);
    return both;
}

// Past the thirty-seconds of a bin: a tone far above the noise that the pair places (its bins
// explained within kPlacedMisfit) but, a thirty-second of a bin off its place, leaves them
// further from explained than a tone placed well: refined in steps of an eighth of the last, for
// its top (told from its beating with the host, it moves fast with its place there). A pair that leaves its bins unexplained
// at that step is placed anew by finer ones only where the least of what it leaves, followed
// along the place through its neighbours a step either side, would leave them explained: a
// tone so far above the noise that a step off its place leaves more, not two tones that no
// one place explains. The two fits step together.
std::pair<std::optional<Placed>, std::optional<Placed>> SpanPasses::placeBothOver(const Known& host, PairSide& s, bool halves,
                                                                                  int wanted) const {
    hostAloneOn(host, s, halves);
    const std::vector<int64_t>& ks = s.ks;
    const std::vector<double>& slope = s.slope;
    const int side = s.side;
    PairBins b = pairBins(host, ks, s.y, s.wt, {}, halves);
    // The host alone, without its slope and with it (each fit asked for); the least misfits, of
    // pairs whose tone's top is above 0 and of those whose top is not.
    std::array<std::optional<Fitted>, 2> one;
    std::array<Placed, 2> best;
    std::array<double, 2> none{};
    for (size_t w = 0; w < 2; ++w) {
        if (wanted & (1 << w)) one[w] = s.one[w];
        if (one[w]) best[w].misfit = none[w] = one[w]->misfit;
    }
    if (!one[0] && !one[1]) return {};
    const size_t sweep = wanted == 3 ? 2 : wanted == 1 ? 0 : 1;
    // A pair leaving no less than both least misfits changes neither: it is not solved.
    TriedPoints tried(host.f);
    auto tryAt = [&](double f, int64_t quarter, size_t only) {
        // Off the grid, only the fits that have not tried f.
        if (quarter == 0) {
            const int left = tried.untried(f, only);
            if (left == 0) return;
            only = left == 3 ? 2 : left == 1 ? 0 : 1;
        }
        const auto both = pairBoth(host, b, slope, f, quarter, only, {SearchKept{best[0].misfit, none[0]}, SearchKept{best[1].misfit, none[1]}});
        for (size_t w = 0; w < 2; ++w) {
            const std::optional<Placed>& p = w == 0 ? both.first : both.second;
            if (!one[w] || (only < 2 && w != only)) continue;
            if (p && !(p->a2 > 0.0)) none[w] = std::min(none[w], p->misfit);
            if (p && p->a2 > 0.0 && p->misfit < best[w].misfit) best[w] = *p;
        }
    };
    const double reach = double(std::abs(ks.back() - ks.front()) + 1);
    quarterGrid(host, b, side, int64_t(std::floor(4.0 * reach)));
    int64_t quarter = 1;
    for (double d = 0.25; d <= reach; d += 0.25) tryAt(host.f + side * d, quarter++, sweep);
    tried.grid(side, quarter - 1);
    std::array<std::optional<Placed>, 2> placed;
    auto refines = [&](size_t w) { return one[w] && best[w].a2 > 0.0; };
    // Each fit refined around where it stands; where both go on from the same point, each
    // point's columns serve both.
    auto around = [&](const std::array<bool, 2>& goes, double half, double step) {
        const std::array<double, 2> from = {best[0].f, best[1].f};
        if (goes[0] && goes[1] && from[0] == from[1]) {
            stepAround(from[0], half, step, [&](double f) { tryAt(f, 0, 2); });
            return;
        }
        for (size_t w = 0; w < 2; ++w)
            if (goes[w]) stepAround(from[w], half, step, [&](double f) { tryAt(f, 0, w); });
    };
    std::array<bool, 2> goes = {refines(0), refines(1)};
    around(goes, 0.25, 1.0 / 32);
    const std::array<bool, 2> reaches = {refines(0) && explainedFiner(host, b, slope, best[0], 0),
                                         refines(1) && explainedFiner(host, b, slope, best[1], 1)};
    auto placedNotWell = [&](size_t w) {
        const double bins = double(best[w].bins);
        return (best[w].misfit <= kPlacedMisfit * bins || reaches[w]) && best[w].misfit > kPlacedWell * bins;
    };
    auto stillGoes = [&] {
        for (size_t w = 0; w < 2; ++w) goes[w] = goes[w] && placedNotWell(w);
        return goes[0] || goes[1];
    };
    const std::array<Placed, 2> coarse = best;
    placeFiner(1.0 / 256, 1.0 / 32, stillGoes, [&](double half, double step) { around(goes, half, step); });
    // Placed anew past what leaves the bins explained only where the finer places show one tone
    // placed well; otherwise the pair stands where the coarser steps put it.
    for (size_t w = 0; w < 2; ++w) {
        if (reaches[w] && coarse[w].misfit > kPlacedMisfit * double(coarse[w].bins) && best[w].misfit > kPlacedWell * double(best[w].bins))
            best[w] = coarse[w];
        if (!refines(w) || !(best[w].misfit + kPlaced < one[w]->misfit)) continue;
        judge(best[w], one[w]->misfit, none[w]);
        placed[w] = best[w];
    }
    return {placed[0], placed[1]};
}

bool SpanPasses::explainedFiner(const Known& host, const PairBins& b, const std::vector<double>& slope, const Placed& p,
                                size_t w) const {
    const double bins = double(p.bins);
    if (p.misfit <= kPlacedMisfit * bins) return true;
    // The misfit near its least is a parabola in the place: its least from the place and a step
    // either side.
    constexpr double step = 1.0 / 32;
    std::array<double, 2> side{};
    for (int i = 0; i < 2; ++i) {
        const auto both = pairBoth(host, b, slope, p.f + (i == 0 ? -step : step), 0, w, {});
        const std::optional<Placed>& q = w == 0 ? both.first : both.second;
        if (!q) return false;
        side[size_t(i)] = q->misfit;
    }
    const double bend = side[0] - 2.0 * p.misfit + side[1];
    if (!(bend > 0.0)) return false;
    const double least = p.misfit - (side[0] - side[1]) * (side[0] - side[1]) / (8.0 * bend);
    return least <= kPlacedMisfit * bins;
}

std::vector<double> SpanPasses::hostSlope(const Known& host, const std::vector<int64_t>& ks) const {
    if (host.order == 0 || ks.empty()) return {};
    const int64_t first = ks.front(), count = ks.back() - first + 1;
    std::vector<double> below(static_cast<size_t>(count)), above(static_cast<size_t>(count)), slope(ks.size());
    tr_->powers(double(first) - host.f + kSlopeStep, int32_t(count), below.data());
    tr_->powers(double(first) - host.f - kSlopeStep, int32_t(count), above.data());
    for (size_t i = 0; i < ks.size(); ++i) {
        const size_t j = size_t(ks[i] - first);
        slope[i] = (above[j] - below[j]) * bins_.passed(ks[i]);
    }
    return slope;
}

} // namespace tq::span_passes
