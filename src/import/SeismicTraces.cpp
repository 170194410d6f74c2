#include "import/SeismicTraces.h"

#include <filesystem>

#include "import/FileIO.h"
#include "import/RadarTraces.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

void ImportSeismicTraces(SourceFile& src, const TracePlan& plan, double sampleRate,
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
        ReaderFail();
        return;
    }
    ds.TempFileLen = LengthField(written);
    ds.FullScale = range.fullScale();
}

void SeismicRefuse(bool unsupportedFormat) {
    if (unsupportedFormat)
        ReaderRefuse("Data format not supported by Tolmarquesta!");
    else
        ReaderFail();
}

} // namespace tq::import
