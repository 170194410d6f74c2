// Values to palette indices: the frequency waterfall's dB and linear scales (rounded on the
// linear frequency axis, truncated on the logarithmic one), the staircase rows of the
// logarithmic axis, and the time waterfall's sample scale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "views/waterfall/ColourIndex.h"

using namespace tq::waterfall;

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::nanf("");

FreqScale dB(float top, int32_t range) { return {false, top, DbFactorOf(range), 1.0f}; }
FreqScale lin(float offsetLin, float fullScale) {
    return {true, 0.0f, DbFactorOf(100), LinFactorOf(offsetLin, fullScale)};
}

TEST(ColourIndex, FrequencyScales) {
    EXPECT_EQ(DbFactorOf(100), -2.55f);
    EXPECT_EQ(LinFactorOf(100.0f, 32767.0f), 32767.0f);
    struct Case {
        const char* what;
        FreqScale scale;
        float v;
        int linearAxis, logAxis;
    };
    const Case cases[] = {
        {"-50 dB of 100 below the top: 127.5", dB(0, 100), -50.0f, 128, 127},
        {"above the top", dB(0, 100), 3.0f, 255, 255},
        {"below the bottom", dB(0, 100), -120.0f, 0, 0},
        {"at the top", dB(-20, 100), -20.0f, 255, 255},
        {"the top moves the scale", dB(-20, 50), -45.0f, 128, 127},
        {"no number", dB(0, 100), kNaN, 0, 0},
        {"minus infinity", dB(0, 100), -kInf, 0, 0},
        {"plus infinity", dB(0, 100), kInf, 255, 255},
        {"a plot range of 0", dB(0, 0), -1.0f, 0, 0},
        {"linear: a quarter of full scale, 63.75, rounds in both layouts", lin(100, 32767), 8191.75f, 64, 64},
        {"linear: above the top", lin(100, 32767), 40000.0f, 255, 255},
        {"linear: below zero", lin(100, 32767), -5.0f, 0, 0},
        {"linear: half the offset is the top", lin(50, 32767), 16383.5f, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FreqColourIndex(c.v, c.scale, false), c.linearAxis);
        EXPECT_EQ(FreqColourIndex(c.v, c.scale, true), c.logAxis);
    }
}

TEST(ColourIndex, RowsOfBothFrequencyAxes) {
    const FreqScale s = dB(0, 100);
    // Values whose indices are 10 * (k + 1) on the linear axis: v = (10 (k + 1) - 255) / 2.55.
    std::vector<float> amp;
    for (int k = 0; k < 10; ++k) amp.push_back((10.0f * (k + 1) - 255.0f) / 2.55f);

    const auto linRow = FreqRowLinear(amp, 8, s);  // DrawCount 9: the last point is not used
    ASSERT_EQ(linRow.size(), 9u);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(linRow[k], 10 * (k + 1), 1) << k;
    EXPECT_EQ(FreqRowLinear(amp, 50, s).size(), amp.size()) << "bounded by the list";
    EXPECT_TRUE(FreqRowLinear(amp, -1, s).empty());

    // n = 9 and three decades: a point at 0.5 decades starts at element round(1.5) = 2, one at
    // 1.0 at element 3 and overwrites the rest; one right of the row changes nothing; one at
    // a negative position starts at 0. Point 0 is never used.
    std::vector<float> logx(10, 99.0f);
    logx[0] = 0.0f;
    logx[1] = 0.5f;
    logx[2] = 1.0f;
    std::vector<uint8_t> row = FreqRowLog(amp, logx, 9, 3.0, s);
    const uint8_t p1 = FreqColourIndex(amp[1], s, true), p2 = FreqColourIndex(amp[2], s, true);
    EXPECT_EQ(row, (std::vector<uint8_t>{0, 0, p1, p2, p2, p2, p2, p2, p2, p2}));

    logx[5] = -1.0f;  // point 5 comes after points 1 and 2 and starts at element 0
    row = FreqRowLog(amp, logx, 9, 3.0, s);
    const uint8_t p5 = FreqColourIndex(amp[5], s, true);
    EXPECT_EQ(row, std::vector<uint8_t>(10, p5));

    logx[5] = kNaN;
    logx[9] = 3.0f;  // the last bin lands on element n
    row = FreqRowLog(amp, logx, 9, 3.0, s);
    EXPECT_EQ(row.back(), FreqColourIndex(amp[9], s, true));
    EXPECT_EQ(row[8], p2);

    EXPECT_EQ(FreqRowLog(amp, logx, 9, 0.0, s), std::vector<uint8_t>(10, 0));
    EXPECT_EQ(FreqRowLog(amp, logx, 0, 3.0, s), std::vector<uint8_t>(1, 0));
    EXPECT_EQ(FreqRowLog(amp, std::vector<float>{0.0f, 0.0f}, 9, 3.0, s).size(), 10u) << "short lists";
}

