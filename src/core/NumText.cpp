/*
 * Converts between numbers and text under the rounding rules shared across the program. Val reads
 * a lenient leading number and StrictNumber requires the whole trimmed text to be one, both
 * accepting D as an exponent letter. NumText writes the shortest text that reads back as the same
 * value. FormatNum rounds half away from zero on the decimal digits to a pattern, and FormatShown
 * drops the point that FormatNum leaves. FormatNum falls back to NumText for non-finite values,
 * and StrictNumber relies on Trim.
 */
#include "core/NumText.h"

#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tq {

double RoundHalfEven(double x) {
    // nearbyint rounds in the current mode, which the program never changes from
    // round-to-nearest-even.
    return std::nearbyint(x);
}

double Fix(double x) { return std::trunc(x); }

std::optional<int16_t> ToInt16(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    double r = RoundHalfEven(x);
    // The range is checked after rounding, so 32767.4 rounds to 32767 and fits, while 32767.5
    // rounds to the even 32768 and is refused.
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<int16_t>(r);
}

std::optional<int32_t> ToInt32(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    double r = RoundHalfEven(x);
    if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<int32_t>(r);
}

double Val(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;   // a carriage return ends the number
    // VB-style leading number: sign, digits, one point, exponent (E or D).
    size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
    bool digits = false, point = false;
    while (i < s.size()) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) { num += c; digits = true; ++i; }
        else if (c == '.' && !point) { num += c; point = true; ++i; }
        else break;
    }
    // A sign or point with no digit, such as "-." or "abc", reads as 0.
    if (!digits) return 0.0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        std::string ex = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex += s[j++];
        bool exDigits = false;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) { ex += s[j++]; exDigits = true; }
        // An exponent letter with no digits after it is dropped, so "12E" reads as 12 and "1.5D+"
        // as 1.5; a D exponent reaches strtod as e.
        if (exDigits) num += ex;
    }
    double v = std::strtod(num.c_str(), nullptr);
    // An overflowing text such as "1E400" gives 0, not infinity.
    if (!std::isfinite(v)) return 0.0;
    return v;
}

std::optional<double> StrictNumber(std::string_view text) {
    std::string s = Trim(text);
    if (s.empty()) return std::nullopt;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    bool digits = false, point = false;
    while (i < s.size()) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) { digits = true; ++i; }
        else if (c == '.' && !point) { point = true; ++i; }
        else break;
    }
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        // strtod does not know D as an exponent, so the letter is rewritten in the copy before
        // conversion.
        s[i] = 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        bool ed = false;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { ed = true; ++i; }
        if (!ed) return std::nullopt;
    }
    // Anything left after the number, such as "1.2.3" or "5x", refuses the whole text.
    if (i != s.size()) return std::nullopt;
    double v = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

namespace {

// Writes x with the given significant digits in VB's style: plain notation for exponents
// from -5 up to digits-1, otherwise "d.dddE+XX"; trailing zeros and a bare point removed.
std::string shortestWith(double x, int maxDigits, bool single) {
    // Also catches -0.0, which compares equal to 0.0 and so prints without a sign.
    if (x == 0.0) return "0";
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
    char buf[64];
    int prec = 1;
    // Tries 1, 2, … significant digits until the text reads back unchanged; for floats the
    // comparison is made in single precision, so 0.1f stops at one digit instead of the double's
    // longer expansion.
    for (; prec <= maxDigits; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*e", prec - 1, x);
        double back = std::strtod(buf, nullptr);
        if (single ? static_cast<float>(back) == static_cast<float>(x) : back == x) break;
    }
    // Only reached when no precision round-trips, and then the loop has left prec one past the
    // maximum.
    if (prec > maxDigits) prec = maxDigits;
    std::snprintf(buf, sizeof buf, "%.*e", prec - 1, x);
    std::string e(buf);
    size_t epos = e.find('e');
    int exp = std::atoi(e.c_str() + epos + 1);
    std::string mant = e.substr(0, epos);
    bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    std::string digs;
    for (char c : mant) if (c != '.') digs += c;
    while (digs.size() > 1 && digs.back() == '0') digs.pop_back();
    std::string out;
    // 1e20 has exponent 20, which is not below 15, so it gives "1E+20"; 1.5e-7 has exponent -7,
    // below -5, so it gives "1.5E-07".
    if (exp < -5 || exp >= maxDigits) {
        out = digs.substr(0, 1);
        if (digs.size() > 1) {
            out += '.';
            out.append(digs, 1);
        }
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        out += eb;
    } else if (exp < 0) {
        // Exponent -2 with digits "15" gives "0.015".
        out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digs;
    } else {
        size_t intLen = static_cast<size_t>(exp) + 1;
        // Pads with zeros when the integer part is longer than the significant digits: digits "12"
        // with exponent 3 give "1200".
        if (digs.size() <= intLen) out = digs + std::string(intLen - digs.size(), '0');
        else out = digs.substr(0, intLen) + "." + digs.substr(intLen);
    }
    return neg ? "-" + out : out;
}

} // namespace

