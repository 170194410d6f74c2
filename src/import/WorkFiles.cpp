#include "import/WorkFiles.h"

#include "core/CommonSettings.h"
#include "platform/ProgramFolder.h"

namespace tq::import {

void SetWorkFilePaths() {
    auto& d = cs().ds;
    d.TempFile = platform::inProgramFolder("temp.sp");
    d.TempFileL = platform::inProgramFolder("temp_l.sp");
    d.TempFileR = platform::inProgramFolder("temp_r.sp");
}

} // namespace tq::import
