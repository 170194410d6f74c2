// The pair search's arithmetic beside a known tone: the bins and the window's transform a search
// fits over, the columns that move with the tone's frequency, the pair's least squares, and the
// searches a pass keeps.
#include "engine/SpanPasses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace tq::span_passes {

namespace {

// What the table cannot tell from its rounding is no leakage: columns resting on it would fit a
// few bins freely (at whole-bin offsets outside the main lobe, most of all).
void dropTableNoise(std::complex<double>* v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::norm(v[i]) < kTableNoise * kTableNoise) v[i] = 0.0;
}
void dropTableNoise(std::vector<std::complex<double>>& v) { dropTableNoise(v.data(), v.size()); }

// The window's transform at d0 + i into out[i] for i = 0 .. count-1, what the table cannot tell
// from its rounding none (where that is all of it, not read).
void transformOver(const WindowTransform& t, double d0, int64_t count, std::complex<double>* out) {
    if (t.below(d0, d0 + double(count - 1), kTableNoise * kTableNoise)) {
        std::fill(out, out + count, std::complex<double>(0.0));
        return;
    }
    t.values(d0, int32_t(count), out);
    dropTableNoise(out, size_t(count));
}

// The bits of n values, one after the other, onto the end of `key`.
template <class T>
void appendBits(std::string& key, const T* v, size_t n) {
    key.append(reinterpret_cast<const char*>(v), n * sizeof(T));
}

// b's bound on what its fits leave (PairBins::left and what goes with it), from its fixed
// columns' reflections.
void leftOfFixed(PairBins& b) {
    const size_t n = b.ks.size(), p = b.fixedCount;
    b.reflected.leftInRows(b.left);
    b.leftSum = b.reflected.residual();
    b.size = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double v = b.reflected.roots()[i] * b.y[i];
        b.size += v * v;
    }
    b.basis.assign(p * n, 0.0);
    std::vector<double> e;
    for (size_t j = 0; j < p; ++j) {
        e.assign(n, 0.0);
        e[j] = 1.0;
        b.reflected.unreflect(e);
        std::copy(e.begin(), e.end(), b.basis.begin() + std::ptrdiff_t(j * n));
    }
}

} // namespace

std::string SpanPasses::searchKey(int kind, const Known& host, int side, const std::vector<int64_t>& ks, const std::vector<double>& y,
                                  const std::vector<double>& wt) const {
    const size_t n = ks.size();
    std::string key;
    key.reserve(4 * sizeof(double) + n * (sizeof(int64_t) + 3 * sizeof(double)));
    const int32_t head[3] = {kind, side, host.order};
    const double top[2] = {host.f, host.inModel() ? host.a2 : std::nan("")};
    appendBits(key, head, 3);
    appendBits(key, top, 2);
    appendBits(key, ks.data(), n);
    appendBits(key, y.data(), n);
    appendBits(key, wt.data(), n);
    for (int64_t k : ks) {
        const double g = gp(host, k);
        appendBits(key, &g, 1);
    }
    return key;
}

const PairSearches::Pairs* PairSearches::find(const std::string& key) const {
    const auto at = made_.find(key);
    return at == made_.end() ? nullptr : &at->second;
}

void PairSearches::keep(std::string key, const Pairs& pairs) {
    made_.emplace(std::move(key), pairs);
}

std::optional<Placed> betterPair(const std::optional<Placed>& above, const std::optional<Placed>& below) {
    if (below && (!above || std::make_pair(below->sure, below->gain) > std::make_pair(above->sure, above->gain))) return below;
    return above;
}

int fitsThatMayWin(const PairSearches::Pairs& found, const std::array<std::optional<double>, 2>& alone, bool below) {
    int wanted = 0;
    for (size_t w = 0; w < 2; ++w) {
        const std::optional<Placed>& p = w == 0 ? found.first : found.second;
        // The side below takes it only where it gains more, the side above as much.
        const bool beaten = alone[w] && p && p->sure && (below ? p->gain >= *alone[w] : p->gain > *alone[w]);
        if (alone[w] && !beaten) wanted |= 1 << w;
    }
    return wanted;
}

