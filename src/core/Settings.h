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

// The value of a key in a section of a file, or "" when it is missing (at most 254 characters).
std::string ReadIniKey(const std::string& section, const std::string& key, const std::string& file);

// Reads every key of SP.ini into the settings; derives YLinear, ShowdBFS and PadZero, takes
// FFT_Window below 1 as 10 and always leaves TimeWindowed 0; then sends
// notices().SettingsRead (the main window sets its "All open" check mark from the start-up
// flags).
void ReadINI();
// Writes every setting (53 keys; LogSh is never written). Failed writes are not reported.
void SaveOptions();
// Writes the six reference-curve colours.
void SaveReferColors_toINI();

// FormPic and MDIBGMode, read once at start-up.
void ReadRegistryStartValues();
// MaximumLinesToRead for the CSV reader (1000 when absent); ok is false when the stored text
// is not a whole number that fits (the import then fails quietly).
int32_t ReadMaximumLinesToRead(bool& ok);

// The application keys of the per-user settings.
inline constexpr const char* kRegistryProgramKey = "tolmarquesta";   // the program file's name
inline constexpr const char* kRegistryTitleKey = "Tolmarquesta";     // the program's title

} // namespace tq
