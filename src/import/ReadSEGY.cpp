#include "import/ReadSEGY.h"

#include <cfloat>
#include <cmath>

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

// An unsigned 16-bit header field; false when the file does not hold it.
bool field16(SourceFile& f, int64_t at, bool littleEndian, uint32_t& v) {
    unsigned char b[2];
    if (!f.readAt(at, b, 2)) return false;
    v = littleEndian ? getLE16(b) : getBE16(b);
    return true;
}

float decodeSample(const unsigned char* p, SegySample kind, bool le) {
    switch (kind) {
    case SegySample::Int16:
        return static_cast<float>(static_cast<int16_t>(le ? getLE16(p) : getBE16(p)));
    case SegySample::Ieee:
        return le ? getLEf(p) : getBEf(p);
    case SegySample::Ibm:
        return IbmToFloat(le ? getLE32(p) : getBE32(p));
    }
    return 0.0f;
}

void readSegy(SegyVariant variant) {
    auto& ds = cs().ds;
    const DataSet before = ds;
    SourceFile src;
    SegyHeader h;
    if (!src.open(ds.SourcePath)) return SeismicRefuse(false);
    const SegyParse parsed = ParseSegyHeader(src, variant, h);
    if (parsed != SegyParse::Ok) return SeismicRefuse(parsed == SegyParse::Unsupported);

    TracePlan plan;
    plan.T = h.traces;
    plan.S = h.samples;
    // The power-of-two fit; when none fits the traces keep their S samples.
    plan.N = Pow2Fit(h.samples, ds.PadZero != 0).value_or(h.samples);
    plan.w = h.bytesPerSample;
    const int64_t stride = kSegyTraceHeader + int64_t{h.bytesPerSample} * h.samples;
    plan.start = [stride](int32_t k) { return kSegyFirstTrace + kSegyTraceHeader + k * stride; };
    plan.decode = [&h](const unsigned char* raw, float* out, size_t n) {
        for (size_t k = 0; k < n; ++k)
            out[k] = decodeSample(raw + k * static_cast<size_t>(h.bytesPerSample), h.sample, h.littleEndian);
    };
    ImportSeismicTraces(src, plan, h.sampleRate, before);
}

} // namespace

float IbmToFloat(uint32_t ibm) {
    const uint32_t fraction = ibm & 0x00FFFFFFu;
    const bool negative = (ibm & 0x80000000u) != 0;
    if (fraction == 0) return negative ? -0.0f : 0.0f;
    const int exponent = static_cast<int>((ibm >> 24) & 0x7F) - 64;
    double v = std::ldexp(static_cast<double>(fraction), 4 * exponent - 24);
    if (v > FLT_MAX) v = FLT_MAX;
    const float f = static_cast<float>(v);
    return negative ? -f : f;
}

SegyParse ParseSegyHeader(SourceFile& f, SegyVariant variant, SegyHeader& out) {
    SegyHeader h;
    uint32_t code = 0;
    // The format code read low byte first tells the byte order: 8 or less is little-endian.
    if (!field16(f, kFormat, true, code) || code >= 32768) return SegyParse::Corrupted;
    h.littleEndian = code <= 8;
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
        switch (code) {
        case 1: h.sample = SegySample::Ibm; h.bytesPerSample = 4; break;
        case 3: h.sample = SegySample::Int16; h.bytesPerSample = 2; break;
        case 5: h.sample = SegySample::Ieee; h.bytesPerSample = 4; break;
        default:
            h.formatCode = static_cast<int>(code);
            out = h;
            return SegyParse::Unsupported;
        }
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

void ReadSEGY() { readSegy(SegyVariant::Seismic); }
void ReadRadsys() { readSegy(SegyVariant::Radsys); }

} // namespace tq::import
