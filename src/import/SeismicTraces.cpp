#include "import/SeismicTraces.h"

#include "import/FileIO.h"
#include "import/RadarTraces.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

LoadResult ImportSeismicTraces(SourceFile& src, const TracePlan& plan, double sampleRate, Reading& r) {
    auto& ds = r.ds;
    ds.DataFileLen = LengthField(src.size());
    ds.DataBits = 16;
    ds.FileSamples = plan.S;
    ds.Sp_Samples = plan.N;
    ds.SampleRate = sampleRate;
    ds.NoTraces = plan.T;
    ds.FileTraces = plan.T;
    ds.SamplesRead = plan.S < plan.N ? plan.S : 0;

    FullScaleTracker range;
    int64_t written = 0;
    if (CopyTraces(src, plan, r.workFile(WorkChannel::Mono), r.stopRequest(), written, &range) == CopyResult::Failed) return r.fail();
    ds.TempFileLen = LengthField(written);
    ds.FullScale = range.fullScale();
    return LoadResult::Loaded;
}

LoadResult SeismicRefuse(Reading& r, bool unsupportedFormat) {
    return unsupportedFormat ? r.refuse("Data format not supported by Tolmarquesta!") : r.fail();
}

} // namespace tq::import
