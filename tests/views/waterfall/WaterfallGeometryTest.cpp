// The waterfall windows' layout, the frequency waterfall's colour-scale labels and the
// stretch of a row to the plot's width.
#include <gtest/gtest.h>

#include <numeric>

#include "views/waterfall/RowStretch.h"
#include "views/waterfall/WaterfallGeometry.h"

using namespace tq::waterfall;

namespace {

// Window sizes are in twips, 15 per pixel. The inner sizes are 2 less than the plot's. The bar
// starts at 56 + 1000 + 2. legendY splits 40 .. 827 into quarters, so 236.75 → 237 and 433.5 →
// 434. traceTickBottom is the plot's last row, 40 + 788 − 1.
TEST(WaterfallGeometry, Layout) {
    // 1130 x 918 pixels.
    const Layout l = LayoutOnResize(1130 * 15, 918 * 15, false, false);
    EXPECT_EQ(l.PlotW, 1000);
    EXPECT_EQ(l.PlotH, 788);
    EXPECT_EQ(l.plotLeft, 56);
    EXPECT_EQ(l.plotTop, 40);
    EXPECT_EQ(l.innerWidth(), 998);
    EXPECT_EQ(l.innerHeight(), 786);
    EXPECT_EQ(l.barLeft, 1058);
    EXPECT_EQ(l.barHeight, 788);
    EXPECT_EQ(l.legendTickX1, 1067);
    EXPECT_EQ(l.legendTickX2, 1072);
    EXPECT_EQ(l.legendY, (std::array<double, 5>{40, 237, 434, 630, 827}));
    EXPECT_EQ(l.traceTickX1, 56);
    EXPECT_EQ(l.traceTickX2, 48);
    EXPECT_EQ(l.traceTickTop, 40);
    EXPECT_EQ(l.traceTickBottom, 827);
    EXPECT_EQ(l.traceLabelLeft, 13);
    EXPECT_EQ(l.sxTop, 868);
    // The time waterfall's lower trace tick stands on the plot's last row.
    EXPECT_EQ(LayoutOnResize(1130 * 15, 918 * 15, false, true).traceTickBottom, 827);
    EXPECT_EQ(LayoutOnResize(1130 * 15, 919 * 15, false, true).traceTickBottom, 828);

    // Too small: enlarged to 3132 x 3240 twips, unless minimised.
    const Layout small = LayoutOnResize(3000, 3000, false, false);
    EXPECT_EQ(small.widthTw, 3132);
    EXPECT_EQ(small.heightTw, 3240);
    EXPECT_TRUE(small.usable());
    const Layout minimised = LayoutOnResize(3000, 1500, true, false);
    EXPECT_EQ(minimised.heightTw, 1500);
    EXPECT_FALSE(minimised.usable());
}

// The five labels run from the offset down to offset − range in quarter steps, cut toward zero.
// From 10 with range 50: 10, −2.5 → "-2", −15, −27.5 → "-27", −40. For dBc the offset is treated
// as 0 and clearsOffsetLog is set. Linear labels are quarters of the percentage: 50, 37.5 → "37",
// 25, 12.5 → "12", 0.
TEST(WaterfallGeometry, ColourScaleLabels) {
    struct Case {
        const char* what;
        bool linear, dBFS;
        int32_t offsetLog, plotRange;
        float offsetLin;
        const char* unit;
        std::array<const char*, 5> labels;
        bool clears;
    };
    const Case cases[] = {
        {"dBFS, range 100", false, true, 0, 100, 100, " dBFS", {"0", "-25", "-50", "-75", "-100"}, false},
        {"dBFS, range 50 from 10", false, true, 10, 50, 100, " dBFS", {"10", "-2", "-15", "-27", "-40"}, false},
        {"dBFS, range 50 from 20", false, true, 20, 50, 100, " dBFS", {"20", "7", "-5", "-17", "-30"}, false},
        {"a label at zero reads 0", false, true, 25, 100, 100, " dBFS", {"25", "0", "-25", "-50", "-75"}, false},
        {"dBc: the offset becomes 0", false, false, 10, 50, 100, "dBc", {"0", "-12", "-25", "-37", "-50"}, true},
        {"linear, 100 %", true, true, 0, 100, 100, "%", {"100", "75", "50", "25", "0"}, false},
        {"linear, 50 %", true, false, 0, 100, 50, "%", {"50", "37", "25", "12", "0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FreqLegend g = FreqLegendTexts(c.linear, c.dBFS, c.offsetLog, c.plotRange, c.offsetLin);
        EXPECT_EQ(g.unit, c.unit);
        for (size_t k = 0; k < 5; ++k) EXPECT_EQ(g.labels[k], c.labels[k]) << k;
        EXPECT_EQ(g.clearsOffsetLog, c.clears);
    }
}

TEST(WaterfallGeometry, RowStretch) {
    // A grey table makes each pixel's red channel equal its index, so results read back as
    // indices.
    ColourTable grey{};
    for (int i = 0; i < 256; ++i) grey[size_t(i)] = qRgb(i, i, i);
    auto stretched = [&](std::vector<uint8_t> row, int32_t to, Stretch mode) {
        std::vector<QRgb> out(static_cast<size_t>(to));
        RowStretcher(int32_t(row.size()), to, mode)(row.data(), grey, out.data());
        std::vector<int> v;
        for (QRgb c : out) v.push_back(qRed(c));
        return v;
    };
    using V = std::vector<int>;
    // Repeat: each column takes the index under its left edge.
    EXPECT_EQ(stretched({10, 20, 30}, 6, Stretch::Repeat), (V{10, 10, 20, 20, 30, 30}));
    // Shrinking 6 to 3, Repeat takes the source under each column's left edge, at 0, 2 and 4.
    EXPECT_EQ(stretched({10, 20, 30, 40, 50, 60}, 3, Stretch::Repeat), (V{10, 30, 50}));
    // Halftone: each column the average of what it covers, halves rounded up.
    EXPECT_EQ(stretched({10, 20, 30, 40, 50, 60}, 3, Stretch::Halftone), (V{15, 35, 55}));
    // Each column covers 4/3 of a source pixel. Column 0 holds a whole 0 and a third of 255, so
    // 255/4 = 63.75 → 64. Column 1 holds two thirds of each, so 127.5 → 128. Column 2 gives 191.25
    // → 191.
    EXPECT_EQ(stretched({0, 255, 0, 255}, 3, Stretch::Halftone), (V{64, 128, 191}));
    EXPECT_EQ(stretched({10, 20}, 4, Stretch::Halftone), (V{10, 10, 20, 20}));
    EXPECT_EQ(stretched({10, 20}, 3, Stretch::Halftone), (V{10, 15, 20}));
    // A row of 4096 indices onto 1000 columns: every column the mean of about four indices.
    std::vector<uint8_t> ramp(4096);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i / 16);
    const V wide = stretched(ramp, 1000, Stretch::Halftone);
    EXPECT_EQ(wide.front(), 0);
    EXPECT_EQ(wide.back(), 255);
    EXPECT_TRUE(std::is_sorted(wide.begin(), wide.end()));
    // Rows of pixels stretch the same way.
    const std::vector<QRgb> px{qRgb(0, 0, 0), qRgb(255, 0, 100)};
    std::vector<QRgb> out(3);
    RowStretcher(2, 3, Stretch::Halftone)(px.data(), out.data());
    EXPECT_EQ(out[1] & 0xFFFFFF, qRgb(128, 0, 50) & 0xFFFFFF);
}

} // namespace
