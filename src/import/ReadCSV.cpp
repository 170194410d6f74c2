#include "import/ReadCSV.h"

#include <algorithm>
#include <optional>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/Settings.h"
#include "import/FileIO.h"
#include "import/RadarTraces.h"
#include "import/ReaderToolkit.h"
#include "import/TextLines.h"
#include "platform/Ui.h"

namespace tq::import {

std::vector<std::string> CsvSplitRow(std::string_view line, size_t maxFields) {
    std::vector<std::string> row;
    std::string f;
    bool quoted = false;
    for (size_t i = 0; i < line.size() && row.size() <= maxFields;) {
        char c = line[i];
        if (c == '"') {
            if (!quoted) {
                quoted = true;
                ++i;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                f.push_back('"');
                i += 2;
            } else {
                row.push_back(std::move(f));
                f.clear();
                quoted = false;
                i += 2;                        // the closing quote and the separator after it
            }
        } else if (c == ',' && !quoted) {
            row.push_back(std::move(f));
            f.clear();
            ++i;
        } else {
            f.push_back(c);
            ++i;
        }
    }
    if (!f.empty() && row.size() <= maxFields) row.push_back(std::move(f));
    return row;
}

namespace {

// A table that is not in the layout this reader takes: the message says what was found and
// which layout is read.
LoadResult notTheLayout(Reading& r, const std::string& found) {
    return r.refuse("This table is not in a layout Tolmarquesta reads: " + found +
                        ".\nA .csv table is read as one header row, then rows of a time and a value (t,v) "
                        "or of several such pairs (t,v,t,v,...), each time and value a plain decimal number "
                        "(a point before the decimals) and the times rising. Tables with more header rows, "
                        "settings beside the samples or a value column first are not read.",
                    platform::MsgIcon::Critical);
}

} // namespace

LoadResult ReadCSV(Reading& r) {
    auto& ds = r.ds;
    bool ok = false;
    const int32_t M = ReadMaximumLinesToRead(ok);
    if (!ok) return r.failQuiet();
    TextLineReader in;
    if (!in.open(ds.SourcePath)) return r.failQuiet();

    // Rows: the odd fields to the time list, the even ones to the value list; each list holds
    // at most M + 1 entries. Only time entries 4 and 5 are needed; the value entries are kept
    // as numbers (empty where the text is not one).
    int64_t rows = 0, times = 0;
    std::string t4, t5;
    std::vector<std::optional<double>> values;
    std::string line;
    while (rows < M && in.next(line)) {
        // A row with more fields than both lists can still take fails below; a long line of
        // commas is not cut into millions of fields first.
        auto row = CsvSplitRow(line, static_cast<size_t>(2 * (int64_t{M} + 1) - times -
                                                         static_cast<int64_t>(values.size())));
        if (row.empty()) continue;             // a line without any field (an empty line) is no row
        for (size_t k = 0; k < row.size(); ++k) {
            if (k % 2 == 0) {
                if (times == 4) t4 = row[k];
                if (times == 5) t5 = row[k];
                if (++times > int64_t{M} + 1) return r.fail();
            } else {
                if (static_cast<int64_t>(values.size()) >= int64_t{M} + 1) return r.fail();
                values.push_back(StrictNumber(row[k]));
            }
        }
        ++rows;
    }
    if (in.tooLong() || in.failed()) return r.fail();
    // A table with rows left after the limit is cut there: the read says so. What follows the
    // rows read is only looked at, never refused.
    bool cut = false;
    while (rows == M && !cut && in.next(line)) cut = !CsvSplitRow(line, 1).empty();
    cut = cut || (rows == M && in.tooLong());

    // Value entries 1 to L = R - 2 are the samples.
    const int64_t L = rows - 2;
    if (L < 1) return notTheLayout(r, "fewer than three rows");
    if (static_cast<int64_t>(values.size()) < L + 1) return notTheLayout(r, "rows without a value");
    std::vector<double> v(static_cast<size_t>(L));
    for (int64_t i = 0; i < L; ++i) {
        if (!values[static_cast<size_t>(i + 1)]) return notTheLayout(r, "a value that is not a number");
        v[static_cast<size_t>(i)] = *values[static_cast<size_t>(i + 1)];
    }
    values.clear();

    const int D = std::max<int>(1, r.opt().NewDS);
    const std::vector<double> samples = D == 1 ? std::move(v) : DownSample(v.data(), v.size(), D, ds.DS_Mode);
    const bool pad = ds.PadZero != 0;
    const TraceFit fit = FitTraceLength(static_cast<double>(L) / D, pad);
    if (!fit.ok()) return r.refuse(fit.refusal);
    const int32_t N = fit.N;

    auto tA = StrictNumber(t4), tB = StrictNumber(t5);
    if (times < 6) return notTheLayout(r, "fewer than six times");
    if (!tA || !tB) return notTheLayout(r, "a time that is not a number");
    // The difference is held in single precision: beyond that range it gives no rate, and
    // neither do times that do not increase.
    const auto diff = ToSingle(*tB - *tA);
    if (!diff) return r.fail();
    if (!(*diff > 0.0f)) return notTheLayout(r, "times that do not rise");
    const float d = *diff;

    // With padding every sample, with truncation the first N; the trace holds N + 1 floats.
    const size_t count = pad ? samples.size() : static_cast<size_t>(N);
    if (count > static_cast<size_t>(N) + 1 || count > samples.size()) return r.fail();
    std::vector<float> trace(static_cast<size_t>(N) + 1, 0.0f);
    float largest = -10.0f, smallest = -10.0f;
    for (size_t i = 0; i < count; ++i) {
        const auto single = ToSingle(samples[i]);   // the trace holds single-precision values
        if (!single) return r.fail();
        const float s = *single;
        trace[i] = s;
        if (!UsableSample(s)) continue;   // the work file holds it as 0
        if (s > largest) largest = s;
        if (s < smallest) smallest = s;
    }
    WorkFileWriter& out = r.workFile(WorkChannel::Mono);
    if (!out.ok() || !out.writeFloats(trace.data(), trace.size()) || !out.close()) return r.failWrite();

    ds.SampleRate = 1.0 / static_cast<double>(d);
    ds.Sp_Samples = N;
    ds.NoTraces = 1;
    ds.SamplesRead = count < static_cast<size_t>(N) ? static_cast<int32_t>(count) : 0;
    ds.DataFileLen = LengthField(in.size());
    ds.TempFileLen = LengthField(out.bytesWritten());
    ds.FullScale = UsableFullScale(-smallest > largest ? -smallest : largest);
    ds.VertRange = ds.FullScale;
    ds.CsvRowsCut = cut ? M : 0;
    return LoadResult::Loaded;
}

} // namespace tq::import
