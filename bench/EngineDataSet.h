#pragma once
// The data set the engine benchmarks compute: traces of a tone that moves from trace to trace,
// plus noise, in a work file, with the shared state set as a load leaves it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/TraceStep.h"

namespace tq::bench {

// `traces` traces of n samples in folder/temp_<traces>_<n>.sp (written when not there yet),
// Hann window, Single Trace, dB axis, 44.1 kHz, full scale 32767.
inline void loadToneDataSet(const std::string& folder, int traces, int n) {
    resetCommonSettings();
    workFile().close();
    auto& c = cs();
    c.ds.CurTempFile = folder + "/temp_" + std::to_string(traces) + "_" + std::to_string(n) + ".sp";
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

// A step of the player from trace to trace of such a data set, as the program takes it (no
// window answers it here).
inline void playerSteps(benchmark::State& state, int traces) {
    auto& c = cs();
    int t = 0;
    for (auto _ : state) {
        if (!StepTo(t, StepKind::Play)) state.SkipWithError("the step failed");
        benchmark::DoNotOptimize(c.sp.DrawAmp.data());
        t = (t + 1) % traces;
    }
}

} // namespace tq::bench
