#pragma once
// The main window frmMain: the program's only top-level window. It owns the MDI client area
// where the view windows live, the menu bar, the 105-button toolbar TB and the status bar SB.
//
// Commands: every menu entry runs the command registered under its id (Menu::mnuOpen, ...);
// every toolbar button runs the command registered under its own id (Button::Span, ...) and,
// when none is, the menu command it repeats (Button::Import -> Menu::mnuOpen). Modules
// register their handlers with onCommand(). Menu entries and buttons are named by the ids of
// CommandTables.h, so an entry that does not exist cannot be named.
#include <QImage>
#include <QMainWindow>
#include <future>
#include <QString>
#include <functional>
#include <QRect>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Notices.h"
#include "mainwin/CommandTables.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;

namespace tq {

class MdiClient;

// The panels of the status bar, named by what each one shows; the number is the panel's place
// in the bar, counted from 1 at the left.
enum class StatusPanel {
    Maker = 1,            // the maker's name
    ViewName = 2,         // the window in front: "Spectrum view", "O-scope view", ...
    FftBins = 3,          // "FFT Bins: " and N/2
    YScale = 4,           // the vertical axis: "Y-scale: dB", "Y-scale: volt", ...
    XScale = 5,           // the horizontal axis: "X-scale: linear ", or the O-scope's "Time Range: "
    Peak = 6,             // the Spectrum's peak readout
    WindowFunction = 7,   // the window function's name
    Mode = 8,             // the Spectrum's display mode, or the O-scope's "Windowed"
    Waveform = 9,         // the WAVE channel read, or "Waveform flipped."
    Spare = 10,           // the last panel, stretched over the rest of the bar
};

// Where a window of `size` lies inside `area` without covering any window of `taken`: the first
// such place from the top, then from the left, among the area's corner and the places beside and
// below the windows taken; where none holds it whole, the largest of those places narrowed or
// lowered to the windows in the way that still holds `least`; none when there is no such place.
std::optional<QRect> FreePlace(const QRect& area, QSize size, QSize least, const std::vector<QRect>& taken);

// The text of the status bar's FFT Bins panel: "FFT Bins: " followed by N/2 as shortest text
// (250.5 for an odd N).
std::string FFTBinsText(int32_t n);

// The mode panel's words for a display mode named as the Options' list names it: "Single Trace"
// gives "Single Trace mode", as the windows in front write it; "" for a name of no mode.
std::string ModePanelText(const std::string& listed);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The client area that holds the view windows.
    QMdiArea* mdiArea() const;

    // ---- Commands -----------------------------------------------------------------------
    using Command = std::function<void()>;
    // Registers (or replaces) the handler of a command: a menu entry, a button or a dialog.
    // The view windows are opened by Menu::mnuFFT, mnuTime, mnuPhase and mnuBscan (each
    // opens its window, or brings it to the front when it is open); View > All open and the
    // toolbar's All open build on them.
    // Some commands of the main window stand behind a dialog that another module shows:
    //   Dialog::dlgSettings - the Options dialog (Tools > Options and button Options run it),
    //   Dialog::dlgPrinter  - the print dialog (File > Print and button Print run it).
    void onCommand(CommandId id, Command fn);
    bool hasCommand(CommandId id) const;
    // Runs a command's handler under a trap: a failure inside ends it quietly. Returns true
    // when a handler was registered.
    bool runCommand(CommandId id);
    // Keeps an answer to a notice in force as long as the main window lives.
    void keepAnswer(Answer a) { answers_.push_back(std::move(a)); }

    // ---- Menus --------------------------------------------------------------------------
    QAction* menuAction(Menu m) const;
    // A top-level menu, submenu or popup menu (Menu::mnuPup, Menu::mnuMyPopUp); nullptr for
    // a plain entry.
    QMenu* menu(Menu m) const;
    // The entry or menu of a control name ("mnuOpen"); nullptr for an unknown name.
    QAction* menuAction(const QString& name) const;
    QMenu* menu(const QString& name) const;
    void setMenuEnabled(Menu m, bool on);
    bool menuEnabled(Menu m) const;
    void setMenuChecked(Menu m, bool on);
    bool menuChecked(Menu m) const;

    // While a batch is open, the menu entries enabled and the toolbar buttons shown are noted,
    // and the bars take them once when the batch ends, only where they differ from what the
    // bars show: a command that closes the windows on show and opens new ones (an import over
    // the data set on show) costs the bars no new layout and no repaint where it ends as it
    // began. Reads in the meantime give what was noted. Batches nest; the outermost applies.
    class BarsBatch {
    public:
        explicit BarsBatch(MainWindow& m);
        ~BarsBatch();
        BarsBatch(const BarsBatch&) = delete;
        BarsBatch& operator=(const BarsBatch&) = delete;

    private:
        MainWindow& m_;
    };

