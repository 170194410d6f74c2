// Import speed: the GSSI reader on a generated 16-bit file of 20,000 scans x 512 samples, next
// to a plain buffered copy of the same bytes, with the ratio of their medians printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ReadFile.h"
#include "core/CommonSettings.h"
#include "import/ReadDZT.h"
#include "BenchSupport.h"

namespace {

constexpr int kScans = 20000;
constexpr int kSamples = 512;

std::string folder() { return tq::bench::benchFolder("tq_import_bench"); }

const std::string& sourceFile() {
    // The lambda runs once, on the first call, and writes the file then. Later calls return the
    // same path without writing it again.
    static std::string path = [] {
        std::string p = folder() + "/line.dzt";
        // The header is 1024 zero bytes. The sample count, bit depth, rate, range and channel
        // count are copied in at fixed offsets, in the host's byte order.
        std::vector<unsigned char> head(1024, 0);
        const int16_t n = kSamples, bits = 16, channels = 1;
        const float range = 50.0f, sps = 64.0f;
        std::memcpy(&head[4], &n, 2);
        std::memcpy(&head[6], &bits, 2);
        std::memcpy(&head[10], &sps, 4);
        std::memcpy(&head[26], &range, 4);
        std::memcpy(&head[52], &channels, 2);
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(head.data(), 1, head.size(), f);
        std::vector<uint16_t> scan(kSamples);
        for (int s = 0; s < kScans; ++s) {
            // Each sample lies between 22768 and 42767, so it fits in 16 bits. For example, scan
            // 0, sample 0 gives 32768 + 0 - 10000 = 22768.
            for (int i = 0; i < kSamples; ++i) scan[i] = static_cast<uint16_t>(32768 + ((s * 37 + i * 101) % 20000) - 10000);
            std::fwrite(scan.data(), 2, scan.size(), f);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

void BM_ReadDZT(benchmark::State& state) {
    using namespace tq;
    const std::string src = sourceFile();
    for (auto _ : state) {
        // The reader takes its source and temp path from the shared settings, so both are set
        // before each read.
        auto& d = cs().ds;
        d.SourcePath = src;
        d.TempFile = folder() + "/temp.sp";
        const import::LoadResult read = bench::readFile(import::ReadDZT);
        // A run fails unless the reader reports a load and the trace count equals kScans.
        if (d.NoTraces != kScans || read != import::LoadResult::Loaded) state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_ReadDZT)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
    const std::string src = sourceFile();
    const std::string dst = folder() + "/copy.bin";
    // Each pass copies the file through this 64 KiB buffer.
    std::vector<char> buf(1 << 16);
    for (auto _ : state) {
        std::FILE* in = std::fopen(src.c_str(), "rb");
        std::FILE* out = std::fopen(dst.c_str(), "wb");
        size_t got;
        while ((got = std::fread(buf.data(), 1, buf.size(), in)) > 0) std::fwrite(buf.data(), 1, got, out);
        std::fclose(in);
        std::fclose(out);
    }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    tq::platform::setUi(std::make_unique<tq::bench::QuietUi>());
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter);
    // The ratio is taken between the medians of the two benchmarks, looked up by their registered
    // names.
    reporter.printRatio("GSSI import / plain copy", "BM_ReadDZT", "BM_PlainCopy");
    std::error_code ec;
    // With the error_code overload, a failed removal does not throw, and main still returns 0.
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
