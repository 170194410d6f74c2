/*
 * Runs the export command: a save dialog offering the own format and GSSI, then the writer picked
 * by the last three characters of the chosen name.
 */
#include "import/ExportCommand.h"

#include <filesystem>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/ExportDzt.h"
#include "import/OwnFile.h"
#include "platform/Ui.h"

namespace tq::import {

const char* const kExportFilter = "Tolmarquesta File(*.tmq)|*.tmq|GSSI compatible file(*.dzt)|*.dzt|";

std::string ExportKind(const std::string& fileTitle) {
    // A title shorter than three characters is compared whole, so "ab" gives "".
    std::string key = ToUpper(fileTitle.size() >= 3 ? fileTitle.substr(fileTitle.size() - 3) : fileTitle);
    return key == "TMQ" || key == "DZT" ? key : std::string();
}

void ExportFile() {
    // Without a loaded data set, or while a reader is busy, no dialog opens.
    if (cs().ds.TempFile.empty() || cs().ws.ReaderBusy == kTrue) return;
    platform::FileDialogRequest req;
    req.save = true;
    req.title = "Export file";
    req.filter = kExportFilter;
    req.fileName = "";
    req.overwritePrompt = true;
    req.pathMustExist = true;
    const platform::FileDialogResult res = platform::ui().fileDialog(req);
    if (res.cancelled || res.path.empty()) return;
    // When the dialog gives no title, the file-name part of the path stands in for it.
    const std::string title =
        res.fileTitle.empty() ? std::filesystem::path(res.path).filename().string() : res.fileTitle;
    const std::string kind = ExportKind(title);
    // A name ending in neither TMQ nor DZT writes nothing and gives no message.
    if (kind == "DZT") WriteDztFile(res.path);
    else if (kind == "TMQ") WriteDataFile(res.path);
}

} // namespace tq::import
