#include "references/RefStore.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/NumText.h"
#include "engine/Engine.h"
#include "import/ReaderToolkit.h"
#include "platform/AtomicFile.h"
#include "platform/Ui.h"

namespace tq::refs {

SpecSlot specSlot(int s) {
    auto& c = cs();
    Spectrum& sp = c.sp;
    if (s == 2)
        return {sp.Ref2On, sp.Ref2Loaded, sp.Ref2Valid, c.ws.Ref2NewLevel, c.st.Line2Color, sp.Ref2Data,
                sp.Ref2Val, sp.Ref2Bins, sp.Ref2MaxFreq, sp.Ref2Df, sp.Ref2FullScale};
    return {sp.Ref1On, sp.Ref1Loaded, sp.Ref1Valid, c.ws.Ref1NewLevel, c.st.Line1Color, sp.Ref1Data,
            sp.Ref1Val, sp.Ref1Bins, sp.Ref1MaxFreq, sp.Ref1Df, sp.Ref1FullScale};
}

OscSlot oscSlot(int s) {
    auto& c = cs();
    WindowState& w = c.ws;
    if (s == 2)
        return {w.Osc2On, w.Osc2Valid, c.st.Osc2Color, w.Osc2Samples, w.Osc2Data, w.Osc2FullScale, w.Osc2TimeSpan};
    return {w.Osc1On, w.Osc1Valid, c.st.Osc1Color, w.Osc1Samples, w.Osc1Data, w.Osc1FullScale, w.Osc1TimeSpan};
}

PhSlot phSlot(int s) {
    auto& c = cs();
    WindowState& w = c.ws;
    if (s == 2) return {w.Ph2On, w.Ph2Valid, c.st.Ph2Color, w.Ph2Count, w.Ph2MaxFreq, w.Ph2Df, w.Ph2Data};
    return {w.Ph1On, w.Ph1Valid, c.st.Ph1Color, w.Ph1Count, w.Ph1MaxFreq, w.Ph1Df, w.Ph1Data};
}

void Message(const char* text, bool critical) {
    platform::MsgBox(text, import::kMsgTitle,
                     critical ? platform::MsgIcon::Critical : platform::MsgIcon::Information);
}

void ReferenseAktivate(int s) {
    if (s != 1 && s != 2) return;
    const auto& c = cs();
    SpecSlot r = specSlot(s);
    const float binWidth = c.sp.BinWidth;
    const int32_t bins = std::max(r.Bins, 0);

    // The first stored bin at or above the current bin width.
    int32_t k0 = 0;
    if (!(r.Df >= binWidth))
        for (int32_t k = 1; k <= bins; ++k)
            if (static_cast<float>(double(r.Df) * k) >= binWidth) {
                k0 = k;
                break;
            }

    r.Val.assign(size_t(bins) + 1, 0.0f);
    const bool linear = c.st.YLinear == kTrue;
    if (!linear && r.FullScale == 0) return;
    for (int32_t i = 0; k0 + i <= bins; ++i) {
        const size_t k = size_t(k0) + size_t(i);
        const float a = k < r.Data.size() ? r.Data[k] : 0.0f;
        if (linear) {
            r.Val[size_t(i)] = a;
            continue;
        }
        const float q = static_cast<float>(double(a) / double(r.FullScale));
        if (!(q >= 0.0f) || !std::isfinite(q)) return;
        r.Val[size_t(i)] = q == 0.0f ? kEmptyBinDb : static_cast<float>(20.0 * Log10Window(q));
    }

    // A reference reaching above the current range is cut to it, until it is set or read again.
    if (r.MaxFreq > c.sp.MaxFreq) {
        if (!(r.Df > 0.0f)) return;
        const float cut = c.sp.MaxFreq / r.Df + 1.0f;
        const std::optional<int32_t> n = ToInt32(cut);
        if (!n) return;
        // Never past the stored values (a rounding up can reach one beyond them).
        r.Bins = std::min<int32_t>(*n, int32_t(std::max<size_t>(r.Data.size(), 1) - 1));
    }
}

void ReferenseAktivate() {
    const auto& sp = cs().sp;
    for (int s = 1; s <= 2; ++s)
        if (sp.RefNo == s || specSlot(s).On != kFalse) ReferenseAktivate(s);
}

bool InRange(float maxFreq, float binWidth) {
    const auto& sp = cs().sp;
    return maxFreq > sp.BinWidth && binWidth < sp.MaxFreq;
}

namespace {

// Writes the file; a failure says which file and why.
bool replaceReporting(const std::string& path, const std::vector<uint8_t>& bytes) {
    int error = 0;
    if (ReplaceFile(path, bytes, &error)) return true;
    platform::MsgBox(platform::CannotWriteText(path, error), import::kMsgTitle, platform::MsgIcon::Critical);
    return false;
}

bool replaceWorking(RefKind kind, int s, const std::vector<uint8_t>& bytes) {
    return replaceReporting(WorkingFile(kind, s), bytes);
}

} // namespace

bool WriteSpecRef(int s) {
    const auto& c = cs();
    const std::optional<int32_t> fullScale = ToInt32(c.ds.FullScale);
    const std::optional<int32_t> bins = ToInt32(c.ds.Sp_Samples / 2.0);
    if (!fullScale || !bins) {
        // A full scale beyond the file's 32-bit field cannot be stored.
        Message(kMsgOutOfRange, true);
        return false;
    }
    PnsHeader h;
    h.maxFreq = c.sp.MaxFreq;
    h.fullScale = *fullScale;
    h.binWidth = c.sp.BinWidth;
    h.bins = *bins;
    h.window = code(c.st.FFT_Window);
    h.peakdB = c.sp.PeakdB;
    return replaceWorking(RefKind::Spectrum, s, PnsBytes(h, c.sp.SpMag, c.ds.FFTSize));
}

bool WriteOscRef(int s) {
    const auto& c = cs();
    PnoHeader h;
    h.samples = c.ds.Sp_Samples;
    h.fullScale = c.ds.FullScale;
    h.timeSpan = c.ws.TimeSpan;
    return replaceWorking(RefKind::Oscope, s, PnoBytes(h, c.sp.TimeData, c.ds.Sp_Samples));
}

bool WritePhRef(int s) {
    const auto& c = cs();
    std::vector<uint8_t> existing;
    if (!ReadFileBytes(WorkingFile(RefKind::Phase, s), existing, MaxFileLength(RefKind::Phase))) existing.clear();
    PnpHeader h;
    h.maxFreq = c.sp.MaxFreq;
    h.count = c.sp.PhaseCount;
    h.binWidth = c.sp.BinWidth;
    return replaceWorking(RefKind::Phase, s, PnpBytes(std::move(existing), h, c.sp.SpPhase, c.ds.FFTSize));
}

bool SaveCopy(RefKind kind, int s, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(WorkingFile(kind, s), bytes, MaxFileLength(kind))) {
        // Nothing to copy: the slot's working file cannot be read.
        platform::MsgBox(platform::CannotWriteText(path, 0) + "\nThe reference to copy cannot be read.",
                         import::kMsgTitle, platform::MsgIcon::Critical);
        return false;
    }
    return replaceReporting(path, bytes);
}

bool LoadCopy(RefKind kind, int s, const std::string& path, RefFile& out) {
    std::vector<uint8_t> bytes;
    if (ReadRefFile(kind, path, out, &bytes) != FileCheck::Ok) {
        Message(kMsgCorrupted, true);
        return false;
    }
    return replaceWorking(kind, s, bytes);
}

} // namespace tq::refs
