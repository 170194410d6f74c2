#include "mainwin/StartUp.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/TraceGeometry.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"

namespace tq {

namespace fs = std::filesystem;

namespace {

const char* const kTitle = "Tolmarquesta\u00ae VELD";

bool folderWritable(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    const fs::path probe = folder / (".tq_write_probe_" + std::to_string(::getpid()));
    {
        std::ofstream f(probe, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << 'x';
        f.flush();
        if (!f) {
            f.close();
            fs::remove(probe, ec);
            return false;
        }
    }
    return fs::remove(probe, ec) && !ec;
}

} // namespace

std::string UnwritableFolderMessage(const std::string& folder) {
    return "The program folder \"" + folder +
           "\" cannot be written.\nTolmarquesta keeps its work files there and cannot run "
           "without it. The program will close.";
}

bool PrepareProgramFolder() {
    const fs::path folder(platform::programFolder());
    if (!folderWritable(folder)) {
        platform::MsgBox(UnwritableFolderMessage(folder.string()), kTitle,
                         platform::MsgIcon::Critical);
        return false;
    }
    for (const char* sub : {"ico", "pal", "pal/TmB", "ref"}) {
        std::error_code ec;
        fs::create_directories(folder / sub, ec);
    }
    return true;
}

void TouchWorkFile() {
    std::ofstream f(platform::inProgramFolder("temp.sp"), std::ios::binary | std::ios::app);
}

void DeleteWorkFilesAtExit() {
    for (const char* name : {"temp.sp", "temp_l.sp", "temp_r.sp", "print.bmp"})
        KillTempFile(platform::inProgramFolder(name));
}

} // namespace tq
