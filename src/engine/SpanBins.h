// The bins of a spectrum the span analysis works on: each bin's power, the part of it the band
// filter passes, and which tone (if any) it belongs to (engine-internal).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/SpanAnalysis.h"
#include "engine/SpanBorders.h"
#include "engine/SpanGeometry.h"
#include "engine/SpanWindow.h"

namespace tq::span_passes {

using namespace span_detail;

// The power of each bin, and which tone (if any) a bin belongs to.
class Bins {
public:
    static constexpr int kFree = -1;
    static constexpr int kOutside = -2;
    static constexpr int kStopped = -3;  // the band filter passes nothing of it
    static constexpr int kWhitened = -4; // in the band the whitening set

    // passed: the part of each bin's power the band filter passes (empty: the whole of every
    // bin). A bin it does not pass whole holds no noise of the band's one level: it is no noise
    // bin. The bins of `band`, the whitening's (where it is not given, runs of bins of one
    // magnitude), are noise at their own level.
    Bins(const std::vector<float>& mag, int32_t holdBins, const std::vector<double>& passed, int32_t peak, int32_t lobe,
         const std::optional<Span>& band)
        : n_(std::max(holdBins, 0)) {
        p_.assign(size_t(n_), 0.0);
        const int32_t filled = int32_t(std::min<int64_t>(n_, int64_t(mag.size())));
        for (int32_t k = 0; k < filled; ++k) p_[size_t(k)] = double(mag[size_t(k)]) * double(mag[size_t(k)]);
        owner_.assign(size_t(n_), kFree);
        passed_.assign(size_t(n_), 1.0);
        for (int32_t k = 0; k < n_ && size_t(k) < passed.size(); ++k) {
            const double v = passed[size_t(k)];
            passed_[size_t(k)] = v >= 1.0 ? 1.0 : v > 0.0 ? v : 0.0;
            filtered_ = filtered_ || !(v >= 1.0);
            if (!(v > 0.0)) owner_[size_t(k)] = kStopped;
        }
        if (band)
            for (int32_t k = std::max(band->lo, 0); k <= std::min(band->hi, filled - 1); ++k) whitenBin(k);
        else
            whiten(mag, filled, peak, lobe);
        double sum = 0.0;
        for (double v : p_) sum += std::isfinite(v) ? v : 0.0;
        // The rounding of a transform of 2 H samples.
        rounding_ = n_ > 0 ? kRoundingBin * std::log2(2.0 * n_) * sum / n_ : 0.0;
    }
    int32_t count() const { return n_; }
    double p(int64_t k) const { return k >= 0 && k < n_ ? p_[size_t(k)] : 0.0; }
    double passed(int64_t k) const { return k >= 0 && k < n_ ? passed_[size_t(k)] : 0.0; }
    const double* passedFrom(int64_t k) const { return passed_.data() + k; } // k in 0 .. count()-1
    bool filtered() const { return filtered_; }
    // What the transform's rounding leaves in a bin.
    double rounding() const { return rounding_; }
    // What the whitened band holds, and its bins.
    double whitened() const { return whitened_; }
    int32_t whitenedBins() const { return whitenedBins_; }
    int owner(int64_t k) const { return k >= 0 && k < n_ ? owner_[size_t(k)] : kOutside; }
    // Gives the bins of s to `who`, but those of the whitened band.
    void take(const Span& s, int who) {
        for (int64_t k = std::max(s.lo, 0); k <= std::min(s.hi, n_ - 1); ++k)
            if (owner_[size_t(k)] != kWhitened) owner_[size_t(k)] = who;
    }
    void takeFree(const Span& s, int who) {
        for (int64_t k = std::max(s.lo, 0); k <= std::min(s.hi, n_ - 1); ++k)
            if (owner_[size_t(k)] == kFree) owner_[size_t(k)] = who;
    }

private:
    // Every run of at least kFlatRun bins of one magnitude: the whitening's band. Its bins hold
    // noise at the level the whitening gives it, and nothing of any tone. So do the bins between
    // two runs of one magnitude, a main lobe or two apart and no lower (where the held maxima of
    // the trace before whitening stood higher), unless a run reaches the fundamental's main lobe.
    void whiten(const std::vector<float>& mag, int32_t filled, int32_t peak, int32_t lobe) {
        int32_t lastStart = -1, lastEnd = -1;
        float last = 0.0f;
        // Bins lo .. hi lie clear of the fundamental's main lobe.
        auto clearOf = [&](int32_t lo, int32_t hi) { return hi < peak - lobe - 1 || lo > peak + lobe + 1; };
        for (int32_t k = 0; k < filled;) {
            int32_t j = k + 1;
            while (j < filled && mag[size_t(j)] == mag[size_t(k)]) ++j;
            const float v = mag[size_t(k)];
            if (j - k >= kFlatRun && v > 0.0f && std::isfinite(v)) {
                const bool clear = clearOf(k, j - 1) && clearOf(lastStart, lastEnd);
                const int32_t from = lastEnd >= 0 && last == v && clear && k - lastEnd <= 2 * (lobe + kWidestLobe) &&
                                             std::all_of(mag.begin() + lastEnd, mag.begin() + k, [&](float m) { return m >= v; })
                                         ? lastEnd + 1
                                         : k;
                for (int32_t i = from; i < j; ++i) whitenBin(i);
                lastStart = k;
                lastEnd = j - 1;
                last = v;
            }
            k = j;
        }
    }
    void whitenBin(int32_t k) {
        owner_[size_t(k)] = kWhitened;
        passed_[size_t(k)] = 0.0;
        whitened_ += p_[size_t(k)];
        ++whitenedBins_;
        filtered_ = true;
    }

    int32_t n_;
    std::vector<double> p_, passed_;
    std::vector<int> owner_;
    bool filtered_ = false;
    double rounding_ = 0.0, whitened_ = 0.0;
    int32_t whitenedBins_ = 0;
};

} // namespace tq::span_passes
