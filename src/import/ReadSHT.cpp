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
constexpr int kMaxFields = 11;
constexpr int kFieldChars = 17;
constexpr int32_t kMaxTraceLength = 65000;

enum class Store { Done, ReadFailed, WriteFailed };

// The one trace of the sheet into the work file: N + 1 floats, the last one 0.
Store StoreSingleTrace(Reading& r, SourceFile& f, const ShtHeader& h, int32_t N) {
    auto& ds = r.ds;
    const int32_t P = h.points;
    const int D = std::max<int>(1, r.opt().NewDS);

    std::vector<float> raw(static_cast<size_t>(P), 0.0f);
    std::vector<unsigned char> bytes(static_cast<size_t>(P) * 4, 0);
    int64_t have = std::clamp<int64_t>(f.size() - h.dataOffset, 0, static_cast<int64_t>(bytes.size()));
    if (have > 0 && !f.readAt(h.dataOffset, bytes.data(), static_cast<size_t>(have))) return Store::ReadFailed;
    for (int32_t i = 0; i < P; ++i) raw[static_cast<size_t>(i)] = getLEf(bytes.data() + 4 * static_cast<size_t>(i));

    std::vector<float> samples(static_cast<size_t>(P), 0.0f);
    if (D == 1) {
        samples = raw;
    } else if (ds.DS_Mode == DownSampling::Mean || ds.DS_Mode == DownSampling::Pick) {
        auto d = DownSample(raw.data(), raw.size(), D, ds.DS_Mode);
        std::copy(d.begin(), d.end(), samples.begin());
    }

    std::vector<float> trace(static_cast<size_t>(N) + 1, 0.0f);
    int64_t count = ds.PadZero ? static_cast<int64_t>(RoundHalfEven(static_cast<double>(P) / D - 1.0)) + 1 : N;
    count = std::clamp<int64_t>(count, 0, std::min<int64_t>(P, N));
    std::copy_n(samples.begin(), count, trace.begin());

    WorkFileWriter& out = r.workFile(WorkChannel::Mono);
    if (!out.ok() || !out.writeFloats(trace.data(), trace.size()) || !out.close()) return Store::WriteFailed;
    ds.SamplesRead = count < N ? static_cast<int32_t>(count) : 0;
    ds.TempFileLen = out.bytesWritten();
    ds.NoTraces = 1;
    ds.FileTraces = 1;
    return Store::Done;
}

} // namespace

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
        if (fields.size() > kMaxFields) return {};
        fields.back().push_back(c);
    }
    if (fields.size() > kMaxFields) fields.resize(kMaxFields);   // trailing separators hold no text
    return fields;
}

ShtParse ParseShtHeader(SourceFile& f, ShtHeader& h) {
    ByteWindow b(f);
    // The identification: the first "W" followed by "a" from byte 1999 on; after a "W" that is
    // not, the search goes on two bytes further.
    int64_t w = -1;
    for (int64_t pos = 1999;;) {
        int64_t p = b.find("W", pos, f.size());
        if (p < 0) return ShtParse::Corrupted;
        if (b.at(p + 1) == 'a') { w = p; break; }
        pos = p + 2;
    }
    if (!b.matches(kIdent, w)) return ShtParse::NotSheet;

    int64_t tek = b.find("TEKTRONIX", 0, f.size());
    if (tek < 0) return ShtParse::Corrupted;
    h.headerStart = tek + 13;
    h.sampleAt = b.findLast("Sample", h.headerStart, h.headerStart + 100);
    if (h.sampleAt < 0) return ShtParse::Corrupted;
    int64_t ch = -1;
    for (int64_t p = h.headerStart; p <= h.headerStart + 100 && ch < 0; ++p)
        if (b.at(p) == 'C' && b.at(p + 1) == 'h') ch = p;
    if (ch < 0) return ShtParse::Corrupted;
    int digit = b.at(ch + 2);
    if (digit < '0' || digit > '9') return ShtParse::Corrupted;
    h.channel = static_cast<int16_t>(digit - '0');
    int64_t unit = b.find("usecuv", h.headerStart, f.size());
    if (unit < 0) return ShtParse::Corrupted;
    h.dataOffset = unit + 12;

    std::string text;
    for (int64_t p = h.headerStart; p < h.sampleAt; ++p) text.push_back(static_cast<char>(b.at(p)));
    auto fields = ShtFields(text);
    if (fields.empty()) return ShtParse::Corrupted;
    auto field = [&](size_t i) { return i < fields.size() ? Val(fields[i].substr(0, kFieldChars)) : 0.0; };
    // Both are single-precision fields: a value beyond that range is a damaged header.
    auto voltPerDiv = ToSingle(field(2)), timeBase = ToSingle(field(3));
    if (!voltPerDiv || !timeBase) return ShtParse::Corrupted;
    h.voltPerDiv = *voltPerDiv;
    h.timeBase = *timeBase;
    auto P = ToInt32(RoundHalfEven(field(4)));
    if (!P || *P <= 0) return ShtParse::Corrupted;
    h.points = *P;
    return ShtParse::Ok;
}

LoadResult ReadSHT(Reading& r) {
    auto& ds = r.ds;
    SourceFile f;
    ShtHeader h;
    ShtParse parsed = ShtParse::Corrupted;
    if (f.open(ds.SourcePath)) parsed = ParseShtHeader(f, h);
    if (parsed == ShtParse::NotSheet) {
        r.refuse("This is not a Waveform Tabular Document!", platform::MsgIcon::Critical);
        return LoadResult::Ended;
    }
    // The sample interval, held in single precision; an interval of 0 or below, or one beyond
    // single precision, cannot give a rate.
    const float dt = parsed == ShtParse::Ok ? ToSingle(10.0 * h.timeBase / h.points).value_or(0.0f) : 0.0f;
    if (parsed != ShtParse::Ok || !(dt > 0.0f) || !std::isfinite(1.0 / dt)) {
        return r.fail();
    }
    const double rate = 1.0 / dt;
    const int32_t N = Pow2Fit(h.points, ds.PadZero != 0).value_or(h.points);
    if (N > kMaxTraceLength) {
        // Nothing of this sheet is kept, not even its trace length.
        return r.refuse("Too many samples/trace!\nThis sheet holds " + NumText(int64_t{h.points}) +
                            " points; its trace would be " + NumText(int64_t{N}) + " samples long, and a sheet is read up to " +
                            NumText(int64_t{kMaxTraceLength}) + " samples a trace.",
                        platform::MsgIcon::Critical);
    }

    ds.DataFileLen = f.size();
    ds.TekChannel = h.channel;
    ds.TekVoltPerDiv = h.voltPerDiv;
    r.Reference = 8.0f * h.voltPerDiv;
    ds.Sp_Samples = N;
    ds.FullScale = 20.0f;
    ds.SampleRate = rate;
    ds.BitsPerWord = 8;
    ds.ScansPerSec = 0;
    switch (StoreSingleTrace(r, f, h, ds.Sp_Samples)) {
    case Store::Done: break;
    case Store::ReadFailed: return r.failQuiet();
    case Store::WriteFailed: return r.failWrite();
    }
    return LoadResult::Loaded;
}

} // namespace tq::import
