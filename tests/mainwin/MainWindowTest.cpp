#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <set>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/Settings.h"
#include "mainwin/MainWindow.h"
#include "mainwin/StartUp.h"
#include "mainwin/ViewCommands.h"
#include "platform/ProgramIcon.h"
#include "platform/Registry.h"
#include "views/common/ViewHost.h"
#include "views/common/ViewWindow.h"
#include "support/ChildProcess.h"
#include "support/MainWindowSession.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class MainWindowTest : public ::testing::Test {
public:
protected:
    MainWindowTest() { platform::setRegistryFile(folder.file("registry.ini")); }
    ~MainWindowTest() override { platform::setRegistryFile(""); }
    test::TempFolder folder;
    test::UiScope ui;
};

TEST_F(MainWindowTest, StartsWithNoDataSetAndOnlyImportOpenOptions) {
    cs().ds.TempFile = "left over";
    cs().ws.SpOpen = kTrue;
    cs().st.WavChannel = 2;
    MainWindow w;

    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Tolmarquesta\u00ae VELD"));
    EXPECT_EQ(mainWindowOrNull(), &w);
    EXPECT_EQ(views::viewHost(), w.mdiArea());   // view windows open in the client area
    EXPECT_EQ(Pi, 3.14159265358979);
    EXPECT_EQ(cs().ws.TBButtonCount, 105);
    EXPECT_EQ(cs().ws.FormTopOffset, 1200);
    EXPECT_EQ(cs().ds.TempFile, "");
    EXPECT_EQ(cs().ws.SpOpen, kFalse);
    EXPECT_EQ(cs().st.WavChannel, 1);
    EXPECT_EQ(cs().st.WView, kWViewWhole);
    EXPECT_EQ(w.statusPanel(StatusPanel::Maker), "Brindlewood AB");
    for (int p = 2; p <= MainWindow::kStatusPanels; ++p) EXPECT_EQ(w.statusPanel(static_cast<StatusPanel>(p)), "") << p;

    for (int i = 1; i <= 105; ++i) EXPECT_EQ(w.tbVisible(static_cast<Button>(i)), i <= 3) << "button " << i;
    EXPECT_EQ(w.tbButton(0), nullptr);
    EXPECT_EQ(w.tbButton(106), nullptr);

    for (Menu off : {Menu::mnuFFT, Menu::mnuTime, Menu::mnuPhase, Menu::mnuBscan, Menu::mnuOlOp, Menu::mnuExport,
                     Menu::mnuSw, Menu::mnuPrint, Menu::mnuFInf, Menu::mnuRR, Menu::mnuThd, Menu::mnuCurve})
        EXPECT_FALSE(w.menuEnabled(off)) << commandName(off);
    for (Menu on : {Menu::mnuFile, Menu::mnuOpen, Menu::mnuOimp, Menu::mnuExit, Menu::mnuOp, Menu::mnuCasc,
                    Menu::mnuTQH, Menu::mnuAbout})
        EXPECT_TRUE(w.menuEnabled(on)) << commandName(on);

    EXPECT_TRUE(fs::exists(folder.file("temp.sp")));
    EXPECT_EQ(fs::file_size(folder.file("temp.sp")), 0u);
}

TEST_F(MainWindowTest, ABarsBatchAppliesWhatItNotedOnceAtTheOutermostEnd) {
    MainWindow w;
    QAction* button = w.tbButton(Button::Oscope);
    QAction* entry = w.menuAction(Menu::mnuFFT);
    ASSERT_FALSE(button->isVisible());
    ASSERT_FALSE(entry->isEnabled());
    {
        const MainWindow::BarsBatch outer(w);
        w.setTbVisible(Button::Oscope, true);
        {
            const MainWindow::BarsBatch inner(w);
            w.setMenuEnabled(Menu::mnuFFT, true);
            w.setTbVisible(Button::Import, false);   // shown before; hidden and shown again below
        }
        // Reads give what was noted; the bars show it only when the outermost batch ends.
        EXPECT_TRUE(w.tbVisible(Button::Oscope));
        EXPECT_TRUE(w.menuEnabled(Menu::mnuFFT));
        EXPECT_FALSE(w.tbVisible(Button::Import));
        EXPECT_FALSE(button->isVisible());
        EXPECT_FALSE(entry->isEnabled());
        EXPECT_TRUE(w.tbButton(Button::Import)->isVisible());
        w.setTbVisible(Button::Import, true);
    }
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_TRUE(w.tbVisible(Button::Import));
    // Without a batch every change takes effect at once.
    w.setMenuEnabled(Menu::mnuFFT, false);
    EXPECT_FALSE(entry->isEnabled());
}

TEST_F(MainWindowTest, StartUpKeepsAnExistingWorkFile) {
    writeFile(folder.file("temp.sp"), "earlier run");
    MainWindow w;
    EXPECT_EQ(readFile(folder.file("temp.sp")), "earlier run");
}

