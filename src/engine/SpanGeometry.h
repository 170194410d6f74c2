// Spans and frequencies of the span analysis: a frequency folded into the band, the bins two
// spans share and what one holds beyond another, and the median of a run of values
// (engine-internal).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "engine/SpanAnalysis.h"

namespace tq::span_passes {

// The middle value of v (the upper of the two middle ones for an even count; 0 for none).
inline double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(mid), v.end());
    return v[mid];
}

// Frequency f (bins) of a transform of N samples folded into the band: f modulo the sample
// rate, mirrored about Nyquist.
inline double folded(double f, int32_t N) {
    double x = std::fmod(f, double(N));
    if (x < 0.0) x += N;
    return x > N / 2.0 ? double(N) - x : x;
}

// Bins lo .. hi shared by two spans.
inline int32_t shared(const Span& a, const Span& b) { return std::max(0, std::min(a.hi, b.hi) - std::max(a.lo, b.lo) + 1); }

// Where two main lobes share a single bin, the second gives it up.
inline void giveUp(Span& s, const Span& other) {
    if (shared(s, other) != 1) return;
    if (s.lo == other.hi) ++s.lo;
    else if (s.hi == other.lo) --s.hi;
}

// The bins of s that other does not hold (s holding no more than one run beyond it).
inline Span beyond(const Span& s, const Span& other) {
    if (shared(s, other) == 0) return s;
    if (s.lo < other.lo) return {s.lo, other.lo - 1};
    return {other.hi + 1, s.hi};
}

} // namespace tq::span_passes