int TriedPoints::untried(double f, size_t only) {
    const int asked = only < 2 ? 1 << only : 3;
    const double steps = (f - host_) / kFinestPlaceStep, whole = std::nearbyint(steps);
    // (Off the lattice: not a point a search steps to; tried as asked.)
    if (!(std::abs(steps - whole) < 1e-3)) return asked;
    const int64_t at = int64_t(whole), quarter = int64_t(std::nearbyint(0.25 / kFinestPlaceStep));
    const bool onGrid = at % quarter == 0 && side_ * at / quarter >= 1 && side_ * at / quarter <= most_;
    int left = 0;
    for (size_t w = 0; w < 2; ++w) {
        if (!(asked & (1 << w))) continue;
        std::vector<int64_t>& tried = tried_[w];
        if (onGrid || std::find(tried.begin(), tried.end(), at) != tried.end()) continue;
        tried.push_back(at);
        left |= 1 << w;
    }
    return left;
}

PairBins SpanPasses::pairBins(const Known& host, std::vector<int64_t> ks, std::vector<double> y, std::vector<double> wt,
                              std::vector<double> slope, bool image) const {
    PairBins b;
    b.ks = std::move(ks);
    b.y = std::move(y);
    b.wt = std::move(wt);
    b.slope = std::move(slope);
    const size_t n = b.ks.size();
    if (n == 0) return b;
    const int64_t first = b.ks.front(), count = b.ks.back() - first + 1;
    b.at.resize(static_cast<size_t>(count));
    tr_->values(double(first) - host.f, int32_t(count), b.at.data());
    dropTableNoise(b.at);
    // The host's top (beside DC, c^2 of the monomials below), what the held noise lifts the
    // host's bins by (held maxima lift each bin by about the root of what the host leaves
    // there), where it moves them the host's two halves beating together at its unknown phase,
    // and the host's slope.
    const std::vector<double> halves = image ? imageColumns(host, b.ks, b.wt) : std::vector<double>{};
    const size_t images = halves.size() / n;
    b.fixedCount = 2 + images + (b.slope.empty() ? 0 : 1);
    b.fixed.resize(b.fixedCount * n);
    std::copy(halves.begin(), halves.end(), b.fixed.begin() + std::ptrdiff_t(2 * n));
    b.pass.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const int64_t k = b.ks[i];
        const double pass = b.pass[i] = bins_.passed(k);
        b.fixed[i] = host.order == 0 ? 4.0 * std::norm(b.at[size_t(k - first)]) * pass : gp(host, k);
        b.fixed[n + i] = std::sqrt(gp(host, k));
        if (!b.slope.empty()) b.fixed[(2 + images) * n + i] = b.slope[i];
    }
    b.shared = n > b.fixedCount;
    for (size_t j = 0; j < b.fixedCount && b.shared; ++j)
        b.shared = !dropped(b.fixed.data(), b.fixed.data(), j, n);
    if (!b.shared) return b;
    b.reflected = Reflections(b.y, b.wt);
    for (size_t j = 0; j < b.fixedCount && b.shared; ++j) b.shared = b.reflected.add(b.fixed.data() + j * n, 1);
    if (b.shared) leftOfFixed(b);
    return b;
}

void SpanPasses::quarterGrid(const Known& host, PairBins& b, int side, int64_t quarters) const {
    const int64_t first = b.ks.front(), count = b.ks.back() - first + 1, size = 4 * (count - 1) + 2 * quarters + 1;
    b.side = side;
    b.upFrom = b.downFrom = -quarters;
    // The search on `side` reads the grid of tones on the host's side of the bins (up for a side
    // above the host, down below it) at its first quarters + 4 (count - 1) points alone: each
    // run of that grid stops there (its values the same as the whole run's to the last bit).
    auto fill = [&](std::vector<std::complex<double>>& grid, double at, bool lower) {
        grid.resize(size_t(size));
        // (All of it the table's rounding: none.)
        if (tr_->below(at - 0.25 * double(quarters), at - 0.25 * double(quarters) + 0.25 * double(size - 1), kTableNoise * kTableNoise)) {
            std::fill(grid.begin(), grid.end(), std::complex<double>(0.0));
            return;
        }
        const int64_t made = lower ? std::min(size, quarters + 4 * (count - 1)) : size;
        std::vector<std::complex<double>> run(size_t((size + 3) / 4));
        for (int64_t r = 0; r < 4 && r < made; ++r) {
            const int64_t many = (made - r + 3) / 4;
            tr_->values(at + 0.25 * double(r - quarters), int32_t(many), run.data());
            for (int64_t u = 0; u < many; ++u) grid[size_t(r + 4 * u)] = run[size_t(u)];
        }
        dropTableNoise(grid);
    };
    fill(b.upGrid, double(first) - host.f, side > 0);
    fill(b.downGrid, double(first) + host.f, side < 0);
}