TEST_F(MainWindowTest, StartUpAppliesTheSettingsAndTheUsersPicture) {
    writeFile(folder.file("SP.ini"), "[Gen]\nStSp=1\nStPh=1\nStOs=1\nStWat=1\n[FFT]\nYScale=1\nModeFFT=3\n");
    QImage pic(64, 48, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    ASSERT_TRUE(pic.save(QString::fromStdString(folder.file("pic.png"))));
    writeFile(folder.file("registry.ini"),
              "[tolmarquesta\\Settings]\nFormPic=" + folder.file("pic.png") + "\nMDIBGMode=False\n");
    MainWindow w;
    EXPECT_EQ(cs().st.YLinear, kTrue);
    EXPECT_EQ(cs().st.ModeFFT, FftMode::PeakHold);
    EXPECT_TRUE(w.menuChecked(Menu::mnuOlOp));
    EXPECT_EQ(cs().st.MDIBGMode, kFalse);

    w.resize(640, 480);
    w.show();   // lays the window out; the client area's resize repaints the background
    const QImage& bg = w.backgroundImage();
    ASSERT_EQ(bg.size(), w.mdiArea()->viewport()->size() + QSize(5, 5));
    const QPoint at((bg.width()) / 2 - 32, bg.height() / 2 - 24);
    EXPECT_EQ(bg.pixelColor(at), QColor(Qt::blue));
    EXPECT_EQ(bg.pixelColor(at - QPoint(1, 1)), QColor(Qt::white));
    EXPECT_EQ(bg.pixelColor(at + QPoint(64, 48)), QColor(Qt::white));
}

struct MenuCase {
    const char* name;
    const char* caption;
    const char* shortcut;
    const char* parent;
};

TEST_F(MainWindowTest, MenusCarryTheirCaptionsAndShortcuts) {
    MainWindow w;
    const MenuCase cases[] = {
        {"mnuOpen", "Import", "Ctrl+I", "mnuFile"},
        {"mnuOimp", "Open Tolmarquesta File", "Ctrl+O", "mnuFile"},
        {"mnuExport", "Export to ..", "Ctrl+E", "mnuFile"},
        {"mnuSw", "Save window as ", "Ctrl+S", "mnuFile"},
        {"mnuExit", "Exit", "Ctrl+X", "mnuFile"},
        {"mnuRef", "Reference Spectrum", "Ctrl+R", "mnuRR"},
        {"mnuTextEdit", "Text Spectrum", "Ctrl+T", "mnuTT"},
        {"mnuSp4", "", "", "mnuEdit"},
        {"mnuOp", "Options", "F2", "mnuSettings"},
        {"mnuFInf", "File Info", "F3", "mnuSettings"},
        {"mnuSep1", "", "", "mnuSettings"},
        {"mnuSdr", "SFDR", "", "mnuSettings"},
        {"mnuSnd", "SINAD", "", "mnuSettings"},
        {"mnuBCF", "FFT filter", "Ctrl+B", "mnuSettings"},
        {"mnuFlip", "Flip", "Ctrl+F", "mnuSettings"},
        {"mnuMxA", "Max. Ampl.", "", "mnuSettings"},
        {"mnuFFT", "Spectrum", "F5", "mnuView"},
        {"mnuOlOp", "All open", "F9", "mnuView"},
        {"mnuSpan", "Span", "Ctrl+N", "mnuView"},
        {"mnuxlog", "X log", "", "mnuXaxis"},
        {"mnuHor", "Horizontal", "", "mnuWindow"},
        {"mnuTQH", "Tolmarquesta Help", "F1", "mnuHelp"},
        {"mnuDM", "Delete Marker", "", "mnuMyPopUp"},
        {"mnuPopUp", "Exit Marker Mode", "", "mnuPup"},
    };
    for (const auto& c : cases) {
        QAction* a = w.menuAction(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(c.shortcut))) << c.name;
        ASSERT_NE(w.menu(c.parent), nullptr) << c.parent;
        EXPECT_TRUE(w.menu(c.parent)->actions().contains(a)) << c.name;
    }

    QStringList bar;
    for (QAction* a : w.menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, QStringList({"&File", "&Edit", "&Tools", "&View", "&Window", "&Help"}));
    // Toggles show a check mark while on; the other entries and the separator lines never do.
    for (const char* on : {"mnuRef", "mnuCur", "mnuThd", "mnuWhite", "mnuBCF", "mnuFFT", "mnuZoomIn", "mnuSpan"})
        EXPECT_TRUE(w.menuAction(on)->isCheckable()) << on;
    for (const char* off : {"mnuGPR", "mnuGain", "mnuAutoscale", "mnuPalettet", "mnuSp4", "mnuSep"}) {
        EXPECT_FALSE(w.menuAction(off)->isCheckable()) << off;
        EXPECT_FALSE(w.menuAction(off)->isEnabled()) << off;
    }
    EXPECT_FALSE(w.menuAction(Menu::mnuEM)->isVisible());
    EXPECT_FALSE(w.menuAction(Menu::mnuExM)->isVisible());
    EXPECT_EQ(w.menuAction("mnuNoSuchEntry"), nullptr);

    // A screen reader reads the entries, not the lines between them: the four lines are
    // separators without a caption, and no entry is named by a row of underscores.
    for (const char* line : {"mnuSp4", "mnuSep1", "mnuSp", "mnuSep"}) {
        EXPECT_TRUE(w.menuAction(line)->isSeparator()) << line;
        EXPECT_TRUE(w.menuAction(line)->text().isEmpty()) << line;
    }
    for (const MenuEntry& e : menuTable()) EXPECT_FALSE(w.menuAction(e.id)->text().contains("__")) << e.name;
    // The measurements' entries say what their toolbar buttons say.
    for (const auto& [menu, button] : {std::pair{Menu::mnuSdr, Button::SFDR}, std::pair{Menu::mnuSnd, Button::SINAD}})
        EXPECT_EQ(w.menuAction(menu)->text(), w.tbButton(button)->toolTip());
}

TEST_F(MainWindowTest, ToolbarButtonsCarryTagsTooltipsAndStyles) {
    MainWindow w;
    EXPECT_EQ(w.toolBar()->actions().size(), 105);
    struct Case { int index; const char* tag; const char* tooltip; };
    const Case cases[] = {{1, "Import", "Import File"}, {5, "Save as", "Save as .."},
                          {6, "Export", "Export "},     {9, "First", "Skip to Start"},
                          {43, "SFDR", "SFDR"},         {74, "MaxA", "Max ampl"},
                          {93, "BC_P", "Background Color "}, {105, "T_W", "Text"}};
    for (const auto& c : cases) {
        EXPECT_EQ(w.tbIndexOfTag(c.tag), c.index) << c.tag;
        EXPECT_EQ(w.tbButton(c.index)->toolTip(), QString::fromUtf8(c.tooltip)) << c.index;
        EXPECT_FALSE(w.tbButton(c.index)->icon().isNull()) << c.index;
    }
    for (int sep : {8, 14, 20, 34, 35, 38, 52, 60, 69, 82, 86, 96})
        EXPECT_TRUE(w.tbButton(sep)->isSeparator()) << sep;
    for (int blank : {36, 40, 51, 70, 81, 99, 103}) {
        EXPECT_FALSE(w.tbButton(blank)->isSeparator()) << blank;
        EXPECT_TRUE(w.tbButton(blank)->data().toString().isEmpty()) << blank;
    }
}

