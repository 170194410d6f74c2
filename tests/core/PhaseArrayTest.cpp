#include <gtest/gtest.h>

#include <vector>

#include "core/PhaseArray.h"

namespace tq::test {
namespace {

int g_computations = 0;

// A stand-in for the phase function: out[k] = re[k] - im[k].
void difference(const float* re, const float* im, float* out, int32_t n) {
    ++g_computations;
    for (int32_t k = 1; k <= n; ++k) out[k] = re[k] - im[k];
}

// The bins are taken when they are handed over and turned into phases once, at the first read;
// writing the array anew forgets bins still waiting, editing it in place computes them first.
TEST(PhaseArray, ComputedOnceAtTheFirstReadFromTheBinsHandedOver) {
    g_computations = 0;
    std::vector<float> re{0, 5, 6, 7}, im{0, 1, 2, 3};
    PhaseArray a;
    a.assign(5, 9.0f);
    a.computeLater(re.data(), im.data(), 3, difference);
    re.assign(4, 100.0f);   // the caller's buffers are free again at once
    EXPECT_EQ(g_computations, 0);
    EXPECT_EQ(a.size(), 5u);
    const PhaseArray copy = a;   // a copy carries the bins that wait
    EXPECT_EQ(static_cast<const std::vector<float>&>(a), (std::vector<float>{9, 4, 4, 4, 9}));
    EXPECT_EQ(a[2], 4.0f);
    EXPECT_EQ(g_computations, 1);
    EXPECT_EQ(copy.values(), a.values());
    EXPECT_EQ(g_computations, 2);

    // A shorter array grows to hold the phases.
    PhaseArray b;
    b.computeLater(im.data(), im.data(), 3, difference);
    EXPECT_EQ(b.values(), (std::vector<float>{0, 0, 0, 0}));

    re = {0, 5, 6, 7};
    for (int road = 0; road < 4; ++road) {
        SCOPED_TRACE(road);
        g_computations = 0;
        PhaseArray c{1, 1, 1, 1};
        c.computeLater(re.data(), im.data(), 3, difference);
        switch (road) {
        case 0: c.assign(2, 0.5f); break;
        case 1: c = {0.5f, 0.5f}; break;
        case 2: c.overwrite().assign(2, 0.5f); break;
        case 3: c.edit().resize(2); break;
        }
        EXPECT_EQ(g_computations, road == 3 ? 1 : 0);
        EXPECT_EQ(c.values(), road == 3 ? (std::vector<float>{1, 4}) : (std::vector<float>{0.5f, 0.5f}));
        EXPECT_FALSE(c.waiting());
    }
}

} // namespace
} // namespace tq::test
