// Per-trace spectrum: FyllSpData on a generated work file next to the raw FFTW transform of
// the same length, with the ratio of their medians printed at the end.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineDataSet.h"
#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "platform/ProgramFolder.h"
#include "BenchSupport.h"

namespace {

constexpr int kTraces = 256;

std::string workFolder() {
    static std::string folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tq_engine_bench_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return tmpl;
    }();
    return folder;
}

// A data set of kTraces traces of n samples: a tone that moves from trace to trace, plus noise.
void loadDataSet(int n) { tq::bench::loadToneDataSet(workFolder(), kTraces, n); }

void BM_FyllSpData(benchmark::State& state) {
    const int n = int(state.range(0));
    loadDataSet(n);
    auto& c = tq::cs();
    int t = 0;
    for (auto _ : state) {
        c.ct.CurTrace = t;
        c.ct.TracePos = c.ct.TraceBase + int64_t(t) * c.ct.StepBytes;
        if (!tq::FyllSpData()) state.SkipWithError("FyllSpData failed");
        benchmark::DoNotOptimize(c.sp.DrawAmp.data());
        t = (t + 1) % kTraces;
    }
}
BENCHMARK(BM_FyllSpData)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

// The two per-bin steps whose values are defined through the double-precision arctangent and
// logarithm: the phase of every bin and its dB level, on the spectrum of one trace.
void BM_PhaseAndLevels(benchmark::State& state) {
    const int n = int(state.range(0));
    loadDataSet(n);
    tq::FyllSpData();
    auto& b = tq::engineBuffers();
    auto& sp = tq::cs().sp;
    std::vector<float> phase(static_cast<size_t>(n) + 1), level(static_cast<size_t>(n));
    for (auto _ : state) {
        tq::engine_detail::phasesDeg(b.FFTBuf.data(), b.FFTIm.data(), phase.data(), n / 2);
        tq::engine_detail::levelsDb(sp.SpMag.data(), level.data(), n / 2);
        benchmark::DoNotOptimize(phase.data());
        benchmark::DoNotOptimize(level.data());
    }
}
BENCHMARK(BM_PhaseAndLevels)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

// The raw transform of the same length: one complex FFTW plan executed in place.
void BM_RawFFT(benchmark::State& state) {
    const int n = int(state.range(0));
    auto* buf = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(n)));
    fftwf_plan p = fftwf_plan_dft_1d(n, buf, buf, FFTW_FORWARD, FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i) {
        buf[i][0] = float(std::sin(0.1 * i));
        buf[i][1] = 0.0f;
    }
    for (auto _ : state) {
        fftwf_execute(p);
        benchmark::DoNotOptimize(buf[0][0]);
    }
    fftwf_destroy_plan(p);
    fftwf_free(buf);
}
BENCHMARK(BM_RawFFT)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter);
    for (int n : {512, 4096})
        reporter.printRatio("N " + std::to_string(n) + ": FyllSpData / raw transform",
                            "BM_FyllSpData/" + std::to_string(n), "BM_RawFFT/" + std::to_string(n));
    std::error_code ec;
    std::filesystem::remove_all(workFolder(), ec);
    return 0;
}