TEST_F(MainWindowTest, ToolbarClickRunsTheTagOrTheMenuCommandItRepeats) {
    MainWindow w;
    QStringList ran;
    for (CommandId id : {CommandId(Menu::mnuOpen), CommandId(Menu::mnuOimp), CommandId(Menu::mnuFInf),
                         CommandId(Menu::mnuCurvBar), CommandId(Button::Span), CommandId(Button::Flip),
                         CommandId(Dialog::dlgSettings), CommandId(Dialog::dlgPrinter)})
        w.onCommand(id, [&ran, id] { ran << commandName(id); });

    w.clickTb(Button::Import);    // Import -> File > Import
    w.clickTb(Button::Open);    // Open -> File > Open Tolmarquesta File
    w.clickTb(Button::FFT_AsBar);   // FFT_AsBar -> View > Curve > Bar
    w.clickTb(Button::Options);    // Options: the dialog without the window-function step
    w.clickTb(Button::Blank36);   // blank
    w.clickTb(Button::Sep8);    // separator
    w.clickTb(Button::Print);    // Print without a data set: nothing
    cs().ds.TempFile = folder.file("temp.sp");
    w.clickTb(Button::Print);
    EXPECT_EQ(ran, QStringList({"mnuOpen", "mnuOimp", "mnuCurvBar", "dlgSettings", "dlgPrinter"}));

    // A check-style button flips its own pressed state before its command runs; a default
    // button keeps the pressed look the program gave it.
    bool pressedSeen = false;
    w.onCommand(Button::Span, [&] { pressedSeen = w.tbPressed(Button::Span); });
    w.clickTb(Button::Span);
    EXPECT_TRUE(pressedSeen);
    EXPECT_TRUE(w.tbPressed(Button::Span));
    w.clickTb(Button::Span);
    EXPECT_FALSE(pressedSeen);
    w.clickTb(Button::Info);
    EXPECT_FALSE(w.tbPressed(Button::Info));
    w.pressTb(Button::THD);
    w.clickTb(Button::THD);
    EXPECT_TRUE(w.tbPressed(Button::THD));

    // A failing command ends the click quietly.
    w.onCommand(Button::Flip, [] { throw std::runtime_error("boom"); });
    EXPECT_NO_THROW(w.clickTb(Button::Flip));
}

TEST_F(MainWindowTest, EveryTaggedButtonRunsExactlyTheCommandItsTagNames) {
    MainWindow w;
    // Each button's own command, or else the menu command it repeats, records the button's tag.
    QStringList ran;
    for (const ToolButtonEntry& e : toolbarTable()) {
        if (!*e.tag) continue;
        const bool own = e.menuCommand == kNoMenu || w.hasCommand(e.id);
        const CommandId id = own ? CommandId(e.id) : CommandId(e.menuCommand);
        w.onCommand(id, [&ran, tag = QString::fromUtf8(e.tag)] { ran << tag; });
    }
    for (const ToolButtonEntry& e : toolbarTable()) {
        ran.clear();
        w.clickTb(e.id);
        EXPECT_EQ(ran, *e.tag ? QStringList{QString::fromUtf8(e.tag)} : QStringList{}) << e.index;
    }
}

// A screen reader or an automation tool presses a button through its accessible action: every
// tagged button runs its command once, as a click does. Only a button that can show a pressed
// state is offered as a check box, and its toggle action is a click too.
TEST_F(MainWindowTest, EveryButtonRunsItsCommandFromItsAccessibleAction) {
    MainWindow w;
    w.setTbVisible(Button::Import, MainWindow::lastButton(), true);
    w.show();
    QStringList ran;
    bool pressedSeen = false;
    for (const ToolButtonEntry& e : toolbarTable()) {
        if (!*e.tag) continue;
        const bool own = e.menuCommand == kNoMenu || w.hasCommand(e.id);
        const CommandId id = own ? CommandId(e.id) : CommandId(e.menuCommand);
        w.onCommand(id, [&, b = e.id, tag = QString::fromUtf8(e.tag)] {
            ran << tag;
            pressedSeen = w.tbPressed(b);
        });
    }
    const std::set<Button> showsPressed = {
        Button::FFT_ShowGrid, Button::Autotune, Button::Span, Button::THD,   Button::THD_N, Button::SFDR,
        Button::SINAD,        Button::SNR,      Button::ENOB, Button::Whitening, Button::FFTFilter, Button::Level,
        Button::Markers,      Button::SG_O,     Button::Flip, Button::MaxA,  Button::MinA,  Button::PtP,
        Button::Cursor,       Button::SG_P};
    for (const ToolButtonEntry& e : toolbarTable()) {
        if (e.style == ButtonStyle::Separator) continue;
        SCOPED_TRACE(e.index);
        QToolButton* tb = w.tbToolButton(e.id);
        ASSERT_NE(tb, nullptr);
        QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(tb);
        ASSERT_NE(acc, nullptr);
        EXPECT_EQ(acc->text(QAccessible::Name), QString::fromUtf8(e.tooltip).trimmed());
        const bool pressable = showsPressed.contains(e.id);
        EXPECT_EQ(acc->role(), pressable ? QAccessible::CheckBox : QAccessible::Button);
        EXPECT_EQ(bool(acc->state().checkable), pressable);
        QAccessibleActionInterface* act = acc->actionInterface();
        ASSERT_NE(act, nullptr);
        const QStringList names = act->actionNames();
        ASSERT_FALSE(names.isEmpty());
        for (const QString& action : {QAccessibleActionInterface::pressAction(),
                                      QAccessibleActionInterface::toggleAction()}) {
            if (!names.contains(action)) continue;
            SCOPED_TRACE(action.toStdString());
            const bool before = w.tbPressed(e.id);
            ran.clear();
            act->doAction(action);
            EXPECT_EQ(ran, *e.tag ? QStringList{QString::fromUtf8(e.tag)} : QStringList{});
            // A check-style button flips before its command runs; the others keep the look
            // the program gives them.
            const bool flips = e.style == ButtonStyle::Check;
            if (*e.tag) {
                EXPECT_EQ(pressedSeen, flips ? !before : before);
            }
            EXPECT_EQ(w.tbPressed(e.id), flips ? !before : before);
            EXPECT_EQ(bool(acc->state().checked), w.tbPressed(e.id));
        }
    }
}

