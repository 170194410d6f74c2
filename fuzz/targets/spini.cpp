// The settings file SP.ini: read at start-up, written by the Options dialog. What is read is
// within its field and keeps the program's fixed points; what is written reads back to the
// same file, and keys the program does not write stay as they were.
#include <cmath>
#include <fstream>

#include "FuzzHarness.h"
#include "core/Codes.h"
#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/Settings.h"
#include "platform/Profile.h"

namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool colour(const std::string& text) {
    auto v = tq::StrictNumber(text);
    return v && *v == std::floor(*v) && *v >= 0 && *v <= 16777215;
}

// Keys that SaveOptions never writes.
struct Foreign {
    const char* section;
    const char* key;
};
constexpr Foreign kForeign[] = {{"FFT", "LogSh"}, {"Gen", "Comment"}, {"Other", "Key"}};

} // namespace

TQ_FUZZ_TARGET(data, size) {
    using namespace tq;
    fuzz::Session s(data, size);
    const std::string ini = s.put("SP.ini", s.input());
    ReadINI();
    s.checkBounds();   // reading the file; the writes below read it again for every check
    const Settings& st = cs().st;
    fuzz::Check(st.TimeWindowed == 0, "TimeWindowed read as other than 0");
    fuzz::Check(code(st.FFT_Window) >= 1, "a window function below 1");
    for (const std::string* c : {&st.Time_LineColor, &st.Time_BackColor, &st.Time_GridColor, &st.Osc1Color,
                                 &st.Osc2Color, &st.FFT_LineColor, &st.FFT_BackColor, &st.FFT_GridColor,
                                 &st.Line1Color, &st.Line2Color, &st.F_LineColor, &st.F_BackColor,
                                 &st.F_GridColor, &st.Ph1Color, &st.Ph2Color})
        fuzz::Check(colour(*c), "a colour that is not an RGB value");
    for (float f : {st.Reference, st.RefDel, st.LogSh, st.Offset_Lin})
        fuzz::Check(std::isfinite(f), "a setting that is not a number");
    for (const std::string* t : {&st.PalAd, &st.pal[0], &st.pal[7]})
        fuzz::Check(t->size() <= platform::kProfileValueMax, "a value longer than a read returns");

    std::string foreign[std::size(kForeign)];
    for (size_t i = 0; i < std::size(kForeign); ++i)
        foreign[i] = platform::GetProfileString(ini, kForeign[i].section, kForeign[i].key, "\n");

    SaveOptions();
    const std::string once = bytesOf(ini);
    for (size_t i = 0; i < std::size(kForeign); ++i)
        fuzz::Check(platform::GetProfileString(ini, kForeign[i].section, kForeign[i].key, "\n") == foreign[i],
                    "a key the program does not write changed");
    ReadINI();
    SaveOptions();
    fuzz::Check(bytesOf(ini) == once, "the settings written do not read back to the same file");
}