std::string NumText(float x) { return shortestWith(static_cast<double>(x), 7, true); }
std::string NumText(double x) { return shortestWith(x, 15, false); }
std::string NumText(int64_t x) { return std::to_string(x); }

std::string FormatNum(double x, std::string_view pattern) {
    size_t dot = pattern.find('.');
    int decimals = 0, required = 0;
    if (dot != std::string_view::npos)
        for (size_t i = dot + 1; i < pattern.size(); ++i) {
            // required follows the last 0 decimal, so a # before it is still always shown: "0.#0"
            // forces both decimals.
            if (pattern[i] == '0') required = ++decimals;
            else if (pattern[i] == '#') ++decimals;
        }
    std::string_view intPart = pattern.substr(0, dot == std::string_view::npos ? pattern.size() : dot);
    bool forceInt = intPart.find('0') != std::string_view::npos;
    if (!std::isfinite(x)) return NumText(x);
    // Round on the decimal value: take 15 significant digits first, then round half away
    // from zero on that text, so 1.005 with two decimals gives 1.01.
    char buf[64];
    // %.14e gives 15 significant digits; for 1.005 that is "1.00500000000000e+00", which lets the
    // half be seen.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    std::string e(buf);
    size_t epos = e.find('e');
    int exp = std::atoi(e.c_str() + epos + 1);
    std::string digs;
    for (size_t i = 0; i < epos; ++i) if (e[i] != '.') digs += e[i];
    // digs holds 15 digits d0.d1d2... times 10^exp. Build the integer of x*10^decimals.
    int keep = exp + 1 + decimals;  // digits of digs that lie before the rounding point
    std::string kept;
    bool roundUp = false;
    // The rounding point lies before the first digit. With keep 0 it rounds on that digit: 0.6
    // with "0" has exponent -1, keep 0, and rounds up to 1. With keep below 0 the result is always
    // 0.
    if (keep <= 0) {
        kept = "0";
        roundUp = keep == 0 && digs[0] >= '5';
    } else {
        if (static_cast<size_t>(keep) >= digs.size()) kept = digs + std::string(keep - digs.size(), '0');
        else { kept = digs.substr(0, keep); roundUp = digs[keep] >= '5'; }
    }
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0) {
            if (kept[i] == '9') { kept[i] = '0'; --i; }
            else { ++kept[i]; break; }
        }
        // A carry through all nines adds a digit: 9.96 with one decimal keeps "99", carries to
        // "100" and shows "10.0".
        if (i < 0) kept = "1" + kept;
    }
    while (static_cast<int>(kept.size()) < decimals + 1) kept = "0" + kept;
    std::string ip = kept.substr(0, kept.size() - decimals);
    std::string fp = kept.substr(kept.size() - decimals);
    while (ip.size() > 1 && ip[0] == '0') ip.erase(0, 1);
    // With no 0 before the point, as in "#.0", 0.5 shows as ".5".
    if (ip == "0" && !forceInt) ip.clear();
    // Keeps a value that rounds to zero, such as -0.004 with "0.00", from showing as "-0.00".
    bool allZero = kept.find_first_not_of('0') == std::string::npos;
    // Decimals of '#' are shown only when significant; the point stays.
    while (static_cast<int>(fp.size()) > required && fp.back() == '0') fp.pop_back();
    std::string out = ip;
    if (dot != std::string_view::npos) out += "." + fp;
    if (x < 0 && !allZero) out = "-" + out;
    return out;
}

std::string ToUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string ToLower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Only space, tab, CR and LF are stripped, and only at the two ends.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

std::string FormatShown(double x, std::string_view pattern) {
    std::string text = FormatNum(x, pattern);
    // FormatNum keeps the point after trimming every # decimal; removing it can leave an empty
    // text, as 0 with "#.##" gives "." and then "".
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

} // namespace tq
