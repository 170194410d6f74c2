#pragma once
// The number rules that every module shares: rounding, truncation, reading numbers out of
// text, and writing numbers as text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tq {

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), as a double.
double RoundHalfEven(double x);
// Truncation toward zero.
double Fix(double x);

// Storing a fractional value into an integer field: nearest, halves to even. Empty when the
// value does not fit the field (or is not finite): the caller takes its failure road.
std::optional<int16_t> ToInt16(double x);
std::optional<int32_t> ToInt32(double x);

// The leading number of a text: blanks, tabs and line feeds are skipped wherever they stand;
// then an optional sign, digits with at most one decimal point and an optional exponent
// (E or D, optional sign, digits). Reading stops at the first character that cannot continue
// the number; a text that does not begin with a number gives 0.
double Val(std::string_view text);

// The strict form: the whole text, blanks around it allowed, must be a decimal number.
std::optional<double> StrictNumber(std::string_view text);

// Shortest decimal text without a leading blank: up to 7 significant digits for single
// precision, 15 for double ("0.5", "-3", "1E+20", "1.5E-07").
std::string NumText(float x);
std::string NumText(double x);
// Integers as plain decimal text.
std::string NumText(int64_t x);
inline std::string NumText(int32_t x) { return NumText(static_cast<int64_t>(x)); }
inline std::string NumText(int16_t x) { return NumText(static_cast<int64_t>(x)); }

// Patterns such as "##0.00", "###0.0", "0", "0.000", "0.##": at least one integer digit where
// the pattern has a 0 before the point (an empty integer part otherwise, ".5" for "#.0"), the
// value rounded half away from zero on the decimal value to the pattern's last decimal; a 0
// decimal is always shown, a # decimal only when significant, and the point whenever the
// pattern has one (2 with "0.##" gives "2.").
std::string FormatNum(double x, std::string_view pattern);
// A number as a readout shows it: FormatNum without a point that no decimal follows
// (2 with "0.##" gives "2", 2.5 gives "2.5").
std::string FormatShown(double x, std::string_view pattern);

// ASCII case helpers used wherever names are matched without regard to case.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
std::string Trim(std::string_view s);

} // namespace tq
