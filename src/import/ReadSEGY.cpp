#include "import/ReadSEGY.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/FileIO.h"
#include "import/ReaderToolkit.h"
#include "import/SeismicTraces.h"

namespace tq::import {

namespace {

// Binary header and first trace header fields (0-based byte offsets).
constexpr int64_t kInterval = 3216;         // sample interval
constexpr int64_t kIntervalOrig = 3218;     // interval of the original recording
constexpr int64_t kSamples = 3220;          // samples per trace
constexpr int64_t kFormat = 3224;           // data format code
constexpr int64_t kTrSamples = 3714;        // first trace header: samples in this trace
constexpr int64_t kTrInterval = 3716;       // first trace header: sample interval

// The largest data format code SEG-Y defines.
constexpr uint32_t kLastSegyFormatCode = 16;

// The data format codes of SEG-Y samples, as the refusal of one not read names them.
constexpr SampleFormat kSegyFormats[] = {
    {1, "4-byte IBM floating point"}, {2, "4-byte integers"}, {3, "2-byte integers"},
    {4, "4-byte fixed point with gain"}, {5, "4-byte IEEE floating point"}, {6, "8-byte IEEE floating point"},
    {7, "3-byte integers"}, {8, "1-byte integers"}, {9, "8-byte integers"}, {10, "4-byte unsigned integers"},
    {11, "2-byte unsigned integers"}, {12, "8-byte unsigned integers"}, {15, "3-byte unsigned integers"},
    {16, "1-byte unsigned integers"},
};

// The samples of a data format code that the seismic variant reads, and their width in bytes.
struct SegySamples {
    SegySample kind;
    int bytes;
};
std::optional<SegySamples> segySamples(uint32_t code) {
    switch (code) {
    case 1: return SegySamples{SegySample::Ibm, 4};
    case 3: return SegySamples{SegySample::Int16, 2};
    case 5: return SegySamples{SegySample::Ieee, 4};
    }
    return std::nullopt;
}
bool segyReads(int code) { return segySamples(static_cast<uint32_t>(code)).has_value(); }

// An unsigned 16-bit header field; false when the file does not hold it.
bool field16(SourceFile& f, int64_t at, bool littleEndian, uint32_t& v) {
    unsigned char b[2];
    if (!f.readAt(at, b, 2)) return false;
    v = littleEndian ? getLE16(b) : getBE16(b);
    return true;
}

template <bool LE>
uint32_t word32(const unsigned char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return LE ? w : __builtin_bswap32(w);
}

template <bool LE>
void decodeInt16(const unsigned char* raw, float* out, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        uint16_t w;
        std::memcpy(&w, raw + 2 * k, 2);
        out[k] = static_cast<float>(static_cast<int16_t>(LE ? w : __builtin_bswap16(w)));
    }
}

template <bool LE>
void decodeIeee(const unsigned char* raw, float* out, size_t n) {
    for (size_t k = 0; k < n; ++k) out[k] = std::bit_cast<float>(word32<LE>(raw + 4 * k));
}

// One IBM word as float bits, the fast way: the fraction converted as an integer is exact and
// already normalised by the conversion; its exponent field then moves by the IBM exponent.
// That holds wherever the result is a normal float; `outside` is set (without a branch) for a
// word whose result is not, and a zero fraction gives a zero of the word's sign.
inline uint32_t ibmBitsWhereNormal(uint32_t w, uint32_t& outside) {
    const uint32_t m = w & 0x00FFFFFFu;
    const uint32_t e4 = (w >> 22) & 0x1FCu;                            // 4 * the IBM exponent
    const uint32_t fb = std::bit_cast<uint32_t>(static_cast<float>(static_cast<int32_t>(m)));
    const uint32_t biased = (fb >> 23) + e4 - 280u;                     // the result's exponent field
    const uint32_t nonzero = 0u - static_cast<uint32_t>(m != 0);
    outside |= nonzero & (0u - static_cast<uint32_t>(biased - 1u >= 254u));
    return ((fb + (e4 << 23) - (280u << 23)) & nonzero) | (w & 0x80000000u);
}

// The IBM words of a trace. The loops have no branch, so the compiler runs them on vectors; a
// trace with any sample beyond the float range or below its normal range is converted again
// word by word, which rounds those exactly.
template <bool LE>
void decodeIbm(const unsigned char* raw, float* out, size_t n) {
    uint32_t outside = 0;
    if constexpr (LE) {
        for (size_t k = 0; k < n; ++k) out[k] = std::bit_cast<float>(ibmBitsWhereNormal(word32<true>(raw + 4 * k), outside));
    } else {
        // The byte swap in a loop of its own: within the conversion it keeps the loop scalar.
        thread_local std::vector<uint32_t> words;
        if (words.size() < n) words.resize(n);
        uint32_t* w = words.data();
        for (size_t k = 0; k < n; ++k) w[k] = word32<false>(raw + 4 * k);
        for (size_t k = 0; k < n; ++k) out[k] = std::bit_cast<float>(ibmBitsWhereNormal(w[k], outside));
    }
    if (outside)
        for (size_t k = 0; k < n; ++k) out[k] = IbmToFloat(word32<LE>(raw + 4 * k));
}

using Decoder = void (*)(const unsigned char*, float*, size_t);

Decoder decoderFor(SegySample kind, bool le) {
    switch (kind) {
    case SegySample::Int16: return le ? decodeInt16<true> : decodeInt16<false>;
    case SegySample::Ieee: return le ? decodeIeee<true> : decodeIeee<false>;
    case SegySample::Ibm: return le ? decodeIbm<true> : decodeIbm<false>;
    }
    return decodeInt16<true>;
}

LoadResult readSegy(Reading& r, SegyVariant variant) {
    auto& ds = r.ds;
    SourceFile src;
    SegyHeader h;
    if (!src.open(ds.SourcePath)) return r.fail();
    const SegyParse parsed = ParseSegyHeader(src, variant, h);
    if (parsed == SegyParse::Unsupported) return RefuseSampleFormat(r, "SEG-Y", h.formatCode, kSegyFormats, segyReads);
    if (parsed != SegyParse::Ok) return r.fail();

    TracePlan plan;
    plan.T = h.traces;
    plan.S = h.samples;
    // The power-of-two fit; when none fits the traces keep their S samples.
    plan.N = Pow2Fit(h.samples, ds.PadZero != 0).value_or(h.samples);
    plan.w = h.bytesPerSample;
    const int64_t stride = kSegyTraceHeader + int64_t{h.bytesPerSample} * h.samples;
    plan.start = [stride](int32_t k) { return kSegyFirstTrace + kSegyTraceHeader + k * stride; };
    plan.decode = decoderFor(h.sample, h.littleEndian);
    return ImportSeismicTraces(src, plan, h.sampleRate, r);
}

} // namespace

