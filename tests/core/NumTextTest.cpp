/*
 * Checks the number-and-text helpers. Rounding halves to even and Fix truncates. The int16 and
 * int32 conversions refuse what does not fit. Val reads a leading number leniently, and
 * StrictNumber takes only a whole text. Floats and doubles print in their shortest text, and # and
 * 0 patterns format numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/NumText.h"

using namespace tq;

TEST(NumText, RoundingHalvesToEvenAndFix) {
    struct Case { double x, round, fix; };
    // RoundHalfEven sends 2.5 to 2 and 3.5 to 4. Fix cuts toward zero, so -3.7 becomes -3. The
    // -0.0 results compare equal to 0.
    for (auto c : {Case{2.5, 2, 2}, Case{3.5, 4, 3}, Case{-2.5, -2, -2}, Case{-3.7, -4, -3},
                   Case{8.9, 9, 8}, Case{0.49999, 0, 0}, Case{-0.5, -0.0, -0.0}}) {
        EXPECT_EQ(RoundHalfEven(c.x), c.round) << c.x;
        EXPECT_EQ(Fix(c.x), c.fix) << c.x;
    }
    EXPECT_EQ(ToInt16(32767.4), std::optional<int16_t>(32767));
    EXPECT_EQ(ToInt16(32767.5), std::nullopt);  // rounds to 32768
    // -32768.5 rounds to the even -32768, which still fits.
    EXPECT_EQ(ToInt16(-32768.5), std::optional<int16_t>(-32768));
    EXPECT_EQ(ToInt32(NAN), std::nullopt);
    EXPECT_EQ(ToInt32(2147483647.0), std::optional<int32_t>(2147483647));
}

TEST(NumText, LeadingNumber) {
    struct Case { const char* text; double v; };
    // Val skips spaces, tabs and newlines even inside the number ("1 2 3" gives 123). It stops at
    // a carriage return and takes D as an exponent letter ("2D3" gives 2000). A bare "3e" keeps 3,
    // and an overflowing 1e999 gives 0.
    for (auto c : {Case{"123abc", 123}, Case{"  -4.5e2x", -450}, Case{"1 2 3", 123},
                   Case{"\t\n7", 7}, Case{"12\r34", 12}, Case{"\r5", 0}, Case{"abc", 0}, Case{"", 0}, Case{"1.5.6", 1.5},
                   Case{"2D3", 2000}, Case{"3e", 3}, Case{"+.25", 0.25}, Case{".", 0},
                   Case{"1e999", 0}}) {
        EXPECT_DOUBLE_EQ(Val(c.text), c.v) << c.text;
    }
}

TEST(NumText, StrictNumber) {
    // Spaces around the number are allowed, but nothing else may follow it.
    EXPECT_EQ(StrictNumber(" 12.5 "), std::optional<double>(12.5));
    EXPECT_EQ(StrictNumber("-1E3"), std::optional<double>(-1000));
    for (const char* bad : {"", " ", "12a", "1 2", "e5", "1e", "--1", "."})
        EXPECT_EQ(StrictNumber(bad), std::nullopt) << bad;
}

TEST(NumText, ShortestText) {
    struct F { float x; const char* t; };
    // A float shows at most 7 significant digits: 12345678 needs 8, so it turns to exponent form,
    // with a two-digit exponent as in "1.5E-07".
    for (auto c : {F{0.5f, "0.5"}, F{-3.f, "-3"}, F{1024.f, "1024"}, F{0.1f, "0.1"},
                   F{10.7666015625f, "10.7666"}, F{1e20f, "1E+20"}, F{1.5e-7f, "1.5E-07"},
                   F{0.f, "0"}, F{1234567.f, "1234567"}, F{12345678.f, "1.234568E+07"}})
        EXPECT_EQ(NumText(c.x), c.t) << c.x;
    // A double keeps up to 15 significant digits, so both values print in full.
    EXPECT_EQ(NumText(3.14159265358979), "3.14159265358979");
    EXPECT_EQ(NumText(10.7666015625), "10.7666015625");
    EXPECT_EQ(NumText(int32_t{-42}), "-42");
}

// In a pattern, 0 forces a digit and # drops it. "#.00" turns 0.25 into ".25". "0.##" keeps a
// point with no decimals after it, as in "2.".
TEST(NumText, Patterns) {
    struct Case { double x; const char* pat; const char* t; };
    // Halves round away from zero here, so 2.5 with "0" gives 3, unlike RoundHalfEven. 1.005 still
    // gives 1.01. A negative value that rounds to zero loses its sign: -0.001 gives "0.00".
    for (auto c : {Case{3.14159, "##0.00", "3.14"}, Case{0.005, "##0.00", "0.01"},
                   Case{1.005, "##0.00", "1.01"}, Case{-2.5, "0", "-3"}, Case{2.5, "0", "3"},
                   Case{1234.56, "###0.0", "1234.6"}, Case{0.25, "#.00", ".25"},
                   Case{-0.001, "##0.00", "0.00"}, Case{99.999, "##0.00", "100.00"},
                   Case{0, "0.000", "0.000"}, Case{2, "0.##", "2."}, Case{1.5, "0.##", "1.5"},
                   Case{-1.234, "0.##", "-1.23"}, Case{1.999, "0.##", "2."}, Case{5.12, "0.#", "5.1"},
                   Case{0.5, "###.0", ".5"}, Case{-0.004, "0.##", "0."}, Case{1, "##.00", "1.00"}})
        EXPECT_EQ(FormatNum(c.x, c.pat), c.t) << c.x << " " << c.pat;
    // A readout drops a point that no decimal follows, and only that.
    for (auto c : {Case{2, "0.##", "2"}, Case{1.999, "0.##", "2"}, Case{-0.004, "0.##", "0"},
                   Case{-32768, "0.##", "-32768"}, Case{1.5, "0.##", "1.5"}, Case{3.14159, "##0.00", "3.14"}})
        EXPECT_EQ(FormatShown(c.x, c.pat), c.t) << c.x << " " << c.pat;
}
