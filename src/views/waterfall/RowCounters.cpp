/*
 * Implements the row-counter state machine. Each player action (load, forward, backward, restart,
 * first, end, resize) updates TopScan, BottenScan, ScanRows and ScanHeight together and rewrites
 * the two captions through setTop and setBottom. forward and backward also return a RowStep for
 * the window to apply. fromBottom_ chooses between two modes: rows hanging from TopScan, and rows
 * stacking above BottenScan after end() until ScanHeight reaches rows_. positionAt and shown read
 * the same state to map plot rows back to positions.
 */
#include "views/waterfall/RowCounters.h"

#include <algorithm>

#include "core/NumText.h"

namespace tq::waterfall {

// The top label: a number of 0 or less clears the plot and reads "0".
void RowCounters::setTop(int32_t v, RowStep* step) {
    topText_ = NumText(v);
    if (v <= 0) {
        topText_ = '0';
        // Without a step (restart, resize) only the caption changes and nothing is cleared.
        if (step) step->clearAfter = true;
    }
}

// The bottom label: a negative number hides it and makes BottenScan 0.
void RowCounters::setBottom(int32_t v) {
    bottomText_ = NumText(v);
    bottomShown_ = v >= 0;
    // The value passed is TopScan - rows, so a plot not yet full (TopScan 3, rows 10 gives -7)
    // hides the bottom label and keeps BottenScan at 0.
    if (v < 0) BottenScan = 0;
}

void RowCounters::load(int32_t current, int32_t rows) {
    rows_ = std::max(rows, 0);
    TopScan = current;
    BottenScan = 0;
    ScanRows = 0;
    ScanHeight = rows_;
    fromBottom_ = false;
    topText_ = bottomText_ = '0';
    bottomShown_ = true;
}

RowStep RowCounters::forward(int32_t position) {
    RowStep s;
    // A forward step ends filling from the bottom, and the plot is cleared before the shift so no
    // bottom-filled rows stay under the new top row.
    s.clearFirst = fromBottom_;
    fromBottom_ = false;
    s.shift = 1;
    s.draw = RowDraw::Top;
    s.position = position;
    TopScan = position;
    BottenScan = TopScan - rows_;
    // Until the plot is full only TopScan rows show: position 4 with 10 rows gives ScanRows 4, and
    // position 15 gives 10.
    ScanRows = BottenScan <= 0 ? TopScan : rows_;
    ScanHeight = rows_;
    setBottom(BottenScan);
    setTop(TopScan, &s);
    return s;
}

RowStep RowCounters::backward() {
    RowStep s;
    if (fromBottom_) {
        s.shift = -1;
        s.draw = BottenScan > 0 ? RowDraw::Bottom : RowDraw::White;
        s.position = BottenScan;
        // Each step back adds one filled row, capped at the plot height; when the cap is reached
        // the mode ends and TopScan is set so that the bottom row keeps its position.
        ScanHeight = std::min(ScanHeight + 1, rows_);
        ScanRows = ScanHeight;
        BottenScan -= 1;
        setBottom(BottenScan);
        if (ScanHeight >= rows_) {
            fromBottom_ = false;
            TopScan = BottenScan + rows_;
            setTop(TopScan, &s);
        }
        return s;
    }
    // At position 0 or below there is nothing to step back to: an empty step is returned and no
    // counter changes.
    if (TopScan <= 0) return s;
    s.shift = -1;
    if (BottenScan <= 0) {
        s.draw = RowDraw::White;
        TopScan -= 1;
        ScanRows = TopScan;
    } else {
        s.draw = RowDraw::Bottom;
        s.position = BottenScan;
        TopScan -= 1;
    }
    BottenScan = TopScan - rows_;
    setBottom(BottenScan);
    setTop(TopScan, &s);
    return s;
}

void RowCounters::restart(int32_t current) {
    fromBottom_ = false;
    TopScan = current;
    setTop(TopScan, nullptr);
    BottenScan = current - rows_;
    setBottom(BottenScan);
    ScanHeight = rows_;
}

void RowCounters::first() {
    fromBottom_ = false;
    TopScan = 0;
    BottenScan = 0;
    topText_ = bottomText_ = '0';
    bottomShown_ = true;
    ScanRows = 0;
    ScanHeight = 0;
}

void RowCounters::end(int32_t last) {
    fromBottom_ = true;
    TopScan = 0;
    BottenScan = std::max(last, 0);
    bottomText_ = NumText(BottenScan);
    bottomShown_ = true;
    topText_ = "N/A";
    ScanRows = 0;
    ScanHeight = 0;
}

void RowCounters::resize(int32_t rows) {
    rows_ = std::max(rows, 0);
    if (fromBottom_) {
        ScanHeight = std::min(ScanHeight, rows_);
        ScanRows = ScanHeight;
        // The rows_ > 0 test keeps a zero-height plot in the filling mode instead of leaving it
        // with nothing filled.
        if (ScanHeight >= rows_ && rows_ > 0) {
            fromBottom_ = false;
            TopScan = BottenScan + rows_;
            setTop(TopScan, nullptr);
        }
        return;
    }
    ScanHeight = rows_;
    // An empty plot keeps its counters; only ScanHeight follows the new size.
    if (ScanRows == 0) return;
    BottenScan = TopScan - rows_;
    setBottom(BottenScan);
    setTop(TopScan, nullptr);
    ScanRows = BottenScan <= 0 ? TopScan : rows_;
}

int32_t RowCounters::entering() const { return BottenScan > 0 ? BottenScan : 0; }

std::optional<int32_t> RowCounters::positionAt(int32_t y) const {
    if (y < 0 || y >= rows_) return std::nullopt;
    int32_t p;
    if (fromBottom_) {
        // Rows above the filled band are blank. For example, rows 10, ScanHeight 3 and BottenScan
        // 20 leave y 0..6 blank; y 7 shows 23 and y 9 shows 21.
        if (y < rows_ - ScanHeight) return std::nullopt;
        p = BottenScan + (rows_ - y);
    } else {
        if (y < rows_ - ScanHeight) return std::nullopt;   // after First, until the rows start again
        p = TopScan - y;
        // After load the caption is still "0" while TopScan is the current position, so every row
        // stays blank until a step or restart sets the caption.
        if (p > Val(topText_)) return std::nullopt;
    }
    if (p <= 0) return std::nullopt;
    return p;
}

RowCounters::Shown RowCounters::shown() const {
    Shown s;
    if (fromBottom_) {
        s.first = BottenScan + 1;
        s.last = BottenScan + ScanHeight;
        s.topRow = rows_ - ScanHeight;
    } else if (ScanRows != 0 && rows_ > 0) {
        s.last = TopScan;
        // first is clamped to 1 because position 0 never gets a row: TopScan 4 with 10 rows gives
        // 1..4.
        s.first = std::max(1, TopScan - rows_ + 1);
        s.topRow = 0;
    }
    return s;
}

} // namespace tq::waterfall
