/*
 * Precomputes, for each output column, which source indices it takes and with what weight, then
 * applies that table to every row. The constructor fills start_ and parts_ once for a pair of
 * widths. stretch walks those tables for either a palette-index row or a pixel row, so both
 * overloads map columns the same way. A zero width on either side leaves the tables empty and
 * makes stretching do nothing.
 */
#include "views/waterfall/RowStretch.h"

#include <algorithm>

namespace tq::waterfall {

RowStretcher::RowStretcher(int32_t from, int32_t to, Stretch mode)
    : from_(std::max(from, 0)), to_(std::max(to, 0)), mode_(mode) {
    if (from_ == 0 || to_ == 0) return;
    start_.reserve(size_t(to_) + 1);
    // Products such as x·f reach to·from, so they are computed in 64 bits.
    const int64_t f = from_, t = to_;
    for (int64_t x = 0; x < t; ++x) {
        start_.push_back(int32_t(parts_.size()));
        if (mode_ == Stretch::Repeat) {
            // Repeat takes the index under the column's left edge: from 3 and to 5 give indices 0,
            // 0, 1, 1, 2.
            parts_.push_back({int32_t(x * f / t), 1});
            continue;
        }
        // Column x covers [x·f, (x+1)·f) and index k covers [k·t, (k+1)·t), in units of 1/t.
        const int64_t a = x * f, b = (x + 1) * f;
        for (int64_t k = a / t; k * t < b && k < f; ++k) {
            // The overlap is counted in units of 1/t, and a column's weights sum to f. With f 5
            // and t 2, column 0 takes index 0 with weight 2, index 1 with weight 2 and index 2
            // with weight 1.
            const int64_t w = std::min(b, (k + 1) * t) - std::max(a, k * t);
            if (w > 0) parts_.push_back({int32_t(k), w});
        }
    }
    start_.push_back(int32_t(parts_.size()));
}

template <class Colour>
void RowStretcher::stretch(const Colour& colourOf, QRgb* out) const {
    if (from_ == 0 || to_ == 0) return;
    if (mode_ == Stretch::Repeat) {
        for (int32_t x = 0; x < to_; ++x) out[x] = colourOf(parts_[size_t(x)].index);
        return;
    }
    // Since each column's weights sum to from_, dividing by from_ gives the weighted mean, and
    // adding half first rounds it to the nearest integer.
    const int64_t half = from_ / 2;
    for (int32_t x = 0; x < to_; ++x) {
        int64_t r = 0, g = 0, b = 0;
        for (int32_t p = start_[size_t(x)]; p < start_[size_t(x) + 1]; ++p) {
            const Part& part = parts_[size_t(p)];
            const QRgb c = colourOf(part.index);
            r += qRed(c) * part.weight;
            g += qGreen(c) * part.weight;
            b += qBlue(c) * part.weight;
        }
        out[x] = qRgb(int((r + half) / from_), int((g + half) / from_), int((b + half) / from_));
    }
}

void RowStretcher::operator()(const uint8_t* row, const ColourTable& colours, QRgb* out) const {
    stretch([&](int32_t i) { return colours[row[i]]; }, out);
}

void RowStretcher::operator()(const QRgb* row, QRgb* out) const {
    stretch([&](int32_t i) { return row[i]; }, out);
}

} // namespace tq::waterfall
