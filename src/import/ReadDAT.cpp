#include "import/ReadDAT.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/FileIO.h"
#include "import/RadarTraces.h"
#include "import/ReaderToolkit.h"
#include "import/TextLines.h"
#include "platform/Ui.h"

namespace tq::import {

namespace {

// A header that is there but does not give what the list needs: the message names the line.
LoadResult headerUnusable(Reading& r, const std::string& path, int line, const std::string& text) {
    const std::string what = line == 1 ? "the number of samples, a whole number of at least 1"
                                       : "the time between samples in seconds, a number above 0 such as 0.001";
    return r.refuse("Header Not Usable!\nLine " + NumText(int64_t{line}) + " of the header (\"" + text.substr(0, 40) +
                        "\") must give " + what + ":\n" + path,
                    platform::MsgIcon::Critical);
}

} // namespace

std::string DatHeaderPath(const std::string& dataPath) { return CompanionPath(dataPath, "hdr"); }

std::optional<DatPlan> DatTracePlan(double S, int D, DownSampling mode, bool padZero, int32_t N) {
    DatPlan p;
    if (!(S < 1e15) || D < 1) return std::nullopt;   // no list of text lines is that long
    // With padding the values 0 .. S/D - 1, with truncation the first N.
    const double want = padZero ? std::floor(S / D) : N;
    if (want > static_cast<double>(N) + 1) return std::nullopt;
    p.values = static_cast<int64_t>(std::max(0.0, want));
    if (D <= 1) {
        p.lines = p.values;
        return p;
    }
    // Group starts 0, D, 2D, ... up to S - D rounded.
    const double lastStart = RoundHalfEven(S - D);
    p.groups = lastStart >= 0 ? static_cast<int64_t>(lastStart) / D + 1 : 0;
    if (p.values > p.groups) return std::nullopt;
    if (mode == DownSampling::Mean) p.lines = p.groups * D;
    else if (mode == DownSampling::Pick) p.lines = p.groups > 0 ? (p.groups - 1) * D + 1 : 0;
    else return std::nullopt;
    return p;
}

LoadResult ReadDAT(Reading& r) {
    auto& ds = r.ds;
    float largest = -10.0f, smallest = 0.0f;
    ds.DataBits = 16;

    // Header: line 1 the sample count (a number as a whole), line 2 the interval (its leading
    // number).
    const std::string header = DatHeaderPath(ds.FileName);
    if (auto why = HeaderUnreadable(header)) return r.refuse(*why, platform::MsgIcon::Critical);
    TextLineReader hdr(1 << 16);
    std::string line1, line2;
    if (!hdr.open(header)) return r.fail();
    if (!hdr.next(line1)) line1.clear();
    if (!hdr.next(line2)) line2.clear();
    auto S = StrictNumber(line1);
    if (!S || !std::isfinite(*S) || *S < 1.0) return headerUnusable(r, header, 1, line1);
    const double interval = Val(line2);
    // An interval of 0 or below (or not a number) gives no rate, and one so small that its
    // rate overflows neither.
    if (!(interval > 0.0) || !std::isfinite(1.0 / interval)) return headerUnusable(r, header, 2, line2);

    const int D = std::max<int>(1, r.opt().NewDS);
    const bool pad = ds.PadZero != 0;
    const TraceFit fit = FitTraceLength(*S / D, pad);
    if (!fit.ok()) return r.refuse(fit.refusal);
    const int32_t N = fit.N;
    TextLineReader list;
    if (N < 1 || !list.open(ds.SourcePath)) return r.fail();
    auto plan = DatTracePlan(*S, D, ds.DS_Mode, pad, N);
    if (!plan) return r.fail();
    // A list shorter than its header says is named as such. Every line takes at least one byte:
    // a list that cannot hold the lines fails at once.
    const std::string counts = "its header counts " + NumText(*S) + " samples";
    if (plan->lines > list.size() + 1)
        return r.fail(ShorterThanHeader(counts, "the list holds only " + NumText(list.size()) + " bytes"));

    std::vector<float> trace(static_cast<size_t>(N) + 1, 0.0f);
    auto store = [&](int64_t i, std::string_view text) {
        auto v = StrictNumber(text);
        auto single = v ? ToSingle(*v) : std::nullopt;   // the trace holds single-precision values
        if (!single) return false;
        const float f = *single;
        trace[static_cast<size_t>(i)] = f;
        // A value beyond any measured one is read as 0 (the work file holds it so) and plays
        // no part in the full scale.
        if (!UsableSample(f)) return true;
        if (f > largest) largest = f;
        if (f < smallest) smallest = f;
        return true;
    };
    std::string line;
    double sum = 0.0;
    auto notANumber = [&](int64_t j) {
        return r.fail("Line " + NumText(j + 1) + " of the list (\"" + line.substr(0, 40) + "\") is not a number.");
    };
    for (int64_t j = 0; j < plan->lines; ++j) {
        if (!list.next(line)) {
            if (list.tooLong() || list.failed()) return r.fail();
            return r.fail(ShorterThanHeader(counts, "the list ends after " + CountOf(j, "line")));
        }
        const int64_t g = j / D;
        if (D == 1) {
            if (!store(j, line)) return notANumber(j);
        } else if (ds.DS_Mode == DownSampling::Mean) {
            sum += Val(line);
            if (j % D == D - 1) {
                // The mean goes through its decimal text, as the list holds text.
                if (g < plan->values && !store(g, NumText(sum / D))) return r.fail();
                sum = 0.0;
            }
        } else if (j % D == 0 && g < plan->values && !store(g, line)) {
            return notANumber(j);
        }
    }

    WorkFileWriter& out = r.workFile(WorkChannel::Mono);
    if (!out.ok() || !out.writeFloats(trace.data(), trace.size()) || !out.close()) return r.failWrite();
    const float m = -smallest;
    const float fullScale = UsableFullScale(m > largest ? m : largest);

    ds.SampleRate = 1.0 / interval;
    ds.Sp_Samples = N;
    ds.NoTraces = 1;
    ds.SamplesRead = plan->values < N ? static_cast<int32_t>(plan->values) : 0;
    ds.TempFileLen = LengthField(out.bytesWritten());
    ds.DataFileLen = LengthField(list.size());
    ds.FullScale = fullScale;
    r.Reference = fullScale;
    return LoadResult::Loaded;
}

} // namespace tq::import
