// Replacing the work file: each reader (GSSI, SEG-Y IEEE, WAVE) on a file of 20,000 traces of 512
// samples, once into a work file that replaces the one before and once into a new work file (the
// one before removed outside the timing), as interleaved repetitions; the ratio of their medians
// is printed with its target at the end. The replaced file is removed in the background; its
// removal is awaited outside the timing too.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ReadFile.h"
#include "BenchSupport.h"
#include "GssiFile.h"
#include "SegyFile.h"
#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "import/ReadDZT.h"
#include "import/ReadSEGY.h"
#include "import/ReadWAV.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"

namespace {

constexpr int kTraces = 20000;
constexpr int kSamples = 512;
constexpr double kTarget = 1.1;   // replacing, in imports into a new work file

enum Kind { Gssi, Segy, Wave };
const char* const kKindNames[] = {"GSSI", "SEG-Y IEEE", "WAVE"};

const std::string& folder() { return tq::bench::benchFolder("tq_workfile_bench"); }

std::string makeGssi() {
    const std::string p = folder() + "/line.dzt";
    tq::bench::writeGssiFile(p, kTraces, kSamples, 50.0f, [](int s, int i) {
        return static_cast<uint16_t>(32768 + ((s * 37 + i * 101) % 20000) - 10000);
    });
    return p;
}

// Big-endian IEEE floats (format 5), 250 us.
std::string makeSegy() {
    const std::string p = folder() + "/line.sgy";
    tq::bench::writeSegyIeeeFile(p, kTraces, kSamples);
    return p;
}

// 16-bit mono, 44.1 kHz.
std::string makeWave() {
    const std::string p = folder() + "/long.wav";
    tq::bench::writeMonoWave16(p, uint32_t{kTraces} * kSamples);
    return p;
}

const std::string& source(Kind k) {
    static std::string paths[3];
    if (paths[k].empty()) paths[k] = k == Gssi ? makeGssi() : k == Segy ? makeSegy() : makeWave();
    return paths[k];
}

bool import(Kind k) {
    using namespace tq;
    resetCommonSettings();
    auto& d = cs().ds;
    d.SourcePath = d.ImportPath = d.FileName = source(k);
    d.TempFile = folder() + "/temp.sp";
    d.TempFileL = folder() + "/temp_l.sp";
    d.TempFileR = folder() + "/temp_r.sp";
    switch (k) {
    case Gssi: return bench::readFile(import::ReadDZT) == import::LoadResult::Loaded && d.NoTraces == kTraces;
    case Segy:
        d.PadZero = kTrue;
        return bench::readFile(import::ReadSEGY) == import::LoadResult::Loaded && d.NoTraces == kTraces;
    case Wave:
        cs().st.Sp_Samples = kSamples;   // the length chosen in the Options
        cs().st.NewDS = 1;
        d.Stereo = 1;
        return bench::readFile(import::ReadWAV) == import::LoadResult::Loaded;
    }
    return false;
}

// range(0): the kind; range(1): 1 replaces the work file before, 0 writes a new one.
void BM_Import(benchmark::State& state) {
    const Kind k = Kind(state.range(0));
    const bool replace = state.range(1) != 0;
    state.SetLabel(std::string(kKindNames[k]) + (replace ? ", replacing" : ", new work file"));
    source(k);
    if (replace && !import(k)) state.SkipWithError("import failed");
    for (auto _ : state) {
        // Outside the timing: the work file before removed (a new file), or the one that the
        // import before replaced gone from the background (replacing), as between two imports
        // of a user.
        state.PauseTiming();
        if (!replace) {
            tq::workFile().close();
            for (const char* name : {"/temp.sp", "/temp_l.sp", "/temp_r.sp"}) std::filesystem::remove(folder() + name);
        }
        tq::platform::WaitForRemovals();
        state.ResumeTiming();
        if (!import(k)) state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_Import)->ArgsProduct({{Gssi, Segy, Wave}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    tq::platform::setUi(std::make_unique<tq::bench::QuietUi>());
    tq::platform::setProgramFolder(folder());
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter);
    for (int k : {Gssi, Segy, Wave}) {
        const std::string a = "BM_Import/" + std::to_string(k);
        const double replace = reporter.time(a + "/1"), fresh = reporter.time(a + "/0");
        if (replace <= 0 || fresh <= 0) continue;
        const double ratio = replace / fresh;
        std::printf("%-11s import replacing its work file: %6.1f ms = %.2f x one into a new file (%.1f ms) "
                    "(target <= %.1f): %s\n",
                    kKindNames[k], replace / 1e6, ratio, fresh / 1e6, kTarget, ratio <= kTarget ? "met" : "MISSED");
    }
    tq::workFile().close();
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
