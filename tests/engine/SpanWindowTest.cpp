// The window as the span analysis sees it: its transform at any offset, read from a table, is
// the sum over the weights.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>
#include <random>

#include "engine/SpanWindow.h"

namespace tq::test {
namespace {

using span_detail::TransformOf;

// W(d) / W(0), summed over the weights.
std::complex<double> summed(const std::vector<double>& w, double d) {
    std::complex<double> sum = 0.0;
    double top = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        sum += w[i] * std::polar(1.0, -2.0 * M_PI * d * double(i) / double(w.size()));
        top += w[i];
    }
    return sum / top;
}

// Every window, in its main lobe and far beyond it (out past Nyquist and below 0): the table's
// value lies within a few roundings of single precision of the top from the sum, its power within
// a part in ten thousand of the sum's where that stands above a millionth of the top, and the
// largest power beyond a whole bin bounds the power there.
TEST(SpanWindow, TheTabulatedTransformIsTheSum) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int window = 1; window <= 10; ++window)
        for (int32_t n : {256, 1000, 4096}) {
            SCOPED_TRACE("window " + std::to_string(window) + ", N " + std::to_string(n));
            const WindowShape shape = ShapeOfWindow(WindowFunction(window), n);
            const auto t = TransformOf(shape);
            ASSERT_TRUE(t->known());
            for (int i = 0; i < 60; ++i) {
                const double d = i < 30 ? 10.0 * u(gen) : (u(gen) - 0.2) * 1.2 * n;
                const std::complex<double> want = summed(*shape.weights, d), got = t->at(d);
                EXPECT_LT(std::abs(got - want), 2e-7) << "d " << d;
                if (std::norm(want) > 1e-6) {
                    EXPECT_NEAR(t->power(d) / std::norm(want), 1.0, 1e-4) << "d " << d;
                }
                EXPECT_GE(t->beyond(int64_t(std::abs(std::remainder(d, double(n))))) * 1.0001, std::norm(want)) << "d " << d;
            }
            // A run of offsets read together, across 0 and across Nyquist.
            for (double d0 : {-7.3, n / 2.0 - 5.6}) {
                std::vector<double> run(12);
                std::vector<std::complex<double>> values(12);
                t->powers(d0, 12, run.data());
                t->values(d0, 12, values.data());
                for (int i = 0; i < 12; ++i) {
                    EXPECT_NEAR(run[size_t(i)], t->power(d0 + i), 1e-12) << "d " << d0 + i;
                    EXPECT_LT(std::abs(values[size_t(i)] - t->at(d0 + i)), 1e-12) << "d " << d0 + i;
                }
            }
        }
}

// Offsets at the half band's edges (exactly at Nyquist, either sign) and whole periods away,
// above and below: each reads as the sum at that offset, alone and as the first of a run.
TEST(SpanWindow, OffsetsAtNyquistAndPeriodsAwayReadAsTheSum) {
    for (int window : {1, 4, 7})
        for (int32_t n : {256, 1000}) {
            SCOPED_TRACE("window " + std::to_string(window) + ", N " + std::to_string(n));
            const WindowShape shape = ShapeOfWindow(WindowFunction(window), n);
            const auto t = TransformOf(shape);
            ASSERT_TRUE(t->known());
            const double h = n / 2.0;
            for (double d : {h, -h, h - 0.3, -h + 0.3, h + 0.3, -h - 0.3, n + 3.2, -n - 3.2, 2.5 * n + 0.7, -1.5 * n + 0.1, 3.0 * n}) {
                const std::complex<double> want = summed(*shape.weights, d);
                EXPECT_LT(std::abs(t->at(d) - want), 2e-7) << "d " << d;
                if (std::norm(want) > 1e-6) {
                    EXPECT_NEAR(t->power(d) / std::norm(want), 1.0, 1e-4) << "d " << d;
                }
                double first = 0.0;
                std::complex<double> value;
                t->powers(d, 1, &first);
                t->values(d, 1, &value);
                EXPECT_NEAR(first, t->power(d), 1e-12) << "d " << d;
                EXPECT_LT(std::abs(value - t->at(d)), 1e-12) << "d " << d;
            }
        }
}

