// The pair search's record of the points it has tried: a point is tried again only where it was
// not tried for each fit asked, whatever the rounding of its frequency, and nothing off the
// search's lattice or off its grid counts as tried. The pairs beside a host on its two sides: a
// side's fit is left unmade only where no pair it could give is taken over the other side's.
// A fit over a pair's fixed and moving columns made from the fixed columns' reflections is the
// fit made anew.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "engine/SpanBorders.h"
#include "engine/SpanPairSearch.h"

namespace tq::test {
namespace {

using span_passes::betterPair;
using span_passes::Fitted;
using span_passes::PairBins;
using span_passes::Reflections;
using span_passes::fitsThatMayWin;
using span_passes::kFinestPlaceStep;
using span_passes::PairSearches;
using span_passes::Placed;
using span_passes::TriedPoints;

// One step of a search: the frequency it asks for (bins), the fits it asks (0 or 1; 2 both),
// and whether that point was tried already for each of them.
struct Step {
    const char* what;
    double f;
    size_t only;
    bool again;
};

TEST(SpanPairSearch, APointIsTriedOncePerFit) {
    const double host = 100.3, q = 0.25, r = 1.0 / 32;
    TriedPoints tried(host);
    // Before the grid is swept, a quarter point is no point tried.
    EXPECT_FALSE(tried.again(host + 3 * q, 0));
    tried.grid(+1, 8); // quarters 1 .. 8 above the host
    const std::vector<Step> steps = {
        {"a quarter point of the grid, both fits", host + 2 * q, 2, true},
        {"the grid's last quarter, its frequency rounded otherwise", (host + 7 * q) + q, 1, true},
        {"a quarter beyond the grid's last", host + 9 * q, 0, false},
        {"that quarter again", host + 9 * q, 0, true},
        {"that quarter for the other fit", host + 9 * q, 1, false},
        {"a quarter below the host (the grid lies above)", host - q, 2, false},
        {"a thirty-second beside a quarter, the first fit", host + 3 * q + r, 0, false},
        {"the same point rounded otherwise, the first fit", host + (3 * q + r), 0, true},
        {"the same point, both fits (the second not tried)", host + 3 * q + r, 2, false},
        {"the same point, the second fit", host + 3 * q + r, 1, true},
        {"the finest step beside it", host + 3 * q + r + kFinestPlaceStep, 2, false},
        {"the finest step again", host + 3 * q + r + kFinestPlaceStep, 2, true},
        {"a point off the lattice", host + 0.001, 0, false},
        {"that point again (never taken as tried)", host + 0.001, 0, false},
    };
    for (const Step& s : steps) EXPECT_EQ(tried.again(s.f, s.only), s.again) << s.what;
}

// Where the two fits step together from the same point, each point is fitted only for the fits
// that have not tried it (a fit tried again would be refitted at its frequency rounded otherwise).
TEST(SpanPairSearch, AJointStepAsksOnlyTheFitsThatHaveNotTriedIt) {
    const double host = 100.3, q = 0.25, r = 1.0 / 32;
    TriedPoints tried(host);
    tried.grid(+1, 8);
    const struct {
        const char* what;
        double f;
        size_t only;
        int left;
    } steps[] = {
        {"a thirty-second beside a quarter, the first fit", host + 3 * q + r, 0, 1},
        {"the same point, both fits: the second alone", host + (3 * q + r), 2, 2},
        {"the same point, both fits again", host + 3 * q + r, 2, 0},
        {"a point neither tried", host + 5 * q + r, 2, 3},
        {"a quarter point of the grid", host + 2 * q, 2, 0},
        {"a point off the lattice, the second fit", host + 0.001, 1, 2},
    };
    for (const auto& s : steps) EXPECT_EQ(tried.untried(s.f, s.only), s.left) << s.what;
}

// The other side's pair found (sure or not, and its gain over the host alone), what the host
// alone leaves in this side's bins, the side, and whether this side's fit is to be made. A pair
// gains at most what the host alone leaves (its misfit is not below 0); on a tie the pair above
// is taken.
TEST(SpanPairSearch, ASidesFitIsLeftOnlyWhereItCannotWin) {
    struct Case {
        const char* what;
        bool sure;
        double gain, alone;
        bool below, made;
    };
    const std::vector<Case> cases = {
        {"sure, gaining more than this side's host alone leaves, above", true, 80.0, 50.0, false, false},
        {"sure, gaining more, below", true, 80.0, 50.0, true, false},
        {"sure, gaining as much, above (a tie goes to it)", true, 50.0, 50.0, false, true},
        {"sure, gaining as much, below", true, 50.0, 50.0, true, false},
        {"sure, gaining less, below", true, 49.0, 50.0, true, true},
        {"not sure, gaining far more (a sure pair here beats it)", false, 500.0, 50.0, true, true},
        {"not sure, gaining far more, above", false, 500.0, 50.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Placed found;
        found.f = 1.0;
        found.sure = c.sure;
        found.gain = c.gain;
        // Each fit alone: the pair on that fit, none on the other, whose fit is then made.
        for (size_t w = 0; w < 2; ++w) {
            PairSearches::Pairs pairs;
            (w == 0 ? pairs.first : pairs.second) = found;
            const int wanted = fitsThatMayWin(pairs, {c.alone, c.alone}, c.below);
            EXPECT_EQ(wanted, c.made ? 3 : 3 & ~(1 << w)) << "fit " << w;
        }
        // A fit whose host alone is not fitted gives no pair: never made.
        EXPECT_EQ(fitsThatMayWin({found, found}, {std::nullopt, c.alone}, c.below), c.made ? 2 : 0);
        if (c.made) continue;
        // Whatever pair this side's fit could give (sure or not, from no misfit to all the host
        // alone leaves, the tie among them), the pair found is the one taken.
        for (bool sure : {true, false})
            for (double misfit : {0.0, c.alone - c.gain, 0.5 * c.alone, c.alone}) {
                if (misfit < 0.0) continue;
                Placed here;
                here.f = 2.0;
                here.sure = sure;
                here.gain = c.alone - misfit;
                const std::optional<Placed> taken = c.below ? betterPair(found, here) : betterPair(here, found);
                ASSERT_TRUE(taken.has_value());
                EXPECT_EQ(taken->f, found.f) << "a pair here leaving " << misfit << (sure ? ", sure" : "");
            }
    }
}

// The free fit of a pair's bins at one frequency after another (five moving columns after two
// fixed ones, the bins' fixed columns reflected once): each the least squares of all seven made
// anew, to the last bit, and none where that is none (a moving column all 0); the same where
// the fixed columns' reflections do not serve.
TEST(SpanPairSearch, AFreeFitFromTheFixedColumnsIsTheFitMadeAnew) {
    std::mt19937 gen(5);
    std::normal_distribution<double> z(0.0, 1.0);
    const size_t n = 23, p = 2, q = 5;
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "from the fixed columns' reflections" : "made anew");
        PairBins b;
        b.ks.resize(n);
        b.y.resize(n);
        b.wt.resize(n);
        b.fixed.resize(p * n);
        b.fixedCount = p;
        for (size_t i = 0; i < n; ++i) {
            b.ks[i] = int64_t(i) + 3;
            b.wt[i] = std::exp(2.0 * z(gen));
            b.fixed[i] = 1e4 * std::exp(-0.1 * double(i)) * (1.0 + 0.1 * z(gen));
            b.fixed[n + i] = 1e2 * std::exp(-0.05 * double(i));
            b.y[i] = 3.0 * b.fixed[i] + 2.0 * b.fixed[n + i] + z(gen);
        }
        b.shared = shared;
        if (shared) {
            b.reflected = Reflections(b.y, b.wt);
            for (size_t j = 0; j < p; ++j) ASSERT_TRUE(b.reflected.add(b.fixed.data() + j * n, 1));
        }
        for (int t = 0; t < 6; ++t) {
            SCOPED_TRACE("frequency " + std::to_string(t));
            std::vector<double> moving(q * n), basis(n * (p + q));
            for (size_t c = 0; c < q; ++c)
                for (size_t i = 0; i < n; ++i) moving[c * n + i] = t == 3 && c == 2 ? 0.0 : z(gen) * std::pow(10.0, double(c));
            for (size_t i = 0; i < n; ++i)
                for (size_t j = 0; j < p + q; ++j) basis[i * (p + q) + j] = j < p ? b.fixed[j * n + i] : moving[(j - p) * n + i];
            const std::optional<Fitted> anew = span_passes::leastSquares(basis, p + q, b.y, b.wt, {});
            Fitted fit;
            const bool made = span_passes::freeFitInto(b, moving, q, fit);
            ASSERT_EQ(made, anew.has_value());
            EXPECT_EQ(made, t != 3);
            if (!made) continue;
            EXPECT_EQ(fit.x, anew->x);
            EXPECT_EQ(fit.misfit, anew->misfit);
            EXPECT_EQ(fit.variance, anew->variance);
        }
    }
}

} // namespace
} // namespace tq::test
