// The peak readout of a silent trace, of the smallest level above silence and of a plain tone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/EngineFixture.h"
#include "engine/SpectrumTools.h"
#include "views/spectrum/SpectrumGeometry.h"

namespace tq::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Silence, the smallest level above it, and a plain tone, at the full scale of 16-bit samples
// and at a full scale of 1 V (whose -10 FullScale dB would lie inside the plot).
TEST_F(EngineTest, ASilentTraceReadsAsSilence) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    const struct {
        const char* what;
        float fullScale;
        int window;
        TraceGen gen;
        const char* panel;   // the peak readout on the dBFS scale
    } cases[] = {
        {"zeros, 16-bit", 32767.0f, 7, [](int, int) { return 0.0f; }, "Peak: N/A"},
        {"zeros, 1 V", 1.0f, 7, [](int, int) { return 0.0f; }, "Peak: N/A"},
        // One sample of 1 LSB: a flat spectrum at 2/N, -144.5 dBFS, the peak at bin 3.
        {"1 LSB impulse, 16-bit", 32767.0f, 10, [](int, int i) { return i == 0 ? 1.0f : 0.0f; },
         "Peak: -144.5 dBFS 3Hz"},
        // The smallest single above 0 vanishes in the transform: silence.
        {"smallest single, 1 V", 1.0f, 7, [tiny](int, int i) { return i % 2 ? tiny : -tiny; }, "Peak: N/A"},
        {"0.5 V tone, 1 V", 1.0f, 7, [](int, int i) { return float(0.5 * std::sin(kTwoPi * 100.0 * i / 1024.0)); },
         "Peak: -6.0 dBFS 100Hz"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        load(1, 1024, k.gen, k.window, 1024.0, k.fullScale);
        ASSERT_TRUE(compute(0));
        const auto& sp = cs().sp;
        const bool silent = std::string(k.panel) == "Peak: N/A";
        EXPECT_EQ(PeakHasLevel(), !silent);
        EXPECT_EQ(spectrum::PeakReadout(sp.PeakFreq, sp.PeakdB, true, PeakHasLevel()).panel, k.panel);
        if (silent) {
            EXPECT_EQ(spectrum::PeakReadout(sp.PeakFreq, sp.PeakdB, false, false).panel, "Peak: N/A");
            EXPECT_EQ(spectrum::PeakReadout(sp.PeakFreq, sp.PeakdB, true, false).label, "Peak: N/A");
            // The curve of silence lies below the bottom of every plot: the widest range under
            // the highest top the Options offer.
            for (int b = 0; b < sp.NoBins; ++b) ASSERT_LE(sp.SpDisplay[size_t(b)], 20 - kPlotRangeMax) << b;
            EXPECT_LE(sp.PeakdB, SilenceDb());
        }
    }
}

} // namespace
} // namespace tq::test
