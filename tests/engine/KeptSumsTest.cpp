#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/fit/FitPasses.h"

namespace tq::fit {
namespace {

// A model of `count` sinusoids of their own from bin `first` on, `step` bins apart, the first
// `freeCount` of them free (their sums with t are asked for).
Model sinusoids(int32_t R, double first, double step, int count, int freeCount) {
    Model m;
    for (int k = 0; k < count; ++k) {
        Slot s;
        s.x = (first + step * k) / R;
        s.alt = s.x > 0.25;
        s.free = k < freeCount;
        s.a = 1.0;
        m.slots.push_back(s);
    }
    return m;
}

// The sums of a fresh pass (no sums kept).
SlotSums fresh(const Model& m, const Data& d, bool time) {
    SlotSums out;
    slotSums(m, d, time, out);
    return out;
}

// The sums with t count only for the slots whose frequency columns use them (free ones here).
void expectSame(const SlotSums& got, const SlotSums& want, const Model& m, bool time, const std::string& where) {
    for (size_t s = 0; s < m.slots.size(); ++s) {
        EXPECT_EQ(got.yc[s], want.yc[s]) << where << " slot " << s;
        EXPECT_EQ(got.ys[s], want.ys[s]) << where << " slot " << s;
        if (!time || !m.slots[s].free) continue;
        EXPECT_EQ(got.tyc[s], want.tyc[s]) << where << " slot " << s;
        EXPECT_EQ(got.tys[s], want.tys[s]) << where << " slot " << s;
    }
}

// Sums served from those kept are the sums a fresh pass makes, to the last bit, whatever was
// asked for in between: a model asked for again after others crowded the keep, in another order,
// with its sums with t asked for only the second time, and with slots whose form (above a
// quarter) differs at one frequency.
TEST(KeptSums, SameAsAFreshPass) {
    const int32_t R = 4096;
    std::vector<double> y(static_cast<size_t>(R));
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int32_t i = 0; i < R; ++i) y[size_t(i)] = std::sin(0.3 * i) + 0.1 * noise(rng);
    const Data d{y.data(), R, (R - 1) / 2.0};

