#include "core/SettingsLimits.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <system_error>
#include <type_traits>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"

namespace tq {

namespace {

// What a key takes, and what it is read as otherwise.
struct Rule {
    enum class Kind {
        Codes,        // one of the listed codes; any other value: the default
        Span,         // from lo to hi; outside: the nearest limit (or the default, byDefault)
        PowerOfTwo,   // a power of two from lo to hi; outside: the nearest limit, else the nearest power
        AboveZero,    // above 0, at most hi; any other value: the default
        Colour,       // a whole RGB number from 0 to 0xFFFFFF; any other text: the default
    };
    Kind kind;
    double lo = 0, hi = 0;
    std::vector<int> codes = {};
    bool byDefault = false;
    std::optional<double> below = {};   // what a value below lo is read as, when not the default
};

Rule codes(std::vector<int> list) { return {Rule::Kind::Codes, 0, 0, std::move(list)}; }
Rule flag() { return codes({0, 1}); }
Rule span(double lo, double hi) { return {Rule::Kind::Span, lo, hi}; }
Rule colour() { return {Rule::Kind::Colour, 0, 16777215}; }

struct Row {
    const char* section;
    const char* key;
    Rule rule;
    bool whole = true;   // an integer field: a stored number is rounded as ReadINI rounds it
    std::function<double(const Settings&)> get = {};
    std::function<void(Settings&, double)> set = {};
    std::string Settings::*text = nullptr;   // a colour, held as its decimal text
};

template <class T>
Row number(const char* section, const char* key, T Settings::*m, Rule rule) {
    Row r{section, key, std::move(rule)};
    r.whole = !std::is_floating_point_v<T>;
    r.get = [m](const Settings& s) -> double {
        if constexpr (std::is_enum_v<T>) return code(s.*m);
        else return static_cast<double>(s.*m);
    };
    r.set = [m](Settings& s, double v) {
        if constexpr (std::is_enum_v<T>) s.*m = static_cast<T>(static_cast<int16_t>(v));
        else s.*m = static_cast<T>(v);
    };
    return r;
}

Row colourKey(const char* section, const char* key, std::string Settings::*m) {
    Row r{section, key, colour()};
    r.text = m;
    return r;
}

// Every key the pass checks, in the file's order. File names are texts and take any text;
// TimeWindowed is read as 0 whatever the file holds, and LogSh is never used.
std::vector<Row> rows() {
    using S = Settings;
    const double traceMin = kTraceLengthMin, traceMax = kTraceLengthMax;
    Rule window = span(1, 10);
    window.byDefault = true;
    window.below = 10;   // the program's rule for a window code below 1: the Uniform window
    Rule fileKind = span(1, 12);
    fileKind.byDefault = true;
    Rule slot = span(0, 7);
    slot.byDefault = true;
    return {
        number("Gen", "Sp_Samples", &S::Sp_Samples, {Rule::Kind::PowerOfTwo, traceMin, traceMax}),
        number("Gen", "Fil", &S::Fil, fileKind),
        number("Gen", "NewDS", &S::NewDS, span(1, 20)),
        number("Gen", "Padding_Int", &S::Padding_Int, flag()),
        number("Gen", "BscanShow", &S::BscanShow, flag()),
        number("Gen", "StSp", &S::StSp, flag()),
        number("Gen", "StPh", &S::StPh, flag()),
        number("Gen", "StOs", &S::StOs, flag()),
        number("Gen", "StWat", &S::StWat, flag()),
        colourKey("TimeWindow", "Time_LineColor", &S::Time_LineColor),
        colourKey("TimeWindow", "Time_BackColor", &S::Time_BackColor),
        colourKey("TimeWindow", "Time_GridColor", &S::Time_GridColor),
        number("TimeWindow", "ShowGrid", &S::ShowGrid, flag()),
        number("TimeWindow", "Reference", &S::Reference, {Rule::Kind::AboveZero, 0, kReferenceMax}),
        number("TimeWindow", "ShowVertical", &S::ShowVertical, codes({1, 2})),
        // The units of a division: any size a single holds (the O-scope counts it anew as it opens).
        number("TimeWindow", "RefDel", &S::RefDel, {Rule::Kind::AboveZero, 0, std::numeric_limits<float>::max()}),
        colourKey("TimeWindow", "Osc1Color", &S::Osc1Color),
        colourKey("TimeWindow", "Osc2Color", &S::Osc2Color),
        number("FFT", "DrSet", &S::DrSet, codes({1, 2})),
        colourKey("FFT", "FFT_LineColor", &S::FFT_LineColor),
        colourKey("FFT", "FFT_BackColor", &S::FFT_BackColor),
        colourKey("FFT", "FFT_GridColor", &S::FFT_GridColor),
        number("FFT", "FFT_ShowGrid", &S::FFT_ShowGrid, flag()),
        number("FFT", "FFT_Window", &S::FFT_Window, window),
        number("FFT", "AverVal", &S::AverVal, span(2, 20)),
        number("FFT", "YScale", &S::YScale, codes({1, 2})),
        number("FFT", "AS_Bar", &S::AS_Bar, flag()),
        number("FFT", "PlotRange", &S::PlotRange, span(1, kPlotRangeMax)),
        number("FFT", "Offset_Log", &S::Offset_Log, span(-kLogOffsetMax, kLogOffsetMax)),
        number("FFT", "Offset_Lin", &S::Offset_Lin, span(kLinOffsetMin, kLinOffsetMax)),
        number("FFT", "ModeFFT", &S::ModeFFT, codes({1, 2, 3, 4})),
        number("FFT", "dBFS", &S::dBFS, flag()),
        colourKey("FFT", "Line1Color", &S::Line1Color),
        colourKey("FFT", "Line2Color", &S::Line2Color),
        colourKey("Fasa", "F_LineColor", &S::F_LineColor),
        colourKey("Fasa", "F_BackColor", &S::F_BackColor),
        colourKey("Fasa", "F_GridColor", &S::F_GridColor),
        number("Fasa", "F_ShowGrid", &S::F_ShowGrid, flag()),
        colourKey("Fasa", "Ph1Color", &S::Ph1Color),
        colourKey("Fasa", "Ph2Color", &S::Ph2Color),
        number("AnFFT", "THDdB", &S::THDdB, flag()),
        number("AnFFT", "Bred", &S::Bred, codes({3, 10})),
        number("BScan", "IndP", &S::IndP, slot),
    };
}

std::string limitText(double x, bool whole) {
    return whole ? NumText(static_cast<int64_t>(x)) : NumText(static_cast<float>(x));
}

std::string allowedText(const Rule& r, bool whole) {
    switch (r.kind) {
    case Rule::Kind::Codes: {
        std::string t;
        for (size_t i = 0; i < r.codes.size(); ++i)
            t += (i == 0 ? "" : i + 1 == r.codes.size() ? " or " : ", ") + NumText(int64_t{r.codes[i]});
        return t;
    }
    case Rule::Kind::Span:
        return std::string(whole ? "a whole number" : "a number") + " from " + limitText(r.lo, whole) + " to " +
               limitText(r.hi, whole);
    case Rule::Kind::PowerOfTwo:
        return "a power of two from " + limitText(r.lo, true) + " to " + limitText(r.hi, true);
    case Rule::Kind::AboveZero:
        return "a number above 0, at most " + limitText(r.hi, whole);
    case Rule::Kind::Colour:
        return "a colour number from 0 to " + limitText(r.hi, true);
    }
    return {};
}

// The power of two nearest v (the larger of two as near), within lo to hi.
double nearestPowerOfTwo(double v, double lo, double hi) {
    double p = lo;
    while (p * 2 <= v && p * 2 <= hi) p *= 2;
    return (v - p >= p * 2 - v && p * 2 <= hi) ? p * 2 : p;
}

// The value a stored number v is read as, or nothing when the key takes it.
std::optional<double> judged(const Rule& r, double v, double def) {
    switch (r.kind) {
    case Rule::Kind::Codes:
        for (int c : r.codes)
            if (v == c) return std::nullopt;
        return def;
    case Rule::Kind::Span:
        if (v >= r.lo && v <= r.hi) return std::nullopt;
        if (v < r.lo && r.below) return *r.below;
        if (r.byDefault) return def;
        return v < r.lo ? r.lo : r.hi;
    case Rule::Kind::PowerOfTwo: {
        if (v < r.lo) return r.lo;
        if (v > r.hi) return r.hi;
        const double p = nearestPowerOfTwo(v, r.lo, r.hi);
        return p == v ? std::nullopt : std::optional<double>(p);
    }
    case Rule::Kind::AboveZero:
        if (v > 0 && v <= r.hi) return std::nullopt;
        return def;
    case Rule::Kind::Colour:
        if (v == std::floor(v) && v >= r.lo && v <= r.hi) return std::nullopt;
        return def;
    }
    return std::nullopt;
}

} // namespace

std::vector<SettingTaken> TakeStoredSettings() {
    CommonSettings& c = cs();
    Settings& s = c.st;
    const Settings defaults;
    const std::string file = platform::inProgramFolder("SP.ini");
    const platform::ProfileReader ini(file);
    std::vector<SettingTaken> taken;
    for (const Row& row : rows()) {
        // A line feed never stands in a value, so it marks a missing key.
        const std::string text = ini.get(row.section, row.key, "\n");
        if (text == "\n") continue;
        std::optional<double> v = StrictNumber(text);
        // Read as ReadINI reads it: a whole number rounded, a single in single precision.
        if (v && row.rule.kind != Rule::Kind::Colour)
            v = row.whole ? RoundHalfEven(*v) : static_cast<double>(static_cast<float>(*v));
        if (row.text) {
            if (v && !judged(row.rule, *v, 0)) continue;
            s.*row.text = defaults.*row.text;
            taken.push_back({row.section, row.key, text, s.*row.text, allowedText(row.rule, row.whole)});
            continue;
        }
        const double def = row.get(defaults);
        const std::optional<double> instead = v ? judged(row.rule, *v, def) : std::optional<double>(def);
        if (!instead) continue;
        row.set(s, *instead);
        taken.push_back({row.section, row.key, text, limitText(*instead, row.whole), allowedText(row.rule, row.whole)});
    }
    // The flags that ReadINI derives from the codes follow the codes read.
    for (const SettingTaken& t : taken) {
        if (t.key == "YScale") s.YLinear = s.YScale == AmplitudeAxis::Linear ? kTrue : kFalse;
        else if (t.key == "dBFS") s.ShowdBFS = s.dBFS == 1 ? kTrue : kFalse;
        else if (t.key == "Padding_Int") c.ds.PadZero = s.Padding_Int == 1 ? kTrue : kFalse;
        else if (t.key == "Sp_Samples" && c.ds.TempFile.empty()) c.ds.Sp_Samples = s.Sp_Samples;
    }
    return taken;
}

std::string SettingsTakenText(const std::vector<SettingTaken>& taken, const std::string& file) {
    std::string text = "Some settings stored in " + file + " lie outside what Tolmarquesta takes and are read otherwise:";
    for (const SettingTaken& t : taken)
        text += "\n[" + t.section + "] " + t.key + "=" + t.stored + " is read as " + t.taken + " (" + t.allowed + ").";
    return text;
}

std::optional<std::string> SettingsFileUnreadable(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (!fs::exists(st)) return std::nullopt;
    if (fs::is_directory(st)) return "It is a folder.";
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (in) return std::nullopt;
    const int error = errno ? errno : EIO;
    return std::error_code(error, std::generic_category()).message() + ".";
}

std::string SettingsUnreadableText(const std::string& file, const std::string& cause) {
    return "The settings file cannot be read!\n" + file + "\n" + cause +
           "\nTolmarquesta starts with its default settings.";
}

} // namespace tq