size_t SpanPasses::movingColumns(const Known& host, const PairBins& b, double f, int64_t quarter, std::vector<double>& moving) const {
    const bool dc = host.order == 0;
    const std::vector<int64_t>& ks = b.ks;
    // The window's transform over the bins from the first to the last at k - f and k + f: at a
    // quarter-bin point read from the grid in place (every fourth value), elsewhere made here.
    const int64_t first = ks.front(), count = ks.back() - first + 1;
    static thread_local std::vector<std::complex<double>> up, down;
    const std::complex<double>*u = nullptr, *d = nullptr;
    size_t stride = 1;
    if (quarter > 0) {
        u = b.upGrid.data() + (-b.side * quarter - b.upFrom);
        d = b.downGrid.data() + (b.side * quarter - b.downFrom);
        stride = 4;
    } else {
        up.resize(static_cast<size_t>(count));
        down.resize(static_cast<size_t>(count));
        tr_->values(double(first) - f, int32_t(count), up.data());
        dropTableNoise(up);
        transformOver(*tr_, double(first) + f, count, down.data());
        u = up.data();
        d = down.data();
    }
    // The columns that move with f, after the fixed ones: beside a host far from DC the tone's
    // top and the real and imaginary parts of its product with the host's; beside DC the
    // monomials cx, cy, x^2, xy, y^2 of c = 2 W(k), x = W(k - f) + W(k + f) and
    // y = i (W(k - f) - W(k + f)).
    const size_t n = ks.size(), q = dc ? 5 : 3;
    moving.resize(q * n);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = size_t(ks[i] - first);
        const std::complex<double> uj = u[j * stride], dj = d[j * stride];
        const double pass = b.pass[i];
        if (dc) {
            const std::complex<double> atoms[3] = {2.0 * b.at[j], uj + dj, std::complex<double>(0.0, 1.0) * (uj - dj)};
            size_t c = 0;
            for (size_t r = 0; r < 3; ++r)
                for (size_t s = std::max<size_t>(r, 1); s < 3; ++s, ++c)
                    moving[c * n + i] = (r == s ? 1.0 : 2.0) * std::real(atoms[r] * std::conj(atoms[s])) * pass;
        } else {
            // The host's value times the tone's conjugate, as the product of finite values
            // (the same to the last bit as std::complex's, without its care for infinities).
            const std::complex<double> a = b.at[j];
            const double zr = (a.real() * uj.real() + a.imag() * uj.imag()) * pass;
            const double zi = (a.imag() * uj.real() - a.real() * uj.imag()) * pass;
            moving[i] = (std::norm(uj) + std::norm(dj)) * pass;
            moving[n + i] = 2.0 * zr;
            moving[2 * n + i] = -2.0 * zi;
        }
    }
    return q;
}

std::optional<Placed> SpanPasses::pairAt(const Known& host, const PairBins& b, double f, int64_t quarter, const SearchKept& kept) const {
    const bool dc = host.order == 0;
    static thread_local std::vector<double> moving;
    const size_t q = movingColumns(host, b, f, quarter, moving), p0 = b.fixedCount;
    static thread_local std::vector<size_t> tone; // kept from one pair to the next
    tone.assign({p0 + 2, p0 + 4});
    if (!dc) tone.assign(1, p0);
    const Fitted* fit = pairFit(b, moving, q, tone, dc, kept);
    if (!fit) return std::nullopt;
    return placedOf(*fit, p0, q, tone, dc, f, b.ks.size());
}

