#pragma once
// A data set for engine tests: a work file of generated traces in a fresh program folder, and
// the shared state set up as a load leaves it.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "support/PlainDft.h"
#include "support/TempFolder.h"
#include "engine/TraceStep.h"

namespace tq::test {

// Trace t, sample i.
using TraceGen = std::function<float(int t, int i)>;

inline void writeWorkFile(const std::string& path, int traces, int n, const TraceGen& gen) {
    std::vector<float> v(size_t(traces) * size_t(n));
    for (int t = 0; t < traces; ++t)
        for (int i = 0; i < n; ++i) v[size_t(t) * size_t(n) + size_t(i)] = gen(t, i);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(v.data(), sizeof(float), v.size(), f), v.size());
    std::fclose(f);
    WorkFileChanged(); // as the readers' work-file writer announces a new work file
}

// Runs f once for every register width the processor has: the per-bin loops are built once
// for each, and every one must give the same values.
template <class F>
void forEveryRegisterWidth(F f) {
    engine_detail::UseRegisterWidth(-1);
    const int widest = engine_detail::RegisterWidth();
    for (int w = 0; w <= widest; ++w) {
        SCOPED_TRACE("register width " + std::to_string(w));
        engine_detail::UseRegisterWidth(w);
        f();
    }
    engine_detail::UseRegisterWidth(-1);
}

class EngineTest : public ::testing::Test {
protected:
    TempFolder folder;

    // Loads a data set of `traces` traces of n samples at `rate` Hz, window `window`.
    void load(int traces, int n, const TraceGen& gen, int window = 10, double rate = 1000.0,
              float fullScale = 1.0f) {
        workFile().close();
        auto& c = cs();
        c.ds.CurTempFile = folder.file("temp.sp");
        writeWorkFile(c.ds.CurTempFile, traces, n, gen);
        c.ds.Sp_Samples = c.ds.FFTSize = n;
        c.ds.NoTraces = traces;
        c.ds.SampleRate = rate;
        c.ds.FullScale = fullScale;
        c.st.NewDS = 1;
        c.st.FFT_Window = static_cast<WindowFunction>(window);
        c.st.TimeWindowed = 0;
        c.st.ModeFFT = FftMode::SingleTrace;
        c.st.YLinear = 0;
        c.ct.TraceBase = 1;
        c.ct.CurTrace = 0;
        c.ct.TraceStep = 1;
        c.ct.StepBytes = 4LL * n;
        c.ct.TracePos = 1;
        c.sp.DrawPoints = 358;
        c.sp.TimeData.assign(size_t(n) + 1, 0.0f);
        SetFFTRes();
        SetWindowGain();
    }

    // Computes trace t.
    bool compute(int t) {
        cs().ct.CurTrace = t;
        cs().ct.TracePos = cs().ct.TraceBase + int64_t(t) * cs().ct.StepBytes;
        return Recompute(StepKind::None);
    }
};

} // namespace tq::test