TEST_F(MainWindowTest, MenuClickLeavesTheCheckMarkToItsCommand) {
    MainWindow w;
    w.setMenuEnabled(Menu::mnuLevel, true);
    bool checkedSeen = true;
    w.onCommand(Menu::mnuLevel, [&] { checkedSeen = w.menuChecked(Menu::mnuLevel); });
    w.menuAction(Menu::mnuLevel)->trigger();
    EXPECT_FALSE(checkedSeen);
    EXPECT_FALSE(w.menuChecked(Menu::mnuLevel));
}

TEST_F(MainWindowTest, OptionsReplacesAnInvalidWindowFunctionWithUniform) {
    MainWindow w;
    int shown = 0;
    w.onCommand(Dialog::dlgSettings, [&] { ++shown; });
    cs().st.FFT_Window = static_cast<WindowFunction>(0);
    cs().sp.WinGain = 0.5f;
    w.menuAction(Menu::mnuOp)->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(cs().st.FFT_Window, WindowFunction::Uniform);
    EXPECT_EQ(cs().sp.WinGain, 1.0f);
    EXPECT_EQ(w.statusPanel(StatusPanel::WindowFunction), "Uniform");
}

TEST_F(MainWindowTest, NoticesReachTheStatusBarToolbarAndMenus) {
    MainWindow w;
    // What the engine, the views and the Options dialog report goes to the panel that shows it;
    // the other panels keep their texts.
    w.setStatusPanel(StatusPanel::Waveform, "Stereo/left ch.");
    const std::pair<std::function<void()>, std::pair<StatusPanel, const char*>> reports[] = {
        {[] { notices().WindowFunctionNamed("Hann"); }, {StatusPanel::WindowFunction, "Hann"}},
        {[] { notices().PeakFound("Peak: -6.0 dBFS 19.53Hz"); }, {StatusPanel::Peak, "Peak: -6.0 dBFS 19.53Hz"}},
        {[] { notices().TimeRangeShown("300.00 ms"); }, {StatusPanel::XScale, "Time Range: 300.00 ms"}},
        {[] { notices().TransformLengthApplied(2047); }, {StatusPanel::FftBins, "FFT Bins: 1023.5"}},
        {[] { notices().DisplayModeApplied("Peak-hold"); }, {StatusPanel::Mode, "Peak-hold mode"}},
    };
    for (const auto& [send, expected] : reports) {
        send();
        EXPECT_EQ(w.statusPanel(expected.first).toStdString(), expected.second);
    }
    for (const auto& [send, expected] : reports)
        EXPECT_EQ(w.statusPanel(expected.first).toStdString(), expected.second);
    EXPECT_EQ(w.statusPanel(StatusPanel::Waveform), "Stereo/left ch.");
    // The mode panel names each mode the Options apply in its own words, as the windows in
    // front do; a name of no mode leaves it as it was.
    for (const char* mode : {"Single Trace", "Stacked", "Average", "Peak-hold"}) {
        notices().DisplayModeApplied(mode);
        EXPECT_EQ(w.statusPanel(StatusPanel::Mode).toStdString(), std::string(mode) + " mode");
    }
    notices().DisplayModeApplied("Windowed");
    EXPECT_EQ(w.statusPanel(StatusPanel::Mode), "Peak-hold mode");
    // A refused file: the no-data look with the Open button.
    w.setTbVisible(Button::Open, false);
    w.setWindowTitle("Tolmarquesta® VELD   a.dzt");
    notices().DataSetRefused();
    EXPECT_TRUE(w.tbVisible(Button::Open));
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Tolmarquesta® VELD"));
    // Reading the settings checks View > All open exactly when every start-up flag is set.
    for (const char* wat : {"1", "0"}) {
        writeFile(folder.file("SP.ini"), std::string("[Gen]\nStSp=1\nStPh=1\nStOs=1\nStWat=") + wat + "\n");
        ReadINI();
        EXPECT_EQ(w.menuChecked(Menu::mnuOlOp), *wat == '1') << wat;
    }
    // A closing view unchecks it; the O-scope's closing also releases its cursor button,
    // disables the entries that need it and leaves the no-data look.
    w.setMenuChecked(Menu::mnuOlOp, true);
    notices().ViewClosed(View::Phase);
    EXPECT_FALSE(w.menuChecked(Menu::mnuOlOp));
    w.setWindowTitle("Tolmarquesta\u00ae VELD   a.dzt");
    w.setMenuEnabled(Menu::mnuThd, true);
    w.pressTb(Button::Cursor);
    notices().ViewClosed(View::Oscope);
    EXPECT_FALSE(w.tbPressed(Button::Cursor));
    EXPECT_FALSE(w.menuEnabled(Menu::mnuThd));
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Tolmarquesta\u00ae VELD"));
    // The O-scope shows the whole trace again.
    w.setMenuChecked(Menu::mnuZoomIn, true);
    w.setMenuEnabled(Menu::mnuZoomOut, true);
    notices().OscopeUnzoomed(false);
    EXPECT_TRUE(w.menuChecked(Menu::mnuNoZoom));
    EXPECT_FALSE(w.menuChecked(Menu::mnuZoomIn));
    EXPECT_TRUE(w.menuEnabled(Menu::mnuZoomOut));
    notices().OscopeUnzoomed(true);
    EXPECT_FALSE(w.menuEnabled(Menu::mnuZoomOut));
}

