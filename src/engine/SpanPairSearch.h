// The pair search beside a known tone (engine-internal): a tone placed beside it, the bins and
// the columns a pair is fitted over, the searches a pass keeps, and the pair's least squares.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/SpanLeastSquares.h"

namespace tq::span_passes {

struct RoughColumn;

// A tone placed beside a known one: its frequency, its top and that top's standard deviation,
// the known one's top, and what the pair leaves unexplained (the sum of the squares of what each
// bin is left with over its deviation).
struct Placed {
    double f = 0.0, a2 = 0.0, sigma = 0.0, host = 0.0, misfit = 0.0;
    double gain = 0.0; // how much better than the host alone it explains them
    size_t bins = 0;   // the bins it was placed by
    bool sure = true;  // its top stands kDeviations standard deviations above 0
    bool unsure = false; // a pair with no tone (a top of 0 or less) explains the bins better:
                         // its top is known to no better than half of it
};

// The bins a pair beside a host is fitted over (bins ks, what the host leaves there y, their
// weights wt and the host's slope column, or none), and what of the fit is the same at every
// frequency tried: the window's transform at k - f_h (at k for DC) over ks' first to last bin.
struct PairBins {
    std::vector<int64_t> ks;
    std::vector<double> y, wt, slope;
    std::vector<double> pass; // what the band filter passes of each bin
    std::vector<std::complex<double>> at;
    // The columns of the fit that do not move with the tone's frequency, one after the other
    // (the host's top, the held noise's lift, the host's slope), and their reflections where
    // each is a column of its own (`shared`).
    std::vector<double> fixed;
    size_t fixedCount = 0;
    Reflections reflected;
    bool shared = false;
    // A copy of `reflected` each fit adds its own columns to, taken back to it before the next.
    mutable Reflections work;
    mutable bool working = false;
    // The column fitted after the moving ones (the host's slope) as it stands after the fixed
    // columns' reflections, its scale and how many of them it has had; once for the search.
    mutable std::vector<double> extra;
    mutable double extraScale = 0.0;
    mutable size_t extraDone = 0;
    mutable bool extraReady = false;
    // For a bound on what a fit leaves before it is made: what the fixed columns leave in each
    // weighted bin (`left`, the sum of its squares `leftSum`), an orthonormal basis of those
    // columns there (`basis`, one after the other), and the sum of the squares of the weighted
    // values (`size`).
    std::vector<double> left, basis;
    double leftSum = 0.0, size = 0.0;
    // The host's slope (the column fitted after the moving ones) weighted, and what that bound
    // takes of it; once for the search.
    mutable std::vector<double> extraW;
    mutable std::shared_ptr<const RoughColumn> extraRough;
    // The bound is looked at after a fit that solved nothing (a run of frequencies none of which
    // the search keeps; where fits are kept one after the other it would be looked at in vain).
    mutable bool bounding = true;
    // The window's transform on a quarter-bin grid, for tones at host.f + side q / 4 (q whole):
    // W(first - host.f + t / 4) for t from upFrom on, W(first + host.f + t / 4) from downFrom.
    int side = 0;
    std::vector<std::complex<double>> upGrid, downGrid;
    int64_t upFrom = 0, downFrom = 0;
};

// One side of the pair searches beside a host far from DC: the bins a pair is fitted over (ks),
// what the host leaves there (y) and their weights (wt), the key of the search over them
// (SpanPasses::searchKey), and, once asked for, the host's slope there and the host alone
// without it and with it (`one`: a pair explains the bins by no more than that fit's misfit).
struct PairSide {
    int side = 0;
    std::vector<int64_t> ks;
    std::vector<double> y, wt, slope;
    std::string key;
    std::array<std::optional<Fitted>, 2> one;
    bool alone = false; // `one` and `slope` are made
    bool searched() const { return ks.size() >= 8; }
};

// The pair searches (place, placeBoth) one pass of the span analysis has made, each kept by the
// bits of everything its result follows from (SpanPasses::searchKey): a search made again on the
// same is given what it gave. The rounds beside a host make the same searches again where a
// round changes nothing of them.
class PairSearches {
public:
    using Pairs = std::pair<std::optional<Placed>, std::optional<Placed>>;
    const Pairs* find(const std::string& key) const;
    void keep(std::string key, const Pairs& pairs);

private:
    std::unordered_map<std::string, Pairs> made_;
};

// Of the pairs beside a host on its two sides, the one that stands surer, or explains the bins
// better (`above`, the one above the host, on a tie).
std::optional<Placed> betterPair(const std::optional<Placed>& above, const std::optional<Placed>& below);
// Which fits of a side's search (1 the first, 2 the second, 3 both) may give a pair betterPair
// takes over the other side's (`found`): a pair gains at most what the host alone leaves in its
// bins (`alone`, for each fit; none where the host alone is not fitted, and nor is the pair).
// `below`: the side lies below the host.
int fitsThatMayWin(const PairSearches::Pairs& found, const std::array<std::optional<double>, 2>& alone, bool below);

// The points a search has tried for each of its fits (at most two), on the lattice of its steps
// (a whole number of kFinestPlaceStep from the host). A point tried again for a fit is given what
// it was given then, its frequency the same but for its rounding: the least misfits the search
// keeps are no more than what it left, and nothing the search keeps changes.
class TriedPoints {
public:
    explicit TriedPoints(double host) : host_(host) {}
    // The grid of quarter bins on `side`, its first `most` points, tried for every fit.
    void grid(int side, int64_t most) {
        side_ = side;
        most_ = most;
    }
    // Whether f was tried for each fit `only` names (0 or 1; 2 both); where not, it is now.
    bool again(double f, size_t only) { return untried(f, only) == 0; }
    // Which of those fits had not tried f (1 the first, 2 the second, 3 both); each has now.
    int untried(double f, size_t only);

private:
    double host_ = 0.0;
    int side_ = 0;
    int64_t most_ = 0;
    std::vector<int64_t> tried_[2];
};

// leastSquares over the columns of `basis` that are neither all 0 nor the same as one before
// them, the others' unknowns 0.
std::optional<Fitted> fitKept(const std::vector<double>& basis, size_t m, const std::vector<double>& y, const std::vector<double>& w,
                              const std::vector<size_t>& sum);
// Column j of the columns one after the other (n rows each) from `column` is all 0 or the same
// as one before it, from `before`.
bool dropped(const double* before, const double* column, size_t j, size_t n);
// What a search over pairs keeps so far: the least misfit of a pair whose tone's top is above 0
// (`best`) and of one whose top is not (`none`). A pair that leaves no less than both changes
// neither, nor does one that leaves no less than `best` with a top surely above 0: the search
// is given none for either (the first is not solved, the second's deviations not worked out).
struct SearchKept {
    double best = HUGE_VAL, none = HUGE_VAL;
    double bound() const { return std::max(best, none); }
};
// The pair's fit: b's fixed columns, then q columns that move with the tone's frequency (one
// after the other), over b's bins; reflected from b's fixed columns' reflections where every
// column is one of its own, by fitKept otherwise. The fit is kept until the next call (none:
// nullptr, and where it would change nothing a search keeps: `kept`, beside DC where `dc`).
const Fitted* pairFit(const PairBins& b, const std::vector<double>& moving, size_t q, const std::vector<size_t>& tone, bool dc,
                      const SearchKept& kept = {});
// pairFit, and the same fit with `extra` after the moving columns (both kept until the next
// call); `only` 0 or 1: that one alone, the other none (2: both); each none where it would
// change nothing of its search's `kept`.
std::pair<const Fitted*, const Fitted*> pairFitBoth(const PairBins& b, const std::vector<double>& moving, size_t q,
                                                    const std::vector<double>& extra, const std::vector<size_t>& tone, size_t only,
                                                    const std::array<SearchKept, 2>& kept = {});
// leastSquares over b's fixed columns and then the q moving ones, nothing summed, into f (the
// same to the last bit): from b's fixed columns' reflections where each is a column of its own.
// False where leastSquares gives none.
bool freeFitInto(const PairBins& b, const std::vector<double>& moving, size_t q, Fitted& f);
// The pair pairAt tells from its fit: the tone's columns from p0 on (q of them), `tone` naming
// those its top sums.
Placed placedOf(const Fitted& fit, size_t p0, size_t q, const std::vector<size_t>& tone, bool dc, double f, size_t bins);

} // namespace tq::span_passes
