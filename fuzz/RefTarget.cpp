// One kind of reference file (.pns, .pno or .pnp, chosen by TQ_FUZZ_KIND when the target is
// built) as the reference dialogs' Load reads it: the user's file is checked and, when sound,
// becomes the working file of slot 1 byte for byte; a damaged one says "File corrupted!" and
// leaves no working file. A spectrum reference then gets its display values on two frequency
// grids and both amplitude axes.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "FuzzHarness.h"
#include "core/CommonSettings.h"
#include "engine/RefDisplay.h"
#include "import/RefFiles.h"

namespace {

using namespace tq;
using namespace tq::import;

RefKind kind() {
    for (RefKind k : {RefKind::Spectrum, RefKind::Oscope, RefKind::Phase})
        if (std::strcmp(Extension(k), TQ_FUZZ_KIND) == 0) return k;
    fuzz::Check(false, "no such reference kind");
    return RefKind::Spectrum;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool sameFields(const RefFile& a, const RefFile& b) {
    return a.magicOk == b.magicOk && a.count == b.count && a.data == b.data &&
           std::memcmp(&a.maxFreq, &b.maxFreq, 4) == 0 && std::memcmp(&a.binWidth, &b.binWidth, 4) == 0 &&
           a.fullScale == b.fullScale && a.window == b.window &&
           std::memcmp(&a.oscFullScale, &b.oscFullScale, 4) == 0 && std::memcmp(&a.timeSpan, &b.timeSpan, 8) == 0;
}

// The display values of slot 1 on the current grid: one per stored value, and a bin count
// that stays within them.
void activate(const RefFile& f, float binWidth, float maxFreq, bool linear) {
    auto& c = cs();
    c.sp.BinWidth = binWidth;
    c.sp.MaxFreq = maxFreq;
    c.st.YLinear = linear ? kTrue : kFalse;
    // As the dialog takes a loaded file into a slot.
    int32_t bins = f.count;
    std::vector<float> val;
    ReferenceDisplayValues(f.data, f.binWidth, f.maxFreq, f.fullScale, bins, val);
    fuzz::Check(val.size() == f.data.size(), "display values that do not match the stored ones");
    fuzz::Check(bins >= 0 && size_t(bins) < f.data.size(), "a bin count beyond the stored values");
    for (float v : val) fuzz::Check(std::isfinite(v), "a display value that is not a number");
}

} // namespace

TQ_FUZZ_TARGET(data, size) {
    const RefKind k = kind();
    fuzz::Session s(data, size);
    std::filesystem::create_directories(s.file("ref"));
    const std::string path = s.put(std::string("user.") + Extension(k), s.input());
    const std::string working = WorkingFile(k, 1);

    RefFile f;
    const bool loaded = LoadCopy(k, 1, path, f);
    s.checkBounds();
    const auto& messages = s.ui.ui->messages;
    if (!loaded) {
        fuzz::Check(messages.size() == 1 && messages[0].text == kMsgCorrupted, "a refusal without its message");
        fuzz::Check(!std::filesystem::exists(working), "a refused file leaves a working file");
        return;
    }
    fuzz::Check(messages.empty(), "a loaded reference showed a message");
    fuzz::Check(bytesOf(working) == s.input(), "the working file is not the user's file");
    fuzz::Check(f.count >= 1 && f.data.size() == size_t(f.count) + 1, "a count that does not match the values");
    for (float v : f.data) fuzz::Check(std::isfinite(v), "a stored value that is not a number");

    // The dialogs read the working file again whenever they show it: the same fields.
    RefFile again;
    fuzz::Check(ReadRefFile(k, working, again) == FileCheck::Ok && sameFields(f, again),
                "the working file does not read as the user's file");

    if (k != RefKind::Spectrum) return;
    fuzz::Check(f.window >= 1 && f.window <= 10, "a window code out of range");
    for (bool linear : {false, true}) {
        activate(f, 10.7666f, 22050.0f, linear);   // a 4096-point transform at 44.1 kHz
        activate(f, f.binWidth, f.maxFreq, linear);   // the grid the reference was made on
    }
}
