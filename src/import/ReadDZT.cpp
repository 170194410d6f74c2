/*
 * Reads GSSI radar files into one mono work file of float traces. ReadDZT reads the fixed-size
 * header block, ParseDztHeader pulls the raw fields from it, and CheckDztHeader turns them into a
 * DztLayout (sample width, data offset, full scale, trace count, rate). When the check fails,
 * DztDamage repeats the same tests in the same order to name the first one that failed. Otherwise
 * writeTraces streams each scan through ConvertDztBlock into the work file, and the settings taken
 * from the layout are stored before the copy starts.
 */
#include "import/ReadDZT.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/FileIO.h"
#include "import/ReaderToolkit.h"
#include "import/Readers.h"

namespace tq::import {

// Reads little-endian fields at fixed offsets and checks none of them. The 16-bit counts are
// reinterpreted as signed, so a stored 0xFFFF becomes -1 and is refused later.
std::optional<DztHeader> ParseDztHeader(const uint8_t* b, size_t n) {
    if (n < kDztHeaderBytes) return std::nullopt;
    DztHeader h;
    h.samples = static_cast<int16_t>(getLE16(b + 4));
    h.bits = static_cast<int16_t>(getLE16(b + 6));
    h.scansPerSec = getLEf(b + 10);
    h.range = getLEf(b + 26);
    h.channels = static_cast<int16_t>(getLE16(b + 52));
    return h;
}

// `out` is written only when the result is Ok.
DztCheck CheckDztHeader(const DztHeader& h, int64_t fileLen, DztLayout& out) {
    DztLayout l;
    if (h.bits == 8) {
        l.bytesPerSample = 1;
        l.dataOffset = 1024;
        l.fullScale = 128.0f;
    } else if (h.bits == 16) {
        l.bytesPerSample = 2;
        l.dataOffset = 1026;
        l.fullScale = 32767.0f;
    } else {
        return DztCheck::Unsupported;
    }
    if (h.samples < 1) return DztCheck::Corrupted;
    l.samples = h.samples;

    // Trace count is the bytes after 1025 divided by the scan size, rounded half to even. For
    // example, 512 16-bit samples make 1024-byte scans, and a file of 11265 bytes gives 10 traces.
    // A file holding 0.4 of a scan rounds to 0 and is Corrupted.
    const double t = RoundHalfEven(static_cast<double>(fileLen - 1025) /
                                   (static_cast<double>(l.samples) * l.bytesPerSample));
    if (!(t >= 1.0) || t > std::numeric_limits<int32_t>::max()) return DztCheck::Corrupted;
    l.traces = static_cast<int32_t>(t);

    // The range is in ns and dt is held in single precision. A 50 ns range over 512 samples gives
    // dt of about 9.77e-11 s, a rate of about 1.02e10. A range of 0 gives an infinite rate and is
    // refused, and so is a negative range.
    const float dt = static_cast<float>(1e-9 * static_cast<double>(h.range) / l.samples);
    l.sampleRate = 1.0 / static_cast<double>(dt);
    if (!std::isfinite(l.sampleRate) || !(l.sampleRate > 0.0)) return DztCheck::Corrupted;

    // The scans-per-second float must convert through ToInt32, or the header counts as Corrupted.
    const auto sps = ToInt32(h.scansPerSec);
    if (!sps) return DztCheck::Corrupted;
    l.scansPerSec = *sps;

    out = l;
    return DztCheck::Ok;
}

void ConvertDztBlock(const uint8_t* raw, int bytesPerSample, int32_t n, float* trace) {
    if (bytesPerSample == 1) {
        // 8-bit samples are centred on 128, so byte 0 becomes -128 and byte 255 becomes 127.
        for (int32_t k = 0; k < n; ++k) trace[k] = static_cast<float>(static_cast<int>(raw[k]) - 128);
        return;
    }
    // Only the first n - 1 samples come from the raw bytes. The last float of every trace is
    // forced to 0, so n must be at least 1.
    for (int32_t k = 0; k + 1 < n; ++k)
        trace[k] = static_cast<float>(static_cast<int>(getLE16(raw + 2 * k)) - 32768);
    trace[n - 1] = 0.0f;
}

std::string DztDamage(const std::optional<DztHeader>& h, int64_t fileLength) {
    if (!h)
        return "This file ends after " + NumText(fileLength) + " bytes, inside the 1024-byte header of a GSSI file.";
    if (h->bits != 8 && h->bits != 16)
        return "Its header gives " + NumText(int64_t{h->bits}) + " bits a sample, which no GSSI file has.";
    if (h->samples < 1) return "Its header gives " + NumText(int64_t{h->samples}) + " samples a scan.";
    // Here bits is 8 or 16, so the division gives 1 or 2 bytes per sample.
    const int64_t scan = int64_t{h->samples} * (h->bits / 8);
    if (!(RoundHalfEven(static_cast<double>(fileLength - 1025) / static_cast<double>(scan)) >= 1.0))
        return "It holds less than half a scan of " + NumText(scan) + " bytes after its 1024-byte header: it ends after " +
               NumText(fileLength) + " bytes.";
    const float dt = static_cast<float>(1e-9 * static_cast<double>(h->range) / h->samples);
    const double rate = 1.0 / static_cast<double>(dt);
    if (!std::isfinite(rate) || !(rate > 0.0))
        return "Its header gives a range of " + NumText(h->range) + " ns a scan, which gives no sampling rate.";
    // Reached only when every earlier test passes, which leaves the scans-per-second conversion as
    // the cause.
    return "Its header gives " + NumText(h->scansPerSec) + " scans per second.";
}

namespace {

// Streams every scan into the work file; ends early after Stop. False when a read or write
// fails. The progress window is closed when this returns, whatever the road.
bool writeTraces(SourceFile& src, const DztLayout& l, WorkFileWriter& out, StopRequest& stop, int64_t& written) {
    if (!out.ok()) return false;
    const size_t block = static_cast<size_t>(l.samples) * l.bytesPerSample;
    std::vector<uint8_t> raw(block);
    std::vector<float> trace(static_cast<size_t>(l.samples));
    {
        // The scope closes the progress window before out.close, and also on the early returns.
        ImportProgress progress(stop, l.traces);
        for (int32_t i = 0; i < l.traces; ++i) {
            if (!progress.nextTrace(i)) break;
            const int64_t at = l.dataOffset + static_cast<int64_t>(block) * i;
            // A final scan cut short by the end of the file reads as zero bytes.
            const int64_t avail = std::clamp<int64_t>(src.size() - at, 0, static_cast<int64_t>(block));
            // Without this, the missing tail of a cut final scan would keep the previous scan's
            // bytes.
            if (avail < static_cast<int64_t>(block)) std::fill(raw.begin(), raw.end(), uint8_t{0});
            if (avail > 0 && !src.readAt(at, raw.data(), static_cast<size_t>(avail))) return false;
            ConvertDztBlock(raw.data(), l.bytesPerSample, l.samples, trace.data());
            if (!out.writeFloats(trace.data(), trace.size())) return false;
        }
    }
    if (!out.close()) return false;
    written = out.bytesWritten();
    return true;
}

} // namespace

LoadResult ReadDZT(Reading& r) {
    auto& d = r.ds;
    SourceFile src;
    if (!src.open(d.SourcePath)) return r.failQuiet();
    const int64_t len = src.size();
    uint8_t head[kDztHeaderBytes];
    std::optional<DztHeader> h;
    if (len >= static_cast<int64_t>(kDztHeaderBytes) && src.readAt(0, head, sizeof head))
        h = ParseDztHeader(head, sizeof head);
    DztLayout l;
    // A file too short for the header, or a failed header read, counts as Corrupted.
    const DztCheck check = h ? CheckDztHeader(*h, len, l) : DztCheck::Corrupted;
    // A width no sample has is no GSSI header at all (another kind of file, say).
    if (check == DztCheck::Unsupported && h->bits >= 1 && h->bits <= 64)
        return r.refuse("Data format not supported by Tolmarquesta!\nThis GSSI file holds " + NumText(int64_t{h->bits}) +
                        "-bit samples; GSSI files of 8-bit or 16-bit samples are read.");
    if (check != DztCheck::Ok) return r.fail(DztDamage(h, len));

    d.DataFileLen = len;
    d.BitsPerWord = h->bits;
    d.DataBits = h->bits;
    d.Sp_Samples = l.samples;
    d.NoTraces = l.traces;
    d.FileTraces = l.traces;
    d.NoChannels = h->channels;
    d.DztRange = h->range;
    d.SampleRate = l.sampleRate;
    d.ScansPerSec = l.scansPerSec;
    d.FullScale = l.fullScale;

    int64_t written = 0;
    // `written` stays 0 unless the whole copy and the close succeed.
    const bool ok = writeTraces(src, l, r.workFile(WorkChannel::Mono), r.stopRequest(), written);
    src.close();
    // A read failing part-way leaves no part of a work file.
    if (!ok) return r.fail();
    d.TempFileLen = written;
    return LoadResult::Loaded;
}

} // namespace tq::import
