#pragma once
// The boundary to the windowing system's modal services: message boxes, file dialogs, the
// colour swatch picker and the yield to the message loop. Every other layer calls these through ui(), so a test can
// install a scripted double (tests/support/ScriptedUi.h) and answer dialogs without a display.
#include <cstdint>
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

// A picker of fixed colour swatches with OK and Cancel, laid out in twips (15 to a pixel) as
// the dialog is drawn up. A click on a swatch makes its colour the remembered one and frames
// the swatch; OK hands the remembered colour back, Cancel (or the close box) nothing.
struct ColorSwatch {
    int64_t color = 0;            // red + 256 green + 65536 blue
    int left = 0, top = 0;        // 255 x 255 twips from the dialog's corner
    std::string name;             // what the swatch is called to a screen reader
};
// The swatch of colour (r, g, b) at (left, top), named by its red, green and blue parts.
ColorSwatch Swatch(int r, int g, int b, int left, int top);
struct TwipsRect {
    int left = 0, top = 0, width = 0, height = 0;
};
struct ColorPickRequest {
    std::string title;
    int width = 0, height = 0;    // client size, twips
    TwipsRect panel;              // the white panel under the swatches
    std::vector<ColorSwatch> swatches;
    TwipsRect ok, cancel;
    std::string remembered;       // colour text of the last swatch clicked, "" for none
    bool placed = false;          // open at (left, top), screen pixels, else where the system puts it
    int left = 0, top = 0;
};
struct ColorPickResult {
    bool ok = false;              // closed by OK
    std::string remembered;       // colour text of the last swatch clicked (or as it came in)
};

// A font with its effects and colour, as the font dialog offers and hands it back.
struct FontChoice {
    std::string name = "Liberation Sans";
    double size = 8.25;           // points
    bool bold = false, italic = false, strikeout = false, underline = false;
    int64_t color = 0;            // red + 256 green + 65536 blue
};
struct FontDialogResult {
    bool ok = false;              // false: cancelled, nothing chosen
    FontChoice font;
};

class Ui {
public:
    virtual ~Ui() = default;
    virtual MsgAnswer messageBox(const std::string& text, const std::string& title,
                                 MsgIcon icon, MsgButtons buttons = MsgButtons::Ok) = 0;
    virtual FileDialogResult fileDialog(const FileDialogRequest& request) = 0;
    // Shown modal. The default answers Cancel at once.
    virtual ColorPickResult colorPicker(const ColorPickRequest& request) { return {false, request.remembered}; }
    // The font dialog with effects (strikeout, underline, colour), opened on `initial`.
    // Shown modal. The default answers Cancel at once.
    virtual FontDialogResult fontDialog(const FontChoice& initial) { return {false, initial}; }
    // Opens a document, web address or "mailto:" address with the desktop's own handler (never
    // through a shell). False when nothing could open it. The default opens nothing.
    virtual bool openUrl(const std::string& url) { return false; }
    // Starts a program by its full path, without arguments and without a shell, and does not
    // wait for it. False when it could not be started. The default starts nothing.
    virtual bool startProgram(const std::string& path) { return false; }
    // Yield to the message loop: pending events are processed, and what they queue in turn, so
    // that a conversation of calls (a screen reader's queries) is answered in one yield; it
    // returns when nothing more comes, after a tenth of a second at most.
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
