// Per-trace spectrum: a trace step on a generated work file next to the floor, FFTW's best
// transform of a real trace of the same length (TransformFloor.h), measured in the same run;
// the ratio of their medians is printed with its target at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "EngineDataSet.h"
#include "TransformFloor.h"
#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "engine/TraceStep.h"
#include "platform/EoFFT.h"

namespace {

constexpr int kTraces = 256;
constexpr double kTarget = 3.0;   // the per-trace spectrum, in transforms of the floor

const std::string& workFolder() { return tq::bench::benchFolder("tq_engine_bench"); }

// A data set of kTraces traces of n samples: a tone that moves from trace to trace, plus noise.
void loadDataSet(int n) { tq::bench::loadToneDataSet(workFolder(), kTraces, n); }

// A step of the player from trace to trace, as the program takes it (no window answers it here).
void BM_TraceStep(benchmark::State& state) {
    const int n = int(state.range(0));
    loadDataSet(n);
    tq::bench::playerSteps(state, kTraces);
}
BENCHMARK(BM_TraceStep)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Two per-bin steps on the spectrum of one trace: the dB level of every bin (part of every trace
// step), and the phase of every bin, defined through the double-precision arctangent (taken
// only when something reads the phases).
void BM_Levels(benchmark::State& state) {
    const int n = int(state.range(0));
    loadDataSet(n);
    tq::Recompute(tq::StepKind::None);
    auto& sp = tq::cs().sp;
    std::vector<float> level(static_cast<size_t>(n));
    for (auto _ : state) {
        tq::engine_detail::levelsDb(sp.SpMag.data(), level.data(), n / 2);
        benchmark::DoNotOptimize(level.data());
    }
}
BENCHMARK(BM_Levels)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_Phases(benchmark::State& state) {
    const int n = int(state.range(0));
    loadDataSet(n);
    tq::Recompute(tq::StepKind::None);
    auto& b = tq::engineBuffers();
    std::vector<float> phase(static_cast<size_t>(n) + 1);
    for (auto _ : state) {
        tq::engine_detail::phasesDeg(b.FFTBuf.data(), b.FFTIm.data(), phase.data(), n / 2);
        benchmark::DoNotOptimize(phase.data());
    }
}
BENCHMARK(BM_Phases)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

// The transform of the trace as the spectrum takes it: the weighted samples through FFTW's
// complex transform of half the length, split into the bins up to the middle.
void BM_Transform(benchmark::State& state) {
    const int n = int(state.range(0));
    loadDataSet(n);
    std::vector<float> x(static_cast<size_t>(n)), w(static_cast<size_t>(n)), re(static_cast<size_t>(n)),
        im(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = float(8000.0 * std::sin(0.1 * i) + (i % 13));
        w[size_t(i)] = tq::WindowWeight(tq::WindowFunction::Hann, n, i + 1, 1);
    }
    const int32_t fwd = tq::platform::EoFFTInit(n, tq::platform::kFFTForward);
    for (auto _ : state) {
        tq::platform::EoFFTRealWeighted(fwd, x.data(), w.data(), re.data(), im.data(), n / 2);
        benchmark::DoNotOptimize(re.data());
    }
    tq::platform::EoFFTClose(fwd);
}
BENCHMARK(BM_Transform)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

// The floor: one transform of a real trace of the same length.
void BM_Floor(benchmark::State& state) {
    auto& floor = tq::bench::TransformFloor::of(int(state.range(0)));
    for (auto _ : state) floor.run();
}
BENCHMARK(BM_Floor)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    for (int n : {512, 4096}) tq::bench::TransformFloor::of(n);   // the plans, before any timing
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter);
    for (int n : {512, 4096}) {
        const std::string a = std::string("/").append(std::to_string(n));
        const std::string label = std::string("N ").append(std::to_string(n));
        tq::bench::printAgainstFloor(reporter, label + ": per-trace spectrum", "BM_TraceStep" + a, "BM_Floor" + a,
                                     1.0, kTarget);
        tq::bench::printAgainstFloor(reporter, label + ":   of which the transform", "BM_Transform" + a,
                                     "BM_Floor" + a, 1.0, 0.0);
        tq::bench::printAgainstFloor(reporter, label + ":   of which dB levels", "BM_Levels" + a, "BM_Floor" + a,
                                     1.0, 0.0);
        tq::bench::printAgainstFloor(reporter, label + ": phases, when read", "BM_Phases" + a, "BM_Floor" + a, 1.0,
                                     0.0);
    }
    tq::workFile().close();
    std::error_code ec;
    std::filesystem::remove_all(workFolder(), ec);
    return 0;
}
