// The six spectrum measurements of a trace (all six readouts, from the fit of the record's tones)
// on nine records at N 4096 and 65536: a tone and noise, with h2 and h3, with h2 and three spurs,
// FM with eight sidebands, a full-scale square wave, forty equal tones, FM with eight sidebands
// 20 bins apart, h2 with two spurs a fifth of a bin apart, and a coherent tone in 8-bit codes. Each record's cost is printed beside the clean tone's, and the
// clean tone's beside the trace step that computes its spectrum. Average and Peak-hold are
// measured on stacks of eight traces of a record (its noise new in each) at N 65536: the clean
// tone, h2 with three spurs, and a noiseless computed tone, each beside the clean tone in the
// same mode; and Peak-hold at N 2048 with spurs beside the fundamental and beside h6's place.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "EngineDataSet.h"
#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/Measurements.h"
#include "engine/SpectrumTools.h"
#include "engine/TraceStep.h"

namespace {

constexpr int kTraces = 64;

const std::string& workFolder() { return tq::bench::benchFolder("tq_measure_bench"); }

// FM with index `beta` and sidebands `apart` bins apart: the eight nearest the carrier, their
// levels re the carrier.
std::vector<std::pair<double, double>> fmSidebands(double beta, double apart) {
    std::vector<std::pair<double, double>> s;
    const double j0 = std::cyl_bessel_j(0.0, beta);
    for (int k = 1; k <= 4; ++k) {
        const double dbc = 20 * std::log10(std::cyl_bessel_j(double(k), beta) / j0);
        s.push_back({-apart * k, dbc});
        s.push_back({apart * k, dbc});
    }
    return s;
}

// Forty tones of one level spread between f0 and four fifths of Nyquist, none on a harmonic of f0.
std::vector<std::pair<double, double>> fortyTones(double f0, int n) {
    std::vector<std::pair<double, double>> s;
    const double step = (0.4 * n - f0) / 40;
    for (int k = 1; k < 40; ++k) s.push_back({f0 + step * (k + 0.31), 0.0});
    return s;
}

// The record's samples: f0 at about a tenth of the rate, between bins; `seed` draws its noise
// ("noiseless": none).
std::vector<float> samplesOf(const std::string& kind, int n, unsigned seed = 7) {
    // "coherent8": f0 on a whole bin, the samples rounded to 8-bit codes of the full scale (the
    // rounding's harmonics fold onto a few places, each a spur).
    const bool coherent = kind == "coherent8";
    const double f0 = std::floor(n * 0.0977) + (coherent ? 0.0 : 0.37), fullScale = 32767.0;
    const double A = kind == "tones40" ? fullScale / 40 : 8000.0;
    std::vector<std::pair<double, double>> at; // absolute bins, dBc
    if (kind == "harmonics" || kind == "spurs3") at.push_back({2 * f0, -60});
    if (kind == "harmonics") at.push_back({3 * f0, -70});
    if (kind == "spurs3")
        for (auto [offset, dbc] : std::vector<std::pair<double, double>>{{3, -60}, {20, -70}, {100, -80}})
            at.push_back({f0 + offset, dbc});
    if (kind == "sidebands8")
        for (auto [offset, dbc] : fmSidebands(0.5, 4.0)) at.push_back({f0 + offset, dbc});
    if (kind == "tones40") at = fortyTones(f0, n);
    if (kind == "fmwide")
        for (auto [offset, dbc] : fmSidebands(0.6, 20.0)) at.push_back({f0 + offset, dbc});
    // Two spurs a fifth of a bin apart, 150 bins above the fundamental: one peak, two components.
    if (kind == "closespurs") at = {{2 * f0, -60}, {f0 + 150, -60}, {f0 + 150.2, -66}};
    // Three spurs at -80 dBc 1.3 bins apart beside h2 (-70 dBc), the nearest 3 bins from it: each
    // look shows one of the group, and the fits tell them apart round after round.
    if (kind == "threespurs") at = {{2 * f0, -70}, {2 * f0 + 3, -80}, {2 * f0 + 4.3, -80}, {2 * f0 + 5.6, -80}};
    // A spur 0.05 bin from where h6 (absent) folds and spurs beside the fundamental: the pairs
    // placed beside the fundamental and beside the harmonics' places are what it costs.
    if (kind == "beside") {
        const double h6 = std::fmod(6 * f0, double(n));
        at = {{(h6 > n / 2.0 ? n - h6 : h6) + 0.05, -50}, {f0 + 3, -60}, {f0 - 7.5, -70}};
    }
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double sigma = kind == "noiseless" ? 0.0 : A * std::sqrt(0.5) * 1e-4;
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * double(i) / n;
        double x = A * std::sin(f0 * t + 0.3);
        if (kind == "square") x = x < 0 ? -fullScale : fullScale;
        for (size_t k = 0; k < at.size(); ++k)
            x += A * std::pow(10.0, at[k].second / 20) * std::sin(at[k].first * t + 0.9 * double(k + 1));
        x += sigma * gauss(rng);
        if (coherent) x = 256.0 * std::nearbyint(x / 256.0);
        v[size_t(i)] = float(x);
    }
    return v;
}

