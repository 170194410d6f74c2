#pragma once
// A row of palette indices stretched to the width of a plot through the palette's colours.
// Repeat takes for each column the index under its left edge (columns repeat when the row is
// widened, indices drop out when it is narrowed): the frequency waterfall. Halftone averages
// the colours each column covers, weighted by how much of each index it covers: the time
// waterfall, whose rows are far wider than the plot. Each row is stretched on its own, so a row
// drawn while stepping and the same row made again are the same pixels.
#include <QRgb>
#include <array>
#include <cstdint>
#include <vector>

namespace tq::waterfall {

enum class Stretch { Repeat, Halftone };

using ColourTable = std::array<QRgb, 256>;

class RowStretcher {
public:
    // Rows of `from` indices into `to` pixels.
    RowStretcher(int32_t from, int32_t to, Stretch mode);
    int32_t from() const { return from_; }
    int32_t to() const { return to_; }
    Stretch mode() const { return mode_; }
    // row[0 .. from-1] into out[0 .. to-1] (RGB32 pixels).
    void operator()(const uint8_t* row, const ColourTable& colours, QRgb* out) const;
    // The same for a row of pixels (rows kept across a resize).
    void operator()(const QRgb* row, QRgb* out) const;

private:
    template <class Colour>
    void stretch(const Colour& colourOf, QRgb* out) const;
    struct Part {
        int32_t index;   // source index
        int64_t weight;  // how much of the column it covers, in units of 1/to of a source index
    };
    int32_t from_ = 0, to_ = 0;
    Stretch mode_;
    std::vector<int32_t> start_;   // column x covers parts_[start_[x] .. start_[x+1]-1]
    std::vector<Part> parts_;
};

} // namespace tq::waterfall
