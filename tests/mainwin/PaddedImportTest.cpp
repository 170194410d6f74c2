// A table shorter than the transform length, imported with zero padding: what the reader tells
// of the samples it read reaches the window and the measurements, so the padded trace measures
// as the samples read do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "engine/Measurements.h"
#include "support/MainWindowSession.h"

namespace tq {
namespace {

TEST(PaddedImport, APaddedTableMeasuresTheNoiseOfItsSamplesRead) {
    constexpr double kRate = 8000.0;
    constexpr double kTone = 1000.3;   // between bins at either length
    constexpr int kRows = 700;         // data rows: one trace of 1024 once padded
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 1e-3);
    std::vector<double> e(kRows);
    std::string text = "t,v\n";
    for (int i = 0; i < kRows; ++i) {
        e[size_t(i)] = noise(gen);
        char row[96];
        std::snprintf(row, sizeof row, "%.9f,%.9f\n", i / kRate,
                      0.5 * std::sin(2.0 * M_PI * kTone * i / kRate) + e[size_t(i)]);
        text += row;
    }
    for (WindowFunction window : {WindowFunction::Hann, WindowFunction::BlackmanHarris}) {
        SCOPED_TRACE(int(window));
        test::MainWindowSession s;
        cs().st.Padding_Int = 1;
        cs().ds.PadZero = kTrue;
        cs().st.FFT_Window = window;
        s.import(s.put("tone.csv", text));
        const DataSet& d = cs().ds;
        ASSERT_FALSE(d.TempFile.empty());
        ASSERT_EQ(d.Sp_Samples, 1024);
        const int32_t read = ReadSamplesOf(d, d.Sp_Samples);
        ASSERT_LT(read, d.Sp_Samples);
        ASSERT_GT(read, kRows - 3);
        double power = 0.0;
        for (int i = 0; i < read; ++i) power += e[size_t(i)] * e[size_t(i)];
        const double expected = 10.0 * std::log10(0.5 * 0.5 / 2.0 / (power / read));
        const MeasureValues v = CalcAn();
        ASSERT_TRUE(v[size_t(Measure::SNR)].has_value());
        EXPECT_NEAR(*v[size_t(Measure::SNR)], expected, 0.5);
    }
}

} // namespace
} // namespace tq
