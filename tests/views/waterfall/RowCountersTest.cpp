// The waterfall row counters as a state machine: forwards, backwards, the player's First and
// End, a restart at the current position and resizes, each step with what the plot draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/waterfall/RowCounters.h"

using namespace tq::waterfall;

namespace {

// One scripted call on RowCounters. The switch in run picks the method from kind. Back and First
// ignore both numbers. Resize passes arg as the new plot height. Only Load reads rows, as the
// plot's height.
struct Op {
    enum Kind { Load, Fwd, Back, Restart, First, End, Resize } kind;
    int32_t arg = 0;   // the position (Load, Fwd, Restart, End) or the rows (Load via rows, Resize)
    int32_t rows = 0;  // Load only
};

// The state expected after one step: the counters' four fields, both label texts, whether the
// bottom label shows, and the RowStep that forward or backward returned.
struct Expect {
    int32_t top, bottom, scanRows, scanHeight;
    const char* topText;
    const char* bottomText;
    bool bottomShown;
    RowDraw draw;
    int32_t position;       // of the row drawn
    int shift;
    bool clearFirst, clearAfter;
};

// A named script whose steps run in order on one RowCounters, so each expectation depends on every
// earlier step of the same case.
struct Case {
    const char* what;
    std::vector<std::pair<Op, Expect>> steps;
};

// Short aliases so the step tables below stay on one line each.
constexpr RowDraw kNone = RowDraw::None, kTop = RowDraw::Top, kBottom = RowDraw::Bottom, kWhite = RowDraw::White;

// Replays one case on a fresh RowCounters and checks every expected field after every step. The
// two traces name the failing case and its step number.
void run(const Case& c) {
    SCOPED_TRACE(c.what);
    RowCounters r;
    int n = 0;
    for (const auto& [op, e] : c.steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        // Only Fwd and Back assign s. After any other step the expectations compare against a
        // default RowStep, and the tables give None, shift 0 and no clears for those steps.
        RowStep s;
        switch (op.kind) {
        case Op::Load: r.load(op.arg, op.rows); break;
        case Op::Fwd: s = r.forward(op.arg); break;
        case Op::Back: s = r.backward(); break;
        case Op::Restart: r.restart(op.arg); break;
        case Op::First: r.first(); break;
        case Op::End: r.end(op.arg); break;
        case Op::Resize: r.resize(op.arg); break;
        }
        EXPECT_EQ(r.TopScan, e.top);
        EXPECT_EQ(r.BottenScan, e.bottom);
        EXPECT_EQ(r.ScanRows, e.scanRows);
        EXPECT_EQ(r.ScanHeight, e.scanHeight);
        EXPECT_EQ(r.topText(), e.topText);
        EXPECT_EQ(r.bottomText(), e.bottomText);
        EXPECT_EQ(r.bottomShown(), e.bottomShown);
        EXPECT_EQ(s.draw, e.draw);
        // The drawn position is compared only when a Top or Bottom row is drawn. The 0 written for
        // White and None steps is never checked.
        if (s.draw == kTop || s.draw == kBottom) {
            EXPECT_EQ(s.position, e.position);
        }
        EXPECT_EQ(s.shift, e.shift);
        EXPECT_EQ(s.clearFirst, e.clearFirst);
        EXPECT_EQ(s.clearAfter, e.clearAfter);
    }
}

// Reading the tables: with height 100, Fwd 40 gives ScanRows 40 and a hidden bottom label reading
// -60 (40 − 100). At 100 the plot is full and the label shows 0. At 101 BottenScan becomes 1.
// Going back with nothing below draws white rows shifted by -1, and the step that reaches ScanRows
// 0 sets clearAfter. After End 9 on a height of 3, the top reads "N/A" until two Back steps have
// filled rows; on the third Back, ScanRows reaches 3 and the top reads 9.
TEST(RowCounters, Steps) {
    const Case cases[] = {
        {"forwards from the load: the bottom label hides while the plot fills",
         {{{Op::Load, 0, 100}, {0, 0, 0, 100, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::Fwd, 1}, {1, 0, 1, 100, "1", "-99", false, kTop, 1, 1, false, false}},
          {{Op::Fwd, 2}, {2, 0, 2, 100, "2", "-98", false, kTop, 2, 1, false, false}}}},
        {"forwards past a full plot",
         {{{Op::Load, 39, 100}, {39, 0, 0, 100, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::Fwd, 40}, {40, 0, 40, 100, "40", "-60", false, kTop, 40, 1, false, false}},
          {{Op::Fwd, 100}, {100, 0, 100, 100, "100", "0", true, kTop, 100, 1, false, false}},
          {{Op::Fwd, 101}, {101, 1, 100, 100, "101", "1", true, kTop, 101, 1, false, false}}}},
        {"backwards with no position below: white rows, then an empty plot",
         {{{Op::Load, 3, 100}, {3, 0, 0, 100, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::Fwd, 5}, {5, 0, 5, 100, "5", "-95", false, kTop, 5, 1, false, false}},
          {{Op::Back}, {4, 0, 4, 100, "4", "-96", false, kWhite, 0, -1, false, false}},
          {{Op::Back}, {3, 0, 3, 100, "3", "-97", false, kWhite, 0, -1, false, false}},
          {{Op::Back}, {2, 0, 2, 100, "2", "-98", false, kWhite, 0, -1, false, false}},
          {{Op::Back}, {1, 0, 1, 100, "1", "-99", false, kWhite, 0, -1, false, false}},
          {{Op::Back}, {0, 0, 0, 100, "0", "-100", false, kWhite, 0, -1, false, true}},
          {{Op::Back}, {0, 0, 0, 100, "0", "-100", false, kNone, 0, 0, false, false}}}},
        {"backwards over a full plot: the position below enters, right after forward steps too",
         {{{Op::Load, 150, 100}, {150, 0, 0, 100, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::Fwd, 151}, {151, 51, 100, 100, "151", "51", true, kTop, 151, 1, false, false}},
          {{Op::Back}, {150, 50, 100, 100, "150", "50", true, kBottom, 51, -1, false, false}},
          {{Op::Back}, {149, 49, 100, 100, "149", "49", true, kBottom, 50, -1, false, false}}}},
        {"First, then End: the plot fills from the bottom with the last position first",
         {{{Op::Load, 7, 3}, {7, 0, 0, 3, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::Fwd, 8}, {8, 5, 3, 3, "8", "5", true, kTop, 8, 1, false, false}},
          {{Op::First}, {0, 0, 0, 0, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::End, 9}, {0, 9, 0, 0, "N/A", "9", true, kNone, 0, 0, false, false}},
          {{Op::Back}, {0, 8, 1, 1, "N/A", "8", true, kBottom, 9, -1, false, false}},
          {{Op::Back}, {0, 7, 2, 2, "N/A", "7", true, kBottom, 8, -1, false, false}},
          {{Op::Back}, {9, 6, 3, 3, "9", "6", true, kBottom, 7, -1, false, false}},
          {{Op::Back}, {8, 5, 3, 3, "8", "5", true, kBottom, 6, -1, false, false}}}},
        {"a step forwards while filling from the bottom starts again",
         {{{Op::Load, 0, 3}, {0, 0, 0, 3, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::End, 9}, {0, 9, 0, 0, "N/A", "9", true, kNone, 0, 0, false, false}},
          {{Op::Back}, {0, 8, 1, 1, "N/A", "8", true, kBottom, 9, -1, false, false}},
          {{Op::Fwd, 9}, {9, 6, 3, 3, "9", "6", true, kTop, 9, 1, true, false}}}},
        {"restart at the current position: a cleared plot, ScanRows kept",
         {{{Op::Load, 0, 100}, {0, 0, 0, 100, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::Fwd, 1}, {1, 0, 1, 100, "1", "-99", false, kTop, 1, 1, false, false}},
          {{Op::First}, {0, 0, 0, 0, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::Restart, 0}, {0, 0, 0, 100, "0", "-100", false, kNone, 0, 0, false, false}},
          {{Op::Fwd, 1}, {1, 0, 1, 100, "1", "-99", false, kTop, 1, 1, false, false}},
          {{Op::Restart, 250}, {250, 150, 1, 100, "250", "150", true, kNone, 0, 0, false, false}}}},
        {"resizes keep the positions of the rows from the top",
         {{{Op::Load, 149, 200}, {149, 0, 0, 200, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::Fwd, 150}, {150, 0, 150, 200, "150", "-50", false, kTop, 150, 1, false, false}},
          {{Op::Resize, 100}, {150, 50, 100, 100, "150", "50", true, kNone, 0, 0, false, false}},
          {{Op::Resize, 300}, {150, 0, 150, 300, "150", "-150", false, kNone, 0, 0, false, false}}}},
        {"a resize of an empty plot changes only the height",
         {{{Op::Load, 20, 200}, {20, 0, 0, 200, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::Resize, 10}, {20, 0, 0, 10, "0", "0", true, kNone, 0, 0, false, false}}}},
        {"resizes while filling from the bottom keep the rows at the bottom",
         {{{Op::Load, 0, 5}, {0, 0, 0, 5, "0", "0", true, kNone, 0, 0, false, false}},
          {{Op::End, 30}, {0, 30, 0, 0, "N/A", "30", true, kNone, 0, 0, false, false}},
          {{Op::Back}, {0, 29, 1, 1, "N/A", "29", true, kBottom, 30, -1, false, false}},
          {{Op::Back}, {0, 28, 2, 2, "N/A", "28", true, kBottom, 29, -1, false, false}},
          {{Op::Resize, 8}, {0, 28, 2, 2, "N/A", "28", true, kNone, 0, 0, false, false}},
          {{Op::Resize, 2}, {30, 28, 2, 2, "30", "28", true, kNone, 0, 0, false, false}}}},
    };
    // Restart 250 after one filled row keeps ScanRows 1 and sets BottenScan to 150, which is 250 −
    // 100.
    for (const Case& c : cases) run(c);
}

// positionAt maps a plot row to the position it shows. After load(119, 200) and forward(120), row
// 0 holds 120 and row 20 holds 100. Row 120 would be position 0, so it has no row. Rows outside 0
// .. 199 never answer.
TEST(RowCounters, PositionUnderTheCursor) {
    RowCounters r;
    r.load(119, 200);
    EXPECT_FALSE(r.positionAt(0)) << "the top label still reads its design caption";
    r.forward(120);
    EXPECT_EQ(r.positionAt(0), 120);
    EXPECT_EQ(r.positionAt(20), 100);
    EXPECT_FALSE(r.positionAt(120)) << "position 0 has no row";
    EXPECT_FALSE(r.positionAt(150));
    EXPECT_FALSE(r.positionAt(-1));
    EXPECT_FALSE(r.positionAt(200));
    EXPECT_EQ((std::pair{r.shown().first, r.shown().last}), (std::pair{1, 120}));

    // First alone leaves the rows unreadable, as the last check shows; one forward step starts
    // them again from row 0.
    r.first();
    r.forward(1);   // a step forward after First makes the rows readable again
    EXPECT_EQ(r.positionAt(0), 1);

    // End fills from the bottom. Before any Back, even the last row 199 reads nothing.
    r.end(50);
    EXPECT_FALSE(r.positionAt(199));
    r.backward();
    r.backward();   // rows 198 and 199 show positions 49 and 50
    EXPECT_FALSE(r.positionAt(197));
    // The first Back drew 50 at the bottom and the second pushed it up to row 198, so row 199 now
    // holds 49. shown then spans 49 .. 50 with its top row at 198.
    EXPECT_EQ(r.positionAt(198), 50);
    EXPECT_EQ(r.positionAt(199), 49);
    const auto s = r.shown();
    EXPECT_EQ(s.first, 49);
    EXPECT_EQ(s.last, 50);
    EXPECT_EQ(s.topRow, 198);

    r.first();
    EXPECT_FALSE(r.positionAt(0)) << "after First nothing reads until the rows start again";
    // An empty shown range is reported as first greater than last, not as a zero pair.
    EXPECT_GT(r.shown().first, r.shown().last);
}

} // namespace
