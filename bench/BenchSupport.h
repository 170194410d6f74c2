#pragma once
// What the benchmark programs share: a user interface that shows nothing, one temporary folder
// per run for the generated files, and the run itself: repetitions interleaved at random (so a
// change in the machine's load falls on every benchmark alike), and ratios printed from the
// medians of those repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/Ui.h"

namespace tq::bench {

// No windows in a benchmark: yields do nothing and a message is printed to stderr.
class QuietUi : public platform::Ui {
public:
    platform::MsgAnswer messageBox(const std::string& text, const std::string&, platform::MsgIcon,
                                   platform::MsgButtons) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return platform::MsgAnswer::Ok;
    }
    platform::FileDialogResult fileDialog(const platform::FileDialogRequest&) override { return {}; }
    void doEvents() override {}
};

// A 16-bit mono WAVE file at 44.1 kHz of `samples` samples of a fixed ramp pattern.
inline void writeMonoWave16(const std::string& path, uint32_t samples) {
    const auto put = [](std::ofstream& o, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const uint32_t data = samples * 2;
    std::ofstream o(path, std::ios::binary);
    o << "RIFF";
    put(o, 36 + data, 4);
    o << "WAVEfmt ";
    put(o, 16, 4);
    put(o, 1, 2);
    put(o, 1, 2);
    put(o, 44100, 4);
    put(o, 88200, 4);
    put(o, 2, 2);
    put(o, 16, 2);
    o << "data";
    put(o, data, 4);
    for (uint32_t i = 0; i < samples; ++i) put(o, (i * 37) & 0xFFFF, 2);
}

// The run's folder, made by the first call under the system's temporary folder.
inline const std::string& benchFolder(const char* prefix) {
    static const std::string folder = [prefix] {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return tmpl;
    }();
    return folder;
}

// Prints every run as the console reporter does and keeps, per benchmark ("BM_Name" or
// "BM_Name/arg"), the real time per iteration in nanoseconds: the median of its repetitions,
// or the one run when it ran once.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    MedianReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string key = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            const double ns = r.GetAdjustedRealTime() * timeUnitInNs(r.time_unit);
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians_[key] = ns;
            if (r.run_type == Run::RT_Iteration) singles_[key].push_back(ns);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Nanoseconds per iteration, or a negative value when the benchmark did not run.
    double time(const std::string& key) const {
        if (auto m = medians_.find(key); m != medians_.end()) return m->second;
        if (auto s = singles_.find(key); s != singles_.end() && s->second.size() == 1) return s->second.front();
        return -1.0;
    }

    // Prints "label = a / b" from the medians; nothing when either did not run.
    void printRatio(const std::string& label, const std::string& a, const std::string& b) const {
        const double ta = time(a), tb = time(b);
        if (ta > 0 && tb > 0) std::printf("%s = %.2f\n", label.c_str(), ta / tb);
    }

private:
    static double timeUnitInNs(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kNanosecond: return 1.0;
        }
        return 1.0;
    }
    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> singles_;
};

// Runs the benchmarks of the program through `reporter`. Unless the command line says
// otherwise, each benchmark runs `repetitions` times, the repetitions of all benchmarks
// interleaved in random order, and only the medians are kept for the ratios.
inline void runInterleaved(int argc, char** argv, MedianReporter& reporter, int repetitions = 9) {
    std::vector<std::string> storage{argc > 0 ? argv[0] : "bench",
                                     "--benchmark_repetitions=" + std::to_string(repetitions),
                                     "--benchmark_enable_random_interleaving=true"};
    for (int i = 1; i < argc; ++i) storage.emplace_back(argv[i]);   // given flags come later and win
    std::vector<char*> args;
    for (std::string& s : storage) args.push_back(s.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace tq::bench
