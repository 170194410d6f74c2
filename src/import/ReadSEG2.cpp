#include "import/ReadSEG2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/FileIO.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

namespace {

constexpr int64_t kTraceCount = 6;        // file descriptor: number of traces
constexpr int64_t kPointers = 32;         // file descriptor: trace pointer table
constexpr int64_t kTrBlockSize = 2;       // trace descriptor: size of the descriptor block
constexpr int64_t kTrSamples = 8;         // trace descriptor: samples in the trace
constexpr int64_t kTrFormat = 12;         // trace descriptor: data format code
constexpr int64_t kMaxValueText = 64;     // longest interval value text looked at

uint32_t get16(const unsigned char* p, bool le) { return le ? getLE16(p) : getBE16(p); }
uint32_t get32(const unsigned char* p, bool le) { return le ? getLE32(p) : getBE32(p); }

char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c); }

// Length of the keyword that begins at p (n bytes available), or 0. Two spellings: the
// standard SAMPLE_INTERVAL, and SAMPLING_INTERVAL, recognised by its letters S, A, M, L, N, E
// and L at 0, 1, 2, 4, 10, 12 and 16.
size_t keywordAt(const unsigned char* p, size_t n) {
    static const char kStandard[] = "SAMPLE_INTERVAL";
    constexpr size_t kStd = sizeof kStandard - 1;
    if (n >= kStd) {
        size_t i = 0;
        while (i < kStd && upper(p[i]) == kStandard[i]) ++i;
        if (i == kStd) return kStd;
    }
    static const struct { size_t at; char c; } kLong[] = {{0, 'S'}, {1, 'A'}, {2, 'M'}, {4, 'L'},
                                                         {10, 'N'}, {12, 'E'}, {16, 'L'}};
    if (n >= 17) {
        for (auto [at, c] : kLong)
            if (upper(p[at]) != c) return 0;
        return 17;
    }
    return 0;
}

float toFloat(double d) {
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(d);
}

float decodeSample(const unsigned char* p, int code, bool le) {
    switch (code) {
    case 1:
        return static_cast<float>(static_cast<int16_t>(get16(p, le)));
    case 2:
        return static_cast<float>(static_cast<int32_t>(get32(p, le)));
    case 4: {
        uint32_t u = get32(p, le);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    case 5: {
        uint64_t u = le ? (uint64_t{get32(p + 4, true)} << 32) | get32(p, true)
                        : (uint64_t{get32(p, false)} << 32) | get32(p + 4, false);
        double d;
        std::memcpy(&d, &u, 8);
        return toFloat(d);
    }
    }
    return 0.0f;
}

int32_t clampLen(int64_t n) {
    return static_cast<int32_t>(std::min<int64_t>(n, std::numeric_limits<int32_t>::max()));
}

} // namespace

bool FindSeg2Interval(SourceFile& f, double& interval) {
    const int64_t L = f.size();
    constexpr int64_t kStep = 1 << 20;
    constexpr int64_t kOverlap = 32;
    std::vector<unsigned char> buf;
    for (int64_t base = 0; base < L; base += kStep) {
        const int64_t end = std::min(L, base + kStep + kOverlap);
        buf.resize(static_cast<size_t>(end - base));
        if (!f.readAt(base, buf.data(), buf.size())) return false;
        const int64_t last = std::min(end, base + kStep);
        for (int64_t e = base; e < last; ++e) {
            const size_t at = static_cast<size_t>(e - base);
            const size_t len = keywordAt(buf.data() + at, buf.size() - at);
            if (len == 0) continue;
            // The value runs to the end of the keyword's string (its terminating zero byte).
            const int64_t from = e + static_cast<int64_t>(len);
            std::string text(static_cast<size_t>(std::clamp<int64_t>(L - from, 0, kMaxValueText)), '\0');
            if (!text.empty() && !f.readAt(from, text.data(), text.size())) return false;
            text.resize(std::strlen(text.c_str()));
            interval = Val(text);
            return true;
        }
    }
    return false;
}

