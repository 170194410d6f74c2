#pragma once
// What the last reader run of a test returned. The fixtures record it and take it as the
// reader's word on whether it read its file. runReader runs a reader as the import road does.
#include <string>

#include "core/CommonSettings.h"
#include "import/DataSetState.h"
#include "import/FileKinds.h"
#include "import/LoadResult.h"
#include "import/Reading.h"

namespace tq::test {

inline import::LoadResult& lastRead() {
    static import::LoadResult read = import::LoadResult::Refused;
    return read;
}

// Runs a reader through the import road on the state a test prepared, as the import with no
// data set on show would: its input from cs() (SourcePath, FileName, the work files' names and
// the reader parameters in force), the new data set checked whole and committed, the kind flags
// the test set kept. A read that gives no data set leaves none (TempFile "").
inline import::LoadResult runReader(import::LoadResult (*reader)(import::Reading&),
                                    import::ReadRoad road = import::ReadRoad::Import) {
    const DataSet d = cs().ds;
    import::ReadInput in;
    in.path = d.SourcePath;
    in.fileName = d.FileName.empty() ? d.SourcePath : d.FileName;
    in.fileTitle = d.FileTitle;
    in.importPath = d.ImportPath;
    in.road = road;
    in.options = import::ReadOptionsNow();
    in.options.EraSeg2 = d.IsEraSeg2 != 0;
    in.workFiles[0] = d.TempFile;
    in.workFiles[1] = d.TempFileL;
    in.workFiles[2] = d.TempFileR;
    import::NewDataSet n = import::Read(reader, in);
    if (n.reading)
        for (const import::FileKindRow& k : import::fileKinds()) n.reading->ds.*(k.flag) = d.*(k.flag);
    const import::LoadResult got = import::CommitDataSet(n);
    if (got != import::LoadResult::Loaded) cs().ds.TempFile.clear();
    return got;
}

} // namespace tq::test