// How far the bins of a lobe place its tone from a position: a tone on a bin with Uniform, whose
// neighbours move only as the square of its offset (the curvature of the misfit at its vertex
// is all but 0 there), is still placed surely off a position 0.15 bin away where the bins' noise
// is small beside what a lobe there would leave, and not where the noise hides that; so with
// Hann off a bin; and the tone's own frequency lies 0 deviations from it.
TEST(SpanWindow, ALobesBinsPlaceItsToneOffAPosition) {
    struct Case {
        WindowFunction window;
        double f, position, variance;
        bool sure;
    };
    const Case cases[] = {
        {WindowFunction::Uniform, 100.0, 100.15, 1e-10, true},
        {WindowFunction::Uniform, 100.0, 99.85, 1e-10, true},
        {WindowFunction::Uniform, 100.0, 100.15, 1e-2, false},
        {WindowFunction::Hann, 100.3, 100.45, 1e-10, true},
        {WindowFunction::Hann, 100.3, 100.45, 1e-2, false},
        {WindowFunction::Uniform, 100.0, 100.0, 1e-10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("window " + std::to_string(int(c.window)) + ", f " + std::to_string(c.f) + ", position " +
                     std::to_string(c.position) + ", variance " + std::to_string(c.variance));
        const WindowShape shape = ShapeOfWindow(c.window, 1024);
        const span_detail::Lobe lobe(shape);
        const auto t = TransformOf(shape);
        auto power = [&](int64_t k) { return t->power(double(k) - c.f); };
        auto variance = [&](int64_t) { return c.variance; };
        const std::optional<span_detail::Found> found = lobe.fit(power, variance, int32_t(std::nearbyint(c.f)));
        ASSERT_TRUE(found.has_value());
        EXPECT_NEAR(found->f, c.f, 1e-3);
        EXPECT_EQ(lobe.deviationsTo(power, variance, *found, c.position) > 6.0, c.sure);
    }
}

// Where the transform is said to stay below a level over a run of offsets, every offset of the
// run, read one by one between the table's points, stays below it; the windows whose far
// leakage falls below a millionth of the top are said to, and a run that reaches within the
// main lobe or across a multiple of N (the transform's period) never is.
TEST(SpanWindow, BelowALevelOverARun) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int window = 1; window <= 10; ++window)
        for (int32_t n : {256, 1024, 4096}) {
            SCOPED_TRACE("window " + std::to_string(window) + ", N " + std::to_string(n));
            const auto t = TransformOf(ShapeOfWindow(WindowFunction(window), n));
            int said = 0;
            for (int i = 0; i < 200; ++i) {
                const double lo = (u(gen) * 2.5 - 1.0) * n, hi = lo + u(gen) * 40.0;
                for (double least : {1e-12, 1e-9}) {
                    if (!t->below(lo, hi, least)) continue;
                    ++said;
                    for (double d = lo; d <= hi; d += 1.0 / 64) ASSERT_LT(t->power(d), least) << "d " << d << ", from " << lo << " to " << hi;
                    EXPECT_EQ(std::floor(lo / n), std::floor(hi / n));
                }
            }
            EXPECT_FALSE(t->below(-3.0, 3.0, 1.0));
            EXPECT_FALSE(t->below(n - 5.5, n + 4.5, 1.0));
            // Far from the lobe the fastest falling windows leave less than a millionth.
            if ((window == 1 || window == 7) && n >= 1024) {
                EXPECT_TRUE(t->below(n / 2.0 - 20.0, n / 2.0 + 20.0, 1e-12));
                EXPECT_GT(said, 0);
            }
        }
}

} // namespace
} // namespace tq::test
