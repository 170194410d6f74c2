#pragma once
// The main window frmMain: the program's only top-level window. It owns the MDI client area
// where the view windows live, the menu bar, the 105-button toolbar TB and the status bar SB.
//
// Commands: every menu entry runs the command named by its control name ("mnuOpen",
// "mnuExit", ...); every toolbar button runs the command named by its tag ("Import",
// "FFT_ShowGrid", ...) and, when no handler is registered for the tag, the menu command it
// repeats (button "Import" -> "mnuOpen"). Modules register their handlers with onCommand().
#include <QImage>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;

namespace tq {

class MdiClient;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The client area that holds the view windows.
    QMdiArea* mdiArea() const;

    // ---- Commands -----------------------------------------------------------------------
    using Command = std::function<void()>;
    // Registers (or replaces) the handler of a command: a menu control name or a button tag.
    // The view windows are opened by "mnuFFT", "mnuTime", "mnuPhase" and "mnuBscan" (each
    // opens its window, or brings it to the front when it is open); View > All open and the
    // toolbar's All open build on them.
    // Some commands of the main window stand behind a dialog that another module shows:
    //   "dlgSettings" - the Options dialog (Tools > Options and button 3 run it),
    //   "dlgPrinter"  - the print dialog (File > Print and button 7 run it).
    void onCommand(const QString& name, Command fn);
    bool hasCommand(const QString& name) const;
    // Runs a command's handler under a trap: a failure inside ends it quietly. Returns true
    // when a handler was registered.
    bool runCommand(const QString& name);

    // ---- Menus --------------------------------------------------------------------------
    // The entry of a control name (top-level menus and submenus give their menu action);
    // nullptr for an unknown name.
    QAction* menuAction(const QString& name) const;
    // A top-level menu, submenu or popup menu ("mnuPup", "mnuMyPopUp") by control name.
    QMenu* menu(const QString& name) const;
    void setMenuEnabled(const QString& name, bool on);
    bool menuEnabled(const QString& name) const;
    void setMenuChecked(const QString& name, bool on);
    bool menuChecked(const QString& name) const;

    // ---- Toolbar ------------------------------------------------------------------------
    QToolBar* toolBar() const;
    // Button by 1-based index (1 .. 105) or by tag; nullptr when there is none.
    QAction* tbButton(int index) const;
    QAction* tbButtonByTag(const QString& tag) const;
    int tbIndexOfTag(const QString& tag) const;   // 0 when no button has the tag
    QToolButton* tbToolButton(int index) const;    // the button widget (nullptr while hidden)
    void setTbVisible(int index, bool on);
    bool tbVisible(int index) const;
    void setTbPressed(int index, bool pressed);
    bool tbPressed(int index) const;
    void pressTb(int index) { setTbPressed(index, true); }
    void raiseTb(int index) { setTbPressed(index, false); }
    // A click on a button as the user makes it: a check-style button flips its pressed
    // state first, then the button's command runs (TB_ButtonClick).
    void clickTb(int index);

    // ---- Status bar ---------------------------------------------------------------------
    static constexpr int kStatusPanels = 10;
    void setStatusPanel(int panel, const QString& text);   // panel 1 .. 10
    QString statusPanel(int panel) const;

    // ---- Operations other modules call ----------------------------------------------------
    // Shows the toolbar buttons, menu states and status texts of the window ActiveView names.
    void TBButtons_View();
    // Writes the scale and mode texts of the window ActiveView names into the status bar.
    void StatusBarSet();
    // Fills the status bar for a newly loaded data set.
    void StatusBarInit();

    // The composed background of the client area and the picture it is made from (null when
    // the picture could not be loaded).
    const QImage& backgroundImage() const { return background_; }
    const QImage& backgroundPicture() const { return picture_; }
    void MDIBackground();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void registerOwnCommands();
    void MDIForm_Load();
    void onMenuTriggered(QAction* action, const QString& name);
    void tileSubWindows(bool horizontal);

    MdiClient* mdi_ = nullptr;
    QToolBar* tb_ = nullptr;
    std::map<QString, QAction*> menuActions_;
    std::map<QString, QMenu*> menus_;
    std::vector<QAction*> buttons_;               // index 0 unused
    std::vector<QLabel*> panels_;                 // index 0 unused
    std::map<QString, Command> commands_;
    QImage picture_;
    QImage background_;
};

// The one main window (it must exist).
MainWindow& mainWindow();
// The main window, or nullptr while none exists.
MainWindow* mainWindowOrNull();

} // namespace tq