// A data set of `traces` traces of the record (its noise new in each), as a load leaves it,
// with the spectrum of the first computed.
bool loadRecord(const std::string& kind, int n, int traces = 1) {
    tq::bench::loadToneDataSet(workFolder(), kTraces, n);
    auto& c = tq::cs();
    tq::workFile().close();
    c.ds.CurTempFile = workFolder() + "/record_" + kind + "_" + std::to_string(n) + "_" + std::to_string(traces) + ".sp";
    if (!std::filesystem::exists(c.ds.CurTempFile)) {
        FILE* f = std::fopen(c.ds.CurTempFile.c_str(), "wb");
        if (!f) return false;
        for (int t = 0; t < traces; ++t) {
            const std::vector<float> v = samplesOf(kind, n, 7 + unsigned(t));
            if (std::fwrite(v.data(), sizeof(float), v.size(), f) != v.size()) {
                std::fclose(f);
                return false;
            }
        }
        std::fclose(f);
    }
    tq::WorkFileChanged();
    c.ds.NoTraces = traces;
    return tq::StepTo(0, tq::StepKind::Play);
}

// The six readouts of a record whose spectrum is computed (the trace step before the timing);
// `filtered`: through the band filter, passing a twentieth to nine twentieths of the rate.
void measure(benchmark::State& state, const std::string& kind, int n, bool filtered) {
    if (!loadRecord(kind, n)) state.SkipWithError("the record could not be loaded");
    const float rate = float(tq::cs().ds.SampleRate);
    if (filtered && tq::ApplyBandFilter(rate / 20, 1, rate * 9 / 20, 1) != tq::ToolSetup::Ok)
        state.SkipWithError("the band filter could not be applied");
    for (auto _ : state) {
        const tq::MeasureValues v = tq::CalcAn();
        benchmark::DoNotOptimize(v);
    }
    tq::cs().sp.BoxFilterOn = tq::kFalse;
}

const char* const kKinds[] = {"clean", "harmonics", "spurs3", "sidebands8", "square", "tones40", "fmwide", "closespurs", "threespurs", "coherent8"};
constexpr int kLengths[] = {4096, 65536};

// The six readouts of a stack of eight traces of the record in Average (the group's mean) or
// Peak-hold (the maxima held over the eight).
constexpr int kStack = 8;
void measureStack(benchmark::State& state, const std::string& kind, int n, tq::FftMode mode) {
    if (!loadRecord(kind, n, kStack)) state.SkipWithError("the record could not be loaded");
    auto& c = tq::cs();
    c.st.ModeFFT = mode;
    c.st.AverVal = mode == tq::FftMode::Average ? kStack : 1;
    tq::ClearPeakHold(size_t(std::max(c.sp.HoldBins, 0)) + 1);
    for (int t = mode == tq::FftMode::Average ? kStack - 1 : 0; t < kStack; ++t)
        if (!tq::StepTo(mode == tq::FftMode::Average ? 0 : t, tq::StepKind::Play)) state.SkipWithError("a trace could not be computed");
    for (auto _ : state) {
        const tq::MeasureValues v = tq::CalcAn();
        benchmark::DoNotOptimize(v);
    }
}
const char* const kStackKinds[] = {"clean", "spurs3", "noiseless"};
constexpr int kStackLength = 65536;
// Peak-hold at a short length, where the tones placed beside the fundamental cost most beside
// the clean tone's spans.
const char* const kShortKinds[] = {"clean", "beside"};
constexpr int kShortLength = 2048;

