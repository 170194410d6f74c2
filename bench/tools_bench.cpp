// Spectrum tools: the whitening scan over every trace of a data set, a trace computed with
// whitening on, and the six measurements of one spectrum.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchSupport.h"
#include "EngineDataSet.h"
#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/Measurements.h"
#include "engine/SpectrumTools.h"

namespace {

void loadDataSet(int traces, int n) { tq::bench::loadToneDataSet(tq::bench::benchFolder("tq_tools_bench"), traces, n); }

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
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter);
    tq::workFile().close();
    std::error_code ec;
    std::filesystem::remove_all(tq::bench::benchFolder("tq_tools_bench"), ec);
    return 0;
}