std::pair<std::optional<Placed>, std::optional<Placed>> SpanPasses::pairBoth(const Known& host, const PairBins& b,
                                                                             const std::vector<double>& slope, double f,
                                                                             int64_t quarter, size_t only,
                                                                             const std::array<SearchKept, 2>& kept) const {
    static thread_local std::vector<double> moving;
    const size_t q = movingColumns(host, b, f, quarter, moving), p0 = b.fixedCount;
    static thread_local std::vector<size_t> tone; // kept from one pair to the next
    tone.assign(1, p0);
    const auto [still, moved] = pairFitBoth(b, moving, q, slope, tone, only, kept);
    std::pair<std::optional<Placed>, std::optional<Placed>> both;
    if (still) both.first = placedOf(*still, p0, q, tone, false, f, b.ks.size());
    if (moved) both.second = placedOf(*moved, p0, q, tone, false, f, b.ks.size());
    return both;
}

Placed placedOf(const Fitted& fit, size_t p0, size_t q, const std::vector<size_t>& tone, bool dc, double f, size_t bins) {
    Placed p;
    p.f = f;
    p.bins = bins;
    p.host = fit.x[0];
    for (size_t r : tone) p.a2 += fit.x[r];
    p.sigma = std::sqrt(fit.variance);
    // The tone's top from its beating with the host, whose product the fit tells far better
    // than the tone's own top where the tone is small beside it: |product|^2 over the host's top.
    const size_t re = dc ? p0 : p0 + 1, im = re + 1;
    const double h = fit.x[0], z = fit.x[re] * fit.x[re] + fit.x[im] * fit.x[im];
    if (h > 0.0) {
        static thread_local std::vector<double> grad; // kept from one pair to the next
        grad.assign(p0 + q, 0.0);
        grad[0] = -z / (h * h);
        grad[re] = 2.0 * fit.x[re] / h;
        grad[im] = 2.0 * fit.x[im] / h;
        const double sigma = std::sqrt(fit.varianceOf(grad));
        if (std::isfinite(sigma) && sigma < p.sigma) {
            p.a2 = z / h;
            p.sigma = sigma;
        }
    }
    p.misfit = fit.misfit;
    return p;
}

bool dropped(const double* before, const double* column, size_t j, size_t n) {
    const double* c = column + j * n;
    if (std::all_of(c, c + n, [](double v) { return v == 0.0; })) return true;
    for (const double* o = before; o < c; o += n)
        if (std::equal(c, c + n, o)) return true;
    return false;
}

namespace {

// A column of n rows all 0 or the same as one of the fixed columns or of those of `moving`
// before it (j of them).
bool droppedAfter(const PairBins& b, const double* column, const std::vector<double>& moving, size_t j, size_t n) {
    if (std::all_of(column, column + n, [](double v) { return v == 0.0; })) return true;
    for (size_t o = 0; o < b.fixedCount; ++o)
        if (std::equal(column, column + n, b.fixed.data() + o * n)) return true;
    for (size_t o = 0; o < j; ++o)
        if (std::equal(column, column + n, moving.data() + o * n)) return true;
    return false;
}

// fitKept over b's fixed columns, the q moving ones and `extra` (none where empty), into f.
const Fitted* keptFit(const PairBins& b, const std::vector<double>& moving, size_t q, const std::vector<double>& extra,
                      const std::vector<size_t>& tone, Fitted& f) {
    const size_t n = b.ks.size(), p = b.fixedCount, m = p + q + (extra.empty() ? 0 : 1);
    std::vector<double> basis(n * m);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < m; ++j) basis[i * m + j] = j < p ? b.fixed[j * n + i] : j < p + q ? moving[(j - p) * n + i] : extra[i];
    std::optional<Fitted> fit = fitKept(basis, m, b.y, b.wt, tone);
    if (!fit) return nullptr;
    f = std::move(*fit);
    return &f;
}

// b's fixed columns' reflections, for a fit to add its own to (only the rows of what the fit
// is of are copied again from one fit to the next).
Reflections& workOn(const PairBins& b) {
    if (b.working) {
        b.work.backTo(b.reflected);
    } else {
        b.work = b.reflected;
        b.working = true;
    }
    return b.work;
}

