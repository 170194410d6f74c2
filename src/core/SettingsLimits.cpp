#include "core/SettingsLimits.h"

#include <cfloat>
#include <cmath>
#include <type_traits>
#include <variant>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"

namespace tq {

namespace {

using Rule = SettingRule;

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
    case Rule::Kind::FileName:
        return "the name of a file in the folder pal, without a folder part";
    case Rule::Kind::Any:
        break;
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
    case Rule::Kind::FileName:
    case Rule::Kind::Any:
        break;
    }
    return std::nullopt;
}

double numberOf(const SettingField& field) {
    return std::visit(
        [](auto* p) -> double {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, std::string>) return 0;
            else if constexpr (std::is_enum_v<T>) return code(*p);
            else return static_cast<double>(*p);
        },
        field);
}

void setNumber(const SettingField& field, double v) {
    std::visit(
        [v](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, std::string>) return;
            else if constexpr (std::is_enum_v<T>) *p = static_cast<T>(static_cast<int16_t>(v));
            else *p = static_cast<T>(v);
        },
        field);
}

// Judges the first stored text of a key (its field already holds what ReadINI made of it):
// the value read instead, put into the field, or nothing when the key takes the text as stored.
std::optional<std::string> judgedKey(const SettingKey& k, const SettingKey& def, const std::string& text) {
    const Rule& r = k.rule;
    if (r.kind == Rule::Kind::Any) return std::nullopt;
    if (auto* p = std::get_if<std::string*>(&k.field)) {
        const std::optional<double> v = StrictNumber(text);
        const bool good = r.kind == Rule::Kind::FileName ? PlainFileName(text) : v && !judged(r, *v, 0);
        if (good) return std::nullopt;
        **p = *std::get<std::string*>(def.field);
        return **p;
    }
    const double fallback = numberOf(def.field);
    std::optional<double> v = StrictNumber(text);
    std::optional<double> instead;
    if (!v) {
        instead = fallback;
    } else {
        // Read as ReadINI reads it: a whole number rounded, a single in single precision. A whole
        // number stored with a fraction is read otherwise too, and written back whole.
        const double read = k.whole()                ? RoundHalfEven(*v)
                            : std::fabs(*v) > FLT_MAX ? std::copysign(HUGE_VAL, *v)
                                                      : static_cast<double>(static_cast<float>(*v));
        instead = judged(r, read, fallback);
        if (!instead && k.whole() && read != *v) instead = read;
    }
    if (!instead) return std::nullopt;
    setNumber(k.field, *instead);
    return limitText(*instead, k.whole());
}

} // namespace

std::vector<SettingTaken> TakeStoredSettings() {
    CommonSettings& c = cs();
    Settings& s = c.st;
    Settings defaults;
    const std::vector<SettingKey> keys = SettingKeys(s);
    const std::vector<SettingKey> defs = SettingKeys(defaults);
    const platform::ProfileReader ini(platform::inProgramFolder("SP.ini"));
    std::vector<SettingTaken> taken;
    for (size_t i = 0; i < keys.size(); ++i) {
        const SettingKey& k = keys[i];
        const std::vector<std::string> lines = ini.values(k.section, k.readName);
        if (lines.empty()) continue;
        if (std::optional<std::string> instead = judgedKey(k, defs[i], lines.front()))
            taken.push_back({k.section, k.name(), lines.front(), *instead, allowedText(k.rule, k.whole())});
        // The key's later lines are never read; written back, the file holds the key once (LogSh,
        // which is never written, stays as it stands).
        if (!k.writeName) continue;
        for (size_t j = 1; j < lines.size(); ++j) taken.push_back({k.section, k.name(), lines[j], "", "", true});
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
    for (const SettingTaken& t : taken) {
        text += "\n[" + t.section + "] " + t.key + "=" + t.stored;
        if (t.repeated) text += " repeats the key and is not read: a key is read from its first line.";
        else text += " is read as " + t.taken + " (" + t.allowed + ").";
    }
    return text;
}

std::optional<std::string> SettingsFileUnreadable(const std::string& file) {
    const platform::ProfileReader ini(file);
    if (ini.unreadable().empty()) return std::nullopt;
    return ini.unreadable();
}

std::string SettingsUnreadableText(const std::string& file, const std::string& cause) {
    return "The settings file cannot be read!\n" + file + "\n" + cause +
           "\nTolmarquesta starts with its default settings.";
}

} // namespace tq
