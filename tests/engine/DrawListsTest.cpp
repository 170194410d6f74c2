#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "EngineFixture.h"
#include "core/Notices.h"

namespace tq::test {
namespace {

class DrawListsTest : public EngineTest {
protected:
    // A display array of `bins` bins (index bins is the unfilled end) with values f(b).
    template <class F>
    void display(int bins, F f) {
        auto& sp = cs().sp;
        cs().ds.FFTSize = 2 * bins;
        cs().ds.FullScale = 100.0f;
        sp.NoBins = bins;
        sp.SpDisplay.assign(size_t(bins) + 1, 0.0f);
        for (int b = 0; b < bins; ++b) sp.SpDisplay[size_t(b)] = f(b);
    }
};

TEST_F(DrawListsTest, GroupingAndCounts) {
    const struct {
        int bins, points, step, count;
    } cases[] = {
        {2048, 358, 6, 340}, // bins 2046 and 2047 not drawn
        {1024, 256, 5, 203}, // Fix(4) + 1
        {300, 358, 1, 299},
        {1, 1, 2, 0},        // the step exceeds the bins: no group, the single point 0
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bins);
        display(k.bins, [](int b) { return float((b * 37) % 101); });
        auto& sp = cs().sp;
        sp.DrawPoints = k.points;
        GenDraw();
        EXPECT_EQ(sp.DrawStep, k.step);
        EXPECT_EQ(sp.DrawCount, k.count);
        ASSERT_EQ(sp.DrawAmp.size(), size_t(k.count) + 1);
        ASSERT_EQ(sp.DrawLogX.size(), size_t(k.count) + 1);
        EXPECT_EQ(sp.NoBins, k.bins); // the bin count stays apart from the list's count
        if (k.count == 0 && k.bins < k.step) {
            EXPECT_EQ(sp.DrawAmp[0], 0.0f);
            continue;
        }
        for (int g = 0; g <= k.count; ++g) {
            int best = g * k.step;
            for (int b = best; b < (g + 1) * k.step; ++b)
                if (sp.SpDisplay[size_t(b)] >= sp.SpDisplay[size_t(best)]) best = b;
            ASSERT_EQ(sp.DrawAmp[size_t(g)], sp.SpDisplay[size_t(best)]) << g;
            ASSERT_EQ(sp.DrawLogX[size_t(g)], best == 0 ? -50.0f : float(std::log10(double(best)))) << g;
        }
        GenDraw(); // again: the whole spectrum, not the list's count
        EXPECT_EQ(sp.DrawCount, k.count);
    }
}

// Spectra of a damaged work file hold NaNs; levels of exact zeros tie. Each group's point is
// where a running maximum that moves on "greater than or equal" ends, for every group size.
TEST_F(DrawListsTest, NaNsSignedZerosAndTiesFollowTheRunningMaximum) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {nan, 0.0f, -0.0f, 1.0f, 1.0f, -3.0f, 2.5f, nan, -0.0f, 7.0f};
    std::mt19937 rng(17);
    forEveryRegisterWidth([&] {
        for (int bins : {37, 200, 2048}) {
            for (int points : {2 * bins, bins, bins / 2, bins / 3, bins / 5, bins / 7, bins / 9}) {
                SCOPED_TRACE(std::to_string(bins) + " bins, " + std::to_string(points) + " points");
                display(bins, [&](int) { return values[rng() % std::size(values)]; });
                auto& sp = cs().sp;
                sp.DrawPoints = std::max(points, 1);
                GenDraw();
                const int step = sp.DrawStep;
                for (int g = 0; g < bins / step; ++g) {
                    int best = g * step;
                    float top = sp.SpDisplay[size_t(best)];
                    for (int b = best + 1; b < (g + 1) * step; ++b)
                        if (sp.SpDisplay[size_t(b)] >= top) top = sp.SpDisplay[size_t(best = b)];
                    ASSERT_EQ(std::bit_cast<uint32_t>(sp.DrawAmp[size_t(g)]), std::bit_cast<uint32_t>(top)) << g;
                    ASSERT_EQ(sp.DrawLogX[size_t(g)], best == 0 ? -50.0f : float(std::log10(double(best)))) << g;
                }
            }
        }
    });
}

TEST_F(DrawListsTest, TiesPlaceThePointAtTheLaterBinAndBinZeroFarLeft) {
    display(100, [](int b) { return b == 0 || b == 12 || b == 14 ? 5.0f : 1.0f; });
    cs().sp.DrawPoints = 25; // groups of Fix(100 / 25) + 1 = 5 bins
    GenDraw();
    const auto& sp = cs().sp;
    EXPECT_EQ(sp.DrawLogX[0], -50.0f); // Log10(0) = -FullScale/2
    EXPECT_EQ(sp.DrawAmp[2], 5.0f);
    EXPECT_EQ(sp.DrawLogX[2], float(std::log10(14.0)));
    EXPECT_EQ(sp.DrawLogX[3], float(std::log10(19.0))); // all equal: the last bin of the group
}