Seg2Parse ParseSeg2Header(SourceFile& f, bool era, Seg2Header& out) {
    Seg2Header h;
    const int64_t L = f.size();
    unsigned char fd[kPointers];
    if (!f.readAt(0, fd, sizeof fd)) return Seg2Parse::Corrupted;
    if (ByteHexTest(fd[0], "55") && ByteHexTest(fd[1], "3A")) h.littleEndian = true;
    else if (ByteHexTest(fd[0], "3A") && ByteHexTest(fd[1], "55")) h.littleEndian = false;
    else return Seg2Parse::Corrupted;
    const bool le = h.littleEndian;

    // Pointer table entries that the file holds.
    const int64_t declared = get16(fd + kTraceCount, le);
    const int64_t entries = std::min(declared, std::max<int64_t>(0, (L - kPointers) / 4));
    if (entries < 1) return Seg2Parse::Corrupted;
    std::vector<unsigned char> table(static_cast<size_t>(entries) * 4);
    if (!f.readAt(kPointers, table.data(), table.size())) return Seg2Parse::Corrupted;

    const uint32_t first = get32(table.data(), le);
    unsigned char td[kTrFormat + 1];
    if (first > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) || !f.readAt(first, td, sizeof td))
        return Seg2Parse::Corrupted;
    const uint32_t samples = get32(td + kTrSamples, le);
    if (samples > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return Seg2Parse::Corrupted;
    h.formatCode = td[kTrFormat];

    if (!FindSeg2Interval(f, h.interval) || !(h.interval > 0.0) || !std::isfinite(h.interval))
        return Seg2Parse::Corrupted;
    h.sampleRate = era ? 1.0 / (h.interval * 1e-12) : 1.0 / h.interval;
    if (!std::isfinite(h.sampleRate) || samples == 0) return Seg2Parse::Corrupted;
    h.samples = static_cast<int32_t>(samples);

    switch (h.formatCode) {
    case 1: h.bytesPerSample = 2; break;
    case 2: case 4: h.bytesPerSample = 4; break;
    case 5: h.bytesPerSample = 8; break;
    default:
        out = h;
        return Seg2Parse::Unsupported;
    }
    // One trace's samples cannot be larger than the whole file.
    if (int64_t{samples} * h.bytesPerSample > L) return Seg2Parse::Corrupted;

    // Each trace is read where its pointer says, after its own descriptor block; the traces
    // counted are those whose samples begin inside the file.
    for (int64_t k = 0; k < entries; ++k) {
        const int64_t at = get32(table.data() + 4 * k, le);
        unsigned char size[2];
        if (!f.readAt(at + kTrBlockSize, size, 2)) break;
        const int64_t start = at + get16(size, le);
        if (start >= L) break;
        h.dataStart.push_back(start);
    }
    if (h.dataStart.empty()) return Seg2Parse::Corrupted;
    out = std::move(h);
    return Seg2Parse::Ok;
}

void ReadSEG2() {
    auto& ds = cs().ds;
    const DataSet before = ds;
    const std::string work = ds.TempFile;
    bool created = false;
    // A failed read leaves the description as it was and no work file behind.
    auto undo = [&] {
        ds = before;
        std::error_code ec;
        if (created) std::filesystem::remove(work, ec);
    };

    SourceFile src;
    Seg2Header h;
    if (!src.open(ds.SourcePath)) {
        undo();
        ReaderFail();
        return;
    }
    switch (ParseSeg2Header(src, ds.IsEraSeg2 != 0, h)) {
    case Seg2Parse::Ok:
        break;
    case Seg2Parse::Corrupted:
        undo();
        ReaderFail();
        return;
    case Seg2Parse::Unsupported:
        undo();
        ReaderRefuse("Data format not supported by Tolmarquesta!");
        return;
    }

    const int64_t L = src.size();
    const int32_t S = h.samples;
    const int w = h.bytesPerSample;
    const int32_t T = static_cast<int32_t>(h.dataStart.size());
    // The power-of-two fit; when none fits the trace length stays as it was.
    const int32_t N = Pow2Fit(S, ds.PadZero != 0).value_or(ds.Sp_Samples);
    if (N < 1) {
        undo();
        ReaderFail();
        return;
    }
    const size_t copied = static_cast<size_t>(std::min(S, N));

    ds.DataFileLen = clampLen(L);
    ds.DataBits = 16;
    ds.FileSamples = S;
    ds.Sp_Samples = N;
    ds.SampleRate = h.sampleRate;
    ds.NoTraces = T;
    ds.FileTraces = T;

    WorkFileWriter out;
    created = out.create(work);
    if (!created) {
        undo();
        ReaderFail();
        return;
    }
    std::vector<unsigned char> raw(copied * static_cast<size_t>(w));
    std::vector<float> trace(static_cast<size_t>(N), 0.0f);
    FullScaleTracker range;
    bool failed = false;
    int32_t written = 0;
    {
        ImportProgress progress(T);
        for (int32_t i = 0; i < T; ++i) {
            if (!progress.nextTrace(i)) break;
            const int64_t at = h.dataStart[static_cast<size_t>(i)];
            // A trace that the file holds only in part ends in zeros.
            const size_t have = static_cast<size_t>(std::min<int64_t>(raw.size(), L - at));
            if (have > 0 && !src.readAt(at, raw.data(), have)) { failed = true; break; }
            std::memset(raw.data() + have, 0, raw.size() - have);
            for (size_t k = 0; k < copied; ++k)
                trace[k] = decodeSample(raw.data() + k * w, h.formatCode, h.littleEndian);
            range.add(trace.data(), copied);
            if (!out.writeFloats(trace.data(), trace.size())) { failed = true; break; }
            ++written;
        }
    }
    // The work file ends with one zero float after the last trace.
    const float zero = 0.0f;
    if (!failed && written > 0 && !out.writeFloats(&zero, 1)) failed = true;
    if (!out.close() || failed) {
        undo();
        ReaderFail();
        return;
    }
    ds.TempFileLen = clampLen(out.bytesWritten());
    ds.FullScale = range.fullScale(true);
}

} // namespace tq::import