TEST(ColourIndex, TimeSamples) {
    struct Case {
        const char* what;
        float v, fullScale;
        bool flipped;
        int index;
    };
    const Case cases[] = {
        {"-full scale", -1000.0f, 1000.0f, false, 0},
        {"zero", 0.0f, 1000.0f, false, 127},
        {"+full scale", 1000.0f, 1000.0f, false, 254},
        {"beyond +full scale", 2000.0f, 1000.0f, false, 255},
        {"beyond -full scale", -2000.0f, 1000.0f, false, 0},
        {"flipped +full scale", 1000.0f, 1000.0f, true, 0},
        {"flipped -full scale", -1000.0f, 1000.0f, true, 254},
        // Halves go to the even neighbour, also where single precision lands a hair off the
        // half: the four-decimal step makes it a half first.
        {"127.5", 0.5f, 127.0f, false, 128},
        {"128.5", 1.5f, 127.0f, false, 128},
        {"126.5", -0.5f, 127.0f, false, 126},
        {"5.4999976 is 5.5 to four decimals", -956.69293212890625f, 1000.0f, false, 6},
        {"8.500001 is 8.5 to four decimals", -933.07086181640625f, 1000.0f, false, 8},
        {"not a number", kNaN, 1000.0f, false, 127},
        {"full scale 0", 0.0f, 0.0f, false, 127},
        {"full scale 0, a sample above it", 1.0f, 0.0f, false, 255},
        {"huge", 3e38f, 1.0f, false, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeColourIndex(c.v, c.fullScale, c.flipped), c.index) << c.what;

    const std::vector<float> trace = {-1000.0f, 0.0f, 1000.0f};
    std::vector<uint8_t> out(5, 9);
    TimeRow(trace, 1000.0f, false, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 127, 254, 127, 127})) << "samples past the end count as 0";
}

// A whole row colours each sample as TimeColourIndex does, halves and the four-decimal step
// included, flipped or not.
TEST(ColourIndex, TimeRowAsEachSample) {
    std::vector<float> v = {-956.69293212890625f, -933.07086181640625f, 0.5f, 1.5f, -0.5f, kNaN, 3e38f, -3e38f};
    for (int i = -1300000; i <= 1300000; i += 7) v.push_back(static_cast<float>(i) / 1000.0f);
    for (int k = 0; k <= 255; ++k)   // samples whose index lies a hair around a half
        for (float d : {-1e-4f, -5e-5f, 0.0f, 5e-5f, 1e-4f})
            v.push_back((static_cast<float>(k) + 0.5f + d) / 127.0f * 1000.0f - 1000.0f);
    for (int k = 0; k <= 255; ++k)   // every float around the edges of the four-decimal half
        for (double edge : {0.49995, 0.50005}) {
            float s = static_cast<float>((k + edge) / 127.0 * 1000.0 - 1000.0);
            for (int i = 0; i < 40; ++i) s = std::nextafter(s, -2000.0f);
            for (int i = 0; i < 80; ++i, s = std::nextafter(s, 2000.0f)) v.push_back(s);
        }
    for (bool flipped : {false, true}) {
        std::vector<uint8_t> row(v.size());
        TimeRow(v, 1000.0f, flipped, row);
        for (size_t k = 0; k < v.size(); ++k)
            ASSERT_EQ(row[k], TimeColourIndex(v[k], 1000.0f, flipped)) << v[k] << (flipped ? " flipped" : "");
    }
}

} // namespace
