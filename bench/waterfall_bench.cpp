// The time waterfall made again from the work file (every trace through the per-trace pipeline
// of the time samples and coloured), for 20,000 traces of 512 samples and 2,000 of 4,096, with
// the plain trace, the band filter and the whitening, next to the floor: FFTW's best transform
// of a real trace (TransformFloor.h) once per row, on one core, measured in the same run. The
// rebuild runs on every core the machine gives it; its wall time is compared. The making of the
// rows shown in a plot (800 rows stretched to 1,000 columns) is measured too.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "BenchSupport.h"
#include "EngineDataSet.h"
#include "TransformFloor.h"
#include "core/CommonSettings.h"
#include "core/Parallel.h"
#include "engine/SpectrumTools.h"
#include "platform/Ui.h"
#include "views/waterfall/RowStretch.h"
#include "views/waterfall/TimeRebuild.h"

namespace {

using namespace tq;

enum Tools { Plain = 0, BandFilter = 1, Whitening = 2 };
const char* const kToolNames[] = {"plain", "band filter", "whitening"};
// Targets, in transforms of the floor per row.
const double kTargets[] = {1.0, 2.0, 2.0};

// The data set of `traces` traces of n samples with the tool switched on.
void load(int traces, int n, int tools) {
    bench::loadToneDataSet(bench::benchFolder("tq_waterfall_bench"), traces, n);
    auto& c = cs();
    c.st.TimeWindowed = 1;
    c.sp.GainOn = kTrue;
    c.sp.GainFactor = 2.0f;
    if (tools == BandFilter && ApplyBandFilter(1000, 1, 8000, 1) != ToolSetup::Ok) std::abort();
    if (tools == Whitening && ApplyWhitening(1000, 1, 4000, 1) != ToolSetup::Ok) std::abort();
}

void BM_Rebuild(benchmark::State& state) {
    const int tools = int(state.range(0)), traces = int(state.range(1)), n = int(state.range(2));
    load(traces, n, tools);
    waterfall::TimeIndexRows rows;
    for (auto _ : state) {
        if (!waterfall::RebuildTimeRows(0, traces - 1, rows)) state.SkipWithError("the work file cannot be read");
        benchmark::DoNotOptimize(rows.indices.data());
    }
    state.SetLabel(kToolNames[tools]);
}

// The floor of a rebuild: one transform of length n per row.
void BM_Floor(benchmark::State& state) {
    const int traces = int(state.range(0));
    auto& floor = bench::TransformFloor::of(int(state.range(1)));
    for (auto _ : state)
        for (int t = 0; t < traces; ++t) floor.run();
}

// The rows of a plot of 800 rows and 1,000 columns made again, as a resize does.
void BM_RebuildPlot(benchmark::State& state) {
    const int n = int(state.range(0));
    load(2000, n, Plain);
    waterfall::ColourTable grey{};
    for (int i = 0; i < 256; ++i) grey[size_t(i)] = qRgb(i, i, i);
    QImage plot(1000, 800, QImage::Format_RGB32);
    waterfall::TimeIndexRows rows;
    for (auto _ : state) {
        if (!waterfall::RebuildTimeRows(1, 800, rows)) state.SkipWithError("the work file cannot be read");
        const waterfall::RowStretcher stretch(rows.width, plot.width(), waterfall::Stretch::Halftone);
        for (int32_t p = rows.first; p <= rows.last; ++p)
            stretch(rows.row(p), grey, reinterpret_cast<QRgb*>(plot.scanLine(rows.last - p)));
        benchmark::DoNotOptimize(plot.bits());
    }
}

BENCHMARK(BM_Rebuild)
    ->ArgsProduct({{Plain, BandFilter, Whitening}, {20000}, {512}})
    ->ArgsProduct({{Plain, BandFilter, Whitening}, {2000}, {4096}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Args({20000, 512})->Args({2000, 4096})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildPlot)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    platform::setUi(std::make_unique<bench::QuietUi>());
    for (int n : {512, 4096}) bench::TransformFloor::of(n);   // the plans, before any timing
    bench::MedianReporter reporter;
    bench::runInterleaved(argc, argv, reporter, 7);
    std::printf("time waterfall rebuild, wall time on %d threads, against one floor transform per row:\n",
                WorkerThreads());
    for (auto [traces, len] : {std::tuple{20000, 512}, std::tuple{2000, 4096}}) {
        const std::string shape = std::to_string(traces) + "/" + std::to_string(len);
        for (int tools : {Plain, BandFilter, Whitening})
            bench::printAgainstFloor(reporter,
                                     std::to_string(traces) + " x " + std::to_string(len) + ", " + kToolNames[tools],
                                     "BM_Rebuild/" + std::to_string(tools) + "/" + shape, "BM_Floor/" + shape, 1.0,
                                     kTargets[tools]);
    }
    std::error_code ec;
    std::filesystem::remove_all(bench::benchFolder("tq_waterfall_bench"), ec);
    return 0;
}
