// The pair search's record of the points it has tried: a point is tried again only where it was
// not tried for each fit asked, whatever the rounding of its frequency, and nothing off the
// search's lattice or off its grid counts as tried.
#include <gtest/gtest.h>

#include <vector>

#include "engine/SpanBorders.h"
#include "engine/SpanPairSearch.h"

namespace tq::test {
namespace {

using span_passes::kFinestPlaceStep;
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

} // namespace
} // namespace tq::test
