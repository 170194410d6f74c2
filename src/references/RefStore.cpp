/*
 * Ties the two numbered reference slots of the shared state from cs() to the slot structs,
 * rebuilds a spectrum slot's display values and writes each kind of working file from the current
 * trace. specSlot, oscSlot and phSlot bind references to the slot-2 fields when s is 2 and to slot
 * 1 otherwise. ReferenseAktivate passes a spectrum slot's fields to ReferenceDisplayValues. The
 * Write functions fill a header from the current settings and spectrum, serialise it with its data
 * buffer and replace the working file of the slot.
 */
#include "references/RefStore.h"

#include <algorithm>
#include <optional>

#include "core/NumText.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"

namespace tq::refs {

SpecSlot specSlot(int s) {
    auto& c = cs();
    Spectrum& sp = c.sp;
    // Any number other than 2, including 0 or 3, binds slot 1, so callers that must reject other
    // numbers check first.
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
    platform::MsgBox(text, platform::kMsgTitle,
                     critical ? platform::MsgIcon::Critical : platform::MsgIcon::Information);
}

void ReferenseAktivate(int s) {
    // Without this check, specSlot would silently map a bad slot number onto slot 1.
    if (s != 1 && s != 2) return;
    SpecSlot r = specSlot(s);
    ReferenceDisplayValues(r.Data, r.Df, r.MaxFreq, r.FullScale, r.Bins, r.Val);
}

void ReferenseAktivate() {
    const auto& sp = cs().sp;
    for (int s = 1; s <= 2; ++s)
        if (sp.RefNo == s || specSlot(s).On != kFalse) ReferenseAktivate(s);
}

bool InRange(float maxFreq, float binWidth) {
    const auto& sp = cs().sp;
    // The comparison is crosswise. With a current grid of 24000 Hz and 5.86 Hz, a reference of
    // 12000 Hz and 2.93 Hz passes: 12000 > 5.86 and 2.93 < 24000.
    return maxFreq > sp.BinWidth && binWidth < sp.MaxFreq;
}

namespace {

bool replaceWorking(RefKind kind, int s, const std::vector<uint8_t>& bytes) {
    return import::ReplaceFileReporting(WorkingFile(kind, s), bytes);
}

} // namespace

bool WriteSpecRef(int s) {
    const auto& c = cs();
    // ToInt32 gives no value when the number does not fit 32 bits; bins is half the sample count,
    // so 4096 samples store 2048.
    const std::optional<int32_t> fullScale = ToInt32(c.ds.FullScale);
    const std::optional<int32_t> bins = ToInt32(c.ds.Sp_Samples / 2.0);
    if (!fullScale || !bins) {
        // A full scale beyond the file's 32-bit field cannot be stored.
        Message(kMsgOutOfRange, true);
        return false;
    }
    import::PnsHeader h;
    h.maxFreq = c.sp.MaxFreq;
    h.fullScale = *fullScale;
    h.binWidth = c.sp.BinWidth;
    h.bins = *bins;
    h.window = code(c.st.FFT_Window);
    h.peakdB = c.sp.PeakdB;
    // The magnitude buffer is written with FFTSize as its length, not with the bin count stored in
    // the header.
    return replaceWorking(RefKind::Spectrum, s, import::PnsBytes(h, c.sp.SpMag, c.ds.FFTSize));
}

bool WriteOscRef(int s) {
    const auto& c = cs();
    import::PnoHeader h;
    h.samples = c.ds.Sp_Samples;
    h.fullScale = c.ds.FullScale;
    h.timeSpan = c.ws.TimeSpan;
    return replaceWorking(RefKind::Oscope, s, import::PnoBytes(h, c.sp.TimeData, c.ds.Sp_Samples));
}

bool WritePhRef(int s) {
    const auto& c = cs();
    std::vector<uint8_t> existing;
    // A missing or unreadable working file, or one over the length cap, leaves existing empty, so
    // the phase bytes are built without earlier contents.
    if (!ReadFileBytes(WorkingFile(RefKind::Phase, s), existing, MaxFileLength(RefKind::Phase))) existing.clear();
    import::PnpHeader h;
    h.maxFreq = c.sp.MaxFreq;
    h.count = c.sp.PhaseCount;
    h.binWidth = c.sp.BinWidth;
    return replaceWorking(RefKind::Phase, s, import::PnpBytes(std::move(existing), h, c.sp.SpPhase, c.ds.FFTSize));
}

} // namespace tq::refs
