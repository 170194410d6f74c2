#include "import/RadarTraces.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/CommonSettings.h"
#include "core/NumText.h"

namespace tq::import {

namespace fs = std::filesystem;

std::string CompanionPath(const std::string& dataPath, const std::string& ext) {
    std::string base = dataPath.size() >= 4 ? dataPath.substr(0, dataPath.size() - 4) : std::string();
    std::string exact = base + "." + ext;
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;
    fs::path p(exact);
    std::string wanted = ToUpper(p.filename().string());
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::vector<std::string> found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (ToUpper(it->path().filename().string()) == wanted && it->is_regular_file(ec))
            found.push_back(it->path().filename().string());
    }
    if (found.empty()) return exact;
    std::sort(found.begin(), found.end());
    return (p.has_parent_path() ? (p.parent_path() / found.front()) : fs::path(found.front())).string();
}

double FieldNumber(std::string_view text) {
    auto cr = text.find('\r');
    return Val(cr == std::string_view::npos ? text : text.substr(0, cr));
}

std::string_view Slice(std::string_view text, int64_t from, int64_t n) {
    int64_t len = static_cast<int64_t>(text.size());
    if (from < 0 || from >= len || n <= 0) return {};
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(std::min(n, len - from)));
}

int32_t TracesPresent(const Int16Traces& l, int64_t sourceLength) {
    if (l.stride <= 0 || sourceLength <= l.first) return 0;
    int64_t n = (sourceLength - l.first - 1) / l.stride + 1;
    return static_cast<int32_t>(std::min<int64_t>(n, std::numeric_limits<int32_t>::max()));
}

int32_t LengthField(int64_t n) {
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, std::numeric_limits<int32_t>::max()));
}

CopyResult CopyInt16Traces(SourceFile& src, const Int16Traces& l, const std::string& workPath,
                           int64_t& written, FullScaleTracker* tracker) {
    written = 0;
    WorkFileWriter out;
    if (!out.create(workPath)) return CopyResult::Failed;
    const int32_t copy = std::min(l.S, l.N);
    std::vector<unsigned char> raw(static_cast<size_t>(copy) * 2);
    std::vector<float> trace(static_cast<size_t>(l.N));
    CopyResult result = CopyResult::Done;
    int32_t done = 0;
    {
        ImportProgress progress(l.T);
        for (int32_t k = 0; k < l.T; ++k) {
            if (!progress.nextTrace(k)) {
                result = CopyResult::Stopped;
                break;
            }
            int64_t at = l.first + static_cast<int64_t>(k) * l.stride;
            int64_t avail = std::clamp<int64_t>(src.size() - at, 0, static_cast<int64_t>(raw.size()));
            std::fill(raw.begin(), raw.end(), 0);
            if (avail > 0 && !src.readAt(at, raw.data(), static_cast<size_t>(avail))) {
                result = CopyResult::Failed;
                break;
            }
            std::fill(trace.begin(), trace.end(), 0.0f);
            for (int32_t i = 0; i < copy; ++i)
                trace[i] = static_cast<int16_t>(getLE16(&raw[2 * static_cast<size_t>(i)]));
            if (tracker) tracker->add(trace.data(), static_cast<size_t>(copy));
            if (!out.writeFloats(trace.data(), trace.size())) {
                result = CopyResult::Failed;
                break;
            }
            ++done;
        }
    }
    // Each trace is followed by a zero that the next trace overwrites: the file ends with one.
    const float zero = 0.0f;
    if (done > 0 && result != CopyResult::Failed) out.writeFloats(&zero, 1);
    if (!out.close()) result = CopyResult::Failed;
    written = out.bytesWritten();
    return result;
}

void RadarFail(const std::string& workPath) {
    ReaderFail();
    std::error_code ec;
    fs::remove(workPath, ec);
}

bool ImportInt16Traces(SourceFile& src, const Int16Traces& layout, const std::string& workPath,
                       const DataSet& before, FullScaleTracker* tracker) {
    auto& ds = cs().ds;
    ds.NoTraces = layout.T;
    ds.FileTraces = layout.T;
    ds.FileSamples = layout.S;
    ds.Sp_Samples = layout.N;
    int64_t written = 0;
    const CopyResult r = CopyInt16Traces(src, layout, workPath, written, tracker);
    ds.TempFileLen = LengthField(written);
    if (r != CopyResult::Failed) return true;
    ds = before;   // no trace length or count of a file that was not read is kept
    RadarFail(workPath);
    return false;
}

} // namespace tq::import
