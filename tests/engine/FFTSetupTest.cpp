#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <random>

#include "EngineFixture.h"
#include "core/Notices.h"
#include "core/WindowFunctions.h"

namespace tq::test {
namespace {

using namespace platform;

TEST_F(EngineTest, SetFFTResGridAndArrays) {
    struct Case {
        double rate;
        int newDS;
        int n;
        float binWidth;
        int32_t noBins;
        float maxFreq;
    };
    const Case cases[] = {
        {44100.0, 1, 4096, 10.7666015625f, 2048, 22050.0f},
        {44100.0, 2, 4096, 5.38330078125f, 2048, 11025.0f},
        {1000.0, 1, 510, 1000.0f / 510.0f, 255, 500.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.n);
        auto& c = cs();
        c.ds.SampleRate = k.rate;
        c.st.NewDS = int16_t(k.newDS);
        c.ds.FFTSize = k.n;
        c.sp.PeakHold.assign(5, 3.0f);
        c.sp.SpMag2.assign(7, 2.0f);
        c.sp.ScrollBack = 0;
        SetFFTRes();
        if (k.rate == 44100.0) {
            EXPECT_EQ(c.sp.BinWidth, k.binWidth); // exact single-precision steps
        }
        EXPECT_FLOAT_EQ(c.sp.BinWidth, k.binWidth);
        EXPECT_EQ(c.sp.NoBins, k.noBins);
        EXPECT_FLOAT_EQ(c.sp.MaxFreq, k.maxFreq);
        EXPECT_EQ(c.sp.SpMag.size(), size_t(2 * k.n + 1));
        EXPECT_EQ(c.sp.SpPhase.size(), size_t(k.n + 1));
        EXPECT_EQ(c.sp.PeakHold, std::vector<float>(size_t(k.noBins) + 1, 0.0f));
        EXPECT_EQ(c.sp.SpMag2, std::vector<float>(7, 2.0f)); // only made anew while ScrollBack
        c.sp.ScrollBack = kTrue;
        SetFFTRes();
        EXPECT_EQ(c.sp.SpMag2, std::vector<float>(size_t(2 * k.n + 1), 0.0f));
    }
}

// The weights as WindowTrace applies them: a buffer of ones comes back as w(1..N).
std::vector<float> weightsOf(int code, int n) {
    cs().ds.FFTSize = cs().ds.Sp_Samples = n;
    cs().st.FFT_Window = static_cast<WindowFunction>(code);
    auto& b = engineBuffers();
    b.FFTBuf.assign(size_t(n) + 1, 1.0f);
    WindowTrace();
    return b.FFTBuf; // index = position
}

TEST_F(EngineTest, WindowWeightsAtTheirEdgePositions) {
    {
        const auto w = weightsOf(1, 1024); // Blackman
        EXPECT_NEAR(w[1], w[1024], 1e-9);
        EXPECT_NEAR(w[1], 3.4e-6, 0.2e-6); // position 1 is not weighted 0
        EXPECT_NEAR(w[1023], 0.0, 1e-7);
    }
    {
        const auto w = weightsOf(2, 1024); // Bartlett: first part up to h = 512, second from 513
        EXPECT_FLOAT_EQ(w[1024], -2.0f / 1023.0f);
        EXPECT_EQ(w[1023], 0.0f);
        EXPECT_FLOAT_EQ(w[512], 1024.0f / 1023.0f);
        EXPECT_FLOAT_EQ(w[513], 2.0f * 510.0f / 1023.0f);
    }
    {
        const auto w = weightsOf(9, 1024); // Triangular is symmetric
        EXPECT_FLOAT_EQ(w[1], 1.0f / 1023.0f);
        EXPECT_EQ(w[1], w[1024]);
        EXPECT_EQ(w[512], 1.0f);
        EXPECT_EQ(w[513], 1.0f);
    }
    {
        const auto w = weightsOf(2, 510); // N 510: h = 254, the second part starts at 256
        EXPECT_EQ(w[255], 1.0f);        // in neither part: the sample keeps its value
        EXPECT_FLOAT_EQ(w[254], 508.0f / 509.0f);
        EXPECT_FLOAT_EQ(w[256], 506.0f / 509.0f);
    }
    {
        const auto w = weightsOf(4, 1024); // Blackman-Harris, the four published terms
        EXPECT_NEAR(w[0 + 1], 0.35875 - 0.48829 + 0.14128 - 0.01168, 1e-4);
        EXPECT_NEAR(w[512], 1.0, 1e-5); // the middle weighs 1
        EXPECT_EQ(w[1], WindowWeight(WindowFunction::BlackmanHarris, 1024, 1, 1));
    }
    for (int code : {0, 10, 11}) { // Uniform, and codes outside the table, weight nothing
        const auto w = weightsOf(code, 64);
        EXPECT_EQ(w, std::vector<float>(65, 1.0f)) << code;
    }
    for (int code = 1; code <= 9; ++code) // a trace of one sample keeps it (no divisor N-1 of 0)
        EXPECT_EQ(weightsOf(code, 1), std::vector<float>(2, 1.0f)) << code;
}

TEST_F(EngineTest, TimeCopyBeforeOrAfterWeighting) {
    struct Case {
        int window;
        int timeWindowed;
        bool weightedCopy;
    };
    for (const Case k : {Case{7, 0, false}, Case{7, 1, true}, Case{10, 1, false}, Case{0, 1, false}}) {
        SCOPED_TRACE(k.window * 10 + k.timeWindowed);
        cs().st.TimeWindowed = int16_t(k.timeWindowed);
        const auto w = weightsOf(k.window, 16);
        const auto& t = cs().sp.TimeData;
        ASSERT_GE(t.size(), 16u);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(t[size_t(i)], k.weightedCopy ? w[size_t(i) + 1] : 1.0f) << i;
    }
}

TEST_F(EngineTest, CursorTraceWeightedFromPositionZeroOnlyWhenTimeWindowed) {
    auto& b = engineBuffers();
    cs().ds.Sp_Samples = 16;
    cs().st.FFT_Window = WindowFunction::Hann;
    b.CursorTrace.assign(17, 1.0f);
    cs().st.TimeWindowed = 0;
    WindowBScanTime();
    EXPECT_EQ(b.CursorTrace, std::vector<float>(17, 1.0f));
    cs().st.TimeWindowed = 1;
    WindowBScanTime();
    EXPECT_EQ(b.CursorTrace[0], 0.0f); // Hann at position 0
    EXPECT_NEAR(b.CursorTrace[15], 0.0f, 1e-12);
    EXPECT_EQ(b.CursorTrace[16], 1.0f);
}

TEST_F(EngineTest, SetWindowGainNamesAndGains) {
    std::string named;
    Answer a = notices().WindowFunctionNamed.answer([&](const std::string& name) { named = name; });
    const std::pair<int, std::pair<const char*, float>> table[] = {
        {1, {"Blackman", 0.42f}}, {2, {"Bartlett", 0.5f}},   {3, {"Blackman-Exact", 0.42659071f}},
        {4, {"Blackman-Harris", 0.35875f}}, {5, {"Flat top", 0.2810639f}}, {6, {"Gaussian", 0.41664f}},
        {7, {"Hann", 0.5f}},     {8, {"Hamming", 0.53836f}},    {9, {"Triangular", 0.5f}},
        {10, {"Uniform", 1.0f}},
        // Codes outside the table act as Uniform, so the gain is never 0.
        {0, {"Uniform", 1.0f}},  {11, {"Uniform", 1.0f}},
    };
    for (const auto& [code, e] : table) {
        cs().st.FFT_Window = static_cast<WindowFunction>(code);
        cs().sp.WinGain = 0.0f;
        SetWindowGain();
        EXPECT_EQ(named, e.first) << code;
        EXPECT_EQ(cs().sp.WinGain, e.second) << code;
    }
}

// Every window's gain is the mean of its weights: a sine of amplitude FullScale centred on a
// bin reads 0 dB whatever the window.
TEST_F(EngineTest, WindowGainIsTheMeanOfTheWeights) {
    for (const WindowRow& row : windowFunctions()) {
        const int n = 4096;
        const auto w = weightsOf(code(row.window), n);
        double sum = 0;
        for (int i = 1; i <= n; ++i) sum += w[size_t(i)];
        EXPECT_NEAR(WindowGain(row.window), sum / n, 2e-4) << row.name;
    }
}

// A row's main lobe is the first whole bin from the centre at which the transform of its
// weights has fallen 54 dB below its peak (the first zero of the cosine sums and the
// triangles, the first minimum of the Gaussian, which has no zero): every bin nearer the
// centre stands above that, so a tone's power lies within the lobe the measurements take.
TEST_F(EngineTest, MainLobeOfEachWindowsTransform) {
    const int32_t n = 4096;
    for (const WindowRow& row : windowFunctions()) {
        SCOPED_TRACE(row.name);
        std::vector<double> w(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) w[size_t(i)] = WindowWeight(row.window, n, i + 1, 1);
        auto at = [&](int bins) {
            std::complex<double> sum = 0;
            for (int32_t i = 0; i < n; ++i) sum += w[size_t(i)] * std::polar(1.0, -2 * M_PI * bins * double(i) / n);
            return std::abs(sum);
        };
        const double floor = 2e-3 * at(0);
        for (int j = 1; j < row.lobe; ++j) EXPECT_GT(at(j), floor) << "bin " << j;
        EXPECT_LT(at(row.lobe), floor);
    }
}

} // namespace
} // namespace tq::test
