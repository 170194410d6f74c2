// The spectrum measurements of a trace (all six readouts, from the fit of the record's tones)
// next to the trace step that computes its spectrum, on the engine benchmark's data set; the
// ratio of their medians is printed at the end, with the measurement's time per trace.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "EngineDataSet.h"
#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/Measurements.h"
#include "engine/TraceStep.h"

namespace {

constexpr int kTraces = 64;

const std::string& workFolder() { return tq::bench::benchFolder("tq_measure_bench"); }

void loadDataSet(int n) { tq::bench::loadToneDataSet(workFolder(), kTraces, n); }

// The six readouts of a trace whose spectrum is computed (the trace step before the timing).
void BM_Measure(benchmark::State& state) {
    const int n = int(state.range(0));
    loadDataSet(n);
    if (!tq::StepTo(7, tq::StepKind::Play)) state.SkipWithError("the step failed");
    for (auto _ : state) {
        const tq::MeasureValues v = tq::CalcAn();
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Measure)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

// A step of the player from trace to trace, as the engine benchmark takes it.
void BM_TraceStep(benchmark::State& state) {
    const int n = int(state.range(0));
    loadDataSet(n);
    tq::bench::playerSteps(state, kTraces);
}
BENCHMARK(BM_TraceStep)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter);
    for (int n : {512, 4096}) {
        const std::string a = "/" + std::to_string(n);
        const double measure = reporter.time("BM_Measure" + a);
        if (measure > 0) std::printf("N %d: measurements of a trace = %.1f us\n", n, measure / 1e3);
        reporter.printRatio("N " + std::to_string(n) + ": measurements / spectrum of a trace", "BM_Measure" + a,
                            "BM_TraceStep" + a);
    }
    tq::workFile().close();
    std::error_code ec;
    std::filesystem::remove_all(workFolder(), ec);
    return 0;
}
