/*
 * Imports a MALA profile by reading the .rad text beside the data file for samples per trace and
 * time window, checking both, fitting the trace length, and counting traces from the data file's
 * size. It then hands the 16-bit traces to ImportInt16Traces. No description field beyond DataBits
 * is set until every check has passed.
 */
#include "import/ReadRD3.h"

#include <cmath>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/FileIO.h"
#include "import/RadarTraces.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

bool ParseRadHeader(std::string_view text, RadHeader& h) {
    h = RadHeader{};
    auto s = ToInt32(FieldNumber(Slice(text, 8, 5)));
    if (!s) return false;
    h.samples = *s;
    const int64_t L = static_cast<int64_t>(text.size());
    // Finds the TIMEWINDOW key by its T and two Ws at offsets 0, 4 and 9, and takes the value from
    // 11 characters on, after the colon. Without a match timeWindow stays 0, which ReadRD3
    // rejects.
    for (int64_t p = 0; p + 11 <= L; ++p) {
        if (text[p] == 'T' && text[p + 4] == 'W' && text[p + 9] == 'W') {
            h.timeWindow = FieldNumber(Slice(text, p + 11, 10));
            break;
        }
    }
    return true;
}

LoadResult ReadRD3(Reading& r) {
    auto& ds = r.ds;
    ds.DataBits = 16;

    const std::string header = CompanionPath(ds.SourcePath, "rad");
    if (auto why = HeaderUnreadable(header)) return r.refuse(*why, platform::MsgIcon::Critical);
    std::string text;
    readSmallFile(header, text);
    RadHeader h;
    if (!ParseRadHeader(text, h) || h.samples <= 0 || !(h.timeWindow > 0.0)) return RadarFail(r);
    // The window is a single-precision field and the rate must be a number: a window beyond
    // single precision, or so small that the rate overflows, is a damaged header.
    const auto W = ToSingle(h.timeWindow);
    const double rate = h.samples / (h.timeWindow * 1e-9);
    if (!W || !std::isfinite(rate)) return RadarFail(r);
    const TraceFit N = FitTraceLength(h.samples, ds.PadZero != 0);
    if (!N.ok()) return r.refuse(N.refusal);

    SourceFile src;
    if (!src.open(ds.SourcePath)) return RadarFail(r);
    Int16Traces layout{.first = 0,
                       .stride = 2 * static_cast<int64_t>(h.samples), .S = h.samples, .N = N.N};
    // The trace count is the file size over the stride: a 4,000-byte file with S = 200 has stride
    // 400 and 10 traces.
    auto T = ToInt32(RoundHalfEven(static_cast<double>(src.size()) / static_cast<double>(layout.stride)));
    if (!T || *T <= 0) return RadarFail(r);
    layout.T = *T;

    ds.TotalTimeWindow = *W;
    ds.SampleRate = rate;
    ds.FullScale = 32767.0f;
    ds.DataFileLen = LengthField(src.size());
    return ImportInt16Traces(src, layout, r);
}

} // namespace tq::import