// Whether b's fixed columns' reflections serve a fit with the q moving columns: each of those is
// a column of its own.
bool ownColumns(const PairBins& b, const std::vector<double>& moving, size_t q) {
    const size_t n = b.ks.size();
    bool shared = b.shared;
    for (size_t j = 0; j < q && shared; ++j) shared = !droppedAfter(b, moving.data() + j * n, moving, j, n);
    return shared;
}

// b's fixed columns' reflections with the q moving columns added after them; none where one of
// those is all but a combination of the columns before it.
Reflections* withMoving(const PairBins& b, const std::vector<double>& moving, size_t q) {
    Reflections& r = workOn(b);
    for (size_t j = 0; j < q; ++j)
        if (!r.add(moving.data() + j * b.ks.size(), 1)) return nullptr;
    return &r;
}

// Whether the fit r holds, whose fixed columns are p0 of them, is worth solving for a search
// that keeps `kept`: it leaves less than both least misfits, and less than `best` or a top that
// may not be above 0. The top placedOf tells is its own (the sum of `tone`'s unknowns) or that
// from its beating with the host (where the host's top is above 0), whichever the deviations
// choose; where both are above 0, so is the top, whichever it is.
bool worthSolving(const Reflections& r, size_t p0, const std::vector<size_t>& tone, bool dc, const SearchKept& kept) {
    const double left = r.residual();
    if (!(left < kept.bound())) return false;
    if (left < kept.best) return true;
    static thread_local std::vector<double> x; // its room kept from one fit to the next
    if (!r.unknownsInto(x)) return true;
    double own = 0.0;
    for (size_t t : tone) own += x[t];
    const size_t re = dc ? p0 : p0 + 1, im = re + 1;
    const double h = x[0], z = x[re] * x[re] + x[im] * x[im];
    return !(own > 0.0 && (!(h > 0.0) || z / h > 0.0));
}

// The most columns leavesMore takes beyond the fixed ones, and the most fixed ones beside them.
constexpr size_t kMostRough = 6;
constexpr size_t kMostFixed = 8;
// leavesMore trusts a column whose part beyond the columns before it holds at least this part of
// its sum of squares; what it tells lies within kRoughError of what the fit's reflections leave:
// parts of what the fixed columns leave, and of the root of that times the weighted values' sum
// of squares (the rounding of what is left of values far larger).
constexpr double kRoughTrusted = 1e-8;
constexpr double kRoughError[2] = {1e-5, 1e-12};

// Weighted columns x and y (n rows each) turned together so that y holds the least of the two:
// the same span, but the part of one beyond the other formed directly (a tone's product with its
// host, whose phase hardly moves across the bins, leaves its real and imaginary parts all but in
// proportion).
void turnPair(double* x, double* y, size_t n) {
    const double xx = dotOf(x, x, n), xy = dotOf(x, y, n), yy = dotOf(y, y, n);
    // The cosine and sine of the angle whose double turns (xx - yy, 2 xy) onto the first axis.
    const double half = 0.5 * (xx - yy), r = std::hypot(half, xy);
    if (!(r > 0.0)) return;
    const double c2 = half / r;
    double c = std::sqrt(0.5 * (1.0 + c2)), s = std::copysign(std::sqrt(0.5 * (1.0 - c2)), xy);
    if (c2 >= 0.0) s = xy / r / (2.0 * c);
    else c = xy / r / (2.0 * s);
    for (size_t i = 0; i < n; ++i) {
        const double u = x[i], v = y[i];
        x[i] = c * u + s * v;
        y[i] = c * v - s * u;
    }
}

} // namespace

// A weighted column and what leavesMore takes of it against b's fixed columns: its products with
// their basis and with what they leave, and its sum of squares.
struct RoughColumn {
    const double* w = nullptr;
    double e[kMostFixed] = {}, left = 0.0, own = 0.0;
};

