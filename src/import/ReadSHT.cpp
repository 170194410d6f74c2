/*
 * Reads an oscilloscope waveform sheet into the data set as a single trace. ParseShtHeader finds
 * the identification, the TEKTRONIX header, the channel digit, the unit mark and the sample start
 * by byte searches. It then takes the scale and point count from the comma fields that ShtFields
 * cuts from the header text. ReadSHT derives the sampling interval from these, clips the point
 * count to what the file holds, fits the trace length and fills the description. StoreSingleTrace
 * then writes the work file and the sample counts.
 */
#include "import/ReadSHT.h"

#include <algorithm>
#include <cmath>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/ReaderToolkit.h"
#include "import/TextLines.h"
#include "platform/Ui.h"

namespace tq::import {

namespace {

constexpr std::string_view kIdent = "Waveform Tabular Document";
// ShtFields returns nothing when a twelfth field would receive text.
constexpr int kMaxFields = 11;
// Only the first 17 characters of a field are parsed as its number.
constexpr int kFieldChars = 17;
// ReadSHT refuses a longer trace before anything is written.
constexpr int32_t kMaxTraceLength = 65000;

enum class Store { Done, ReadFailed, WriteFailed };

// The one trace of the sheet into the work file: N + 1 floats, the last one 0, from the P points
// the file holds. `count` receives the samples of the trace that came from them.
Store StoreSingleTrace(Reading& r, SourceFile& f, const ShtHeader& h, int32_t P, int32_t N, int64_t& count) {
    auto& ds = r.ds;
    // An option of 0 or below counts as no down-sampling.
    const int D = std::max<int>(1, r.opt().NewDS);

    std::vector<float> raw(static_cast<size_t>(P), 0.0f);
    std::vector<unsigned char> bytes(static_cast<size_t>(P) * 4, 0);
    // Bytes past the end of the file are not read and stay 0, so a cut sheet gives zero points
    // there. With nothing held, the read is skipped.
    int64_t have = std::clamp<int64_t>(f.size() - h.dataOffset, 0, static_cast<int64_t>(bytes.size()));
    if (have > 0 && !f.readAt(h.dataOffset, bytes.data(), static_cast<size_t>(have))) return Store::ReadFailed;
    // Each point is a little-endian 32-bit float, 4 bytes apart.
    for (int32_t i = 0; i < P; ++i) raw[static_cast<size_t>(i)] = getLEf(bytes.data() + 4 * static_cast<size_t>(i));

    std::vector<float> samples(static_cast<size_t>(P), 0.0f);
    // With a down-sampling mode other than Mean or Pick, the samples stay all zero.
    if (D == 1) {
        samples = raw;
    } else if (ds.DS_Mode == DownSampling::Mean || ds.DS_Mode == DownSampling::Pick) {
        auto d = DownSample(raw.data(), raw.size(), D, ds.DS_Mode);
        std::copy(d.begin(), d.end(), samples.begin());
    }

    // One float more than N, left at 0 as the trace's last value.
    std::vector<float> trace(static_cast<size_t>(N) + 1, 0.0f);
    // With PadZero, count is the down-sampled point count: for P = 1000 and D = 2, round(500 - 1)
    // + 1 = 500. Otherwise it is the whole length N. The clamp keeps count within both P and N, so
    // an unpadded N above P gives P.
    count = ds.PadZero ? static_cast<int64_t>(RoundHalfEven(static_cast<double>(P) / D - 1.0)) + 1 : N;
    count = std::clamp<int64_t>(count, 0, std::min<int64_t>(P, N));
    std::copy_n(samples.begin(), count, trace.begin());

    WorkFileWriter& out = r.workFile(WorkChannel::Mono);
    // The trace is written in one call and the file closed at once. A failure to open, write or
    // close counts as a write failure.
    if (!out.ok() || !out.writeFloats(trace.data(), trace.size()) || !out.close()) return Store::WriteFailed;
    // 0 means every sample of the trace came from the file. Otherwise it gives how many leading
    // samples did.
    ds.SamplesRead = count < N ? static_cast<int32_t>(count) : 0;
    ds.TempFileLen = out.bytesWritten();
    ds.NoTraces = 1;
    ds.FileTraces = 1;
    return Store::Done;
}

} // namespace

// The list starts with one empty entry, so text without commas is field 0 alone. For example,
// "a,,b," gives "a", "b" and an empty third field.
std::vector<std::string> ShtFields(std::string_view text) {
    std::vector<std::string> fields(1);
    bool prevComma = false;
    for (char c : text) {
        if (c == ',') {
            if (!prevComma) fields.emplace_back();
            prevComma = true;
            continue;
        }
        prevComma = false;
        // This is checked only when a character is added, so commas alone never empty the result.
        if (fields.size() > kMaxFields) return {};
        fields.back().push_back(c);
    }
    // Commas after the eleventh field add a twelfth entry that holds no text; it is dropped.
    if (fields.size() > kMaxFields) fields.resize(kMaxFields);   // trailing separators hold no text
    return fields;
}

ShtParse ParseShtHeader(SourceFile& f, ShtHeader& h, std::string* why) {
    auto damaged = [why](std::string cause) {
        if (why) *why = std::move(cause);
        return ShtParse::Corrupted;
    };
    ByteWindow b(f);
    // The identification: the first "W" followed by "a" from byte 1999 on; after a "W" that is
    // not, the search goes on two bytes further.
    int64_t w = -1;
    // Each "W" not followed by "a" moves the search two bytes on.
    for (int64_t pos = 1999;;) {
        int64_t p = b.find("W", pos, f.size());
        if (p < 0) {
            const std::string ident = "identification of a waveform sheet (\"" + std::string(kIdent) + "\")";
            // The cause depends on whether the file is too short to reach the identification at
            // all.
            if (f.size() < 1999 + static_cast<int64_t>(kIdent.size()))
                return damaged("This file ends after " + NumText(f.size()) + " bytes, before the " + ident +
                               ", which stands after its first 2000 bytes.");
            return damaged("It holds no " + ident + " after its first 2000 bytes.");
        }
        if (b.at(p + 1) == 'a') { w = p; break; }
        pos = p + 2;
    }
    // Only the first "Wa" is compared with the full identification. If it differs, the file is not
    // a sheet, even when the identification stands later.
    if (!b.matches(kIdent, w)) return ShtParse::NotSheet;

    int64_t tek = b.find("TEKTRONIX", 0, f.size());
    if (tek < 0) return damaged("It holds no TEKTRONIX header.");
    h.headerStart = tek + 13;
    h.sampleAt = b.findLast("Sample", h.headerStart, h.headerStart + 100);
    if (h.sampleAt < 0) return damaged("Its header holds no \"Sample\" within 100 bytes of its start.");
    int64_t ch = -1;
    // This finds the first "Ch" whose 'C' lies within the 100 bytes; the loop stops once ch is
    // set.
    for (int64_t p = h.headerStart; p <= h.headerStart + 100 && ch < 0; ++p)
        if (b.at(p) == 'C' && b.at(p + 1) == 'h') ch = p;
    // When no "Ch" is found, digit is 0, which fails the range check like a non-digit.
    int digit = ch < 0 ? 0 : b.at(ch + 2);
    if (digit < '0' || digit > '9') return damaged("Its header names no channel (\"Ch\" and a digit).");
    h.channel = static_cast<int16_t>(digit - '0');
    int64_t unit = b.find("usecuv", h.headerStart, f.size());
    if (unit < 0) return damaged("It holds no unit mark (\"usecuv\") before its samples.");
    // Samples begin 12 bytes after the start of the unit mark, 6 past its end.
    h.dataOffset = unit + 12;

    std::string text;
    // The header text runs from headerStart up to, not including, the last "Sample".
    for (int64_t p = h.headerStart; p < h.sampleAt; ++p) text.push_back(static_cast<char>(b.at(p)));
    auto fields = ShtFields(text);
    if (fields.empty()) return damaged("Its header holds more than " + NumText(int64_t{kMaxFields}) + " fields.");
    // A field the header lacks reads as 0. For field 4, that means no points and a damaged header.
    auto field = [&](size_t i) { return i < fields.size() ? Val(fields[i].substr(0, kFieldChars)) : 0.0; };
    // Both are single-precision fields: a value beyond that range is a damaged header.
    auto voltPerDiv = ToSingle(field(2)), timeBase = ToSingle(field(3));
    if (!voltPerDiv) return damaged("Its header gives " + NumText(field(2)) + " volts a division.");
    if (!timeBase) return damaged("Its header gives " + NumText(field(3)) + " seconds a division.");
    h.voltPerDiv = *voltPerDiv;
    h.timeBase = *timeBase;
    // Rounded half to even, the count must fit an int32 and be positive.
    auto P = ToInt32(RoundHalfEven(field(4)));
    if (!P || *P <= 0) return damaged("Its header gives " + NumText(field(4)) + " points.");
    h.points = *P;
    return ShtParse::Ok;
}

LoadResult ReadSHT(Reading& r) {
    auto& ds = r.ds;
    SourceFile f;
    ShtHeader h;
    ShtParse parsed = ShtParse::Corrupted;
    std::string why;
    // A file that cannot be opened stays Corrupted with no cause and gets the plain failure.
    if (f.open(ds.SourcePath)) parsed = ParseShtHeader(f, h, &why);
    if (parsed == ShtParse::NotSheet) {
        r.refuse("This is not a Waveform Tabular Document!", platform::MsgIcon::Critical);
        return LoadResult::Ended;
    }
    if (parsed != ShtParse::Ok) return why.empty() ? r.fail() : r.fail(why);
    // The sample interval, held in single precision; an interval of 0 or below, or one beyond
    // single precision, cannot give a rate.
    const float dt = ToSingle(10.0 * h.timeBase / h.points).value_or(0.0f);
    if (!(dt > 0.0f) || !std::isfinite(1.0 / dt))
        return r.fail("Its header gives " + NumText(h.timeBase) + " seconds a division over " +
                      CountOf(h.points, "point") + ", which gives no sampling interval.");
    const double rate = 1.0 / dt;
    // The points the file holds: a sheet cut short gives a trace of those it holds (the interval
    // stays the header's), and says so; one that holds none is damaged.
    const int64_t held = std::max<int64_t>(0, (f.size() - h.dataOffset) / 4);
    // Example: a header counting 1000 points, with 3000 bytes after dataOffset, gives P = 750.
    const int32_t P = static_cast<int32_t>(std::min<int64_t>(h.points, held));
    const std::string counts = "its header counts " + CountOf(h.points, "point");
    if (P < 1) return r.fail(ShorterThanHeader(counts, "the file holds none of them"));
    // Without a fit, the trace length is the point count itself.
    const int32_t N = Pow2Fit(P, ds.PadZero != 0).value_or(P);
    if (N > kMaxTraceLength) {
        // Nothing of this sheet is kept, not even its trace length.
        return r.refuse("Too many samples/trace!\nThis sheet holds " + NumText(int64_t{P}) +
                            " points; its trace would be " + NumText(int64_t{N}) + " samples long, and a sheet is read up to " +
                            NumText(int64_t{kMaxTraceLength}) + " samples a trace.",
                        platform::MsgIcon::Critical);
    }

    ds.DataFileLen = f.size();
    ds.TekChannel = h.channel;
    ds.TekVoltPerDiv = h.voltPerDiv;
    // The reference is eight times the channel's volts a division.
    r.Reference = 8.0f * h.voltPerDiv;
    ds.Sp_Samples = N;
    ds.FullScale = 20.0f;
    ds.SampleRate = rate;
    ds.BitsPerWord = 8;
    ds.ScansPerSec = 0;
    int64_t count = 0;
    // Here ds.Sp_Samples is N, as set above.
    switch (StoreSingleTrace(r, f, h, P, ds.Sp_Samples, count)) {
    case Store::Done: break;
    case Store::ReadFailed: return r.failQuiet();
    case Store::WriteFailed: return r.failWrite();
    }
    // Only a sheet cut short gets this note: the points it holds, and the samples of its one
    // trace.
    if (P < h.points)
        ds.ShortFile = ShorterThanHeader(counts, "the file holds " + NumText(int64_t{P}) + " of them") + " " +
                       TracesRead(1, count, count);
    return LoadResult::Loaded;
}

} // namespace tq::import