    const Model a = sinusoids(R, 100.25, 3.5, 20, 4);
    const Model b = sinusoids(R, 700.5, 2.25, 60, 0);
    const Model c = sinusoids(R, 1500.125, 1.75, 40, 40);
    const Model many = sinusoids(R, 50.3, 6.0, 300, 0);
    Model reversed = a;
    std::reverse(reversed.slots.begin(), reversed.slots.end());
    Model otherForm = a;
    for (Slot& s : otherForm.slots) s.alt = !s.alt;
    struct Ask {
        const Model* m;
        bool time;
    };
    struct Row {
        const char* what;
        std::vector<Ask> asks;
    };
    const std::vector<Row> rows = {
        {"the same model twice", {{&a, true}, {&a, true}}},
        {"asked again after a larger model", {{&a, true}, {&b, true}, {&a, true}}},
        {"asked again after two others", {{&a, true}, {&b, false}, {&c, true}, {&a, true}, {&b, true}}},
        {"in another order", {{&a, true}, {&c, true}, {&reversed, true}}},
        {"asked again after the keep started over", {{&a, true}, {&many, false}, {&a, true}}},
        {"with t only the second time", {{&a, false}, {&b, false}, {&a, true}}},
        {"the other form at the same frequencies", {{&a, true}, {&otherForm, true}, {&a, true}}},
    };
    for (const Row& row : rows) {
        std::vector<SlotSums> want;
        for (const Ask& ask : row.asks) want.push_back(fresh(*ask.m, d, ask.time));
        const KeptSums keep(d);
        for (size_t k = 0; k < row.asks.size(); ++k) {
            const Ask& ask = row.asks[k];
            SlotSums got;
            slotSums(*ask.m, d, ask.time, got);
            expectSame(got, want[k], *ask.m, ask.time, std::string(row.what) + ", ask " + std::to_string(k));
        }
    }
}

// A slot's sums do not depend on the slots that share its pass: a few slots take a pass of one
// register (four spans of samples side by side where the processor has the registers for it),
// the same slots among more a pass of two (two spans side by side), and each gives the same sums
// to the last bit. Lengths of an even and an odd number of runs, one ending in a short run, and
// one shorter than two runs.
TEST(KeptSums, SameWhateverShares) {
    for (const int32_t R : {4096, 1280, 1000, 300}) {
        std::vector<double> y(static_cast<size_t>(R));
        std::mt19937 rng(11);
        std::normal_distribution<double> noise(0.0, 1.0);
        for (int32_t i = 0; i < R; ++i) y[size_t(i)] = std::cos(0.7 * i + 0.2) + 0.01 * noise(rng);
        const Data d{y.data(), R, (R - 1) / 2.0};
        // Three free slots, one of them above a quarter, alone and then first among twelve.
        const Model few = sinusoids(R, 0.3 * R, 0.05 * R, 3, 3);
        Model crowd = few;
        const Model more = sinusoids(R, 17.5, 9.25, 9, 0);
        crowd.slots.insert(crowd.slots.end(), more.slots.begin(), more.slots.end());
        for (const bool time : {false, true}) {
            const SlotSums alone = fresh(few, d, time), among = fresh(crowd, d, time);
            SlotSums first;
            first.yc.assign(among.yc.begin(), among.yc.begin() + 3);
            first.ys.assign(among.ys.begin(), among.ys.begin() + 3);
            first.tyc.assign(among.tyc.begin(), among.tyc.begin() + 3);
            first.tys.assign(among.tys.begin(), among.tys.begin() + 3);
            expectSame(alone, first, few, time, "R " + std::to_string(R) + (time ? " with t" : ""));
        }
    }
}

// Each slot's sums are those of their definition (sum of y cos and y sin of 2 pi x t, and with t
// t y cos and t y sin, t = i - c; a slot of the other form turns by a further half cycle a sample,
// x taken less 1/2), taken in long double, within a part in 10^12 of their
// scale (the samples' root sum of squares, times R for the sums with t): slots near DC and near
// Nyquist (where a recursion's rounding grows most), across a quarter (the other form), mid-band;
// lengths of whole runs, a short last run and a short last span, and one shorter than a span.
TEST(SlotSums, AsTheirDefinition) {
    for (const int32_t R : {4096, 1000, 300, 50}) {
        std::vector<double> y(static_cast<size_t>(R));
        std::mt19937 rng(5);
        std::normal_distribution<double> noise(0.0, 1.0);
        for (int32_t i = 0; i < R; ++i) y[size_t(i)] = std::cos(0.01 * i + 0.4) + 0.5 * std::sin(3.1 * i) + 0.1 * noise(rng);
        const Data d{y.data(), R, (R - 1) / 2.0};
        Model m;
        for (const double bins : {0.3, 1.7, 0.2 * R, 0.2499 * R, 0.2501 * R, 0.37 * R, 0.5 * R - 1.3, 0.5 * R - 0.2}) {
            Slot s;
            s.x = bins / R;
            s.alt = s.x > 0.25;
            s.free = true;
            s.a = 1.0;
            m.slots.push_back(s);
        }
        long double scale = 0.0L;
        for (const double v : y) scale += static_cast<long double>(v) * v;
        scale = std::sqrt(scale);
        const SlotSums got = fresh(m, d, true);
        for (size_t k = 0; k < m.slots.size(); ++k) {
            long double yc = 0.0L, ys = 0.0L, tyc = 0.0L, tys = 0.0L;
            for (int32_t i = 0; i < R; ++i) {
                const long double t = static_cast<long double>(i) - static_cast<long double>(d.c);
                const long double a =
                    2.0L * 3.14159265358979323846264338327950288L * static_cast<long double>(m.slots[k].rotorFrequency()) * t;
                const long double v = (m.slots[k].alt && i % 2 ? -1.0L : 1.0L) * y[size_t(i)];
                yc += v * std::cos(a);
                ys += v * std::sin(a);
                tyc += t * v * std::cos(a);
                tys += t * v * std::sin(a);
            }
            const std::string where = "R " + std::to_string(R) + " slot " + std::to_string(k);
            const double bound = 1e-12 * static_cast<double>(scale);
            EXPECT_NEAR(got.yc[k], static_cast<double>(yc), bound) << where;
            EXPECT_NEAR(got.ys[k], static_cast<double>(ys), bound) << where;
            EXPECT_NEAR(got.tyc[k], static_cast<double>(tyc), bound * R) << where;
            EXPECT_NEAR(got.tys[k], static_cast<double>(tys), bound * R) << where;
        }
    }
}

} // namespace
} // namespace tq::fit
