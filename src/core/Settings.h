#pragma once
// The settings file SP.ini in the program folder and the values read from the per-user
// application settings.
//
// A key that is missing, empty, not a number where a number is stored, or a number too large
// for its field takes its default: the value of the shipped SP.ini, which is also the value
// the shared state starts with. Colours are stored as the decimal text of the RGB value.
#include <cstdint>
#include <string>

namespace tq {

struct Settings;

// The value of a key in a section of a file, or "" when it is missing (at most 254 characters).
std::string ReadIniKey(const std::string& section, const std::string& key, const std::string& file);

// The settings SP.ini holds, read into a copy of `from` (whose keys not in the file stay as
// they are): every key of the file; YLinear and ShowdBFS derived, FFT_Window below 1 taken as
// 10, TimeWindowed always 0. Nothing in use changes.
Settings ReadSettingsFile(const Settings& from);
// The padding rule of the settings' Padding_Int (1: pad with zeros, 0: truncate); a code of
// neither keeps `was`.
int16_t PaddingFlag(const Settings& s, int16_t was);
// The settings in use become `s`; then notices().SettingsRead (the main window sets its
// "All open" check mark from the start-up flags).
void TakeSettings(const Settings& s);
// Reads SP.ini into the settings in use (ReadSettingsFile, TakeSettings); the padding rule
// (PadZero) and the length in force (Sp_Samples) follow the file's until a data set brings
// its own.
void ReadINI();
// How a write of SP.ini went: the file, and the system's error number when it failed (0: the
// file holds what was written). A failed write leaves the file as it was.
struct SettingsWrite {
    std::string file;
    int error = 0;
    bool ok() const { return error == 0; }
};

// Writes every setting (53 keys; LogSh is never written).
SettingsWrite SaveOptions();
// Writes the six reference-curve colours.
SettingsWrite SaveReferColors_toINI();
// False after a write of SP.ini failed, until SaveOptions succeeds again: the settings in use
// are then not those of the file, and reading the file would lose them.
bool SettingsSaved();
// What the user reads after a failed write: the settings were not saved, the file and the
// cause, and that the settings in use stay until the program ends.
std::string SettingsNotSavedText(const SettingsWrite& w);

// FormPic and MDIBGMode, read once at start-up.
void ReadRegistryStartValues();
// MaximumLinesToRead for the CSV reader (1000 when absent); ok is false when the stored text
// is not a whole number that fits (the import then fails quietly).
int32_t ReadMaximumLinesToRead(bool& ok);

// The application keys of the per-user settings.
inline constexpr const char* kRegistryProgramKey = "tolmarquesta";   // the program file's name
inline constexpr const char* kRegistryTitleKey = "Tolmarquesta";     // the program's title

} // namespace tq