// A step of the player from trace to trace, as the engine benchmark takes it.
void BM_TraceStep(benchmark::State& state) {
    const int n = int(state.range(0));
    tq::bench::loadToneDataSet(workFolder(), kTraces, n);
    tq::bench::playerSteps(state, kTraces);
}
BENCHMARK(BM_TraceStep)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

} // namespace

// "BM_Measure/<kind>/<n>", and "BM_MeasureFiltered/<kind>/<n>" through the band filter.
std::string nameOf(const std::string& kind, int n, bool filtered = false) {
    std::string name = filtered ? "BM_MeasureFiltered/" : "BM_Measure/";
    name.append(kind).append(1, '/').append(std::to_string(n));
    return name;
}

// "BM_MeasureAverage/<kind>/<n>" and "BM_MeasurePeakHold/<kind>/<n>".
std::string stackNameOf(const std::string& kind, int n, tq::FftMode mode) {
    std::string name = mode == tq::FftMode::Average ? "BM_MeasureAverage/" : "BM_MeasurePeakHold/";
    name.append(kind).append(1, '/').append(std::to_string(n));
    return name;
}

int main(int argc, char** argv) {
    for (bool filtered : {false, true})
        for (const char* kind : kKinds)
            for (int n : kLengths) {
                const std::string k = kind;
                benchmark::RegisterBenchmark(nameOf(k, n, filtered).c_str(),
                                             [k, n, filtered](benchmark::State& s) { measure(s, k, n, filtered); })
                    ->Unit(benchmark::kMicrosecond);
            }
    for (tq::FftMode mode : {tq::FftMode::Average, tq::FftMode::PeakHold})
        for (const char* kind : kStackKinds) {
            const std::string k = kind;
            benchmark::RegisterBenchmark(stackNameOf(k, kStackLength, mode).c_str(),
                                         [k, mode](benchmark::State& s) { measureStack(s, k, kStackLength, mode); })
                ->Unit(benchmark::kMicrosecond);
        }
    for (const char* kind : kShortKinds) {
        const std::string k = kind;
        benchmark::RegisterBenchmark(stackNameOf(k, kShortLength, tq::FftMode::PeakHold).c_str(),
                                     [k](benchmark::State& s) { measureStack(s, k, kShortLength, tq::FftMode::PeakHold); })
            ->Unit(benchmark::kMicrosecond);
    }
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter);
    for (int n : kLengths) {
        const std::string clean = nameOf("clean", n), step = "BM_TraceStep/" + std::to_string(n);
        const std::string label = "N " + std::to_string(n) + ": ";
        if (reporter.time(clean) > 0) std::printf("%smeasurements of a clean tone = %.1f us\n", label.c_str(), reporter.time(clean) / 1e3);
        for (const char* kind : kKinds) reporter.printRatio(label + kind + " / clean", nameOf(kind, n), clean);
        const std::string cleanFiltered = nameOf("clean", n, true);
        for (const char* kind : kKinds)
            reporter.printRatio(label + kind + " / clean, band filter on", nameOf(kind, n, true), cleanFiltered);
        reporter.printRatio(label + "clean / spectrum of a trace", clean, step);
    }
    for (tq::FftMode mode : {tq::FftMode::Average, tq::FftMode::PeakHold}) {
        const char* road = mode == tq::FftMode::Average ? "Average" : "Peak-hold";
        const std::string clean = stackNameOf("clean", kStackLength, mode);
        if (reporter.time(clean) > 0)
            std::printf("N %d: %s, measurements of a clean tone = %.1f us\n", kStackLength, road, reporter.time(clean) / 1e3);
        for (const char* kind : kStackKinds)
            reporter.printRatio("N " + std::to_string(kStackLength) + ": " + road + ", " + kind + " / clean",
                                stackNameOf(kind, kStackLength, mode), clean);
    }
    reporter.printRatio("N " + std::to_string(kShortLength) + ": Peak-hold, beside / clean",
                        stackNameOf("beside", kShortLength, tq::FftMode::PeakHold), stackNameOf("clean", kShortLength, tq::FftMode::PeakHold));
    tq::workFile().close();
    std::error_code ec;
    std::filesystem::remove_all(workFolder(), ec);
    return 0;
}
