/*
 * Runs File > Export to ..: a save dialog picks a name, the name's ending or the dialog's chosen
 * type selects the writer, and the own-file or GSSI-compatible writer writes the loaded data set
 * there. ChosenFileOf turns the dialog's path, title and filter index, the kind-to-extension pairs
 * and ExportKind into the target path and kind, or nothing when no kind can be found.
 */
#include "mainwin/ExportCommand.h"

#include <filesystem>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/ExportDzt.h"
#include "import/OwnFile.h"
#include "mainwin/MainWindow.h"
#include "mainwin/OutputCommands.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"

namespace tq {

const char* const kExportFilter = "Tolmarquesta File(*.tmq)|*.tmq|GSSI compatible file(*.dzt)|*.dzt|";

const char* const kExportTypesText =
    "A data set is exported as a Tolmarquesta file (.tmq) or a GSSI compatible file (.dzt).\nChoose a name with one of these endings.";

// For example, a title ending in ".Dzt" gives "DZT" and one ending in ".txt" gives the empty
// string.
std::string ExportKind(const std::string& fileTitle) {
    const std::string ending = NameEnding(fileTitle);
    return ending == "TMQ" || ending == "DZT" ? ending : std::string();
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
    // A cancelled dialog or an empty path ends the command with nothing written and no message.
    if (res.cancelled || res.path.empty()) return;
    // When the dialog reports no title, the file name part of the path stands in for it.
    const std::string title =
        res.fileTitle.empty() ? std::filesystem::path(res.path).filename().string() : res.fileTitle;
    // The pairs follow the filter's order of entries: the own format first, then GSSI.
    const std::optional<ChosenFile> target =
        ChosenFileOf(res.path, title, res.filterIndex, {{"TMQ", "tmq"}, {"DZT", "dzt"}}, ExportKind);
    if (!target) {
        platform::MsgBox(kExportTypesText, platform::kMsgTitle, platform::MsgIcon::Exclamation);
        return;
    }
    // The dialog asked before replacing the name as typed; the name with its ending is asked here.
    std::error_code ec;
    // A failing exists check (ec set) counts as no file, so nothing is asked. Any answer but Yes
    // ends the command with nothing written.
    if (target->path != res.path && std::filesystem::exists(target->path, ec) &&
        platform::MsgBox(target->path + " already exists.\nDo you want to replace it?", "Export file",
                         platform::MsgIcon::Exclamation, platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes)
        return;
    // "DZT" goes to the GSSI-compatible writer; any other kind goes to the own-file writer.
    if (target->kind == "DZT") import::WriteDztFile(target->path);
    else import::WriteDataFile(target->path);
}

} // namespace tq