TEST_F(MainWindowTest, StatusPanelsKeepTheirOrderAndWidthsAndNeverOverlap) {
    MainWindow w;
    w.setStatusPanel(StatusPanel::Peak, "Peak: -100.25 dBFS at 123.4567 kHz, a long readout");
    const int twips[] = {1500, 1500, 1500, 1600, 2500, 3000, 2000, 2000, 2500};
    auto panel = [&](int p) { return w.statusBar()->findChild<QLabel*>(QString("SBPanel%1").arg(p)); };
    // A bar narrower than the panels together squeezes them, cutting their texts, and never
    // lays one panel over another.
    for (int width : {1600, 640}) {
        SCOPED_TRACE(width);
        w.resize(width, 500);
        w.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(w.width(), width);
        int right = -1;
        for (int p = 1; p <= MainWindow::kStatusPanels; ++p) {
            ASSERT_NE(panel(p), nullptr);
            EXPECT_GT(panel(p)->geometry().left(), right) << "panel " << p;
            right = panel(p)->geometry().right();
        }
        EXPECT_LE(right, w.width());
    }
    // With room, each panel has at least its initial width and a longer text is shown whole.
    w.resize(1600, 500);
    QCoreApplication::processEvents();
    for (int p = 1; p <= 9; ++p) EXPECT_GE(panel(p)->width(), twips[p - 1] / 15) << "panel " << p;
    for (int p : {1, 6})
        EXPECT_GE(panel(p)->contentsRect().width(),
                  panel(p)->fontMetrics().horizontalAdvance(panel(p)->text())) << "panel " << p;
}

// ---- Exit ---------------------------------------------------------------------------------

class ClosingView : public QWidget {
public:
    explicit ClosingView(std::string workFile) : workFile_(std::move(workFile)) {}
    bool sawWorkFile = false;
    bool closed = false;

protected:
    void closeEvent(QCloseEvent* e) override {
        closed = true;
        sawWorkFile = fs::exists(workFile_);
        QWidget::closeEvent(e);
    }

private:
    std::string workFile_;
};

TEST_F(MainWindowTest, ExitClosesTheViewsFirstThenDeletesTheWorkFiles) {
    MainWindow w;
    for (const char* f : {"temp.sp", "temp_l.sp", "temp_r.sp", "print.bmp", "SP.ini"})
        writeFile(folder.file(f), "x");
    auto* view = new ClosingView(folder.file("temp.sp"));
    w.mdiArea()->addSubWindow(view)->show();

    w.menuAction(Menu::mnuExit)->trigger();

    EXPECT_TRUE(view->closed);
    EXPECT_TRUE(view->sawWorkFile);
    for (const char* f : {"temp.sp", "temp_l.sp", "temp_r.sp", "print.bmp"})
        EXPECT_FALSE(fs::exists(folder.file(f))) << f;
    EXPECT_TRUE(fs::exists(folder.file("SP.ini")));   // nothing else touched, nothing saved
}

TEST_F(MainWindowTest, TheMainWindowAndItsViewWindowsCarryTheProgramIcon) {
    const QIcon& icon = platform::programIcon();
    for (int size : {16, 32, 48, 256}) EXPECT_EQ(icon.pixmap(size).width(), size);   // drawn in each size
    MainWindow w;
    QMdiSubWindow* view = w.mdiArea()->addSubWindow(new QWidget);
    view->show();
    EXPECT_EQ(w.windowIcon().cacheKey(), icon.cacheKey());
    EXPECT_EQ(view->windowIcon().cacheKey(), icon.cacheKey());
}

TEST_F(MainWindowTest, EachWorkFileIsDeletedOnItsOwn) {
    // Every subset of the files present: whatever is missing, the rest goes.
    const char* names[] = {"temp.sp", "temp_l.sp", "temp_r.sp", "print.bmp"};
    for (int mask = 0; mask < 16; ++mask) {
        for (int i = 0; i < 4; ++i)
            if (mask & (1 << i)) writeFile(folder.file(names[i]), "x");
        DeleteWorkFilesAtExit();
        for (const char* f : names) EXPECT_FALSE(fs::exists(folder.file(f))) << f << " mask " << mask;
    }
}

// ---- Program folder -----------------------------------------------------------------------

