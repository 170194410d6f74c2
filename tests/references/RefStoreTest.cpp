// The display values of a spectrum reference for the current frequency grid and amplitude
// axis (ReferenseAktivate) and the range test.
#include <gtest/gtest.h>

#include "core/CommonSettings.h"
#include "references/RefStore.h"

namespace tq::refs {
namespace {

class RefStoreTest : public ::testing::Test {
protected:
    RefStoreTest() {
        resetCommonSettings();
        auto& sp = cs().sp;
        sp.BinWidth = 10.0f;
        sp.MaxFreq = 1000.0f;
        sp.RefNo = 1;
    }
    // Slot s holds `bins` + 1 amplitudes 1, 2, 3, ... at `df` Hz per bin.
    void slot(int s, int32_t bins, float df, int32_t fullScale = 1) {
        SpecSlot r = specSlot(s);
        r.Bins = bins;
        r.Df = df;
        r.MaxFreq = df * float(bins);
        r.FullScale = fullScale;
        r.Data.resize(size_t(bins) + 1);
        for (int32_t k = 0; k <= bins; ++k) r.Data[size_t(k)] = float(k + 1);
    }
};

TEST_F(RefStoreTest, DisplayValuesStartAtTheFirstBinOfTheCurrentGrid) {
    cs().st.YLinear = kTrue;
    struct Case {
        float df;
        int32_t k0;
    };
    // The same bin width: from bin 0. Half of it: from bin 2 (5 x 2 reaches 10). A third:
    // from bin 3. A wider one: from bin 0.
    for (const Case& c : {Case{10.0f, 0}, Case{5.0f, 2}, Case{10.0f / 3.0f, 3}, Case{20.0f, 0}}) {
        slot(1, 50, c.df);
        ReferenseAktivate(1);
        const SpecSlot r = specSlot(1);
        ASSERT_EQ(r.Val.size(), 51u) << c.df;
        EXPECT_EQ(r.Val[0], float(c.k0 + 1)) << c.df;
        EXPECT_EQ(r.Val[size_t(50 - c.k0)], 51.0f) << c.df;
        for (size_t i = size_t(50 - c.k0) + 1; i <= 50; ++i) EXPECT_EQ(r.Val[i], 0.0f) << c.df;
    }
}

TEST_F(RefStoreTest, AReferenceAboveTheCurrentRangeIsCutToIt) {
    cs().st.YLinear = kTrue;
    slot(1, 400, 5.0f);   // up to 2000 Hz
    ReferenseAktivate(1);
    EXPECT_EQ(specSlot(1).Bins, 201);   // 1000 / 5 + 1
    // Rounded up past the stored values, the cut stops at the last of them.
    slot(2, 100, 9.98f);  // 998 Hz ... above 1000 only by its rounding
    specSlot(2).MaxFreq = 1001.0f;
    ReferenseAktivate(2);
    EXPECT_EQ(specSlot(2).Bins, 100);
}

TEST_F(RefStoreTest, OnTheDbAxisAnEmptyBinFallsBelowEveryPlot) {
    cs().st.YLinear = kFalse;
    slot(1, 4, 10.0f, 10);
    specSlot(1).Data = {10.0f, 1.0f, 0.0f, 100.0f, 0.0f};
    ReferenseAktivate(1);
    const std::vector<float> want = {0.0f, -20.0f, kEmptyBinDb, 20.0f, kEmptyBinDb};
    EXPECT_EQ(specSlot(1).Val, want);
}

TEST_F(RefStoreTest, AStoredFullScaleOf0OrABinWidthOf0EndsQuietly) {
    cs().st.YLinear = kFalse;
    slot(1, 4, 10.0f, 0);
    ReferenseAktivate(1);
    EXPECT_EQ(specSlot(1).Val, std::vector<float>(5, 0.0f));
    cs().st.YLinear = kTrue;
    slot(2, 4, 0.0f);
    specSlot(2).MaxFreq = 5000.0f;
    ReferenseAktivate(2);
    EXPECT_EQ(specSlot(2).Val[4], 5.0f);   // the values are built, the cut is not made
    EXPECT_EQ(specSlot(2).Bins, 4);
}

TEST_F(RefStoreTest, TheSelectedSlotAndEveryShownSlotAreRebuilt) {
    cs().st.YLinear = kTrue;
    slot(1, 4, 10.0f);
    slot(2, 4, 10.0f);
    cs().sp.RefNo = 1;
    ReferenseAktivate();
    EXPECT_EQ(specSlot(1).Val.size(), 5u);
    EXPECT_TRUE(specSlot(2).Val.empty());
    specSlot(2).On = kTrue;
    ReferenseAktivate();
    EXPECT_EQ(specSlot(2).Val.size(), 5u);
}

TEST_F(RefStoreTest, RangeTest) {
    // Maximum frequency above the current bin width, bin width below the current maximum.
    EXPECT_TRUE(InRange(10.5f, 999.0f));
    EXPECT_FALSE(InRange(10.0f, 5.0f));
    EXPECT_FALSE(InRange(2000.0f, 1000.0f));
}

} // namespace
} // namespace tq::refs
