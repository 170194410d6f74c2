#pragma once
// A reader run as the import road runs it, on the state a benchmark prepared in cs(): its input
// from there (SourcePath, FileName, the work files' names and the reader parameters in force),
// the new data set checked and committed. The reader's result.
#include "core/CommonSettings.h"
#include "import/DataSetState.h"
#include "import/Reading.h"

namespace tq::bench {

inline import::LoadResult readFile(import::LoadResult (*reader)(import::Reading&)) {
    const DataSet& d = cs().ds;
    import::ReadInput in;
    in.path = d.SourcePath;
    in.fileName = d.FileName.empty() ? d.SourcePath : d.FileName;
    in.importPath = d.ImportPath;
    in.options = import::ReadOptionsNow();
    in.workFiles[0] = d.TempFile;
    in.workFiles[1] = d.TempFileL;
    in.workFiles[2] = d.TempFileR;
    import::NewDataSet n = import::Read(reader, in);
    return import::CommitDataSet(n);
}

} // namespace tq::bench
