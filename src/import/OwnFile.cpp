/*
 * Writes and reads the program's own data file. OwnFileHeaderBytes and ParseOwnFileHeader put and
 * take the header fields at fixed offsets. WriteDataFile writes that header and then each
 * work-file trace as floats. ReadOwnFile checks the header, copies each trace into the Reading's
 * new work file, and only then fills the data-set description. Both copies run under a progress
 * window and stop at the first failed trace.
 */
#include "import/OwnFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "import/ExportProgress.h"
#include "import/FileIO.h"
#include "import/RadarTraces.h"
#include "import/ReaderToolkit.h"
#include "platform/Ui.h"

namespace tq::import {

namespace {
constexpr const char* kMagic = "TolmarquestaVELD";
constexpr int32_t kMaxSamples = 65536;
} // namespace

std::string OwnFileHeaderBytes(const OwnFileHeader& h) {
    // Zero-filled, so the bytes no field covers (23-28, 33-38, 53-58) are written as 0.
    std::string b(kOwnHeaderBytes, '\0');
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    // The magic as a typed text value (type code 8, length 16); N then stands over its last
    // character.
    putLE16(p + 0, 8);
    putLE16(p + 2, 16);
    std::memcpy(p + 4, kMagic, 16);
    // Field offsets: N 19, T 29, bits per word 39, rate 41 (8 bytes), full scale 49 (4 bytes,
    // ending at byte 52).
    putLE32(p + 19, static_cast<uint32_t>(h.N));
    putLE32(p + 29, static_cast<uint32_t>(h.T));
    putLE16(p + 39, static_cast<uint16_t>(h.bitsPerWord));
    std::memcpy(p + 41, &h.sampleRate, 8);
    putLEf(p + 49, h.fullScale);
    return b;
}

bool ParseOwnFileHeader(const unsigned char* b, int64_t fileLength, OwnFileHeader& h) {
    // Reset first, so a false return carries no fields from an earlier header.
    h = OwnFileHeader{};
    if (fileLength < kOwnHeaderBytes) return false;
    h.N = static_cast<int32_t>(getLE32(b + 19));
    h.T = static_cast<int32_t>(getLE32(b + 29));
    h.bitsPerWord = static_cast<int16_t>(getLE16(b + 39));
    std::memcpy(&h.sampleRate, b + 41, 8);
    h.fullScale = getLEf(b + 49);
    if (h.N < 1 || h.N > kMaxSamples || h.T < 1) return false;
    if (!PossibleSampleRate(h.sampleRate)) return false;
    if (h.fullScale != 0.0f && !PossibleFullScale(h.fullScale)) return false;
    h.fullScale = UsableFullScale(h.fullScale);
    const int64_t traceBytes = 4 * static_cast<int64_t>(h.N);
    const int64_t data = fileLength - kOwnHeaderBytes;
    if (data < 4) return false;
    // Rounds up, so a partial last trace counts: N 100 (400 bytes a trace) and 1000 data bytes
    // give 3 traces, and a header T of 5 then reads as 3 with tracesCounted 5.
    const int64_t present = (data + traceBytes - 1) / traceBytes;
    h.tracesCounted = h.T;
    h.T = static_cast<int32_t>(std::min<int64_t>(h.T, present));
    return true;
}

bool WriteDataFile(const std::string& path) {
    const auto& ds = cs().ds;
    OwnFileHeader h;
    h.N = ds.Sp_Samples;
    h.T = ds.NoTraces;
    h.bitsPerWord = ds.BitsPerWord;
    h.sampleRate = WorkFileRate();
    h.fullScale = ds.FullScale;

    WorkFileWriter out;
    if (!OpenWriterFiles(out, path, h.N, h.T)) return false;
    bool ok = out.writeBytes(OwnFileHeaderBytes(h).data(), kOwnHeaderBytes);
    {
        ExportProgress progress(h.T, "Export file");
        platform::DoEvents();
        std::vector<float> trace(static_cast<size_t>(h.N));
        for (int32_t t = 0; t < h.T && ok; ++t) {
            // A short read from the work file or a failed write stops the loop, and FinishWriter
            // gets the result.
            ok = workFile().readTrace(t, trace.data(), h.N) == h.N && out.writeFloats(trace.data(), trace.size());
            progress.setValue(t);
        }
    }
    return FinishWriter(out, ok);
}

LoadResult ReadOwnFile(Reading& r) {
    auto& ds = r.ds;
    SourceFile src;
    // A file that cannot be opened fails quietly, while a short or damaged header gets the
    // reported failure.
    if (!src.open(ds.SourcePath)) return r.failQuiet();
    unsigned char head[kOwnHeaderBytes] = {};
    OwnFileHeader h;
    if (src.size() < kOwnHeaderBytes || !src.readAt(0, head, sizeof head) ||
        !ParseOwnFileHeader(head, src.size(), h))
        return r.fail();

    const int64_t traceBytes = 4 * static_cast<int64_t>(h.N);
    WorkFileWriter& out = r.workFile(WorkChannel::Mono);
    bool ok = out.ok(), readOk = true;
    {
        ImportProgress progress(r.stopRequest(), h.T, "Read tmq file");
        platform::DoEvents();
        std::vector<float> trace(static_cast<size_t>(h.N));
        for (int32_t t = 0; t < h.T && ok && readOk; ++t) {
            const int64_t at = kOwnHeaderBytes + traceBytes * t;
            // The bytes of trace t that lie inside the file, clamped to 0..traceBytes.
            const int64_t avail = std::clamp<int64_t>(src.size() - at, 0, traceBytes);
            std::fill(trace.begin(), trace.end(), 0.0f);   // a partial last trace ends in zeros
            readOk = src.readAt(at, trace.data(), static_cast<size_t>(avail));
            ok = readOk && out.writeFloats(trace.data(), trace.size());
            platform::progressWindow().setValue(t);
        }
    }
    // The work file takes the new traces only when all of them are written.
    if (!ok) out.discard();
    else ok = out.close();
    // A failed source read fails quietly; otherwise a failed write or close gives WriteFailed.
    if (!ok) return readOk ? r.failWrite() : r.failQuiet();

    // ds changes only after every trace is in the work file.
    ds.Sp_Samples = h.N;
    ds.NoTraces = h.T;
    ds.BitsPerWord = h.bitsPerWord;
    ds.SampleRate = h.sampleRate;
    ds.FullScale = h.fullScale;
    ds.FileSamples = h.N;
    ds.FileTraces = h.T;
    ds.DataFileLen = LengthField(src.size());
    ds.TempFileLen = LengthField(out.bytesWritten());
    ds.FFTSize = h.N;
    // A file that ends before the last sample its header counts gives the traces it holds.
    const int64_t lastFromFile =
        std::clamp<int64_t>((src.size() - kOwnHeaderBytes - traceBytes * (int64_t{h.T} - 1)) / 4, 0, h.N);
    // With N 100, T 3 and 1000 data bytes, lastFromFile is (1000 - 800) / 4 = 50, so the file is
    // reported short.
    if (h.T < h.tracesCounted || lastFromFile < h.N)
        ds.ShortFile = ShorterThanHeader("its header counts " + CountOf(h.tracesCounted, "trace") + " of " +
                                             CountOf(h.N, "sample"),
                                         TracesHeld(h.T, lastFromFile < h.N)) +
                       " " + TracesRead(h.T, h.N, lastFromFile);
    return LoadResult::Loaded;
}

} // namespace tq::import
