// The time samples of whole positions: bit for bit the TimeData of the per-trace pipeline, for
// every display mode, weighting, tool and trace step, also where the work file ends.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "EngineFixture.h"
#include "engine/SpectrumTools.h"
#include "core/Parallel.h"
#include "engine/TimeRows.h"
#include "engine/TraceStep.h"

namespace tq::test {
namespace {

class TimeRowsTest : public EngineTest {
protected:
    // 13 traces of noise and a tone; the file is cut in the middle of the last trace.
    void loadNoise(int n, int traceStep) {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> u(-0.5f, 0.5f);
        load(13, n, [&](int t, int i) { return u(rng) + 0.3f * float(std::sin(0.2 * (t + 3) * i)); }, 7,
             double(n));
        auto& c = cs();
        std::filesystem::resize_file(c.ds.CurTempFile, (12 * int64_t(n) + n / 2) * 4 + 2);
        WorkFileChanged();
        c.ct.TraceStep = int16_t(traceStep);
        c.ct.StepBytes = 4LL * n * traceStep;
    }

    // TimeData that a step leaves for position p.
    std::vector<float> pipeline(int64_t p) {
        auto& c = cs();
        c.ct.CurTrace = int32_t(p);
        c.ct.TracePos = c.ct.TraceBase + p * c.ct.StepBytes;
        EXPECT_TRUE(Recompute(StepKind::None));
        return {c.sp.TimeData.begin(), c.sp.TimeData.begin() + c.ds.FFTSize};
    }
};

TEST_F(TimeRowsTest, EqualTheTimeDataOfThePipeline) {
    const int n = 256;
    struct Case {
        const char* what;
        FftMode mode;
        int traceStep, timeWindowed;
        bool filter, white, gain;
    };
    const Case cases[] = {
        {"plain", FftMode::SingleTrace, 1, 0, false, false, false},
        {"weighted", FftMode::SingleTrace, 1, 1, false, false, true},
        {"band filter", FftMode::SingleTrace, 1, 0, true, false, true},
        {"whitening", FftMode::PeakHold, 1, 1, false, true, false},
        {"whitening wins over the band filter", FftMode::SingleTrace, 1, 0, true, true, true},
        {"two traces per position", FftMode::Stacked, 2, 0, true, false, false},
        {"groups", FftMode::Average, 3, 0, false, false, true},
        {"groups, band filter", FftMode::Average, 3, 1, true, false, true},
        {"groups, whitening and gain", FftMode::Average, 3, 0, false, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        loadNoise(n, k.traceStep);
        auto& c = cs();
        c.st.ModeFFT = k.mode;
        c.st.AverVal = 3;
        c.st.TimeWindowed = int16_t(k.timeWindowed);
        if (k.white) {
            ASSERT_EQ(ApplyWhitening(20, 1, 40, 1), ToolSetup::Ok);
        }
        if (k.filter) {
            ASSERT_EQ(ApplyBandFilter(10, 1, 60, 1), ToolSetup::Ok);
        }
        c.sp.GainOn = k.gain ? kTrue : kFalse;
        c.sp.GainFactor = 1.7f;

        // Positions up to one whose traces lie partly and wholly past the end of the file.
        const int64_t last = 13 / k.traceStep + 1;
        std::vector<std::vector<float>> rows;
        TimeRows source;
        ASSERT_EQ(source.samples(), n);
        ASSERT_TRUE(source.run(0, last, [&](int64_t p, const float* s) {
            EXPECT_EQ(p, int64_t(rows.size()));
            rows.emplace_back(s, s + n);
        }));
        ASSERT_EQ(rows.size(), size_t(last + 1));
        for (int64_t p = 0; p <= last; ++p) ASSERT_EQ(rows[size_t(p)], pipeline(p)) << "position " << p;

        // Spread over threads of one position or more each: the same rows, each handed over once.
        for (int threads : {2, 5}) {
            UseWorkerThreads(threads);
            std::vector<std::vector<float>> parted(size_t(last + 1));
            std::vector<int> handed(size_t(last + 1), 0);
            ASSERT_TRUE(TimeRows().runInParts(0, last, [&](int64_t p, const float* s) {
                parted[size_t(p)].assign(s, s + n);
                ++handed[size_t(p)];
            }, 1));
            EXPECT_EQ(handed, std::vector<int>(size_t(last + 1), 1)) << threads << " threads";
            EXPECT_EQ(parted, rows) << threads << " threads";
        }
        UseWorkerThreads(0);

        std::vector<float> one;
        ASSERT_TRUE(TimeSamplesAt(2, one));
        EXPECT_EQ(one, rows[2]);
        BandFilterOff();
        WhiteningOff();
    }
}

TEST_F(TimeRowsTest, UnreadableWorkFile) {
    loadNoise(64, 1);
    cs().ds.CurTempFile = folder.file("gone.sp");
    int handed = 0;
    EXPECT_FALSE(TimeRows().run(0, 3, [&](int64_t, const float*) { ++handed; }));
    UseWorkerThreads(2);
    EXPECT_FALSE(TimeRows().runInParts(0, 3, [&](int64_t, const float*) { ++handed; }, 1));
    UseWorkerThreads(0);
    EXPECT_EQ(handed, 0);
    std::vector<float> one;
    EXPECT_FALSE(TimeSamplesAt(1, one));
    EXPECT_EQ(one, std::vector<float>(64, 0.0f));
}

} // namespace
} // namespace tq::test
