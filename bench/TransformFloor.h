#pragma once
// The floor every per-trace pass is measured against: FFTW's best transform of a real trace of
// the same length, out of place, with a MEASURE plan made once per length (before the timing),
// on one core. A pass is printed as the ratio of its median to the median of this floor measured
// in the same run, and beside it the target the pass has to meet.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "BenchSupport.h"

namespace tq::bench {

class TransformFloor {
public:
    // The plan of length n, made by the first call (MEASURE tries the library's algorithms on this
    // machine and keeps the fastest).
    static TransformFloor& of(int n) {
        static std::map<int, TransformFloor> plans;
        auto it = plans.find(n);
        if (it == plans.end()) it = plans.try_emplace(n, n).first;
        return it->second;
    }
    explicit TransformFloor(int n) : n_(n) {
        in_ = fftwf_alloc_real(size_t(n));
        out_ = fftwf_alloc_complex(size_t(n) / 2 + 1);
        plan_ = fftwf_plan_dft_r2c_1d(n, in_, out_, FFTW_MEASURE);
        for (int i = 0; i < n; ++i) in_[i] = float(8000.0 * std::sin(0.1 * i) + (i % 13));
    }
    ~TransformFloor() {
        fftwf_destroy_plan(plan_);
        fftwf_free(in_);
        fftwf_free(out_);
    }
    TransformFloor(const TransformFloor&) = delete;
    TransformFloor& operator=(const TransformFloor&) = delete;

    void run() {
        fftwf_execute(plan_);
        benchmark::DoNotOptimize(out_[0][0]);
    }

private:
    int n_;
    float* in_;
    fftwf_complex* out_;
    fftwf_plan plan_;
};

// "label: time = R x the floor (target <= T): met" from the medians of benchmark `pass` and of
// the floor `floor` times `floors` (the transforms the floor stands for); no target when it is
// 0; nothing when either did not run.
inline void printAgainstFloor(const MedianReporter& r, const std::string& label, const std::string& pass,
                              const std::string& floor, double floors, double target) {
    const double tp = r.time(pass), tf = r.time(floor);
    if (tp <= 0 || tf <= 0) return;
    const double ratio = tp / (tf * floors);
    const bool ms = tp >= 1e6;
    std::printf("%-44s %9.2f %s = %5.2f x the floor", label.c_str(), ms ? tp / 1e6 : tp / 1e3, ms ? "ms" : "us", ratio);
    if (target > 0) std::printf(" (target <= %.1f): %s", target, ratio <= target ? "met" : "MISSED");
    std::printf("\n");
}

} // namespace tq::bench