TEST_F(MainWindowTest, PreparesTheProgramFolder) {
    // What a crash left of unfinished writes goes; the user's files stay.
    fs::create_directories(folder.file("ref"));
    writeFile(folder.file(".SP.ini.tq-Ab12Cd"), "half a settings file");
    writeFile(folder.file("ref/.ref1.pns.tq-zz9XY0"), "half a reference");
    writeFile(folder.file("ref/mine.pns"), "a reference of the user's");
    ASSERT_TRUE(PrepareProgramFolder());
    for (const char* d : {"ico", "pal", "pal/TmB", "ref"}) EXPECT_TRUE(fs::is_directory(folder.file(d))) << d;
    EXPECT_TRUE(ui.ui->messages.empty());
    // Nothing is left behind by the write check.
    int entries = 0;
    for (auto& e : fs::directory_iterator(folder.path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 0);
    EXPECT_FALSE(fs::exists(folder.file("ref/.ref1.pns.tq-zz9XY0")));
    EXPECT_TRUE(fs::exists(folder.file("ref/mine.pns")));
}

TEST_F(MainWindowTest, ASecondProgramOnAFolderInUseIsRefusedUntilTheFirstEnds) {
    // The first program, killed in the end as a crash would end it.
    test::KillableChild first([&](const std::function<void()>& ready) {
        if (PrepareProgramFolder()) ready();
    });
    ASSERT_TRUE(first.atReady());
    writeFile(folder.file(".SP.ini.tq-Ab12Cd"), "the first program's save going on");
    EXPECT_FALSE(PrepareProgramFolder());
    ASSERT_EQ(ui.ui->messages.size(), 1u);
    EXPECT_EQ(ui.ui->messages[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(ui.ui->messages[0].text, FolderInUseMessage(folder.path().string()));
    EXPECT_NE(ui.ui->messages[0].text.find(folder.path().string()), std::string::npos);
    EXPECT_TRUE(fs::exists(folder.file(".SP.ini.tq-Ab12Cd")));   // nothing of the first's touched
    first.kill();
    EXPECT_TRUE(PrepareProgramFolder());
    EXPECT_EQ(ui.ui->messages.size(), 1u);
}

TEST_F(MainWindowTest, AnUnwritableProgramFolderIsReportedByName) {
    // A folder below a plain file can be neither created nor written, not even by root.
    writeFile(folder.file("plain"), "x");
    const std::string bad = folder.file("plain") + "/program";
    platform::setProgramFolder(bad);
    EXPECT_FALSE(PrepareProgramFolder());
    ASSERT_EQ(ui.ui->messages.size(), 1u);
    const auto& m = ui.ui->messages[0];
    EXPECT_EQ(m.icon, platform::MsgIcon::Critical);
    EXPECT_EQ(m.title, "Tolmarquesta\u00ae VELD");
    EXPECT_NE(m.text.find(bad), std::string::npos);
    platform::setProgramFolder(folder.path().string());
}

TEST(NormalGeometry, ARestoredMainWindowLiesWhollyOnItsScreenWithRoomForItsFrame) {
    // Available areas: a full-HD screen, a laptop with a panel at the top, a small screen, a
    // second screen right of the first, and one smaller than the least normal size.
    for (const QRect avail : {QRect(0, 0, 1920, 1080), QRect(0, 27, 1366, 741), QRect(0, 0, 800, 600),
                              QRect(1920, 0, 1280, 1024), QRect(0, 0, 600, 400)}) {
        SCOPED_TRACE(avail.width());
        const QRect r = NormalGeometry(avail);
        EXPECT_GE(r.left() - avail.left(), 8);   // a border's room on each side
        EXPECT_GE(avail.right() - r.right(), 8);
        EXPECT_GE(r.top() - avail.top(), 32);    // the title bar lies on the screen
        EXPECT_GE(avail.bottom() - r.bottom(), 32);
        EXPECT_GE(r.width(), std::min(640, avail.width() - 16));
        EXPECT_GE(r.height(), std::min(480, avail.height() - 64));
        EXPECT_LT(r.width(), avail.width());     // not the screen's size
        EXPECT_LT(r.height(), avail.height());
    }
}

// ---- Background ---------------------------------------------------------------------------

TEST_F(MainWindowTest, AnUnreadablePictureLeavesThePlainBackground) {
    fs::create_directories(folder.file("ico"));
    writeFile(folder.file("ico/lumivo.gif"), "GIF89a but nothing after it");
    MainWindow w;
    w.resize(400, 300);
    w.show();
    EXPECT_TRUE(w.backgroundPicture().isNull());
    const QImage& bg = w.backgroundImage();
    ASSERT_FALSE(bg.isNull());
    for (QPoint p : {QPoint(0, 0), QPoint(bg.width() / 2, bg.height() / 2), QPoint(bg.width() - 1, bg.height() - 1)})
        EXPECT_EQ(bg.pixelColor(p), QColor(Qt::white));
}

TEST_F(MainWindowTest, TheShippedPictureLoadsAndFillsTheClientArea) {
    fs::create_directories(folder.file("ico"));
    fs::copy_file(std::string(TQ_SOURCE_DIR) + "/resources/programfolder/ico/lumivo.gif",
                  folder.file("ico/lumivo.gif"));
    MainWindow w;
    EXPECT_EQ(w.backgroundPicture().size(), QSize(1024, 768));
    w.resize(800, 600);
    w.show();
    const QSize client = w.mdiArea()->viewport()->size();
    EXPECT_EQ(w.backgroundImage().size(), QSize(client.width() + 5, client.height() + 5));
    EXPECT_NE(w.backgroundImage().pixelColor(client.width() / 2, client.height() / 2), QColor(Qt::white));

    // Resizing the window repaints the background at the new size.
    w.resize(1000, 700);
    QCoreApplication::processEvents();
    const QSize bigger = w.mdiArea()->viewport()->size();
    EXPECT_GT(bigger.width(), client.width());
    EXPECT_EQ(w.backgroundImage().size(), bigger + QSize(5, 5));
}

} // namespace
} // namespace tq

namespace tq {
namespace {

// View windows stand-ins: each View command opens a plain child window and sets its flag.
class AllOpenTest : public MainWindowTest {
protected:
    AllOpenTest() {
        auto opener = [this](Menu id, Flag WindowState::*flag) {
            w.onCommand(id, [this, id, flag] {
                ran << commandName(id);
                if (cs().ws.*flag) return;
                cs().ws.*flag = kTrue;
                w.mdiArea()->addSubWindow(new QWidget)->show();
            });
        };
        opener(Menu::mnuFFT, &WindowState::SpOpen);
        opener(Menu::mnuTime, &WindowState::OsOpen);
        opener(Menu::mnuPhase, &WindowState::PhOpen);
        opener(Menu::mnuBscan, &WindowState::BscanOpen);
        w.resize(900, 700);
        w.show();
    }
    MainWindow w;
    QStringList ran;
};

TEST_F(AllOpenTest, MenuOpensTheMissingWindowsThenTheWaterfallAndTilesThem) {
    cs().ws.OsOpen = kTrue;
    w.setMenuEnabled(Menu::mnuOlOp, true);   // as a load leaves it
    w.menuAction(Menu::mnuOlOp)->trigger();
    EXPECT_EQ(ran, QStringList({"mnuFFT", "mnuPhase", "mnuBscan"}));
    EXPECT_EQ(cs().ws.AllOpen, kFalse);   // the menu leaves the flag and the mark alone
    EXPECT_FALSE(w.menuChecked(Menu::mnuOlOp));

    // Tiled horizontally: one above the other, the full width of the client area.
    const auto subs = w.mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 3);
    const QRect area = w.mdiArea()->viewport()->rect();
    int top = 0;
    for (QMdiSubWindow* s : subs) {
        EXPECT_EQ(s->geometry().left(), 0);
        EXPECT_EQ(s->geometry().width(), area.width());
        EXPECT_EQ(s->geometry().top(), top);
        top = s->geometry().bottom() + 1;
    }
    EXPECT_EQ(top, area.height());
}

TEST_F(AllOpenTest, ButtonOpensTheWaterfallFirstAndMarksAllOpen) {
    w.clickTb(Button::AllOpen);
    EXPECT_EQ(ran, QStringList({"mnuBscan", "mnuFFT", "mnuTime", "mnuPhase"}));
    EXPECT_EQ(cs().ws.AllOpen, kTrue);
    EXPECT_TRUE(w.menuChecked(Menu::mnuOlOp));

    // Everything open: nothing is loaded again, the windows are tiled and marked anyway.
    ran.clear();
    cs().ws.AllOpen = kFalse;
    w.clickTb(Button::AllOpen);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(cs().ws.AllOpen, kTrue);
}

} // namespace
} // namespace tq

