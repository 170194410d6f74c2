#pragma once
// The pass at start that reads a value of SP.ini outside what the program takes as its nearest
// limit or its default, by the rules of the keys (core/SettingsKeys.h).
//
// The pass runs once at start, after ReadINI: a trace length that is no power of two, an
// Offset the Spectrum cannot draw, a code of no choice, a whole number with a fraction, a
// colour or a number that is no number, a palette named with a folder, or a key given twice
// would otherwise be used as stored (or taken as its default without a word). The caller tells
// the user what was read otherwise and writes the settings back whole.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/SettingsKeys.h"

namespace tq {

// One stored value read otherwise than the file holds it.
struct SettingTaken {
    std::string section, key;
    std::string stored;    // the text the file holds
    std::string taken;     // the value read instead
    std::string allowed;   // what the key takes ("a power of two from 128 to 65536")
    // A later line of a key the file gives more than once: never read (the key is read from its
    // first line), and gone once the settings are written back.
    bool repeated = false;
};

// Checks every key that SP.ini holds against what the program takes and puts the value read
// otherwise into the settings (with the flags derived from it). A key the file does not hold
// keeps its default unsaid. Returns what was read otherwise, in the order ReadINI reads the
// keys, each key's later lines right after it.
std::vector<SettingTaken> TakeStoredSettings();

// The message that lists them: the file, then one line a key.
std::string SettingsTakenText(const std::vector<SettingTaken>& taken, const std::string& file);

// Why an SP.ini that exists cannot be read (a folder, a fifo, a device, no permission to read
// it); nothing when it reads or does not exist. Such a file is never opened for reading.
std::optional<std::string> SettingsFileUnreadable(const std::string& file);
// The message for it: the file, the cause, and that the defaults are in use.
std::string SettingsUnreadableText(const std::string& file, const std::string& cause);

} // namespace tq
