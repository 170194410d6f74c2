/*
 * Reads a radar file of 16-bit traces. ParseZondHeader scans the first megabyte for a signature,
 * then the samples per trace, a time window written as a decimal mantissa with an exponent, and a
 * marker after which the traces begin. Each search starts from where the previous item lies.
 * ReadZond fits the trace length and counts traces from the file length and a fixed stride. It
 * then passes the layout to ImportInt16Traces and sets full scale only when that import loads.
 */
#include "import/ReadZond.h"

#include <cmath>
#include <string>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/FileIO.h"
#include "import/RadarTraces.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

namespace {

// The signature is looked for from this offset on.
constexpr int64_t kFirstSignatureOffset = 99;
// The header block lies near the start of the file; the searches look at most this far.
constexpr int64_t kHeaderSearchBytes = 1 << 20;

// Returns false where the bytes would run past the end of b, so callers may probe near the end.
bool bytesAt(std::string_view b, int64_t p, std::initializer_list<unsigned char> want) {
    if (p < 0 || p + static_cast<int64_t>(want.size()) > static_cast<int64_t>(b.size())) return false;
    for (unsigned char w : want)
        if (static_cast<unsigned char>(b[p++]) != w) return false;
    return true;
}

} // namespace

bool ParseZondHeader(std::string_view b, ZondHeader& h) {
    // h is reset first, so a false result leaves it at its defaults.
    h = ZondHeader{};
    const int64_t L = static_cast<int64_t>(b.size());
    int64_t s = -1;
    for (int64_t p = kFirstSignatureOffset; p <= L - 11; ++p)
        if (bytesAt(b, p, {0x20, 0x48, 0x15, 0x04})) { s = p; break; }
    if (s < 0 || s + 15 > L) return false;
    // S is a signed little-endian 16-bit value 13 bytes after the signature. A value of 0 or below
    // is rejected at the end.
    const int32_t S = static_cast<int16_t>(getLE16(reinterpret_cast<const unsigned char*>(b.data() + s + 13)));

    int64_t q = -1;
    int periods = 0;
    // The third period counted from 35 bytes after the signature belongs to the time window's
    // mantissa.
    for (int64_t p = s + 35; p <= L - 11; ++p)
        if (b[p] == '.' && ++periods == 3) { q = p; break; }
    if (q < 0) return false;
    // The mantissa is read from the 7 bytes starting two before that period.
    const double mantissa = FieldNumber(Slice(b, q - 2, 7));

    int64_t e = -1;
    for (int64_t p = q - 2; p <= q + 18 && p < L; ++p)
        if (b[p] == 'E') { e = p; break; }
    if (e < 0) return false;
    // The exponent is the three bytes after the 'E' and must parse strictly, or the header fails.
    auto exponent = StrictNumber(Slice(b, e + 1, 3));
    if (!exponent) return false;
    const float W = static_cast<float>(mantissa * std::pow(10.0, *exponent));

    int64_t m = -1;
    for (int64_t p = e; p <= L - 11; ++p) {
        // The data marker is 0x52, one of four second bytes, then two zero bytes. The search for
        // it starts at the 'E'.
        if (bytesAt(b, p, {0x52, 0x00, 0x00, 0x00}) || bytesAt(b, p, {0x52, 0x37, 0x00, 0x00}) ||
            bytesAt(b, p, {0x52, 0x38, 0x00, 0x00}) || bytesAt(b, p, {0x52, 0x39, 0x00, 0x00})) {
            m = p;
            break;
        }
    }
    if (m < 0) return false;
    if (S <= 0 || !(W > 0.0f) || !std::isfinite(W)) return false;
    h.samples = S;
    h.timeWindow = W;
    h.dataStart = m + 4;
    return true;
}

LoadResult ReadZond(Reading& r) {
    auto& ds = r.ds;
    ds.DataBits = 16;

    SourceFile src;
    if (!src.open(ds.SourcePath)) return RadarFail(r);
    ds.DataFileLen = LengthField(src.size());
    // The search covers the first megabyte, or the whole file if it is smaller.
    std::string head(static_cast<size_t>(std::min<int64_t>(src.size(), kHeaderSearchBytes)), '\0');
    if (!head.empty() && !src.readAt(0, head.data(), head.size())) return RadarFail(r);
    ZondHeader h;
    if (!ParseZondHeader(head, h)) return RadarFail(r);
    const TraceFit N = FitTraceLength(h.samples, ds.PadZero != 0);
    if (!N.ok()) return r.refuse(N.refusal);

    Int16Traces layout{.first = h.dataStart,
                       .stride = 2 * static_cast<int64_t>(h.samples) + 4, .S = h.samples, .N = N.N};
    // Traces are the bytes after the marker over the stride, rounded half to even. For example,
    // 10280 bytes at stride 1028 give 10, and a partial trace of more than half a stride adds one.
    auto T = ToInt32(RoundHalfEven(static_cast<double>(src.size() - h.dataStart) / static_cast<double>(layout.stride)));
    if (!T || *T <= 0) return RadarFail(r);
    layout.T = *T;

    ds.TotalTimeWindow = h.timeWindow;
    // The rate is S samples over the time window.
    ds.SampleRate = h.samples / static_cast<double>(h.timeWindow);
    const LoadResult got = ImportInt16Traces(src, layout, r);
    if (got == LoadResult::Loaded) ds.FullScale = 32767.0f;
    return got;
}

} // namespace tq::import