    // ---- Toolbar ------------------------------------------------------------------------
    QToolBar* toolBar() const;
    QAction* tbButton(Button b) const;
    // The button at a position from the left (1 .. 105); nullptr when there is none.
    QAction* tbButton(int index) const;
    int tbIndexOfTag(const QString& tag) const;    // 0 when no button has the tag
    QToolButton* tbToolButton(Button b) const;     // the button widget (nullptr while hidden)
    void setTbVisible(Button b, bool on);
    // Every button from `first` to `last`, both included, in toolbar order.
    void setTbVisible(Button first, Button last, bool on);
    bool tbVisible(Button b) const;
    void setTbPressed(Button b, bool pressed);
    bool tbPressed(Button b) const;
    void pressTb(Button b) { setTbPressed(b, true); }
    void raiseTb(Button b) { setTbPressed(b, false); }
    // A click on a button as the user makes it: a check-style button flips its pressed
    // state first, then the button's command runs (TB_ButtonClick).
    void clickTb(Button b);
    // The last button every loop over the buttons reaches (TBButtonCount).
    static Button lastButton();

    // ---- Status bar ---------------------------------------------------------------------
    static constexpr int kStatusPanels = 10;
    // Panel 1 (StatusPanel::Maker) with no data set, and with a data set just loaded.
    static constexpr const char* kMaker = "Brindlewood AB";
    void setStatusPanel(StatusPanel panel, const QString& text);
    QString statusPanel(StatusPanel panel) const;
    // Empties the panels from `first` to `last`, both included.
    void clearStatusPanels(StatusPanel first, StatusPanel last);

    // ---- Operations other modules call ----------------------------------------------------
    // Shows the toolbar buttons, menu states and status texts of the window ActiveView names.
    void TBButtons_View();
    // Runs an entry that belongs to view v while another window is in front: brings v forward
    // and runs the entry there, or says that the entry needs v when v is not open.
    void runWithView(Menu m, View v);
    // Writes the scale and mode texts of the window ActiveView names into the status bar.
    void StatusBarSet();
    // Fills the status bar for a newly loaded data set.
    void StatusBarInit();

    // ---- Export (ExportCommand.cpp) --------------------------------------------------------
    // File > Export to .. (Menu::mnuExport, Ctrl+E, button Export): a save dialog, then the
    // own data file or the GSSI-compatible file by the chosen name's ending.
    void ExportFile();
    void mnuExport_Click() { ExportFile(); }

    // The composed background of the client area and the picture it is made from (null when
    // the picture could not be loaded).
    const QImage& backgroundImage();
    const QImage& backgroundPicture() const { return picture_; }
    void MDIBackground();
    // The client area's size changed: the background is composed again when it is painted
    // next (once for the size it is shown at, not for every size it passes on the way).
    void backgroundResized() { backgroundStale_ = true; }
    void composeStaleBackground();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // The shortcut of an entry that belongs to one view also works while another view is in
    // front (its entry disabled): it brings that view forward and runs the entry, or says that
    // the entry needs that view when it is not open.
    void installViewShortcuts();
    void buildToolbar();
    void buildStatusBar();
    void registerOwnCommands();
    void MDIForm_Load();
    void answerNotices();
    void tileSubWindows(bool horizontal);
    void cascadeSubWindows();

    MdiClient* mdi_ = nullptr;
    QToolBar* tb_ = nullptr;
    void onMenuTriggered(QAction* action, Menu m);
    std::vector<QAction*> menuActions_;           // by Menu
    std::vector<QMenu*> menus_;                   // by Menu; nullptr for a plain entry
    std::vector<QAction*> buttons_;               // index 0 unused
    int barsBatches_ = 0;                         // open BarsBatch scopes
    std::map<QAction*, bool> menusNoted_;         // entries enabled, noted by a batch
    std::map<QAction*, bool> buttonsNoted_;       // buttons shown, noted by a batch
    // Outside a batch `set` acts on the action at once; inside one the state is noted.
    void setOrNote(std::map<QAction*, bool>& noted, QAction* a, bool on, void (QAction::*set)(bool));
    // What a batch noted for the action, or `now` when it noted nothing.
    static bool notedOr(const std::map<QAction*, bool>& noted, QAction* a, bool now);
    std::vector<QLabel*> panels_;                 // index 0 unused
    std::map<CommandId, Command> commands_;
    std::vector<Answer> answers_;                 // the notices the main window answers
    QImage picture_;
    QImage background_;
    bool backgroundStale_ = false;
    // The background picture, read on a thread of its own while the window is built.
    std::future<QImage> pictureRead_;
    QString pictureReadPath_;
    void readPictureAhead();
    QImage takePicture(const QString& path);
};

// The main window, or nullptr while none exists.
MainWindow* mainWindowOrNull();

} // namespace tq
