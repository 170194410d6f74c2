// The span analysis's least squares by reflections: what a fit over the columns added leaves,
// taken back to the rows as given, is the fit's own residual.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/SpanLeastSquares.h"

namespace tq::test {
namespace {

using span_passes::Fitted;
using span_passes::Reflections;

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

// Columns whose sizes lie orders apart (as a host's top and its tone's do), over rows of
// weights spread as widely: what the fit leaves in each weighted row sums to its misfit, stands
// square to every weighted column, and is what the weighted values hold beyond the fitted
// columns; the reflections taken back from the unit rows are an orthonormal basis of the
// weighted columns.
TEST(SpanLeastSquares, WhatTheFitLeavesInEachRow) {
    std::mt19937 gen(7);
    std::normal_distribution<double> z(0.0, 1.0);
    for (size_t m : {1, 3, 5})
        for (size_t n : {8, 24, 61}) {
            SCOPED_TRACE("columns " + std::to_string(m) + ", rows " + std::to_string(n));
            std::vector<double> y(n), w(n), basis(n * m);
            for (size_t i = 0; i < n; ++i) {
                w[i] = std::exp(4.0 * z(gen));
                for (size_t j = 0; j < m; ++j) basis[i * m + j] = z(gen) * std::pow(10.0, 3.0 * double(j));
                y[i] = 1e6 * basis[i * m] + z(gen);
            }
            Reflections r(y, w);
            for (size_t j = 0; j < m; ++j) ASSERT_TRUE(r.add(basis.data() + j, m));
            const std::optional<Fitted> fit = r.solve({});
            ASSERT_TRUE(fit.has_value());
            std::vector<double> left;
            r.leftInRows(left);
            ASSERT_EQ(left.size(), n);
            EXPECT_NEAR(dot(left, left), fit->misfit, 1e-9 * fit->misfit);
            std::vector<std::vector<double>> weighted(m, std::vector<double>(n)), unit(m);
            for (size_t j = 0; j < m; ++j)
                for (size_t i = 0; i < n; ++i) weighted[j][i] = r.roots()[i] * basis[i * m + j];
            for (size_t i = 0; i < n; ++i) {
                double fitted = 0.0;
                for (size_t j = 0; j < m; ++j) fitted += fit->x[j] * weighted[j][i];
                const double given = r.roots()[i] * y[i];
                EXPECT_NEAR(given - fitted, left[i], 1e-9 * (std::abs(given) + 1.0)) << "row " << i;
            }
            for (size_t j = 0; j < m; ++j) {
                EXPECT_LT(std::abs(dot(left, weighted[j])), 1e-9 * std::sqrt(dot(left, left) * dot(weighted[j], weighted[j])))
                    << "column " << j;
                unit[j].assign(n, 0.0);
                unit[j][j] = 1.0;
                r.unreflect(unit[j]);
            }
            for (size_t j = 0; j < m; ++j) {
                for (size_t k = 0; k < m; ++k) EXPECT_NEAR(dot(unit[j], unit[k]), j == k ? 1.0 : 0.0, 1e-12);
                // Each weighted column lies in their span.
                double inSpan = 0.0;
                for (size_t k = 0; k < m; ++k) inSpan += std::pow(dot(weighted[j], unit[k]), 2);
                EXPECT_NEAR(inSpan, dot(weighted[j], weighted[j]), 1e-9 * dot(weighted[j], weighted[j])) << "column " << j;
            }
        }
}

// Two fits the same to the last bit: unknowns, misfit, variance, R and the columns' scales.
void expectSameBits(const Fitted& a, const Fitted& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.misfit, b.misfit);
    EXPECT_EQ(a.variance, b.variance);
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.spread, b.spread);
}

// One room kept over a run of fits of other sizes (more columns and rows before fewer, fewer
// before more, a fit that fails between them): each is the fit made anew, to the last bit, and
// fails where that fails.
TEST(SpanLeastSquares, AFitInKeptRoomIsTheFitMadeAnew) {
    std::mt19937 gen(11);
    std::normal_distribution<double> z(0.0, 1.0);
    struct Case {
        size_t m, n;
        bool zeroColumn; // its last column all 0: no fit
    };
    const Case cases[] = {{7, 40, false}, {4, 12, false}, {5, 30, true}, {2, 9, false}, {7, 61, false}, {5, 5, false}, {3, 24, false}};
    Reflections room;
    Fitted into;
    for (const Case& c : cases) {
        SCOPED_TRACE("columns " + std::to_string(c.m) + ", rows " + std::to_string(c.n));
        std::vector<double> y(c.n), w(c.n), basis(c.n * c.m);
        for (size_t i = 0; i < c.n; ++i) {
            w[i] = std::exp(2.0 * z(gen));
            for (size_t j = 0; j < c.m; ++j) basis[i * c.m + j] = c.zeroColumn && j + 1 == c.m ? 0.0 : z(gen) * std::pow(10.0, double(j));
            y[i] = 1e3 * basis[i * c.m] + z(gen);
        }
        const std::vector<size_t> sum = {0, c.m - 1};
        const std::optional<Fitted> anew = span_passes::leastSquares(basis, c.m, y, w, sum);
        const bool made = span_passes::leastSquaresInto(room, basis, c.m, y, w, sum, into);
        ASSERT_EQ(made, anew.has_value());
        EXPECT_EQ(made, !c.zeroColumn && c.n > c.m);
        if (made) expectSameBits(into, *anew);
    }
}

} // namespace
} // namespace tq::test
