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
#include "platform/Registry.h"
#include "platform/Ui.h"

namespace tq::import {

std::vector<std::string> CsvSplitRow(std::string_view line, size_t maxFields) {
    std::vector<std::string> row;
    std::string f;
    // Empty fields wait until a field with content follows them: those at the end of the line
    // are no fields.
    size_t empties = 0;
    auto store = [&] {
        if (f.empty()) {
            ++empties;
            return;
        }
        for (; empties > 0 && row.size() <= maxFields; --empties) row.emplace_back();
        if (row.size() <= maxFields) row.push_back(std::move(f));
        f.clear();
    };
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
                store();
                quoted = false;
                i += 2;                        // the closing quote and the separator after it
            }
        } else if (c == ',' && !quoted) {
            store();
            ++i;
        } else {
            f.push_back(c);
            ++i;
        }
    }
    if (row.size() <= maxFields) store();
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

// The per-user row limit as the messages about it name it.
std::string rowLimitSetting() { return "MaximumLinesToRead in " + platform::registryFile(); }

// What the rows read hold, entries counted from 0 (the header's first field): the value
// entries as numbers (0 where the text is not one), and where the time and value lists first
// stop being what the layout takes.
struct CsvRows {
    int64_t rows = 0;
    int64_t times = 0;                   // time entries
    std::vector<double> values;          // value entries
    int64_t firstBadValue = -1;          // the first value entry from 1 on that is not a number
    int64_t firstBadTime = -1;           // the first time entry from 1 on that is not a number
    int64_t firstFall = -1;              // the first time entry from 2 on not above the one before
    std::optional<double> t4, t5;        // time entries 4 and 5: the rate
    std::optional<double> lastTime;      // the time entry before the next one, from entry 1 on
    bool overfull = false;               // a list would have held more than M + 1 entries
    // The fields of every row after the header when they all hold the same count, else -1 (0
    // before the second row).
    int64_t dataFields = 0;

    void addTime(const std::string& text) {
        const auto t = StrictNumber(text);
        const int64_t k = times++;
        if (k == 4) t4 = t;
        if (k == 5) t5 = t;
        if (k >= 1 && !t && firstBadTime < 0) firstBadTime = k;
        if (t && lastTime && !(*t > *lastTime) && firstFall < 0) firstFall = k;
        lastTime = k >= 1 ? t : std::nullopt;
    }
    void addValue(const std::string& text) {
        const auto v = StrictNumber(text);
        if (!v && !values.empty() && firstBadValue < 0) firstBadValue = static_cast<int64_t>(values.size());
        values.push_back(v.value_or(0.0));
    }
};

// Up to M rows: the odd fields to the time list, the even ones to the value list. Each list
// holds at most M + 1 entries; the reading stops where one would hold more.
CsvRows readRows(TextLineReader& in, int32_t M) {
    CsvRows t;
    const int64_t room = int64_t{M} + 1;
    std::string line;
    while (t.rows < M && !t.overfull && in.next(line)) {
        // A row is cut one field beyond what both lists can still take: a long line of commas
        // is not cut into millions of fields first.
        const auto row = CsvSplitRow(line, static_cast<size_t>(2 * room - t.times -
                                                               static_cast<int64_t>(t.values.size())));
        if (row.empty()) continue;             // a line without any field (an empty line) is no row
        if (t.rows >= 1) {
            const auto n = static_cast<int64_t>(row.size());
            t.dataFields = t.dataFields == 0 || t.dataFields == n ? n : -1;
        }
        for (size_t k = 0; k < row.size() && !t.overfull; ++k) {
            const bool time = k % 2 == 0;
            if ((time ? t.times : static_cast<int64_t>(t.values.size())) >= room) t.overfull = true;
            else if (time) t.addTime(row[k]);
            else t.addValue(row[k]);
        }
        ++t.rows;
    }
    return t;
}

