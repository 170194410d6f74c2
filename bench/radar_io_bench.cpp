// Radar reader and writer speed: the MALA reader (the 16-bit trace copier that the Sensors &
// Software and Zond readers share) on a generated profile of 20,000 traces x 512 samples, then
// the own-file and GSSI-compatible writers on the data set it leaves.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ReadFile.h"
#include "core/CommonSettings.h"
#include "import/ExportDzt.h"
#include "import/OwnFile.h"
#include "import/ReadRD3.h"
#include "BenchSupport.h"

namespace {

constexpr int kTraces = 20000;
constexpr int kSamples = 512;

std::string folder() { return tq::bench::benchFolder("tq_radar_bench"); }

// Builds the profile once, on the first call; the function-local static keeps its path for every
// later import, so all repetitions read the same file.
std::string profile() {
    static std::string path = [] {
        std::string p = folder() + "/line.rd3";
        // A two-line text header is written beside the .rd3 under the same name with a .rad
        // extension, giving 512 samples and a 51.2 time window.
        std::FILE* h = std::fopen((folder() + "/line.rad").c_str(), "wb");
        std::fputs("SAMPLES:512\r\nTIMEWINDOW:51.2\r\n", h);
        std::fclose(h);
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::vector<int16_t> trace(kSamples);
        for (int t = 0; t < kTraces; ++t) {
            // The value always lies in -10000..9999, so it fits int16_t; for example, t = 1 and i
            // = 1 give 138 % 20000 - 10000 = -9862.
            for (int i = 0; i < kSamples; ++i) trace[i] = static_cast<int16_t>((t * 37 + i * 101) % 20000 - 10000);
            std::fwrite(trace.data(), 2, trace.size(), f);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

// Succeeds only if the read reports Loaded and keeps all 20,000 traces.
bool import() {
    using namespace tq;
    auto& d = cs().ds;
    d.SourcePath = profile();
    d.TempFile = d.CurTempFile = folder() + "/temp.sp";
    d.PadZero = kTrue;
    return bench::readFile(import::ReadRD3) == import::LoadResult::Loaded && d.NoTraces == kTraces;
}

void BM_ReadRD3(benchmark::State& state) {
    for (auto _ : state)
        if (!import()) state.SkipWithError("import failed");
    // Counts the 16-bit input, 20,000 x 512 x 2 = 20,480,000 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * int64_t{kTraces} * kSamples * 2);
}

void BM_WriteDataFile(benchmark::State& state) {
    // The import runs once, outside the timed loop, so each write repetition works from the same
    // loaded data set.
    if (!import()) state.SkipWithError("import failed");
    for (auto _ : state)
        if (!tq::import::WriteDataFile(folder() + "/out.tmq")) state.SkipWithError("write failed");
    // Counts 4 bytes per sample, 40,960,000 bytes per written file.
    state.SetBytesProcessed(state.iterations() * int64_t{kTraces} * kSamples * 4);
}

void BM_WriteDztFile(benchmark::State& state) {
    if (!import()) state.SkipWithError("import failed");
    for (auto _ : state)
        if (!tq::import::WriteDztFile(folder() + "/out.dzt")) state.SkipWithError("write failed");
    state.SetBytesProcessed(state.iterations() * int64_t{kTraces} * kSamples * 4);
}

BENCHMARK(BM_ReadRD3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDztFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    tq::platform::setUi(std::make_unique<tq::bench::QuietUi>());
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter);
    std::filesystem::remove_all(folder());
    return 0;
}
