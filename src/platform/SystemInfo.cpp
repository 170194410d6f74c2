/*
 * Looks through a fixed list of folders for the first executable file among a fixed list of
 * system-information tools, using Qt to test and resolve each path.
 */
#include "platform/SystemInfo.h"

#include <QFileInfo>
#include <QString>

namespace tq::platform {

const std::vector<std::string>& systemProgramFolders() {
    static const std::vector<std::string> folders = {"/usr/bin", "/usr/local/bin", "/bin"};
    return folders;
}

std::string FindSysInfoTool(const std::vector<std::string>& folders) {
    static const char* const kTools[] = {"kinfocenter", "hardinfo2", "hardinfo", "gnome-system-monitor"};
    // Tools are the outer loop, so a preferred tool in a later folder beats a less preferred tool
    // in an earlier one.
    for (const char* tool : kTools)
        for (const std::string& folder : folders) {
            const QFileInfo f(QString::fromStdString(folder) + "/" + tool);
            if (f.isFile() && f.isExecutable()) return f.absoluteFilePath().toStdString();
        }
    return {};
}

} // namespace tq::platform
