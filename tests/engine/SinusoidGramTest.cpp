#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/SinusoidGram.h"

namespace tq::test {
namespace {

// The closed forms against the sums themselves: DC, tones on and between bins, next to one
// another, at Nyquist and beyond it, odd and even lengths, with time factors.
TEST(SinusoidGram, ClosedFormsAreTheSums) {
    const double pi = M_PI;
    for (int R : {16, 17, 1000, 4096}) {
        const double bin = 2 * pi / R, c = (R - 1) / 2.0;
        const std::vector<Sinusoid> sinusoids = {
            {0, 0},                       // DC
            {10 * bin, 0},                // on a bin
            {10.37 * bin, 0},             // between bins
            {10.3700001 * bin, 0.4},      // next to the one before
            {pi - 0.3 * bin, pi * c},     // near Nyquist, turned by pi c
            {pi, pi * c},                 // at Nyquist
            {0.2 * bin, 0},               // a fifth of a bin from DC
            {3 * pi / 2, 1.0},            // beyond Nyquist
        };
        SinusoidGram gram(sinusoids, R);
        std::vector<SinusoidTerm> terms;
        for (int of = 0; of < int(sinusoids.size()); ++of)
            for (int k : {0, 1})
                for (bool sine : {false, true}) terms.push_back({of % 3 == 2 ? 0.5 : 1.0, k, sine, of});
        // Every term a column, then a column of two terms, and an earlier sinusoid's term again
        // (its products with the later ones come from the other side of the diagonal).
        std::vector<SinusoidColumn> cols;
        for (const SinusoidTerm& t : terms) cols.push_back({t});
        cols.push_back({terms[5], terms[9]});
        cols.push_back({terms[3]});
        const size_t p = cols.size(), two = p - 2, again = p - 1;
        std::vector<double> G(p * p, 0.0);
        SinusoidGram(sinusoids, R).productsOf(cols, G);
        auto valueOf = [&](const SinusoidTerm& x, int i) {
            const double t = double(i) - c, a = sinusoids[size_t(x.of)].omega * t + sinusoids[size_t(x.of)].phi;
            return x.coef * std::pow(t, x.k) * (x.sine ? std::sin(a) : std::cos(a));
        };
        for (size_t ia = 0; ia < terms.size(); ++ia)
            for (size_t ib = ia; ib < terms.size(); ++ib) {
                const SinusoidTerm &a = terms[ia], &b = terms[ib];
                // Within 1e-9 of the size of the columns' envelopes (coef t^k): a column that
                // vanishes (a cosine at Nyquist) has its sum of rounding only.
                double direct = 0, ea = 0, eb = 0;
                for (int i = 0; i < R; ++i) {
                    direct += valueOf(a, i) * valueOf(b, i);
                    const double t = double(i) - c;
                    ea += std::pow(a.coef * std::pow(t, a.k), 2);
                    eb += std::pow(b.coef * std::pow(t, b.k), 2);
                }
                EXPECT_NEAR(G[ia * p + ib], direct, 1e-9 * std::sqrt(ea * eb))
                    << "R " << R << ", sinusoids " << a.of << " and " << b.of << ", k " << a.k << " " << b.k;
            }
        // A column of two terms is the sum of its terms' products.
        EXPECT_NEAR(G[3 * p + two], G[3 * p + 5] + G[3 * p + 9], 1e-6);
        EXPECT_EQ(G[9 * p + again], G[3 * p + 9]);
        EXPECT_EQ(G[two * p + again], G[3 * p + two]);
    }
}

} // namespace
} // namespace tq::test
