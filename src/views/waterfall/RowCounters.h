#pragma once
// The row counters of a waterfall as a state machine, shared by both kinds (only one is open at
// a time). Every plot row shows the scroll position its place says: row y (0 at the top) shows
// position TopScan - y, so the newest position stands at the top while stepping forwards and
// the position just below the plot enters at the bottom while stepping backwards. Position 0
// never gets a row (the first step from it shows position 1). BottenScan = TopScan - rows is
// the position just below the bottom row: the one that enters next when stepping back.
//
// After the player's End the plot is empty and fills from the bottom while stepping back; the
// top label then reads "N/A" until the plot is full ("filling from the bottom"), and ScanHeight
// counts the rows filled. Otherwise ScanHeight is the plot's height in rows.
//
// Each step says what the plot is to do (shift, draw which row, clear); the window does it.
#include <cstdint>
#include <optional>
#include <string>

namespace tq::waterfall {

enum class RowDraw {
    None,
    Top,       // the current position's row at the top (row 0)
    Bottom,    // the row of `position` at the bottom (the last row)
    White,     // a white row at the bottom: no position below the plot
};

struct RowStep {
    bool clearFirst = false;   // the plot is cleared before the shift
    int shift = 0;             // +1: the picture moves down one row, -1: up one row
    RowDraw draw = RowDraw::None;
    int32_t position = 0;      // the position of the row drawn (Top and Bottom)
    bool clearAfter = false;   // the top label reached 0: the plot is cleared after all
};

class RowCounters {
public:
    int32_t TopScan = 0;       // position of the top row
    int32_t BottenScan = 0;    // TopScan - rows, or 0 while that is negative
    int32_t ScanRows = 0;      // rows that show a position (0: an empty plot)
    int32_t ScanHeight = 0;    // rows of the plot; while filling from the bottom, the rows filled

    // The captions of the two trace labels and whether the bottom one is shown.
    const std::string& topText() const { return topText_; }
    const std::string& bottomText() const { return bottomText_; }
    bool bottomShown() const { return bottomShown_; }
    bool fillingFromBottom() const { return fromBottom_; }
    int32_t rows() const { return rows_; }

    // The window opens at the current position with a plot of `rows` rows: nothing shown yet,
    // both labels keep their design caption "0".
    void load(int32_t current, int32_t rows);
    // A step forwards to `position`: its row at the top. A plot filling from the bottom starts
    // again first.
    RowStep forward(int32_t position);
    // A step backwards: the position below the plot enters at the bottom (a white row when
    // there is none); while filling from the bottom the entering row goes below the rows filled.
    RowStep backward();
    // The rows start again at `current`: the plot cleared, TopScan = current.
    void restart(int32_t current);
    // The player's First: an empty plot at position 0.
    void first();
    // The player's End: an empty plot that fills from the bottom with the positions below
    // `last` + 1, the last position entering first.
    void end(int32_t last);
    // The plot has `rows` rows now; the rows shown keep their positions: from the top (from the
    // bottom while filling from the bottom).
    void resize(int32_t rows);

    // The position that enters at the bottom at the next step back; 0 when none does.
    int32_t entering() const;
    // The position shown at plot row y, when that row shows one (above 0).
    std::optional<int32_t> positionAt(int32_t y) const;
    // The first and last position shown (first > last when none) and the row of the last.
    struct Shown {
        int32_t first = 1, last = 0, topRow = 0;
    };
    Shown shown() const;

private:
    void setTop(int32_t v, RowStep* step);
    void setBottom(int32_t v);

    int32_t rows_ = 0;
    bool fromBottom_ = false;
    std::string topText_ = "0", bottomText_ = "0";
    bool bottomShown_ = true;
};

} // namespace tq::waterfall
