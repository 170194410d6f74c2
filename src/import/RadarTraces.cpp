/*
 * Helpers the radar readers share. They check that a header file can be opened, find a companion
 * file beside the data file, take numbers and slices from header text, and copy traces of 16-bit
 * little-endian samples into the work file. ImportInt16Traces joins the last of these to the data
 * set: it sets the counts from an Int16Traces layout and then copies through CopyTraces.
 */
#include "import/RadarTraces.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/CommonSettings.h"
#include "core/NumText.h"

namespace tq::import {

namespace fs = std::filesystem;

std::optional<std::string> HeaderUnreadable(const std::string& path) {
    struct stat st {};
    // Checks run from missing, to folder, to other non-file, to unopenable, and each path gets the
    // first message that fits.
    if (::stat(path.c_str(), &st) != 0)
        return "Header Not Found!\nThe header file must lie beside the data file, under the same name:\n" + path;
    if (S_ISDIR(st.st_mode)) return "The header cannot be read: it is a folder:\n" + path;
    if (!S_ISREG(st.st_mode)) return "The header cannot be read: it is not a file:\n" + path;
    SourceFile probe;
    if (!probe.open(path)) return "The header cannot be read (no permission):\n" + path;
    return std::nullopt;
}

std::string CompanionPath(const std::string& dataPath, const std::string& ext) {
    // Drops the last four characters, taken as a dot and three-letter extension: "a/LINE.DZT" with
    // "hd" tries "a/LINE.hd".
    std::string base = dataPath.size() >= 4 ? dataPath.substr(0, dataPath.size() - 4) : std::string();
    std::string exact = base + "." + ext;
    std::error_code ec;
    // An exact match wins; otherwise the folder is scanned for names equal ignoring case, and the
    // first in sorted order is taken.
    if (fs::is_regular_file(exact, ec)) return exact;
    fs::path p(exact);
    std::string wanted = ToUpper(p.filename().string());
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::vector<std::string> found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (ToUpper(it->path().filename().string()) == wanted && it->is_regular_file(ec))
            found.push_back(it->path().filename().string());
    }
    // With no match the exact name comes back, so the caller reports that path.
    if (found.empty()) return exact;
    std::sort(found.begin(), found.end());
    return (p.has_parent_path() ? (p.parent_path() / found.front()) : fs::path(found.front())).string();
}

double FieldNumber(std::string_view text) {
    // Only the text before the first carriage return is read as a number.
    auto cr = text.find('\r');
    return Val(cr == std::string_view::npos ? text : text.substr(0, cr));
}

std::string_view Slice(std::string_view text, int64_t from, int64_t n) {
    int64_t len = static_cast<int64_t>(text.size());
    // A start outside the text or a count of 0 or less gives an empty view, and a count past the
    // end is cut: "ABCDEF" from 4 for 5 gives "EF".
    if (from < 0 || from >= len || n <= 0) return {};
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(std::min(n, len - from)));
}

int32_t TracesPresent(const Int16Traces& l, int64_t sourceLength) {
    if (l.stride <= 0 || sourceLength <= l.first) return 0;
    // Counts traces whose first byte lies in the file: first 1024, stride 1024 and length 4096
    // give 3 (starts 1024, 2048, 3072).
    int64_t n = (sourceLength - l.first - 1) / l.stride + 1;
    return static_cast<int32_t>(std::min<int64_t>(n, std::numeric_limits<int32_t>::max()));
}

// A negative length is stored as 0.
int64_t LengthField(int64_t n) { return std::max<int64_t>(n, 0); }

CopyResult CopyInt16Traces(SourceFile& src, const Int16Traces& l, WorkFileWriter& out, StopRequest& stop,
                           int64_t& written, FullScaleTracker* tracker) {
    TracePlan plan;
    plan.T = l.T;
    plan.S = l.S;
    plan.N = l.N;
    plan.w = 2;
    // Trace k starts at first + k * stride, and each 2-byte sample is decoded as signed
    // little-endian.
    plan.start = [&l](int32_t k) { return l.first + static_cast<int64_t>(k) * l.stride; };
    plan.decode = [](const unsigned char* raw, float* out, size_t n) {
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(getLE16(raw + 2 * i));
    };
    return CopyTraces(src, plan, out, stop, written, tracker);
}

LoadResult RadarFail(Reading& r) { return r.fail(); }

LoadResult ImportInt16Traces(SourceFile& src, const Int16Traces& layout, Reading& r, FullScaleTracker* tracker) {
    auto& ds = r.ds;
    ds.NoTraces = layout.T;
    ds.FileTraces = layout.T;
    ds.FileSamples = layout.S;
    ds.Sp_Samples = layout.N;
    // SamplesRead holds the file's count only when its traces are shorter than N, and 0 otherwise.
    ds.SamplesRead = layout.S < layout.N ? layout.S : 0;
    int64_t written = 0;
    const CopyResult got = CopyInt16Traces(src, layout, r.workFile(WorkChannel::Mono), r.stopRequest(), written, tracker);
    ds.TempFileLen = LengthField(written);
    // Any result other than Failed counts as loaded.
    if (got != CopyResult::Failed) return LoadResult::Loaded;
    return RadarFail(r);
}

} // namespace tq::import
