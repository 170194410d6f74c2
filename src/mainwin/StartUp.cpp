/*
 * Start-up and shutdown helpers for the program folder. Before the main window opens, the folder
 * is probed for writing, locked to this process, cleared of leftover temporaries and given its
 * subfolders. Next, SP.ini is checked and values that were clamped are stored back. The work file
 * temp.sp is made, and the window's normal geometry is worked out. At exit, the work files are
 * deleted. Every message box carries kTitle.
 */
#include "mainwin/StartUp.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/Notices.h"
#include "core/Settings.h"
#include "core/SettingsLimits.h"
#include "core/TraceGeometry.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"

namespace tq {

namespace fs = std::filesystem;

namespace {

const char* const kTitle = "Tolmarquesta\u00ae VELD";

bool folderWritable(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    // The process id in the probe's name keeps two programs probing at once from sharing a file.
    const fs::path probe = folder / (".tq_write_probe_" + std::to_string(::getpid()));
    {
        std::ofstream f(probe, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << 'x';
        f.flush();
        // A failed write or flush counts as unwritable, and the probe is removed before returning.
        if (!f) {
            f.close();
            fs::remove(probe, ec);
            return false;
        }
    }
    // Removing the probe must succeed too, so a folder that allows creating files but not deleting
    // them is refused.
    return fs::remove(probe, ec) && !ec;
}

} // namespace

std::string UnwritableFolderMessage(const std::string& folder) {
    return "The program folder \"" + folder +
           "\" cannot be written.\nTolmarquesta keeps its work files there and cannot run "
           "without it. The program will close.";
}

std::string FolderInUseMessage(const std::string& folder) {
    return "The program folder \"" + folder +
           "\" is in use by another Tolmarquesta that is running.\nOnly one program at a time can keep "
           "its work files and settings there. This one will close.";
}

bool PrepareProgramFolder() {
    const fs::path folder(platform::programFolder());
    if (!folderWritable(folder)) {
        platform::MsgBox(UnwritableFolderMessage(folder.string()), kTitle,
                         platform::MsgIcon::Critical);
        return false;
    }
    // Held until the program ends; the system lets it go however the program ends.
    static platform::FolderLock lock;
    // Only InUse stops start-up; any other state goes on.
    if (lock.take(folder.string()) == platform::FolderLock::State::InUse) {
        platform::MsgBox(FolderInUseMessage(folder.string()), kTitle, platform::MsgIcon::Information);
        return false;
    }
    // The empty name stands for the program folder itself.
    for (const char* sub : {"", "ref", "pal", "pal/TmB"}) platform::RemoveLeftoverTemporaries((folder / sub).string());
    platform::RemoveOldEmptyTemporaries(folder.string(), "SP.ini");
    for (const char* sub : {"ico", "pal", "pal/TmB", "ref"}) {
        std::error_code ec;
        // A failure to create a folder is ignored here.
        fs::create_directories(folder / sub, ec);
    }
    return true;
}

void CheckStoredSettings() {
    const std::string file = platform::inProgramFolder("SP.ini");
    if (const std::optional<std::string> cause = SettingsFileUnreadable(file)) {
        platform::MsgBox(SettingsUnreadableText(file, *cause), kTitle, platform::MsgIcon::Exclamation);
        // The defaults stay in use, and nothing is written over the unreadable file.
        return;
    }
    const std::vector<SettingTaken> taken = TakeStoredSettings();
    // When nothing was read otherwise, there is no save and no message.
    if (taken.empty()) return;
    const SettingsWrite w = SaveOptions();
    // The start-up flags may be among them: the main window's "All open" follows.
    notices().SettingsRead();
    platform::MsgBox(SettingsTakenText(taken, file) + (w.ok() ? "\nThey are stored so." : "\n\n" + SettingsNotSavedText(w)),
                     kTitle, platform::MsgIcon::Information);
}

void TouchWorkFile() {
    // Append mode creates a missing file without truncating an existing one.
    std::ofstream f(platform::inProgramFolder("temp.sp"), std::ios::binary | std::ios::app);
}

QRect NormalGeometry(const QRect& available) {
    // Room for the window manager's frame: the borders and the title bar.
    constexpr int kFrameW = 16, kFrameH = 64;
    auto side = [](int room, int frame, int least) {
        // Keeping at least 1 stops the upper bound from dropping below the lower bound when the
        // room is smaller than the frame.
        const int most = std::max(room - frame, 1);
        // On 1920 by 1080, this gives 1536 by 864 placed at (192, 108). On a room 600 wide, 480 is
        // raised to the lower bound min(640, 584) = 584.
        return std::clamp(room * 4 / 5, std::min(least, most), most);
    };
    const int w = side(available.width(), kFrameW, 640);
    const int h = side(available.height(), kFrameH, 480);
    return {available.x() + (available.width() - w) / 2, available.y() + (available.height() - h) / 2, w, h};
}

void DeleteWorkFilesAtExit() {
    // Each file is deleted by its own call, so one failure does not stop the rest.
    for (const char* name : {"temp.sp", "temp_l.sp", "temp_r.sp", "print.bmp"})
        KillTempFile(platform::inProgramFolder(name));
}

} // namespace tq