namespace {

void roughColumn(const PairBins& b, const double* w, RoughColumn& c) {
    const size_t n = b.ks.size();
    c.w = w;
    for (size_t j = 0; j < b.fixedCount; ++j) c.e[j] = dotOf(w, b.basis.data() + j * n, n);
    c.left = dotOf(w, b.left.data(), n);
    c.own = dotOf(w, w, n);
}

// What a level of leavesMore asks of a fit over the first columns: that it leave more than
// `least`, or more than `leastIfTop` with the tone's top surely above 0 (the sum of the unknowns
// `tone` names, with those of `product` not both 0). Not looked at where `checked` is false.
struct RoughLevel {
    bool checked = false;
    double least = HUGE_VAL, leastIfTop = HUGE_VAL;
};
// Which moving columns the tone's top and its product with the host are (as pairAt names them).
struct ToneColumns {
    size_t tone[2] = {0, 0}, tones = 1, product[2] = {1, 2};
};
// Whether the unknowns of a fit over the first m columns (from the Cholesky factor l of their
// products and z, l's lower triangle solved for their products with what the fixed columns
// leave) hold the tone's top surely above 0 and its product with the host not 0: each beyond a
// kRoughSure part of what every column adds (its unknown times its size), summed.
constexpr double kRoughSure = 1e-4;
bool topSure(const double (*l)[kMostRough], const double* z, const RoughColumn* cols, size_t m, const ToneColumns& t) {
    double x[kMostRough], all = 0.0;
    for (size_t k = m; k-- > 0;) {
        double s = z[k];
        for (size_t j = k + 1; j < m; ++j) s -= l[j][k] * x[j];
        x[k] = s / l[k][k];
        all += std::abs(x[k]) * std::sqrt(cols[k].own);
    }
    double top = 0.0, size = HUGE_VAL;
    for (size_t i = 0; i < t.tones; ++i) {
        top += x[t.tone[i]];
        size = std::min(size, std::sqrt(cols[t.tone[i]].own));
    }
    const double beat = std::max(std::abs(x[t.product[0]]) * std::sqrt(cols[t.product[0]].own),
                                 std::abs(x[t.product[1]]) * std::sqrt(cols[t.product[1]].own));
    return std::isfinite(all) && top * size > kRoughSure * all && beat > kRoughSure * all;
}

// Whether a fit over b's fixed columns and the first c + 1 of `cols` (m of them) leaves surely
// what level[c] asks, for every level checked: from the normal equations of what the fixed
// columns leave of each column (rounded otherwise than the fit's reflections, within kRoughError
// of what those leave). Not where a column stands too near a combination of those before it for
// that to hold.
bool leavesMore(const PairBins& b, const RoughColumn* cols, size_t m, const RoughLevel* level, const ToneColumns& tone) {
    const size_t n = b.ks.size(), p = b.fixedCount;
    double l[kMostRough][kMostRough], z[kMostRough], explained = 0.0;
    for (size_t c = 0; c < m; ++c) {
        const RoughColumn& col = cols[c];
        // Row c of the Cholesky factor of the columns' products beyond the fixed columns.
        for (size_t d = 0; d <= c; ++d) {
            double s = d == c ? col.own : dotOf(col.w, cols[d].w, n);
            for (size_t j = 0; j < p; ++j) s -= col.e[j] * cols[d].e[j];
            for (size_t k = 0; k < d; ++k) s -= l[c][k] * l[d][k];
            if (d < c) {
                l[c][d] = s / l[d][d];
                continue;
            }
            if (!(s > kRoughTrusted * col.own) || !std::isfinite(s)) return false;
            l[c][c] = std::sqrt(s);
        }
        double t = col.left;
        for (size_t k = 0; k < c; ++k) t -= l[c][k] * z[k];
        z[c] = t / l[c][c];
        explained += z[c] * z[c];
        const double left = b.leftSum - explained;
        if (!level[c].checked || left > level[c].least) continue;
        if (!(left > level[c].leastIfTop) || !topSure(l, z, cols, c + 1, tone)) return false;
    }
    return true;
}

// Whether the fits pairFitBoth makes (`only` as there; with no `extra`, the first alone) leave
// surely no less than their searches keep: none of them would be solved. Beside a host far from
// DC the tone's product with it is turned (its columns 1 and 2).
bool keptAnyway(const PairBins& b, const std::vector<double>& moving, size_t q, bool dc, const std::vector<double>* extra, size_t only,
                const std::array<SearchKept, 2>& kept) {
    const size_t n = b.ks.size();
    const bool withExtra = extra && only != 0;
    // A fit whose search keeps nothing yet is always solved.
    if (q + 1 > kMostRough || b.fixedCount > kMostFixed || (only != 1 && !(kept[0].bound() < HUGE_VAL)) ||
        (withExtra && !(kept[1].bound() < HUGE_VAL)))
        return false;
    static thread_local std::vector<double> w; // kept from one fit to the next
    w.resize(q * n);
    const std::vector<double>& root = b.reflected.roots();
    for (size_t c = 0; c < q; ++c)
        for (size_t i = 0; i < n; ++i) w[c * n + i] = root[i] * moving[c * n + i];
    if (!dc) turnPair(w.data() + n, w.data() + 2 * n, n);
    RoughColumn cols[kMostRough];
    RoughLevel level[kMostRough];
    for (size_t c = 0; c < q; ++c) roughColumn(b, w.data() + c * n, cols[c]);
    const double error = kRoughError[0] * b.leftSum + kRoughError[1] * std::sqrt(b.size * b.leftSum);
    if (only != 1) level[q - 1] = {true, kept[0].bound() + error, kept[0].best + error};
    if (withExtra) {
        // The host's slope, the same at every frequency: weighted once for the search.
        if (!b.extraRough) {
            b.extraW.resize(n);
            for (size_t i = 0; i < n; ++i) b.extraW[i] = root[i] * (*extra)[i];
            auto made = std::make_shared<RoughColumn>();
            roughColumn(b, b.extraW.data(), *made);
            b.extraRough = made;
        }
        cols[q] = *b.extraRough;
        level[q] = {true, kept[1].bound() + error, kept[1].best + error};
    }
    // Beside DC the top is x^2 + y^2 (columns 2 and 4) and the product's columns c x and c y.
    const ToneColumns tone = dc ? ToneColumns{{2, 4}, 2, {0, 1}} : ToneColumns{};
    return leavesMore(b, cols, q + (withExtra ? 1 : 0), level, tone);
}

// pairFitBoth from b's fixed columns' reflections, each moving column a column of its own;
// `extraOwn`: so is `extra` (where `only` is not 0).
std::pair<const Fitted*, const Fitted*> reflectedBoth(const PairBins& b, const std::vector<double>& moving, size_t q,
                                                      const std::vector<double>& extra, const std::vector<size_t>& tone, size_t only,
                                                      const std::array<SearchKept, 2>& kept, bool extraOwn) {
    static thread_local Fitted without, with; // their buffers kept from one fit to the next
    Reflections* r = withMoving(b, moving, q);
    if (!r) return {nullptr, nullptr};
    const size_t p0 = b.fixedCount;
    const Fitted* first = only != 1 && worthSolving(*r, p0, tone, false, kept[0]) && r->solveInto(tone, without) ? &without : nullptr;
    if (only == 0) return {first, nullptr};
    if (!extraOwn) return {first, keptFit(b, moving, q, extra, tone, with)};
    if (!b.extraReady) {
        b.extraScale = b.reflected.reflectedOf(extra.data(), 1, b.extra, b.extraDone);
        b.extraReady = true;
    }
    const bool added = r->addReflected(b.extra, b.extraScale, b.extraDone);
    return {first, added && worthSolving(*r, p0, tone, false, kept[1]) && r->solveInto(tone, with) ? &with : nullptr};
}

} // namespace

