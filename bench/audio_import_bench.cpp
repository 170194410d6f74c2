// Import of the audio and text kinds: a long mono WAVE file cut into 20,000 traces of 512
// samples, the same with down-sampling by 4, and a CSV table of 60,000 rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ReadFile.h"
#include "core/CommonSettings.h"
#include "import/ReadCSV.h"
#include "import/ReadWAV.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "BenchSupport.h"

namespace {

// Times two readers on generated input: a mono WAVE file cut into traces, with and without
// down-sampling, and a CSV table. Each input is written once, on first use, into the run's folder.
// Each iteration first resets the shared settings and work-file names through prepare, then runs
// the reader through readFile. main installs the quiet UI, runs the interleaved repetitions and
// then deletes the folder.
constexpr int kTraces = 20000;
constexpr int kSamples = 512;
constexpr int kRows = 60000;     // padded into one trace of 65536

std::string folder() { return tq::bench::benchFolder("tq_audio_bench"); }

const std::string& wavFile() {
    static std::string path = [] {
        std::string p = folder() + "/long.wav";
        // 20,000 × 512 = 10,240,000 samples, exactly kTraces traces of kSamples each.
        tq::bench::writeMonoWave16(p, uint32_t{kTraces} * kSamples);
        return p;
    }();
    return path;
}

const std::string& csvFile() {
    static std::string path = [] {
        std::string p = folder() + "/table.csv";
        std::ofstream o(p);
        o << "Time,Volt\n";
        // The time advances by 1e-5 per row; the voltage is a sawtooth repeating every 200 rows,
        // from -20 up to 199 × 0.25 - 20 = 29.75.
        for (int i = 0; i < kRows; ++i) o << i * 1e-5 << "," << (i % 200) * 0.25 - 20 << "\n";
        std::ofstream r(folder() + "/registry.ini");
        // The line limit is one more than the row count, so the header line and all 60,000 rows
        // fit.
        r << "[Tolmarquesta\\Settings]\nMaximumLinesToRead=" << kRows + 1 << "\n";
        return p;
    }();
    return path;
}

// Called inside every timed iteration, so each import starts from the reset settings.
void prepare(const std::string& source) {
    using namespace tq;
    resetCommonSettings();
    platform::setProgramFolder(folder());
    auto& d = cs().ds;
    d.SourcePath = d.ImportPath = d.FileName = source;
    d.TempFile = folder() + "/temp.sp";
    d.TempFileL = folder() + "/temp_l.sp";
    d.TempFileR = folder() + "/temp_r.sp";
}

void BM_WavImport(benchmark::State& state) {
    using namespace tq;
    const std::string& src = wavFile();
    for (auto _ : state) {
        prepare(src);
        cs().st.Sp_Samples = kSamples;   // the length chosen in the Options
        // The benchmark argument, 1 or 4, is the down-sampling factor.
        cs().st.NewDS = static_cast<int16_t>(state.range(0));
        cs().ds.Stereo = 1;
        if (bench::readFile(import::ReadWAV) != import::LoadResult::Loaded) state.SkipWithError("import failed");
    }
    // 16-bit samples: 20,480,000 bytes per import.
    state.SetBytesProcessed(int64_t(state.iterations()) * kTraces * kSamples * 2);
}
BENCHMARK(BM_WavImport)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_CsvImport(benchmark::State& state) {
    using namespace tq;
    const std::string& src = csvFile();
    // Set before the loop so the raised line limit is in force for every import.
    platform::setRegistryFile(folder() + "/registry.ini");
    for (auto _ : state) {
        prepare(src);
        cs().ds.PadZero = kTrue;
        if (bench::readFile(import::ReadCSV) != import::LoadResult::Loaded) state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_CsvImport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    tq::platform::setUi(std::make_unique<tq::bench::QuietUi>());
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter);
    std::error_code ec;
    // The error_code form reports a failure to remove through ec instead of throwing.
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
