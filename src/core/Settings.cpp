/*
 * Reads SP.ini into settings and writes them back, going through the key table of SettingKeys.
 * Each key's text is parsed into its field by store; a missing or unfit key is filled from the key
 * at the same index of a static default Settings. ReadSettingsFile works on a copy and changes
 * nothing in use, and ReadINI then hands that copy to the shared state through TakeSettings.
 * SaveOptions first turns the YLinear and ShowdBFS flags back into their codes, then writes every
 * key at once. Every failed write marks the settings unsaved, and only a successful SaveOptions
 * clears that mark.
 */
#include "core/Settings.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/CommonSettings.h"
#include "core/SettingsKeys.h"
#include "core/NumText.h"
#include "core/Notices.h"
#include "platform/ProgramFolder.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

namespace tq {

namespace {

// The values of the shipped settings file, in the order of the keys.
const std::vector<SettingKey>& defaultKeys() {
    // The fields of these keys point into this static object, so the list stays valid for the
    // whole run; keys[i] of any other Settings pairs with k[i] here.
    static Settings defaults;
    static const std::vector<SettingKey> k = SettingKeys(defaults);
    return k;
}

std::string iniFile() { return platform::inProgramFolder("SP.ini"); }

SettingsWrite written(const std::string& file, const std::vector<platform::ProfileEntry>& entries) {
    SettingsWrite w{file, 0};
    // A failed write that reports no error number still gets EIO, so ok() is false for every
    // failure.
    if (!platform::WriteProfileStrings(file, entries, &w.error) && w.error == 0) w.error = EIO;
    // Only a failure touches the flag here; clearing it is left to SaveOptions, so a successful
    // colour save leaves an earlier failure marked.
    if (!w.ok()) cs().ws.SettingsUnsaved = true;
    return w;
}

bool isColour(const std::string& text) {
    auto v = StrictNumber(text);
    // A whole number from 0 to 0xFFFFFF; 1.5 or -1 fail, and so does any text that is not a
    // number.
    return v && *v == std::floor(*v) && *v >= 0 && *v <= 16777215;
}

// Stores the text of a key into its field; false when the text does not fit the field.
bool store(const SettingField& field, SettingRule::Kind kind, const std::string& text) {
    // String fields take the text as it stands, so a file name may be empty; only colours are
    // checked.
    if (auto* p = std::get_if<std::string*>(&field)) {
        // A file name may be empty here; a colour must be a number.
        if (kind == SettingRule::Kind::Colour && !isColour(text)) return false;
        **p = text;
        return true;
    }
    auto v = StrictNumber(text);
    if (!v) return false;
    // On every failing branch the field is left untouched, so the caller can still fill in the
    // default.
    return std::visit(
        [&](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, int32_t>) {
                auto i = ToInt32(*v);
                if (i) *p = *i;
                return i.has_value();
            } else if constexpr (std::is_same_v<T, float>) {
                // NaN, infinities and magnitudes beyond FLT_MAX are refused, so the cast to float
                // never overflows.
                if (!std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return false;
                *p = static_cast<float>(*v);
                return true;
            } else if constexpr (std::is_same_v<T, int16_t> || std::is_enum_v<T>) {
                auto i = ToInt16(*v);
                if (i) *p = static_cast<T>(*i);
                return i.has_value();
            } else {
                // Only std::string* reaches this branch, and it has already been handled above.
                return false;
            }
        },
        field);
}

void copyDefault(const SettingField& to, const SettingField& from) {
    // The default's field holds the same alternative, because keys at the same index fill the same
    // field.
    std::visit([&](auto* dst) { *dst = **std::get_if<decltype(dst)>(&from); }, to);
}

std::string textOf(const SettingField& field) {
    return std::visit(
        [](auto* p) -> std::string {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, std::string>) return *p;
            else if constexpr (std::is_enum_v<T>) return NumText(code(*p));
            else return NumText(*p);
        },
        field);
}

// Flags derived from a pair of codes; a code outside the pair leaves the flag.
void derive(Flag& flag, int16_t code, int16_t codeTrue, int16_t codeFalse) {
    if (code == codeTrue) flag = kTrue;
    else if (code == codeFalse) flag = kFalse;
}

} // namespace

std::string ReadIniKey(const std::string& section, const std::string& key, const std::string& file) {
    std::string text = platform::GetProfileString(file, section, key, "");
    // Anything after an embedded NUL is dropped.
    return text.substr(0, text.find('\0'));
}

