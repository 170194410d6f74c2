/*
 * Builds the table of SP.ini keys: the section, read and write names, a pointer into a Settings
 * field, and the rule a stored value is judged by. The small rule makers fill SettingRule for each
 * kind; spanOrDefault and the window rule change what an out-of-range value becomes. Because each
 * key points into the Settings it was built from, the lists of two Settings pair up by index. That
 * pairing is how a key finds its default.
 */
#include "core/SettingsKeys.h"

#include <limits>

namespace tq {

namespace {

using Kind = SettingRule::Kind;

// Kind Any, so no stored value is ever judged.
SettingRule any() { return {}; }
SettingRule codes(std::vector<int> list) { return {Kind::Codes, 0, 0, std::move(list)}; }
// Flags are the codes 0 and 1; any other value takes the default.
SettingRule flag() { return codes({0, 1}); }
// Out of range, the value becomes the nearest limit.
SettingRule span(double lo, double hi) { return {Kind::Span, lo, hi}; }
// A span whose values outside are read as the default: an axis made of the nearest limit
// would show nothing of the data (a Range of 1 dB, a top at 200 dB).
SettingRule spanOrDefault(double lo, double hi) {
    SettingRule r = span(lo, hi);
    r.byDefault = true;
    return r;
}
// The same range that isColour in Settings.cpp checks.
SettingRule colour() { return {Kind::Colour, 0, 16777215}; }
SettingRule fileName() { return {Kind::FileName}; }

} // namespace

std::string SettingKey::name() const {
    // Trailing blanks are trimmed, so the read name "ModeFFT " is named ModeFFT in messages.
    std::string n = readName;
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
}

bool SettingKey::whole() const {
    // True for int16, int32 and the enum codes; float and string fields are not whole.
    return !std::holds_alternative<float*>(field) && !std::holds_alternative<std::string*>(field);
}

bool PlainFileName(const std::string& name) {
    // Rejects empty names, "." and "..", any slash or backslash, and an embedded NUL, so the name
    // cannot reach outside the folder pal.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::vector<SettingKey> SettingKeys(Settings& s) {
    const SettingRule col = colour();
    // With below set, a window code below 1 reads as 10, and one above 10 takes the default: 0
    // gives 10, 12 gives the default.
    SettingRule window = spanOrDefault(1, 10);
    window.below = 10;   // the program's rule for a window code below 1: the Uniform window
    // Lengths between powers go to the nearest power, the larger on a tie: 1000 gives 1024, and
    // 100 gives 128.
    const SettingRule length{Kind::PowerOfTwo, kTraceLengthMin, kTraceLengthMax};
    // 54 keys in all with the palettes, 53 of them written. AS_Bar is written as As_Bar, and
    // ModeFFT is read with a trailing blank but written without one.
    std::vector<SettingKey> k = {
        {"Gen", "Sp_Samples", "Sp_Samples", &s.Sp_Samples, length},
        {"Gen", "Fil", "Fil", &s.Fil, spanOrDefault(1, 12)},
        {"Gen", "NewDS", "NewDS", &s.NewDS, span(1, 20)},
        {"Gen", "Padding_Int", "Padding_Int", &s.Padding_Int, flag()},
        {"Gen", "BscanShow", "BscanShow", &s.BscanShow, flag()},
        {"Gen", "StSp", "StSp", &s.StSp, flag()},
        {"Gen", "StPh", "StPh", &s.StPh, flag()},
        {"Gen", "StOs", "StOs", &s.StOs, flag()},
        {"Gen", "StWat", "StWat", &s.StWat, flag()},
        {"TimeWindow", "Time_LineColor", "Time_LineColor", &s.Time_LineColor, col},
        {"TimeWindow", "Time_BackColor", "Time_BackColor", &s.Time_BackColor, col},
        {"TimeWindow", "Time_GridColor", "Time_GridColor", &s.Time_GridColor, col},
        {"TimeWindow", "ShowGrid", "ShowGrid", &s.ShowGrid, flag()},
        {"TimeWindow", "Reference", "Reference", &s.Reference, {Kind::AboveZero, 0, kReferenceMax}},
        {"TimeWindow", "ShowVertical", "ShowVertical", &s.ShowVertical, codes({1, 2})},
        // The units of a division: any size a single holds (the O-scope counts it anew as it opens).
        {"TimeWindow", "RefDel", "RefDel", &s.RefDel, {Kind::AboveZero, 0, std::numeric_limits<float>::max()}},
        {"TimeWindow", "TimeWindowed", "TimeWindowed", &s.TimeWindowed, any()},
        {"TimeWindow", "Osc1Color", "Osc1Color", &s.Osc1Color, col},
        {"TimeWindow", "Osc2Color", "Osc2Color", &s.Osc2Color, col},
        {"FFT", "DrSet", "DrSet", &s.DrSet, codes({1, 2})},
        {"FFT", "FFT_LineColor", "FFT_LineColor", &s.FFT_LineColor, col},
        {"FFT", "FFT_BackColor", "FFT_BackColor", &s.FFT_BackColor, col},
        {"FFT", "FFT_GridColor", "FFT_GridColor", &s.FFT_GridColor, col},
        {"FFT", "FFT_ShowGrid", "FFT_ShowGrid", &s.FFT_ShowGrid, flag()},
        {"FFT", "FFT_Window", "FFT_Window", &s.FFT_Window, window},
        {"FFT", "AverVal", "AverVal", &s.AverVal, span(2, 20)},
        {"FFT", "YScale", "YScale", &s.YScale, codes({1, 2})},
        {"FFT", "LogSh", nullptr, &s.LogSh, any()},
        {"FFT", "AS_Bar", "As_Bar", &s.AS_Bar, flag()},
        {"FFT", "PlotRange", "PlotRange", &s.PlotRange, spanOrDefault(1, kPlotRangeMax)},
        {"FFT", "Offset_Log", "Offset_Log", &s.Offset_Log, spanOrDefault(-kLogOffsetMax, kLogOffsetMax)},
        {"FFT", "Offset_Lin", "Offset_Lin", &s.Offset_Lin, spanOrDefault(kLinOffsetMin, kLinOffsetMax)},
        {"FFT", "ModeFFT ", "ModeFFT", &s.ModeFFT, codes({1, 2, 3, 4})},
        {"FFT", "dBFS", "dBFS", &s.dBFS, flag()},
        {"FFT", "Line1Color", "Line1Color", &s.Line1Color, col},
        {"FFT", "Line2Color", "Line2Color", &s.Line2Color, col},
        {"Fasa", "F_LineColor", "F_LineColor", &s.F_LineColor, col},
        {"Fasa", "F_BackColor", "F_BackColor", &s.F_BackColor, col},
        {"Fasa", "F_GridColor", "F_GridColor", &s.F_GridColor, col},
        {"Fasa", "F_ShowGrid", "F_ShowGrid", &s.F_ShowGrid, flag()},
        {"Fasa", "Ph1Color", "Ph1Color", &s.Ph1Color, col},
        {"Fasa", "Ph2Color", "Ph2Color", &s.Ph2Color, col},
        {"AnFFT", "THDdB", "THDdB", &s.THDdB, flag()},
        {"AnFFT", "Bred", "Bred", &s.Bred, codes({3, 10})},
        {"BScan", "PalAd", "PalAd", &s.PalAd, fileName()},
        {"BScan", "IndP", "IndP", &s.IndP, spanOrDefault(0, 7)},
    };
    static const char* const palKeys[8] = {"pal_1", "pal_2", "pal_3", "pal_4", "pal_5", "pal_6", "pal_7", "pal_8"};
    // The eight palette keys follow IndP: pal_1 to pal_8 fill s.pal[0] to s.pal[7].
    for (int i = 0; i < 8; ++i) k.push_back({"BScan", palKeys[i], palKeys[i], &s.pal[i], fileName()});
    return k;
}

} // namespace tq
