// SEG-Y import speed: the seismic reader on generated files of 20,000 traces x 512 samples in
// IBM and IEEE floating point, both byte orders, and python3-segyio reading the same files to
// float32 arrays (through bench/segyio_read.py, where python3-segyio is installed). All of
// them run as interleaved repetitions; the ratios printed at the end come from the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ReadFile.h"
#include "core/CommonSettings.h"
#include "import/ReadSEGY.h"
#include "BenchSupport.h"

namespace {

constexpr int kTraces = 20000;
constexpr int kSamples = 512;
constexpr int kReadsPerRun = 3;   // segyio reads per repetition, their median counted

struct Kind {
    const char* name;
    bool ibm;
    bool littleEndian;
};
const Kind kKinds[] = {{"IBM big-endian", true, false}, {"IEEE big-endian", false, false},
                       {"IBM little-endian", true, true}, {"IEEE little-endian", false, true}};

std::string folder() { return tq::bench::benchFolder("tq_segy_bench"); }

// The IBM single-precision word nearest to x (fraction rounded, no overflow in this data).
uint32_t ibmWord(float x) {
    if (x == 0.0f) return 0;
    uint32_t sign = std::signbit(x) ? 0x80000000u : 0;
    double f = std::fabs(static_cast<double>(x));
    int e = 64;
    while (f >= 1.0) { f /= 16; ++e; }
    while (f < 1.0 / 16) { f *= 16; --e; }
    auto fraction = static_cast<uint32_t>(std::nearbyint(f * 16777216.0));
    if (fraction > 0xFFFFFFu) { fraction >>= 4; ++e; }
    return sign | (static_cast<uint32_t>(e) << 24) | fraction;
}

void put16(unsigned char* p, uint32_t v, bool le) {
    p[le ? 0 : 1] = static_cast<unsigned char>(v & 0xFF);
    p[le ? 1 : 0] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, uint32_t v, bool le) {
    for (int i = 0; i < 4; ++i) p[le ? i : 3 - i] = static_cast<unsigned char>(v >> (8 * i));
}

// A seismic SEG-Y file: binary and trace headers as a SEG-Y library expects them (interval
// 250 us, 512 samples, format 1 or 5), the samples a moving tone with noise.
const std::string& segyFile(int kind) {
    static std::string paths[4];
    std::string& p = paths[kind];
    if (!p.empty()) return p;
    const Kind& k = kKinds[kind];
    p = folder() + "/f" + std::to_string(kind) + ".sgy";
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    std::vector<unsigned char> head(3600, 0);
    std::memset(head.data(), ' ', 3200);
    put16(&head[3216], 250, k.littleEndian);
    put16(&head[3218], 250, k.littleEndian);
    put16(&head[3220], kSamples, k.littleEndian);
    put16(&head[3224], k.ibm ? 1 : 5, k.littleEndian);
    std::fwrite(head.data(), 1, head.size(), f);
    std::vector<unsigned char> trace(240 + 4 * kSamples);
    uint32_t noise = 12345;
    for (int t = 0; t < kTraces; ++t) {
        std::fill(trace.begin(), trace.begin() + 240, 0);
        put32(&trace[0], static_cast<uint32_t>(t + 1), k.littleEndian);
        put16(&trace[114], kSamples, k.littleEndian);
        put16(&trace[116], 250, k.littleEndian);
        for (int i = 0; i < kSamples; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const float v = static_cast<float>(1000.0 * std::sin(0.05 * (i + t % 97) * (1 + t % 5)) +
                                               (static_cast<int>(noise >> 16) - 32768) * 0.01);
            uint32_t u;
            std::memcpy(&u, &v, 4);
            put32(&trace[240 + 4 * static_cast<size_t>(i)], k.ibm ? ibmWord(v) : u, k.littleEndian);
        }
        std::fwrite(trace.data(), 1, trace.size(), f);
    }
    std::fclose(f);
    return p;
}

void BM_ReadSEGY(benchmark::State& state) {
    using namespace tq;
    const int kind = static_cast<int>(state.range(0));
    const std::string& src = segyFile(kind);
    state.SetLabel(kKinds[kind].name);
    for (auto _ : state) {
        auto& d = cs().ds;
        d.SourcePath = src;
        d.TempFile = folder() + "/temp.sp";
        d.PadZero = kTrue;
        const import::LoadResult read = bench::readFile(import::ReadSEGY);
        if (d.NoTraces != kTraces || read != import::LoadResult::Loaded) state.SkipWithError("import failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kTraces} * kSamples * 4);
}
BENCHMARK(BM_ReadSEGY)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One python process per repetition reads the file kReadsPerRun times; the median read counts.
void BM_Segyio(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const std::string& src = segyFile(kind);
    state.SetLabel(kKinds[kind].name);
    const char* python = std::getenv("TQ_PYTHON") ? std::getenv("TQ_PYTHON") : "/usr/bin/python3";
    const std::string cmd = std::string(python) + " '" + TQ_BENCH_DIR + "/segyio_read.py' " +
                            std::to_string(kReadsPerRun) + " '" + src + "' " +
                            (kKinds[kind].littleEndian ? "little" : "big") + " 2>/dev/null";
    for (auto _ : state) {
        std::FILE* p = popen(cmd.c_str(), "r");
        double seconds = -1.0;
        if (p) {
            if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1.0;
            if (pclose(p) != 0) seconds = -1.0;
        }
        if (!(seconds > 0)) {
            state.SkipWithError("python3-segyio did not read the file (is it installed?)");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_Segyio)->DenseRange(0, 3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    tq::platform::setUi(std::make_unique<tq::bench::QuietUi>());
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter);
    reporter.printRatio("IBM / IEEE import, big-endian", "BM_ReadSEGY/0", "BM_ReadSEGY/1");
    reporter.printRatio("IBM / IEEE import, little-endian", "BM_ReadSEGY/2", "BM_ReadSEGY/3");
    for (int k = 0; k < 4; ++k) {
        const std::string arg = std::string("/") + std::to_string(k);
        reporter.printRatio(std::string(kKinds[k].name) + ": import / segyio read", "BM_ReadSEGY" + arg,
                            "BM_Segyio" + arg);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