const Fitted* pairFit(const PairBins& b, const std::vector<double>& moving, size_t q, const std::vector<size_t>& tone, bool dc,
                      const SearchKept& kept) {
    static thread_local Fitted fitted; // its buffers kept from one fit to the next
    if (ownColumns(b, moving, q)) {
        if (b.bounding && keptAnyway(b, moving, q, dc, nullptr, 0, {kept, SearchKept{}})) return nullptr;
        Reflections* r = withMoving(b, moving, q);
        const Fitted* fit = r && worthSolving(*r, b.fixedCount, tone, dc, kept) && r->solveInto(tone, fitted) ? &fitted : nullptr;
        b.bounding = !fit;
        return fit;
    }
    // A column all 0 or the same as one before it: the fit over the others, row by row.
    return keptFit(b, moving, q, {}, tone, fitted);
}

std::pair<const Fitted*, const Fitted*> pairFitBoth(const PairBins& b, const std::vector<double>& moving, size_t q,
                                                    const std::vector<double>& extra, const std::vector<size_t>& tone, size_t only,
                                                    const std::array<SearchKept, 2>& kept) {
    static thread_local Fitted without, with; // their buffers kept from one fit to the next
    if (ownColumns(b, moving, q)) {
        // (A slope column the same as another is fitted row by row, whatever the search keeps.)
        const bool extraOwn = only == 0 || !droppedAfter(b, extra.data(), moving, q, b.ks.size());
        if (extraOwn && b.bounding && keptAnyway(b, moving, q, false, &extra, only, kept)) return {nullptr, nullptr};
        const auto both = reflectedBoth(b, moving, q, extra, tone, only, kept, extraOwn);
        b.bounding = !both.first && !both.second;
        return both;
    }
    // A column all 0 or the same as one before it: each fit over the others, row by row.
    const Fitted* first = only != 1 ? keptFit(b, moving, q, {}, tone, without) : nullptr;
    return {first, only != 0 ? keptFit(b, moving, q, extra, tone, with) : nullptr};
}

