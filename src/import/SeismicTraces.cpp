#include "import/SeismicTraces.h"

#include <filesystem>

#include "import/FileIO.h"
#include "import/RadarTraces.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

LoadResult ImportSeismicTraces(SourceFile& src, const TracePlan& plan, double sampleRate,
                         const DataSet& before) {
    auto& ds = cs().ds;
    const std::string work = ds.TempFile;
    ds.DataFileLen = LengthField(src.size());
    ds.DataBits = 16;
    ds.FileSamples = plan.S;
    ds.Sp_Samples = plan.N;
    ds.SampleRate = sampleRate;
    ds.NoTraces = plan.T;
    ds.FileTraces = plan.T;

    FullScaleTracker range;
    int64_t written = 0;
    if (CopyTraces(src, plan, work, written, &range) == CopyResult::Failed) {
        ds = before;
        std::error_code ec;
        std::filesystem::remove(work, ec);
        return ReaderFail();
    }
    ds.TempFileLen = LengthField(written);
    ds.FullScale = range.fullScale();
    return LoadResult::Loaded;
}

LoadResult SeismicRefuse(bool unsupportedFormat) {
    return unsupportedFormat ? ReaderRefuse("Data format not supported by Tolmarquesta!") : ReaderFail();
}

} // namespace tq::import
