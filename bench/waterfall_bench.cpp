// The time waterfall made again from the work file (every trace through the per-trace pipeline
// of the time samples and coloured), for 20,000 traces of 512 samples and 2,000 of 4,096, with
// the plain trace, the band filter and the whitening, next to as many raw transforms of the
// same length measured in the same run. Repetitions run interleaved; the medians are compared
// at the end. The making of the rows shown in a plot (800 rows stretched to 1,000 columns) is
// measured too.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "EngineDataSet.h"
#include "core/CommonSettings.h"
#include "engine/SpectrumTools.h"
#include "platform/Ui.h"
#include "views/waterfall/RowStretch.h"
#include "views/waterfall/TimeRebuild.h"

namespace {

using namespace tq;

enum Tools { Plain = 0, BandFilter = 1, Whitening = 2 };
const char* const kToolNames[] = {"plain", "band filter", "whitening"};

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

// As many raw transforms of length n as the rebuild makes rows: one complex plan in place.
void BM_RawTransforms(benchmark::State& state) {
    const int traces = int(state.range(0)), n = int(state.range(1));
    auto* buf = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(n)));
    fftwf_plan p = fftwf_plan_dft_1d(n, buf, buf, FFTW_FORWARD, FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i) {
        buf[i][0] = float(std::sin(0.1 * i));
        buf[i][1] = 0.0f;
    }
    for (auto _ : state) {
        for (int t = 0; t < traces; ++t) fftwf_execute(p);
        benchmark::DoNotOptimize(buf[0][0]);
    }
    fftwf_destroy_plan(p);
    fftwf_free(buf);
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
BENCHMARK(BM_RawTransforms)->Args({20000, 512})->Args({2000, 4096})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildPlot)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);

// Keeps the median of each benchmark's repetitions.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median;   // real time per iteration, by run name
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Interleaved repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=7", mix = "--benchmark_enable_random_interleaving=true",
                only = "--benchmark_report_aggregates_only=true";
    bool own = false;
    for (int i = 1; i < argc; ++i) own = own || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!own) args.insert(args.begin() + 1, {reps.data(), mix.data(), only.data()});
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    platform::setUi(std::make_unique<bench::QuietUi>());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (auto [traces, len, target] : {std::tuple{20000, 512, 3.0}, std::tuple{2000, 4096, 2.0}}) {
        const std::string shape = std::to_string(traces) + "/" + std::to_string(len);
        const auto raw = reporter.median.find("BM_RawTransforms/" + shape);
        if (raw == reporter.median.end() || raw->second <= 0) continue;
        for (int tools : {Plain, BandFilter, Whitening}) {
            const auto r = reporter.median.find("BM_Rebuild/" + std::to_string(tools) + "/" + shape);
            if (r == reporter.median.end()) continue;
            // The band filter and the whitening take every row through a forward and an inverse
            // transform, so their rebuild cannot come below twice the raw transforms.
            const int transforms = tools == Plain ? 0 : 2;
            std::printf("%5d x %4d, %-11s: rebuild %8.2f ms, raw transforms %8.2f ms, ratio %.2f (target %.0f)",
                        traces, len, kToolNames[tools], r->second, raw->second, r->second / raw->second, target);
            if (transforms > 0) std::printf(", %.2f per transform of each row", r->second / raw->second / transforms);
            std::printf("\n");
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(bench::benchFolder("tq_waterfall_bench"), ec);
    benchmark::Shutdown();
    return 0;
}
