#include "import/WorkFiles.h"

#include <sys/stat.h>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "platform/ProgramFolder.h"

namespace tq::import {

namespace {
const char* const kWorkFiles[3] = {"temp.sp", "temp_l.sp", "temp_r.sp"};
} // namespace

void SetWorkFilePaths() {
    auto& d = cs().ds;
    d.TempFile = platform::inProgramFolder(kWorkFiles[0]);
    d.TempFileL = platform::inProgramFolder(kWorkFiles[1]);
    d.TempFileR = platform::inProgramFolder(kWorkFiles[2]);
}

std::string ChannelWorkFile() {
    const auto& c = cs();
    if (c.ds.IsWav == 0 || c.ds.NoChannels <= 1) return c.ds.TempFile;
    return c.st.WavChannel == 2 ? c.ds.TempFileR : c.ds.TempFileL;
}

WorkFileIds WorkFileIdsNow() {
    WorkFileIds w;
    for (int i = 0; i < 3; ++i) {
        struct stat st {};
        if (::stat(platform::inProgramFolder(kWorkFiles[i]).c_str(), &st) == 0) w.ids[i] = {true, st.st_dev, st.st_ino};
    }
    return w;
}

void KillWorkFilesLeftFrom(const WorkFileIds& before) {
    const WorkFileIds now = WorkFileIdsNow();
    for (int i = 0; i < 3; ++i)
        if (now.ids[i].exists && now.ids[i] == before.ids[i]) KillTempFile(platform::inProgramFolder(kWorkFiles[i]));
    for (const char* name : {"test.bmp", "span.sp"}) KillTempFile(platform::inProgramFolder(name));
}

} // namespace tq::import
