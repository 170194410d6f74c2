#pragma once
// The boundary to the windowing system's modal services: message boxes, file dialogs and
// the yield to the message loop. Every other layer calls these through ui(), so a test can
// install a scripted double (tests/support/ScriptedUi.h) and answer dialogs without a display.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tq::platform {

enum class MsgIcon { None, Information, Critical, Exclamation, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// A file dialog as the program asks for it. The filter is the classic "|"-separated list of
// description and pattern pairs ("GSSI File(*.dzt)|*.dzt|CSV(*.csv)|*.csv|").
struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter;
    int filterIndex = 1;          // 1-based entry shown first
    // The dialog's identity ("import", "export", ...; empty: its title). A dialog opens in the
    // folder of the file last chosen in a dialog of the same identity during this session, the
    // first time in initialDir, or in the current folder when that is empty.
    std::string id;
    std::string initialDir;
    std::string fileName;         // proposed name
    bool overwritePrompt = false;
    bool fileMustExist = false;
    bool pathMustExist = false;   // a name in a folder that does not exist is refused, the dialog stays
};

struct FileDialogResult {
    bool cancelled = true;
    std::string path;             // full path of the chosen file
    std::string fileTitle;        // the chosen file's name without its folder
    int filterIndex = 1;          // 1-based entry selected when the dialog closed
};

class Ui {
public:
    virtual ~Ui() = default;
    virtual MsgAnswer messageBox(const std::string& text, const std::string& title,
                                 MsgIcon icon, MsgButtons buttons = MsgButtons::Ok) = 0;
    virtual FileDialogResult fileDialog(const FileDialogRequest& request) = 0;
    // Yield once to the message loop (pending events are processed, nothing blocks).
    virtual void doEvents() = 0;
};

// The Ui in use. Defaults to the Qt implementation; a test installs its own.
Ui& ui();
// Installs a replacement (nullptr restores the Qt implementation). Returns the previous one.
std::unique_ptr<Ui> setUi(std::unique_ptr<Ui> replacement);

inline MsgAnswer MsgBox(const std::string& text, const std::string& title, MsgIcon icon,
                        MsgButtons buttons = MsgButtons::Ok) {
    return ui().messageBox(text, title, icon, buttons);
}
inline void DoEvents() { ui().doEvents(); }

// Splits a "|"-separated filter list into (description, pattern) pairs.
struct FilterEntry { std::string description; std::string pattern; };
std::vector<FilterEntry> splitFilter(const std::string& filter);

// Whether the folder that would hold the file `path` exists (a name without a folder is in
// the current folder). A file dialog with pathMustExist refuses a name for which it does not.
bool folderOfPathExists(const std::string& path);

// The message shown when a file dialog refuses a name in a folder that does not exist.
std::string missingFolderMessage(const std::string& path);

} // namespace tq::platform