// What the rows read hold that the layout does not take, in words (the rows of a time and a value
// are judged before anything else: value entries 1 to L are the samples, and time entries 1 to L,
// and at least to 5, the two the rate comes from, are numbers that rise; a value column before the
// time column gives no rising times), or none. `few` tells a table too short to judge.
std::optional<std::string> notInTheLayout(const CsvRows& t, int64_t L, bool& few) {
    few = false;
    if (L < 1) {
        few = true;
        return "fewer than three rows";
    }
    if (static_cast<int64_t>(t.values.size()) < L + 1) return "rows without a value";
    if (t.firstBadValue >= 1 && t.firstBadValue <= L) return "a value that is not a number";
    if (t.times < 6) {
        few = true;
        return "fewer than six times";
    }
    const int64_t lastTime = std::max<int64_t>(L, 5);
    const bool badTime = t.firstBadTime >= 1 && t.firstBadTime <= lastTime;
    const bool falls = t.firstFall >= 1 && t.firstFall <= lastTime;
    // Rows of a time and several values (the channels of a scope) put a value column among the
    // times: that is what the table holds.
    if ((badTime || falls) && t.dataFields >= 3 && t.dataFields % 2 == 1)
        return "rows of " + NumText(t.dataFields) + " columns, a time and " + NumText(t.dataFields - 1) + " values (" +
               NumText(t.dataFields - 1) + " channels)";
    if (badTime) return "a time that is not a number";
    if (falls) return "times that do not rise";
    return std::nullopt;
}

} // namespace

LoadResult ReadCSV(Reading& r) {
    auto& ds = r.ds;
    bool ok = false;
    const int32_t M = ReadMaximumLinesToRead(ok);
    if (!ok)
        return r.refuse("The CSV row limit " + rowLimitSetting() +
                            " is not a whole number of rows.\nNo .csv table is read until it is one, such as 1000, "
                            "or is removed (1000 rows are then read).",
                        platform::MsgIcon::Critical);
    TextLineReader in;
    if (!in.open(ds.SourcePath)) return r.failQuiet();

    CsvRows rows = readRows(in, M);
    if (in.tooLong()) return r.fail("It holds a line of more than 16 MB: it is no table of text.");
    if (in.failed()) return r.fail();
    // A table with rows left after the limit is cut there: the read says so. What follows the
    // rows read is only looked at, never refused.
    std::string line;
    bool cut = false;
    if (rows.rows >= M && !rows.overfull) {
        while (!cut && in.next(line)) cut = !CsvSplitRow(line, 1).empty();
        cut = cut || in.tooLong();
    }

    // Value entries 1 to L = R - 2 are the samples. Lists that outgrew the limit are judged on
    // the entries both hold, and a table in the layout is then refused for its size.
    const int64_t L = rows.overfull ? std::min(rows.times, static_cast<int64_t>(rows.values.size())) - 1
                                    : rows.rows - 2;
    bool few = false;
    if (const auto found = notInTheLayout(rows, L, few)) {
        // Too few rows to judge, because the row limit cut the table: the limit is the cause.
        if (few && cut)
            return r.refuse("This table is cut at the CSV row limit " + rowLimitSetting() + " (" +
                                CountOf(M, "row") + "), and the rows read are too few: " + *found +
                                ".\nRaise the limit, such as to 1000, or remove it (1000 rows are then read).",
                            platform::MsgIcon::Critical);
        return notTheLayout(r, *found);
    }
    if (rows.overfull)
        return r.refuse("This table holds more times or values than Tolmarquesta reads: at most " +
                            NumText(int64_t{M} + 1) + " of each, one more than the row limit " + rowLimitSetting() +
                            ".\nA table of several time and value pairs a row is read only within it: raise the "
                            "limit or keep one time and value a row.",
                        platform::MsgIcon::Critical);
    std::vector<double> v(rows.values.begin() + 1, rows.values.begin() + 1 + L);
    rows.values = {};

    const int D = std::max<int>(1, r.opt().NewDS);
    const std::vector<double> samples = D == 1 ? std::move(v) : DownSample(v.data(), v.size(), D, ds.DS_Mode);
    const bool pad = ds.PadZero != 0;
    const TraceFit fit = FitTraceLength(static_cast<double>(L) / D, pad);
    if (!fit.ok()) return r.refuse(fit.refusal);
    const int32_t N = fit.N;

    // The difference is held in single precision: times that rise by less than it holds, or
    // beyond its range, give no rate.
    const auto diff = ToSingle(*rows.t5 - *rows.t4);
    if (!diff || !(*diff > 0.0f)) return r.fail();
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
