#pragma once
// What the program takes of each stored setting, and the pass that reads a value of SP.ini
// outside it as its nearest limit or its default.
//
// The pass runs once at start, after ReadINI: a trace length that is no power of two, an
// Offset the Spectrum cannot draw, a code of no choice, a colour or a number that is no number
// would otherwise be used as stored (or taken as its default without a word). The caller tells
// the user what was read otherwise and writes the settings back whole.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq {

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

// One stored value read otherwise than the file holds it.
struct SettingTaken {
    std::string section, key;
    std::string stored;    // the text the file holds
    std::string taken;     // the value read instead
    std::string allowed;   // what the key takes ("a power of two from 128 to 65536")
};

// Checks every numeric, coded and colour key that SP.ini holds against what the program takes
// and puts the value read otherwise into the settings (with the flags derived from it);
// widestRange is the widest dB range the Spectrum plot draws. A key the file does not hold
// keeps its default unsaid. Returns what was read otherwise, in the order ReadINI reads the keys.
std::vector<SettingTaken> TakeStoredSettings();

// The message that lists them: the file, then one line a key.
std::string SettingsTakenText(const std::vector<SettingTaken>& taken, const std::string& file);

// Why an SP.ini that exists cannot be read (a folder, no permission to read it); nothing when
// it reads or does not exist.
std::optional<std::string> SettingsFileUnreadable(const std::string& file);
// The message for it: the file, the cause, and that the defaults are in use.
std::string SettingsUnreadableText(const std::string& file, const std::string& cause);

} // namespace tq