TEST_F(DrawListsTest, NoWindowLaidOutLeavesTheLists) {
    display(100, [](int b) { return float(b); });
    auto& sp = cs().sp;
    sp.DrawAmp = {1, 2, 3};
    sp.DrawCount = 2;
    sp.DrawPoints = 0;
    GenDraw();
    GenDrawSpan();
    EXPECT_EQ(sp.DrawAmp, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(sp.DrawCount, 2);
}

TEST_F(DrawListsTest, SpanLists) {
    display(512, [](int b) { return float(b % 50); });
    auto& sp = cs().sp;
    sp.DrawPoints = 358;
    sp.SpanMode = kTrue;
    sp.SpanBinStart = 100;
    sp.SpanBinEnd = 140;
    SamToWidth();
    EXPECT_EQ(sp.DrawStep, 1);
    EXPECT_EQ(sp.SpanDrawCount, 41); // bins 100 .. 141
    EXPECT_EQ(sp.DrawCount, 41);
    for (int g = 0; g <= 41; ++g) EXPECT_EQ(sp.SpanDrawAmp[size_t(g)], float((100 + g) % 50));

    // A span ending at the last bin is cut there, never read past the display array; edges
    // left from a longer transform are brought into this one.
    sp.DrawPoints = 10;
    sp.SpanBinStart = 400;
    sp.SpanBinEnd = 9000;
    GenDrawSpan();
    EXPECT_EQ(sp.DrawStep, 12);
    EXPECT_EQ(sp.SpanDrawCount, 9); // groups at 400, 412, ... 508
    EXPECT_EQ(sp.SpanDrawAmp.back(), float(511 % 50));
}

TEST_F(DrawListsTest, ReferenceLists) {
    display(1024, [](int) { return 0.0f; });
    auto& sp = cs().sp;
    sp.DrawPoints = 256;
    sp.MaxFreq = 1024.0f;
    sp.BinWidth = 1.0f;
    sp.Ref1On = kTrue;
    sp.Ref1Bins = 127;
    sp.Ref1MaxFreq = 512.0f; // half the range on the linear axis: P = 128 points wanted
    sp.Ref1Df = 4.0f;
    sp.Ref1Val.resize(128);
    for (int b = 0; b <= 127; ++b) sp.Ref1Val[size_t(b)] = float(b % 9);
    int drawn = 0, spanDrawn = 0;
    Answer built = notices().ReferenceListsBuilt.answer([&](bool span) { ++(span ? spanDrawn : drawn); });
    cs().st.DrSet = FreqAxis::Linear;
    GenDraw_Ref();
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(sp.RefDrawCount1, 126); // S = 1: one point per bin up to Ref1Bins - 1
    EXPECT_EQ(sp.RefDraw1[10], 1.0f);
    EXPECT_EQ(sp.RefDrawLog1[10], 1.0f);
    EXPECT_EQ(sp.RefDrawCount2, 0);   // slot 2 neither shown nor acted on

    sp.Ref1Bins = 1279; // S = Fix(1279 / 128) + 1 = 10
    sp.Ref1Val.assign(1280, 1.0f);
    GenDraw_Ref();
    EXPECT_EQ(sp.RefDrawCount1, 126); // groups at 0, 10, ... 1260

    // Span of 100 .. 200 Hz in the slot's 4 Hz bins: bins 25 .. 50, one point per bin plus one.
    sp.SpanStart = 100.0f;
    sp.SpanEnd = 200.0f;
    GenDrawSpan_Ref();
    EXPECT_EQ(spanDrawn, 1);
    EXPECT_EQ(sp.RefSpanCount1, 26);

    // A slot without a usable bin width gives no list and no redraw.
    sp.Ref1Df = 0.0f;
    GenDrawSpan_Ref();
    EXPECT_EQ(spanDrawn, 1);
}

// The whole spectrum is thinned whatever an earlier list left in NoBins; laying out the
// Spectrum window is left to whoever asked for the list.
TEST_F(DrawListsTest, SamToWidthThinsTheWholeSpectrum) {
    display(64, [](int b) { return float(b); });
    cs().sp.DrawPoints = 16;
    cs().sp.NoBins = 5;
    SamToWidth();
    EXPECT_EQ(cs().sp.NoBins, 64);
    EXPECT_EQ(cs().sp.DrawCount, 11); // groups of 5 bins
}

} // namespace
} // namespace tq::test
