#include "import/ReadDT1.h"

#include <algorithm>
#include <cctype>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/FileIO.h"
#include "import/RadarTraces.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

namespace {

constexpr int64_t kMaxHeaderBytes = 32777;
constexpr int64_t kTraceHeaderBytes = 128;

struct Key {
    const char* letters;   // the key; blanks are positions that are not compared
    int64_t valueColumn;   // characters from the key's first letter to its value
    int64_t length;
};

// Position of the first match at or after `from`, or -1.
int64_t findKey(std::string_view text, int64_t from, const Key& key) {
    const int64_t L = static_cast<int64_t>(text.size());
    for (int64_t p = std::max<int64_t>(from, 0); p + key.length <= L; ++p) {
        bool match = true;
        for (int64_t i = 0; i < key.length && match; ++i) {
            char want = key.letters[i];
            if (want != ' ' && std::toupper(static_cast<unsigned char>(text[p + i])) != want) match = false;
        }
        if (match) return p;
    }
    return -1;
}

// The value of the key found at p: the number after "=" on the key's line, else the six
// characters at the key's value column. `valueAt` receives where the value begins.
double keyValue(std::string_view text, int64_t p, const Key& key, int64_t& valueAt) {
    size_t lineEnd = text.find_first_of("\r\n", static_cast<size_t>(p));
    std::string_view line = text.substr(static_cast<size_t>(p), lineEnd == std::string_view::npos
                                                                    ? std::string_view::npos
                                                                    : lineEnd - static_cast<size_t>(p));
    size_t eq = line.find('=', static_cast<size_t>(key.length));
    if (eq != std::string_view::npos) {
        valueAt = p + static_cast<int64_t>(eq) + 1;
        return Val(line.substr(eq + 1));
    }
    valueAt = p + key.valueColumn;
    return FieldNumber(Slice(text, valueAt, 6));
}

} // namespace

bool ParseHdHeader(std::string_view text, HdHeader& h) {
    h = HdHeader{};
    if (static_cast<int64_t>(text.size()) > kMaxHeaderBytes) return false;
    static const Key traces{"NUM E     TRAC S", 21, 16};
    static const Key points{"PTS/TRC", 10, 7};
    static const Key window{"TIME WIND", 14, 9};
    int64_t at = 0;
    int64_t p = findKey(text, at, traces);
    if (p < 0) return false;
    auto t = ToInt32(keyValue(text, p, traces, at));
    if (!t) return false;
    if ((p = findKey(text, at, points)) < 0) return false;
    auto s = ToInt32(keyValue(text, p, points, at));
    if (!s) return false;
    if ((p = findKey(text, at, window)) < 0) return false;
    h.timeWindow = keyValue(text, p, window, at);
    h.traces = *t;
    h.samples = *s;
    return true;
}

LoadResult ReadDT1(Reading& r) {
    auto& ds = r.ds;
    ds.DataBits = 16;

    SourceFile src;
    if (!src.open(ds.SourcePath)) return RadarFail(r);
    ds.DataFileLen = LengthField(src.size());

    const std::string header = CompanionPath(ds.SourcePath, "HD");
    if (auto why = HeaderUnreadable(header)) return r.refuse(*why, platform::MsgIcon::Critical);
    std::string text;
    readSmallFile(header, text, 1 << 20);
    HdHeader h;
    if (!ParseHdHeader(text, h) || h.samples <= 0 || h.traces <= 0) return RadarFail(r);
    // The time window is held in single precision, and so is the sample interval the rate
    // comes from; a window beyond single precision is a damaged header.
    const auto window = ToSingle(h.timeWindow);
    if (!window) return RadarFail(r);
    const float W = *window;
    const float interval = static_cast<float>(static_cast<double>(W) * 1e-9 / h.samples);
    if (!(interval > 0.0f)) return RadarFail(r);
    const TraceFit N = FitTraceLength(h.samples, ds.PadZero != 0);
    if (!N.ok()) return r.refuse(N.refusal);

    Int16Traces layout{.first = kTraceHeaderBytes,
                       .stride = 2 * static_cast<int64_t>(h.samples) + kTraceHeaderBytes, .S = h.samples, .N = N.N};
    // The count comes from the header; traces the data file does not hold are not made up. A
    // data file that ends before the header's last sample is named as such, with what it holds.
    const int64_t len = src.size();
    layout.T = std::min(h.traces, TracesPresent(layout, len));
    const std::string counts = "its header counts " + CountOf(h.traces, "trace") + " of " +
                               CountOf(h.samples, "sample");
    if (layout.T <= 0) return r.fail(ShorterThanHeader(counts, TracesHeld(0, false)));
    const int64_t lastStart = layout.first + (int64_t{layout.T} - 1) * layout.stride;
    const int64_t lastFromFile = std::clamp<int64_t>((len - lastStart) / 2, 0, h.samples);
    if (layout.T < h.traces || lastFromFile < h.samples)
        ds.ShortFile = ShorterThanHeader(counts, TracesHeld(layout.T, lastFromFile < h.samples)) + " " +
                       TracesRead(layout.T, h.samples, lastFromFile);

    ds.TotalTimeWindow = W;
    ds.SampleRate = 1.0 / static_cast<double>(interval);
    FullScaleTracker extremes;
    const LoadResult got = ImportInt16Traces(src, layout, r, &extremes);
    // The full-scale rule over the samples, never beyond the 16-bit full scale that every other
    // 16-bit radar kind has: data reaching -32768 would give 32768 and scales of ±32768.
    if (got == LoadResult::Loaded) ds.FullScale = std::min(extremes.fullScale(), 32767.0f);
    return got;
}

} // namespace tq::import