Settings ReadSettingsFile(const Settings& from) {
    Settings s = from;
    const auto keys = SettingKeys(s);
    const auto& defs = defaultKeys();
    const platform::ProfileReader ini(iniFile());
    for (size_t i = 0; i < keys.size(); ++i) {
        const SettingKey& k = keys[i];
        // A line feed never stands in a value, so it marks a missing key.
        const std::string text = ini.get(k.section, k.readName, "\n");
        // A missing or unfit key takes the shipped default, not the value it had in `from`.
        if (text == "\n" || !store(k.field, k.rule.kind, text)) copyDefault(k.field, defs[i].field);

        // ShowdBFS follows dBFS as soon as that key is read: 1 gives true, 0 false, and any other
        // code keeps the flag of `from`.
        if (std::string(k.readName) == "dBFS")
            derive(s.ShowdBFS, s.dBFS, 1, 0);
    }
    derive(s.YLinear, code(s.YScale), code(AmplitudeAxis::Linear), code(AmplitudeAxis::Decibel));
    if (code(s.FFT_Window) < 1) s.FFT_Window = WindowFunction::Uniform;
    s.TimeWindowed = 0;
    return s;
}

int16_t PaddingFlag(const Settings& s, int16_t was) {
    derive(was, s.Padding_Int, 1, 0);
    return was;
}

void TakeSettings(const Settings& s) {
    cs().st = s;
    // The settings are in place before the notice, so its handlers see the new values.
    notices().SettingsRead();
}

void ReadINI() {
    CommonSettings& c = cs();
    const Settings s = ReadSettingsFile(c.st);
    // A Padding_Int of neither 0 nor 1 keeps the current PadZero.
    c.ds.PadZero = PaddingFlag(s, c.ds.PadZero);
    // The length chosen is the one in force until a data set brings its own.
    c.ds.Sp_Samples = s.Sp_Samples;
    TakeSettings(s);
}

SettingsWrite SaveOptions() {
    const std::string file = iniFile();
    Settings& s = cs().st;
    // A flag that is neither true nor false leaves its code as it stands.
    if (s.YLinear == kFalse) s.YScale = AmplitudeAxis::Decibel;
    else if (s.YLinear == kTrue) s.YScale = AmplitudeAxis::Linear;
    if (s.ShowdBFS == kFalse) s.dBFS = 0;
    else if (s.ShowdBFS == kTrue) s.dBFS = 1;

    // One rewrite of the file for all keys, so that it never holds half of them.
    std::vector<platform::ProfileEntry> entries;
    bool windowChecked = false;
    for (const SettingKey& k : SettingKeys(s)) {
        // FFT_Window is corrected before any FFT key is turned into text, so the file never holds
        // a code below 1.
        if (!windowChecked && std::string(k.section) == "FFT") {
            if (code(s.FFT_Window) < 1) s.FFT_Window = WindowFunction::Uniform;
            windowChecked = true;
        }
        // LogSh has no write name and is skipped; the other keys are written under their
        // writeName, which may differ from the read name.
        if (k.writeName) entries.push_back({k.section, k.writeName, textOf(k.field)});
    }
    const SettingsWrite w = written(file, entries);
    // This is the only place the unsaved mark is cleared.
    if (w.ok()) cs().ws.SettingsUnsaved = false;
    return w;
}

SettingsWrite SaveReferColors_toINI() {
    const Settings& s = cs().st;
    // The colours are strings and are written exactly as held.
    return written(iniFile(), {{"TimeWindow", "Osc1Color", s.Osc1Color},
                               {"TimeWindow", "Osc2Color", s.Osc2Color},
                               {"FFT", "Line1Color", s.Line1Color},
                               {"FFT", "Line2Color", s.Line2Color},
                               {"Fasa", "Ph1Color", s.Ph1Color},
                               {"Fasa", "Ph2Color", s.Ph2Color}});
}

bool SettingsSaved() { return !cs().ws.SettingsUnsaved; }

std::string SettingsNotSavedText(const SettingsWrite& w) {
    return "The settings could not be saved!\n" + w.file + "\n" + platform::WriteErrorCause(w.error) +
           "\nThe settings in use stay until the program ends; the next start will not have them.";
}

void ReadRegistryStartValues() {
    Settings& s = cs().st;
    s.FormPic = platform::GetSetting(kRegistryProgramKey, "FormPic",
                                     platform::inProgramFolder("ico/lumivo.gif"));
    // "True" or "False" in any case, or a number (0 false, any other true); any other text
    // keeps the stretched picture.
    const std::string mode = ToLower(Trim(platform::GetSetting(kRegistryProgramKey, "MDIBGMode", "True")));
    if (mode == "false") s.MDIBGMode = kFalse;
    else if (mode == "true") s.MDIBGMode = kTrue;
    else if (auto v = StrictNumber(mode)) s.MDIBGMode = (*v == 0) ? kFalse : kTrue;
    else s.MDIBGMode = kTrue;
}

int32_t ReadMaximumLinesToRead(bool& ok) {
    // When the value is absent, 1000 is read.
    auto v = StrictNumber(platform::GetSetting(kRegistryTitleKey, "MaximumLinesToRead", "1000"));
    auto n = v ? ToInt32(*v) : std::nullopt;
    ok = n.has_value();
    // Text that is not a number, or a number that does not fit in 32 bits, leaves
    // MaximumLinesToRead as it was.
    if (!ok) return 0;
    cs().st.MaximumLinesToRead = *n;
    return *n;
}

} // namespace tq
