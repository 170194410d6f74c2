#include "import/SeismicTraces.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "import/FileIO.h"
#include "import/RadarTraces.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

void ImportSeismicTraces(SourceFile& src, const SeismicTraces& plan, double sampleRate,
                         const DataSet& before) {
    auto& ds = cs().ds;
    const std::string work = ds.TempFile;
    const int64_t L = src.size();
    const size_t copied = static_cast<size_t>(std::min(plan.S, plan.N));

    ds.DataFileLen = LengthField(L);
    ds.DataBits = 16;
    ds.FileSamples = plan.S;
    ds.Sp_Samples = plan.N;
    ds.SampleRate = sampleRate;
    ds.NoTraces = plan.T;
    ds.FileTraces = plan.T;

    WorkFileWriter out;
    const bool created = out.create(work);
    bool failed = !created;
    std::vector<unsigned char> raw(copied * static_cast<size_t>(plan.w));
    std::vector<float> trace(static_cast<size_t>(plan.N), 0.0f);
    FullScaleTracker range;
    int32_t written = 0;
    if (!failed) {
        ImportProgress progress(plan.T);
        for (int32_t i = 0; i < plan.T; ++i) {
            if (!progress.nextTrace(i)) break;
            const int64_t at = plan.start(i);
            // A trace that the file holds only in part ends in zeros.
            const size_t have = at >= L ? 0 : static_cast<size_t>(std::min<int64_t>(raw.size(), L - at));
            if (have > 0 && !src.readAt(at, raw.data(), have)) { failed = true; break; }
            std::memset(raw.data() + have, 0, raw.size() - have);
            plan.decode(raw.data(), trace.data(), copied);
            range.add(trace.data(), copied);
            if (!out.writeFloats(trace.data(), trace.size())) { failed = true; break; }
            ++written;
        }
    }
    // The work file ends with one zero float after the last trace.
    const float zero = 0.0f;
    if (!failed && written > 0 && !out.writeFloats(&zero, 1)) failed = true;
    if (!out.close() || failed) {
        ds = before;
        std::error_code ec;
        if (created) std::filesystem::remove(work, ec);
        ReaderFail();
        return;
    }
    ds.TempFileLen = LengthField(out.bytesWritten());
    ds.FullScale = range.fullScale(true);
}

void SeismicRefuse(bool unsupportedFormat) {
    if (unsupportedFormat)
        ReaderRefuse("Data format not supported by Tolmarquesta!");
    else
        ReaderFail();
}

} // namespace tq::import