namespace tq {
namespace {

// Every visible menu entry and every tagged toolbar button of the assembled main window reaches
// a command (its own, or for a button the menu command it repeats), and so do the dialogs the
// main window's commands stand behind; none is silent.
TEST_F(MainWindowTest, EveryCommandOfTheMenusAndToolbarIsWired) {
    const QStringList stillToCome = {};
    MainWindow w;
    QStringList silent;
    for (const MenuEntry& e : menuTable())
        if (e.kind == MenuKind::Item && e.visible && !w.hasCommand(e.id)) silent << e.name;
    for (const ToolButtonEntry& e : toolbarTable())
        if (*e.tag && !w.hasCommand(e.id) && (e.menuCommand == kNoMenu || !w.hasCommand(e.menuCommand)))
            silent << e.tag;
    for (Dialog d : {Dialog::dlgSettings, Dialog::dlgPrinter})
        if (!w.hasCommand(d)) silent << commandName(d);
    if (!hasColorPicker()) silent << "frmCD";
    for (const QString& s : silent) EXPECT_TRUE(stillToCome.contains(s)) << s.toStdString() << " does nothing";
}

} // namespace
} // namespace tq

namespace tq {
namespace {

// Window > Cascade over the four view windows of a load: every window keeps a usable size,
// each lies one title bar below and right of the one behind it, and the one in front stays
// in front.
TEST(WindowArrangement, CascadeLeavesEveryWindowAtAUsableSize) {
    test::MainWindowSession s;
    auto& st = cs().st;
    st.StSp = st.StOs = st.StPh = st.StWat = 1;
    s.importDzt({});
    ASSERT_TRUE(s.loaded());
    QMdiArea* mdi = s.w->mdiArea();
    QMdiSubWindow* front = mdi->activeSubWindow();
    ASSERT_NE(front, nullptr);
    s.w->menuAction(Menu::mnuCasc)->trigger();
    QCoreApplication::processEvents();

    const QRect area = mdi->viewport()->rect();
    const auto wins = mdi->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(wins.size(), 4);
    EXPECT_EQ(mdi->activeSubWindow(), front);
    EXPECT_EQ(wins.back(), front);
    const int titleBar = wins[0]->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, wins[0]);
    for (int i = 0; i < wins.size(); ++i) {
        SCOPED_TRACE(wins[i]->widget()->objectName().toStdString());
        const QRect g = wins[i]->geometry();
        EXPECT_FALSE(wins[i]->isMaximized());
        EXPECT_GE(g.width(), area.width() / 2);
        EXPECT_GE(g.height(), area.height() / 2);
        EXPECT_TRUE(area.contains(g));
        if (i > 0) {
            const QRect behind = wins[i - 1]->geometry();
            EXPECT_GE(g.top() - behind.top(), titleBar);   // the title bar behind shows
            EXPECT_GT(g.left(), behind.left());
        }
    }
}

// Window > Horizontal and Vertical in the smallest main window (820 x 560 pixels) over the four
// view windows of a load: the tiles never overlap, each keeps at least the smallest view size,
// so every label, tick and scroll bar of each view lies inside it, and the client area scrolls
// to the tiles it cannot show.
TEST(WindowArrangement, TilesOfTheSmallestMainWindowNeverOverlap) {
    test::MainWindowSession s;
    auto& st = cs().st;
    st.StSp = st.StOs = st.StPh = st.StWat = 1;
    s.w->resize(820, 560);
    s.w->show();
    QCoreApplication::processEvents();
    s.importDzt({});
    ASSERT_TRUE(s.loaded());
    QMdiArea* mdi = s.w->mdiArea();
    for (Menu tiling : {Menu::mnuHor, Menu::mnuVert}) {
        SCOPED_TRACE(tiling == Menu::mnuHor ? "Horizontal" : "Vertical");
        s.w->menuAction(tiling)->trigger();
        QCoreApplication::processEvents();
        const auto wins = mdi->subWindowList();
        ASSERT_EQ(wins.size(), 4);
        for (int i = 0; i < wins.size(); ++i) {
            const QWidget* view = wins[i]->widget();
            SCOPED_TRACE(view->objectName().toStdString());
            const QRect g = wins[i]->geometry();
            EXPECT_GE(g.width(), views::kViewMinWidth);
            EXPECT_GE(g.height(), views::kViewMinHeight);
            for (int j = 0; j < i; ++j) {
                EXPECT_FALSE(g.intersects(wins[j]->geometry())) << j;
            }
            for (const QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!child->isVisibleTo(view) || child->geometry().isEmpty()) continue;
                QRect shown = child->geometry();
                if (const auto* label = qobject_cast<const QLabel*>(child)) {
                    // A label's text: a centred caption may stand on a line wider than the view.
                    const int w = std::min(label->sizeHint().width(), shown.width());
                    if (label->alignment() & Qt::AlignHCenter) shown.setLeft(shown.left() + (shown.width() - w) / 2);
                    shown.setWidth(w);
                } else if (child->width() == 17 && child->height() == 200) {
                    // The rotated caption box, blank but for its middle, where the caption stands.
                    shown = QRect(shown.left(), shown.center().y() - 60, shown.width(), 120);
                }
                EXPECT_TRUE(view->rect().contains(shown))
                    << child->metaObject()->className() << " " << child->objectName().toStdString() << " "
                    << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << " in "
                    << view->width() << "x" << view->height();
            }
        }
        // Four views of at least 216 pixels do not fit one above the other: the area scrolls.
        if (tiling == Menu::mnuHor) {
            EXPECT_GT(mdi->verticalScrollBar()->maximum(), 0);
        }
    }
}

