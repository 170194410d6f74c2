#include "mainwin/ExportCommand.h"

#include <filesystem>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/ExportDzt.h"
#include "import/OwnFile.h"
#include "mainwin/MainWindow.h"
#include "platform/Ui.h"

namespace tq {

const char* const kExportFilter = "Tolmarquesta File(*.tmq)|*.tmq|GSSI compatible file(*.dzt)|*.dzt|";

std::string ExportKind(const std::string& fileTitle) {
    std::string key = ToUpper(fileTitle.size() >= 3 ? fileTitle.substr(fileTitle.size() - 3) : fileTitle);
    return key == "TMQ" || key == "DZT" ? key : std::string();
}

// Does nothing without a loaded data set or while a reader or writer is busy.
void MainWindow::ExportFile() {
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
    const std::string title =
        res.fileTitle.empty() ? std::filesystem::path(res.path).filename().string() : res.fileTitle;
    const std::string kind = ExportKind(title);
    if (kind == "DZT") import::WriteDztFile(res.path);
    else if (kind == "TMQ") import::WriteDataFile(res.path);
}

} // namespace tq