bool freeFitInto(const PairBins& b, const std::vector<double>& moving, size_t q, Fitted& f) {
    const size_t n = b.ks.size(), m = b.fixedCount + q;
    if (n <= m) return false;
    if (b.shared) {
        const Reflections* r = withMoving(b, moving, q);
        return r && r->solveInto({}, f);
    }
    static thread_local Reflections r; // its room kept from one fit to the next
    static thread_local std::vector<double> basis;
    basis.resize(n * m);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < m; ++j) basis[i * m + j] = j < b.fixedCount ? b.fixed[j * n + i] : moving[(j - b.fixedCount) * n + i];
    return leastSquaresInto(r, basis, m, b.y, b.wt, {}, f);
}

// The least squares of `basis` over the columns that are not all 0 nor the same as one before
// (where the tone's image lies beyond the bins, x^2 and y^2 leave the same and xy nothing): the
// unknowns of the others are 0, and what `sum` names of them is left out.
std::optional<Fitted> fitKept(const std::vector<double>& basis, size_t m, const std::vector<double>& y, const std::vector<double>& w,
                              const std::vector<size_t>& sum) {
    const size_t n = y.size();
    auto same = [&](size_t a, size_t b) {
        for (size_t i = 0; i < n; ++i)
            if (basis[i * m + a] != basis[i * m + b]) return false;
        return true;
    };
    std::vector<size_t> kept;
    for (size_t j = 0; j < m; ++j) {
        bool zero = true;
        for (size_t i = 0; i < n && zero; ++i) zero = basis[i * m + j] == 0.0;
        if (!zero && std::none_of(kept.begin(), kept.end(), [&](size_t k) { return same(k, j); })) kept.push_back(j);
    }
    if (kept.size() == m) return leastSquares(basis, m, y, w, sum);
    std::vector<double> reduced;
    reduced.reserve(n * kept.size());
    for (size_t i = 0; i < n; ++i)
        for (size_t j : kept) reduced.push_back(basis[i * m + j]);
    std::vector<size_t> at(m, m), keptSum;
    for (size_t k = 0; k < kept.size(); ++k) at[kept[k]] = k;
    for (size_t j : sum)
        if (at[j] < m) keptSum.push_back(at[j]);
    std::optional<Fitted> f = leastSquares(reduced, kept.size(), y, w, keptSum);
    if (!f) return std::nullopt;
    // Back to every column: the dropped ones' unknowns 0, their scales 1 and R the identity.
    Fitted full;
    full.misfit = f->misfit;
    full.variance = f->variance;
    full.spread = f->spread;
    full.x.assign(m, 0.0);
    full.scale.assign(m, 1.0);
    full.r.assign(m * m, 0.0);
    for (size_t j = 0; j < m; ++j) full.r[j * m + j] = 1.0;
    const size_t q = kept.size();
    for (size_t a = 0; a < q; ++a) {
        full.x[kept[a]] = f->x[a];
        full.scale[kept[a]] = f->scale[a];
        for (size_t b = a; b < q; ++b) full.r[kept[a] * m + kept[b]] = f->r[a * q + b];
    }
    return full;
}

} // namespace tq::span_passes