// Ctrl+F4, pressed wherever the keyboard is, closes the view window in front, one after the
// other, and nothing once none is left.
TEST(ViewKeys, CtrlF4ClosesTheViewInFront) {
    test::MainWindowSession s;
    auto& st = cs().st;
    st.StSp = st.StOs = 1;
    st.StPh = st.StWat = 0;
    s.importDzt({});
    QApplication::setActiveWindow(s.w.get());
    QMdiArea* mdi = s.w->mdiArea();
    ASSERT_EQ(mdi->subWindowList().size(), 2);
    const auto ctrlF4 = [] {
        QWidget* keyboard = QApplication::focusWidget();
        ASSERT_NE(keyboard, nullptr);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::sendEvent(keyboard, &press);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    views::openView(View::Oscope)->bringToFront();
    ASSERT_EQ(cs().ws.ActiveView, View::Oscope);
    ctrlF4();
    EXPECT_EQ(cs().ws.OsOpen, kFalse);
    EXPECT_EQ(cs().ws.SpOpen, kTrue);
    ASSERT_EQ(mdi->subWindowList().size(), 1);
    mdi->subWindowList().front()->widget()->setFocus();
    ctrlF4();
    EXPECT_EQ(cs().ws.SpOpen, kFalse);
    EXPECT_TRUE(mdi->subWindowList().isEmpty());
    s.w->setFocus();
    ctrlF4();   // nothing in front: nothing happens
    EXPECT_TRUE(mdi->subWindowList().isEmpty());
}

TEST(FreePlace, TheFirstPlaceFromTheTopThenTheLeftThatCoversNoWindow) {
    const QRect area(0, 0, 1000, 600);
    const QSize least(200, 200);
    struct Case {
        const char* what;
        QSize size;
        std::vector<QRect> taken;
        std::optional<QRect> want;
    };
    const Case cases[] = {
        {"an empty area", {400, 300}, {}, QRect(0, 0, 400, 300)},
        {"beside a window", {400, 300}, {QRect(0, 0, 500, 600)}, QRect(500, 0, 400, 300)},
        {"below a window", {400, 300}, {QRect(0, 0, 1000, 250)}, QRect(0, 250, 400, 300)},
        {"below the one beside", {400, 300}, {QRect(0, 0, 500, 600), QRect(500, 0, 500, 200)},
         QRect(500, 200, 400, 300)},
        {"the tile left between two", {400, 300}, {QRect(0, 0, 1000, 200), QRect(0, 450, 1000, 150)},
         QRect(0, 200, 400, 250)},
        {"a gap narrower than the least", {400, 300}, {QRect(0, 0, 850, 600)}, std::nullopt},
        {"no room left", {400, 300}, {QRect(0, 0, 900, 600), QRect(900, 0, 100, 600)}, std::nullopt},
        {"larger than the area", {1200, 300}, {}, QRect(0, 0, 1000, 300)},
        {"a maximised window", {100, 100}, {area}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FreePlace(area, c.size, least, c.taken), c.want) << c.what;
}

// A view window closed and opened again lands where it covers no other window, when the client
// area has such a place: beside a small window at its own size, or in the tile it left, taking
// the tile's height where its own does not fit.
TEST(FreePlace, AReopenedViewLandsWhereItCoversNoOtherWindow) {
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiled" : "one small window");
        test::MainWindowSession s;
        s.w->resize(1600, 1000);
        auto& st = cs().st;
        st.StSp = st.StOs = 1;
        st.StPh = tiled ? 1 : 0;
        st.StWat = 0;
        s.importDzt({});
        QCoreApplication::processEvents();
        QMdiArea* mdi = s.w->mdiArea();
        auto sub = [](View v) { return qobject_cast<QMdiSubWindow*>(views::openView(v)->parentWidget()); };
        const QRect area = mdi->viewport()->rect();
        if (!tiled) sub(View::Spectrum)->setGeometry(0, 0, 400, 300);
        const QRect left = sub(View::Oscope)->geometry();
        views::openView(View::Oscope)->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s.w->runCommand(Menu::mnuTime);
        QCoreApplication::processEvents();
        ASSERT_NE(views::openView(View::Oscope), nullptr);
        const QRect oscope = sub(View::Oscope)->geometry();
        for (QMdiSubWindow* other : mdi->subWindowList()) {
            if (other != sub(View::Oscope)) {
                EXPECT_FALSE(oscope.intersects(other->geometry()));
            }
        }
        EXPECT_TRUE(area.contains(oscope)) << oscope.x() << "," << oscope.y() << " " << oscope.width() << "x"
                                           << oscope.height() << " in " << area.width() << "x" << area.height();
        EXPECT_GE(oscope.width(), views::kViewMinWidth);
        EXPECT_GE(oscope.height(), views::kViewMinHeight);
        if (tiled) {
            EXPECT_TRUE(left.contains(oscope));
        }
    }
}

// In a small main window the status bar keeps the peak readout whole; every other panel shows
// at least the first characters of its text (then an ellipsis), not a cut-off "Br" or "F".
TEST(StatusBar, ASmallMainWindowKeepsThePeakWholeAndTheOthersReadable) {
    test::MainWindowSession s;
    s.importDzt({});
    s.w->resize(640, 480);
    QCoreApplication::processEvents();
    ASSERT_FALSE(s.panel(StatusPanel::Peak).empty());
    for (int p = 1; p < MainWindow::kStatusPanels; ++p) {
        const auto* l = s.w->statusBar()->findChild<QLabel*>(QString("SBPanel%1").arg(p));
        ASSERT_NE(l, nullptr);
        SCOPED_TRACE(l->text().toStdString());
        if (l->text().isEmpty()) continue;
        const QFontMetrics fm = l->fontMetrics();
        const int whole = fm.horizontalAdvance(l->text());
        const int least = p == static_cast<int>(StatusPanel::Peak)
                              ? whole
                              : std::min(whole, fm.horizontalAdvance(l->text().left(4) + QChar(0x2026)));
        EXPECT_GE(l->contentsRect().width(), least);
    }
}

} // namespace
} // namespace tq
