#include "import/ReadSEG2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/FileIO.h"
#include "import/ReaderToolkit.h"
#include "import/SeismicTraces.h"

namespace tq::import {

namespace {

constexpr int64_t kTraceCount = 6;        // file descriptor: number of traces
constexpr int64_t kPointers = 32;         // file descriptor: trace pointer table
constexpr int64_t kTrBlockSize = 2;       // trace descriptor: size of the descriptor block
constexpr int64_t kTrSamples = 8;         // trace descriptor: samples in the trace
constexpr int64_t kTrFormat = 12;         // trace descriptor: data format code
constexpr int64_t kMaxValueText = 64;     // longest interval value text looked at

// The data format codes of SEG-2 samples, as the refusal of one not read names them.
constexpr SampleFormat kSeg2Formats[] = {
    {1, "2-byte integers"}, {2, "4-byte integers"}, {3, "20-bit packed floating point"},
    {4, "4-byte IEEE floating point"}, {5, "8-byte IEEE floating point"},
};

// The width in bytes of the samples of a data format code that the reader reads; 0 for another code.
int seg2SampleBytes(int code) {
    switch (code) {
    case 1: return 2;
    case 2: case 4: return 4;
    case 5: return 8;
    }
    return 0;
}
bool seg2Reads(int code) { return seg2SampleBytes(code) != 0; }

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

bool HasSeg2Signature(const std::string& path) {
    SourceFile f;
    unsigned char id[2];
    if (!f.open(path) || !f.readAt(0, id, 2)) return false;
    return (id[0] == 0x55 && id[1] == 0x3A) || (id[0] == 0x3A && id[1] == 0x55);
}

Seg2Parse ParseSeg2Header(SourceFile& f, bool era, Seg2Header& out, std::string* why) {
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
    h.tracesCounted = static_cast<int32_t>(declared);
    const std::string counts = "its header counts " + CountOf(declared, "trace");
    auto cut = [&](const std::string& holds) {
        if (why) *why = ShorterThanHeader(counts, holds);
        return Seg2Parse::Corrupted;
    };
    const int64_t entries = std::min(declared, std::max<int64_t>(0, (L - kPointers) / 4));
    if (entries < 1) return declared < 1 ? Seg2Parse::Corrupted : cut("the file ends before their pointers");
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

    h.bytesPerSample = seg2SampleBytes(h.formatCode);
    if (h.bytesPerSample == 0) {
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
    if (h.dataStart.empty()) return cut(TracesHeld(0, false));
    // The file must be able to hold the traces counted: all but the last one whole and apart.
    // Pointers that make traces share their samples would let a small file fill a work file
    // many times its size.
    if ((static_cast<int64_t>(h.dataStart.size()) - 1) * int64_t{samples} * h.bytesPerSample >= L)
        return Seg2Parse::Corrupted;
    out = std::move(h);
    return Seg2Parse::Ok;
}

LoadResult ReadSEG2(Reading& r) {
    auto& ds = r.ds;
    SourceFile src;
    Seg2Header h;
    if (!src.open(ds.SourcePath)) return r.fail();
    std::string why;
    const Seg2Parse parsed = ParseSeg2Header(src, ds.IsEraSeg2 != 0, h, &why);
    if (parsed == Seg2Parse::Unsupported) return RefuseSampleFormat(r, "SEG-2", h.formatCode, kSeg2Formats, seg2Reads);
    if (parsed != Seg2Parse::Ok) return why.empty() ? r.fail() : r.fail(why);
    // A file that ends before the last sample its descriptors count gives the traces it holds,
    // and says so.
    const auto T = static_cast<int64_t>(h.dataStart.size());
    // Traces lie where their pointers say: the one the end of the file cuts need not be the last.
    int64_t lastFromFile = h.samples;
    for (int64_t start : h.dataStart)
        lastFromFile = std::min(lastFromFile, std::max<int64_t>(0, (src.size() - start) / h.bytesPerSample));
    if (T < h.tracesCounted || lastFromFile < h.samples)
        ds.ShortFile = ShorterThanHeader("its header counts " + CountOf(h.tracesCounted, "trace") + " of " +
                                             CountOf(h.samples, "sample"),
                                         TracesHeld(T, lastFromFile < h.samples)) +
                       " " + TracesRead(T, h.samples, lastFromFile);

    TracePlan plan;
    plan.T = static_cast<int32_t>(h.dataStart.size());
    plan.S = h.samples;
    // The power-of-two fit; a trace that none fits (longer than the longest FFT length, or one
    // sample under truncation) is refused with a message that says so.
    const TraceFit fit = FitTraceLength(h.samples, ds.PadZero != 0);
    if (!fit.ok()) return r.refuse(fit.refusal);
    plan.N = fit.N;
    plan.w = h.bytesPerSample;
    plan.start = [&h](int32_t k) { return h.dataStart[static_cast<size_t>(k)]; };
    plan.decode = [&h](const unsigned char* raw, float* out, size_t n) {
        for (size_t k = 0; k < n; ++k)
            out[k] = decodeSample(raw + k * static_cast<size_t>(h.bytesPerSample), h.formatCode, h.littleEndian);
    };
    return ImportSeismicTraces(src, plan, h.sampleRate, r);
}

} // namespace tq::import
