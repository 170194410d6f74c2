#pragma once
// Every key of SP.ini, once: its section, the names it is read and written under, the field of
// the settings it fills and what the program takes of it. ReadINI and SaveOptions
// (core/Settings.h) go through the keys in this order; the check at start judges each stored
// value by its rule (core/SettingsLimits.h).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/CommonSettings.h"

namespace tq {

// The field a key fills. A stored code is kept as its 16-bit number; a number outside the
// named values is kept too (the check at start reads it otherwise).
using SettingField = std::variant<int16_t*, int32_t*, float*, std::string*, FileKind*, WaterfallKind*, FreqAxis*,
                                  WindowFunction*, CurveStyle*, FftMode*, VerticalUnit*, AmplitudeAxis*>;

// What a key takes, and what a stored value outside it is read as.
struct SettingRule {
    enum class Kind {
        Any,          // whatever the field holds (TimeWindowed is read as 0, LogSh is never used)
        Codes,        // one of the listed codes; any other value: the default
        Span,         // from lo to hi; outside: the nearest limit (or the default, byDefault)
        PowerOfTwo,   // a power of two from lo to hi; outside: the nearest limit, else the nearest power
        AboveZero,    // above 0, at most hi; any other value: the default
        Colour,       // a whole RGB number from 0 to 0xFFFFFF; any other text: the default
        FileName,     // the plain name of a file in the folder pal, without a folder part; else the default
    };
    Kind kind = Kind::Any;
    double lo = 0, hi = 0;
    std::vector<int> codes = {};
    bool byDefault = false;
    std::optional<double> below = {};   // what a value below lo is read as, when not the default
};

struct SettingKey {
    const char* section;
    const char* readName;    // the key text ReadINI asks for
    const char* writeName;   // the key text SaveOptions writes; nullptr: never written
    SettingField field;
    SettingRule rule;
    // The key as a message names it: its read name without blanks.
    std::string name() const;
    // The field holds a whole number (a 16-bit or 32-bit integer or a code).
    bool whole() const;
};

// The keys in the file's order, their fields those of s. Each has the same place in the list
// of any other settings, so the list of a default Settings gives every key's default.
std::vector<SettingKey> SettingKeys(Settings& s);

// The limits that the Options refuse typed values outside of, as the rules below hold them.
// The top of the dB axis (the dBFS scale), in dB: from -kLogOffsetMax to kLogOffsetMax.
inline constexpr int32_t kLogOffsetMax = 200;
// The top of the linear axis, in percent of full scale.
inline constexpr float kLinOffsetMin = 0.1f, kLinOffsetMax = 10000.0f;
// The O-scope's Reference, the volts over its eight divisions: above 0 and at most this.
inline constexpr float kReferenceMax = 3e38f;
// The widest amplitude range in dB that the Spectrum plot takes (the Options refuse a wider one).
inline constexpr int32_t kPlotRangeMax = 1000;
// The trace lengths the program takes: the powers of two from the first to the second.
inline constexpr int32_t kTraceLengthMin = 128, kTraceLengthMax = 65536;

// A palette's file name as the settings hold it: a name of the folder pal alone (not empty, no
// folder part, not "." or "..").
bool PlainFileName(const std::string& name);

} // namespace tq
