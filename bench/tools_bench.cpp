// Spectrum tools: the whitening scan over every trace of a data set (on every core), a trace
// computed with whitening on, and the six measurements of one spectrum; the scan and the
// whitened trace next to the floor (TransformFloor.h) measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "BenchSupport.h"
#include "TransformFloor.h"
#include "core/Parallel.h"
#include "EngineDataSet.h"
#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/TraceStep.h"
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

void BM_WhitenedStep(benchmark::State& state) {
    const int n = int(state.range(0));
    loadDataSet(256, n);
    const float top = tq::cs().sp.MaxFreq;
    if (tq::ApplyWhitening(top * 0.1f, 1, top * 0.3f, 1) != tq::ToolSetup::Ok) state.SkipWithError("failed");
    auto& c = tq::cs();
    int t = 0;
    for (auto _ : state) {
        if (!tq::StepTo(t, tq::StepKind::Play)) state.SkipWithError("the step failed");
        benchmark::DoNotOptimize(c.sp.DrawAmp.data());
        t = (t + 1) % 256;
    }
}
BENCHMARK(BM_WhitenedStep)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_CalcAn(benchmark::State& state) {
    loadDataSet(4, int(state.range(0)));
    tq::Recompute(tq::StepKind::None);
    for (auto _ : state) benchmark::DoNotOptimize(tq::CalcAn());
}
BENCHMARK(BM_CalcAn)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

// The floor: one transform of a real trace of the same length per trace.
void BM_Floor(benchmark::State& state) {
    const int traces = int(state.range(0));
    auto& floor = tq::bench::TransformFloor::of(int(state.range(1)));
    for (auto _ : state)
        for (int t = 0; t < traces; ++t) floor.run();
}
BENCHMARK(BM_Floor)->Args({20000, 512})->Args({2000, 4096})->Args({1, 512})->Args({1, 4096})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    for (int n : {512, 4096}) tq::bench::TransformFloor::of(n);   // the plans, before any timing
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter);
    std::printf("whitening scan, wall time on %d threads, against one floor transform per trace:\n",
                tq::WorkerThreads());
    tq::bench::printAgainstFloor(reporter, "20000 x 512, scan and whitened trace", "BM_ApplyWhitening/20000/512",
                                 "BM_Floor/20000/512", 1.0, 0.0);
    tq::bench::printAgainstFloor(reporter, "2000 x 4096, scan and whitened trace", "BM_ApplyWhitening/2000/4096",
                                 "BM_Floor/2000/4096", 1.0, 0.0);
    tq::bench::printAgainstFloor(reporter, "N 512: whitened per-trace spectrum", "BM_WhitenedStep/512",
                                 "BM_Floor/1/512", 1.0, 0.0);
    tq::bench::printAgainstFloor(reporter, "N 4096: whitened per-trace spectrum", "BM_WhitenedStep/4096",
                                 "BM_Floor/1/4096", 1.0, 0.0);
    tq::workFile().close();
    std::error_code ec;
    std::filesystem::remove_all(tq::bench::benchFolder("tq_tools_bench"), ec);
    return 0;
}