float IbmToFloat(uint32_t ibm) { return std::bit_cast<float>(IbmToFloatBits(ibm)); }

void IbmTraceToFloats(const unsigned char* raw, float* out, size_t n, bool littleEndian) {
    if (littleEndian) decodeIbm<true>(raw, out, n);
    else decodeIbm<false>(raw, out, n);
}

SegyParse ParseSegyHeader(SourceFile& f, SegyVariant variant, SegyHeader& out) {
    SegyHeader h;
    uint32_t code = 0;
    // The format code read low byte first tells the byte order: a code that SEG-Y defines (up to
    // 16) is a little-endian file's; read so, the code of a big-endian file is 256 or more.
    if (!field16(f, kFormat, true, code) || code >= 32768) return SegyParse::Corrupted;
    h.littleEndian = code <= kLastSegyFormatCode;
    uint32_t samples = 0, interval = 0;

    if (variant == SegyVariant::Seismic) {
        if (!h.littleEndian && (!field16(f, kFormat, false, code) || code >= 32768))
            return SegyParse::Corrupted;
        if (!field16(f, kSamples, h.littleEndian, samples)) return SegyParse::Corrupted;
        if (!field16(f, kInterval, h.littleEndian, interval)) return SegyParse::Corrupted;
        if (interval == 0) {
            const int64_t alt = h.littleEndian ? kIntervalOrig : kTrInterval;
            if (!field16(f, alt, h.littleEndian, interval)) return SegyParse::Corrupted;
        }
        if (interval == 0 || samples == 0) return SegyParse::Corrupted;
        h.interval = interval;
        h.sampleRate = 1.0 / (h.interval * 1e-6);
        const auto samplesRead = segySamples(code);
        if (!samplesRead) {
            h.formatCode = static_cast<int>(code);
            out = h;
            return SegyParse::Unsupported;
        }
        h.sample = samplesRead->kind;
        h.bytesPerSample = samplesRead->bytes;
    } else {
        if (!field16(f, kTrSamples, h.littleEndian, samples) ||
            !field16(f, kTrInterval, h.littleEndian, interval))
            return SegyParse::Corrupted;
        if (interval == 0 || samples == 0) return SegyParse::Corrupted;
        h.interval = interval;
        h.sampleRate = 1.0 / (h.interval * 1e-12);
        h.sample = SegySample::Int16;
        h.bytesPerSample = 2;
    }
    h.formatCode = static_cast<int>(code);
    h.samples = static_cast<int32_t>(samples);

    // Traces counted from the file's length, a final partial trace when at least half of it
    // is there; every counted trace begins inside the file.
    const double stride = static_cast<double>(kSegyTraceHeader + int64_t{h.bytesPerSample} * samples);
    auto traces = ToInt32(static_cast<double>(f.size() - kSegyFirstTrace) / stride);
    if (!traces || *traces < 1) return SegyParse::Corrupted;
    h.traces = *traces;
    out = h;
    return SegyParse::Ok;
}

LoadResult ReadSEGY(Reading& r) { return readSegy(r, SegyVariant::Seismic); }
LoadResult ReadRadsys(Reading& r) { return readSegy(r, SegyVariant::Radsys); }

} // namespace tq::import
