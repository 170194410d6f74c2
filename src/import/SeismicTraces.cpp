/*
 * Ends the seismic readers. ImportSeismicTraces writes the description fields from the trace plan
 * before any trace is copied, then runs the one copy into the mono work file and takes its size
 * and full scale from it. RefuseSampleFormat builds the refusal text from the kind's format table
 * and the reader's test of which codes it reads.
 */
#include "import/SeismicTraces.h"

#include <string>
#include <vector>

#include "core/NumText.h"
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
    // S only when the source trace is shorter than the work trace, else 0: S = 500, N = 512 gives
    // 500; S = 1024, N = 1024 gives 0.
    ds.SamplesRead = plan.S < plan.N ? plan.S : 0;

    FullScaleTracker range;
    int64_t written = 0;
    // Only a Failed copy takes the failure road; a Stopped copy still returns Loaded, with
    // TempFileLen counting just the traces written.
    if (CopyTraces(src, plan, r.workFile(WorkChannel::Mono), r.stopRequest(), written, &range) == CopyResult::Failed) return r.fail();
    ds.TempFileLen = LengthField(written);
    ds.FullScale = range.fullScale();
    return LoadResult::Loaded;
}

LoadResult RefuseSampleFormat(Reading& r, std::string_view kind, int code, std::span<const SampleFormat> formats,
                              bool (*read)(int code)) {
    // A format is shown as its code and then its words in parentheses.
    auto named = [](const SampleFormat& f) { return NumText(int64_t{f.code}) + " (" + std::string(f.words) + ")"; };
    // Starts as the bare code; a table entry with the same code replaces it, and the last of
    // duplicate entries wins.
    std::string held = NumText(int64_t{code});
    std::vector<std::string> readNames;
    for (const SampleFormat& f : formats) {
        if (f.code == code) held = named(f);
        if (read(f.code)) readNames.push_back(named(f));
    }
    std::string list;
    // Separators for names A, B, C give "A, B or C"; one name stands alone; no read formats leave
    // the list empty.
    for (size_t i = 0; i < readNames.size(); ++i)
        list += (i == 0 ? "" : i + 1 == readNames.size() ? " or " : ", ") + readNames[i];
    return r.refuse("Data format not supported by Tolmarquesta!\nThis " + std::string(kind) +
                    " file holds samples of data format code " + held + "; " + std::string(kind) +
                    " files of data format code " + list + " are read.");
}

} // namespace tq::import
