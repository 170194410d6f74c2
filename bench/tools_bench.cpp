// Spectrum tools: the whitening scan over every trace of a data set, a trace computed with
// whitening on, and the six measurements of one spectrum.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/Measurements.h"
#include "engine/SpectrumTools.h"

namespace {

// A data set of `traces` traces of n samples (a tone that moves from trace to trace, plus
// noise), written once per size and kept for the run.
void loadDataSet(int traces, int n) {
    using namespace tq;
    resetCommonSettings();
    workFile().close();
    auto& c = cs();
    c.ds.CurTempFile = bench::benchFolder("tq_tools_bench") + "/temp_" + std::to_string(traces) + "_" +
                       std::to_string(n) + ".sp";
    if (!std::filesystem::exists(c.ds.CurTempFile)) {
        FILE* f = std::fopen(c.ds.CurTempFile.c_str(), "wb");
        if (!f) std::abort();
        std::mt19937 rng(1);
        std::normal_distribution<float> noise(0.0f, 50.0f);
        std::vector<float> v(static_cast<size_t>(n));
        for (int t = 0; t < traces; ++t) {
            for (int i = 0; i < n; ++i)
                v[size_t(i)] = float(8000.0 * std::sin(2 * M_PI * (10 + t % 50) * i / n)) + noise(rng);
            if (std::fwrite(v.data(), sizeof(float), v.size(), f) != v.size()) std::abort();
        }
        std::fclose(f);
        WorkFileChanged();
    }
    c.ds.Sp_Samples = c.ds.FFTSize = n;
    c.ds.NoTraces = traces;
    c.ds.SampleRate = 44100.0;
    c.ds.FullScale = 32767.0f;
    c.st.FFT_Window = WindowFunction::Hann;
    c.st.ModeFFT = FftMode::SingleTrace;
    c.st.YLinear = 0;
    c.ct.TraceBase = 1;
    c.ct.TraceStep = 1;
    c.ct.StepBytes = 4LL * n;
    c.sp.DrawPoints = 358;
    c.sp.TimeData.assign(size_t(n) + 1, 0.0f);
    SetFFTRes();
    SetWindowGain();
}

// Apply of the whitening dialog: the scan of every trace, then the current trace whitened.
void BM_ApplyWhitening(benchmark::State& state) {
    loadDataSet(int(state.range(0)), int(state.range(1)));
    const float top = tq::cs().sp.MaxFreq;
    for (auto _ : state)
        if (tq::ApplyWhitening(top * 0.1f, 1, top * 0.3f, 1) != tq::ToolSetup::Ok) state.SkipWithError("failed");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ApplyWhitening)->Args({20000, 512})->Args({2000, 4096})->Unit(benchmark::kMillisecond);

void BM_FyllSpDataWhitened(benchmark::State& state) {
    const int n = int(state.range(0));
    loadDataSet(256, n);
    const float top = tq::cs().sp.MaxFreq;
    if (tq::ApplyWhitening(top * 0.1f, 1, top * 0.3f, 1) != tq::ToolSetup::Ok) state.SkipWithError("failed");
    auto& c = tq::cs();
    int t = 0;
    for (auto _ : state) {
        c.ct.TracePos = c.ct.TraceBase + int64_t(t) * c.ct.StepBytes;
        if (!tq::FyllSpData()) state.SkipWithError("FyllSpData failed");
        benchmark::DoNotOptimize(c.sp.DrawAmp.data());
        t = (t + 1) % 256;
    }
}
BENCHMARK(BM_FyllSpDataWhitened)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_CalcAn(benchmark::State& state) {
    loadDataSet(4, int(state.range(0)));
    tq::FyllSpData();
    for (auto _ : state) benchmark::DoNotOptimize(tq::CalcAn());
}
BENCHMARK(BM_CalcAn)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    tq::workFile().close();
    std::error_code ec;
    std::filesystem::remove_all(tq::bench::benchFolder("tq_tools_bench"), ec);
    benchmark::Shutdown();
    return 0;
}
