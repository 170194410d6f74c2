#include "mainwin/MainWindow.h"
#include "mainwin/SpectrumCommands.h"
#include "mainwin/OscopePhaseCommands.h"
#include "mainwin/WaterfallCommands.h"
#include "mainwin/ExportProgressWindow.h"
#include "mainwin/ImportRoad.h"
#include "mainwin/Player.h"
#include "mainwin/ViewCommands.h"
#include "mainwin/ReferenceCommands.h"
#include "mainwin/ProcessingCommands.h"
#include "mainwin/OptionsCommands.h"
#include "mainwin/OutputCommands.h"
#include "mainwin/SpectrumToolCommands.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "core/CommonSettings.h"
#include "core/Settings.h"
#include "engine/Engine.h"
#include "mainwin/Background.h"
#include "mainwin/CommandTables.h"
#include "mainwin/DataSetCommands.h"
#include "mainwin/StartUp.h"
#include "mainwin/ToolbarAccess.h"
#include "mainwin/ToolbarIcons.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramIcon.h"
#include "views/common/ViewHost.h"

namespace tq {

// The MDI client area; it repaints the background picture at its new size whenever its size
// changes.
class MdiClient : public QMdiArea {
public:
    explicit MdiClient(MainWindow* owner) : QMdiArea(owner), owner_(owner) {
        // Views that do not fit at their smallest size are reached by scrolling.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QMdiArea::resizeEvent(e);
        owner_->backgroundResized();
    }
    bool viewportEvent(QEvent* e) override {
        if (e->type() == QEvent::Paint) owner_->composeStaleBackground();
        return QMdiArea::viewportEvent(e);
    }
    // A view window shown for the first time lands where it covers no other window, when the
    // area has such a place (at its own size, or else in the largest free place that holds its
    // smallest size); a window maximised, or one that already lies free, stays where it is.
    bool eventFilter(QObject* o, QEvent* e) override {
        const bool done = QMdiArea::eventFilter(o, e);
        auto* sub = qobject_cast<QMdiSubWindow*>(o);
        if (e->type() == QEvent::Show && sub && !sub->property(kPlaced).toBool()) {
            sub->setProperty(kPlaced, true);
            placeFree(sub);
            leaveCloseKeyToMainWindow(sub);
        }
        return done;
    }

private:
    static constexpr const char* kPlaced = "tqPlaced";
    // Ctrl+F4 is the main window's: it closes whichever view is in front. The same key in the
    // window menu of every view would make it name several commands at once, and none would run.
    static void leaveCloseKeyToMainWindow(QMdiSubWindow* sub) {
        const QKeySequence closeKey(Qt::CTRL | Qt::Key_F4);
        if (QMenu* menu = sub->systemMenu())
            for (QAction* a : menu->actions())
                if (a->shortcuts().contains(closeKey)) {
                    a->setShortcuts({});
                    a->setText(a->text() + "\t" + closeKey.toString(QKeySequence::NativeText));
                }
    }
    void placeFree(QMdiSubWindow* sub) {
        if (sub->isMaximized() || sub->isMinimized()) return;
        std::vector<QRect> taken;
        for (QMdiSubWindow* w : subWindowList())
            if (w != sub && w->isVisible() && !w->isMinimized()) taken.push_back(w->geometry());
        const QRect area = viewport()->rect();
        const QRect at = sub->geometry();
        if (area.contains(at) && std::ranges::none_of(taken, [&](const QRect& r) { return r.intersects(at); })) return;
        if (const std::optional<QRect> free = FreePlace(area, sub->size(), sub->minimumSize(), taken))
            sub->setGeometry(*free);
    }

    MainWindow* owner_;
};

std::optional<QRect> FreePlace(const QRect& area, QSize size, QSize least, const std::vector<QRect>& taken) {
    // The places worth trying, from the top, then from the left: the area's corner, and beside
    // and below each window taken (at its edge and at the area's).
    std::vector<QPoint> spots{area.topLeft()};
    for (const QRect& r : taken) {
        spots.push_back({r.right() + 1, r.top()});
        spots.push_back({r.right() + 1, area.top()});
        spots.push_back({r.left(), r.bottom() + 1});
        spots.push_back({area.left(), r.bottom() + 1});
    }
    std::ranges::sort(spots, [](QPoint a, QPoint b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); });
    // The window at a place, inside the area, drawn back from each window it would cover (to
    // its left edge when that lies further right, else to its top edge); none when it cannot be.
    const auto placeAt = [&](QPoint p) -> std::optional<QRect> {
        if (!area.contains(p)) return std::nullopt;
        QRect at = QRect(p, size) & area;
        for (bool cut = true; cut;) {
            cut = false;
            for (const QRect& r : taken) {
                if (!r.intersects(at)) continue;
                if (r.left() > at.left()) at.setRight(r.left() - 1);
                else if (r.top() > at.top()) at.setBottom(r.top() - 1);
                else return std::nullopt;
                cut = true;
            }
        }
        if (at.width() < least.width() || at.height() < least.height()) return std::nullopt;
        return at;
    };
    std::optional<QRect> largest;
    for (QPoint p : spots) {
        const std::optional<QRect> at = placeAt(p);
        if (!at) continue;
        if (at->size() == size) return at;
        if (!largest || at->width() * at->height() > largest->width() * largest->height()) largest = at;
    }
    return largest;
}

namespace {

MainWindow* gMainWindow = nullptr;

QString qs(const char* s) { return QString::fromUtf8(s); }

const char* const kCaption = "Tolmarquesta\u00ae VELD";

} // namespace

MainWindow* mainWindowOrNull() { return gMainWindow; }

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    gMainWindow = this;
    readPictureAhead();
    setWindowTitle(qs(kCaption));
    setWindowIcon(platform::programIcon());   // the view windows in its client area inherit it

    mdi_ = new MdiClient(this);
    mdi_->setObjectName("MDIClient");
    setCentralWidget(mdi_);
    views::setViewHost(mdi_);

    buildMenus();
    installViewShortcuts();
    buildToolbar();
    buildStatusBar();
    registerOwnCommands();
    installSpectrumCommands(*this);
    installSpectrumToolCommands(*this);
    installOscopePhaseCommands(*this);
    installWaterfallCommands(*this);
    installImportRoad(*this);
    installReferenceCommands(*this);
    // The player's buttons; a view closed during play stops it.
    onCommand(Button::First, [] { PlayerFirst(); });
    onCommand(Button::Rew, [] { PlayerRew(); });
    onCommand(Button::Pause, [] { PlayerPause(); });
    onCommand(Button::Fwd, [] { PlayerFwd(); });
    onCommand(Button::End, [] { PlayerEnd(); });
    keepAnswer(StopPlayWhenAViewCloses());
    installViewCommands(*this);
    installProcessingCommands(*this);
    installOptionsCommands(*this);
    installOutputCommands(*this);
    answerNotices();
    installDataSetCommands(*this);

    MDIForm_Load();
}

MainWindow::~MainWindow() {
    answers_.clear();   // the view windows closed from here on reach no main window
    if (views::viewHost() == mdi_) views::setViewHost(nullptr);
    if (gMainWindow == this) gMainWindow = nullptr;
}

QMdiArea* MainWindow::mdiArea() const { return mdi_; }

// What the lower layers and the view windows report, and how the main window's look follows.
void MainWindow::answerNotices() {
    auto& n = notices();
    // A writer copies the data set: the hourglass pointer meanwhile.
    answers_.push_back(n.WriterBusy.answer([](bool busy) {
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    }));
    // View > All open is checked when every start-up flag opens its window.
    answers_.push_back(n.SettingsRead.answer([this] {
        const auto& st = cs().st;
        setMenuChecked(Menu::mnuOlOp, st.StSp == 1 && st.StPh == 1 && st.StOs == 1 && st.StWat == 1);
    }));
    // What the engine, the views and the Options dialog report, each in the panel that shows it.
    answers_.push_back(n.WindowFunctionNamed.answer([this](const std::string& name) {
        setStatusPanel(StatusPanel::WindowFunction, QString::fromStdString(name));
    }));
    answers_.push_back(n.PeakFound.answer(
        [this](const std::string& readout) { setStatusPanel(StatusPanel::Peak, QString::fromStdString(readout)); }));
    answers_.push_back(n.TimeRangeShown.answer([this](const std::string& range) {
        setStatusPanel(StatusPanel::XScale, QString::fromStdString("Time Range: " + range));
    }));
    answers_.push_back(n.TransformLengthApplied.answer([this](int32_t samples) {
        setStatusPanel(StatusPanel::FftBins, QString::fromStdString(FFTBinsText(samples)));
    }));
    // The mode panel names a display mode in its own words, whoever reports it: a window in
    // front that writes no mode text of its own (the Phase window) is not left with the words
    // of the Options' list after an Apply, a failed re-import among them.
    answers_.push_back(n.DisplayModeApplied.answer([this](const std::string& mode) {
        const std::string text = ModePanelText(mode);
        if (!text.empty()) setStatusPanel(StatusPanel::Mode, QString::fromStdString(text));
    }));
    answers_.push_back(n.ChannelApplied.answer([this](const std::string& channel) {
        setStatusPanel(StatusPanel::Waveform, QString::fromStdString(channel));
    }));
    // The window in front shows its own buttons, menus and status texts.
    answers_.push_back(n.ViewActivated.answer([this](View) { TBButtons_View(); }));
    // A closing view unchecks All open; the O-scope takes its cursor button and the entries
    // that need it with it (the data-set commands answer for the rest of the look).
    answers_.push_back(n.ViewClosed.answer([this](View v) {
        if (v == View::Oscope) {
            raiseTb(Button::Cursor);
            setMenuEnabled(Menu::mnuLevel, false);
            for (const MeasureCommand& m : kMeasureCommands) setMenuEnabled(m.menu, false);
        }
        setMenuChecked(Menu::mnuOlOp, false);
    }));
    // The O-scope shows the whole trace again: No Zoom checked, the other zoom entries not.
    answers_.push_back(n.OscopeUnzoomed.answer([this](bool newData) {
        setMenuChecked(Menu::mnuNoZoom, true);
        setMenuChecked(Menu::mnuZoomIn, false);
        setMenuChecked(Menu::mnuZoomOut, false);
        if (newData) setMenuEnabled(Menu::mnuZoomOut, false);
    }));
}

// ---- Start-up -----------------------------------------------------------------------------

void MainWindow::MDIForm_Load() {
    auto& ws = cs().ws;
    auto& st = cs().st;
    auto& ds = cs().ds;
    auto& sp = cs().sp;

    // Background picture and how it is laid out. A picture that cannot be loaded leaves the
    // plain white background.
    ReadRegistryStartValues();
    picture_ = takePicture(QString::fromStdString(st.FormPic));
    MDIBackground();

    QDir::setCurrent(QString::fromStdString(platform::programFolder()));

    ws.TBButtonCount = 105;
    setStatusPanel(StatusPanel::Maker, QString::fromUtf8(kMaker));

    ws.FormTopOffset = 1200;
    ds.DS_Mode = DownSampling::Mean;
    st.WView = kWViewWhole;
    ws.SpOpen = ws.OsOpen = ws.PhOpen = ws.BscanOpen = kFalse;
    sp.BoxFilterOn = sp.AutotuneOn = sp.WhiteOn = kFalse;
    st.AutotuneLevel = 10.0f;

    for (Menu m : {Menu::mnuFFT, Menu::mnuTime, Menu::mnuPhase, Menu::mnuBscan, Menu::mnuOlOp, Menu::mnuExport})
        setMenuEnabled(m, false);

    ws.AllOpen = kFalse;
    setTbVisible(Button::Info, lastButton(), false);

    ds.TempFile.clear();
    TouchWorkFile();

    st.WavChannel = 1;
    sp.AnActive = kFalse;
    ws.MarkersOn = kFalse;
    ws.MarkerCount = 0;

    ReadINI();

    ws.SpOpen = ws.OsOpen = ws.PhOpen = ws.BscanOpen = ws.BscanTimeOpen = kFalse;
}

// The picture named by the registry is read beside the building of the window, which does
// not depend on it; the load takes it from there.
void MainWindow::readPictureAhead() {
    ReadRegistryStartValues();
    pictureReadPath_ = QString::fromStdString(cs().st.FormPic);
    try {
        pictureRead_ = std::async(std::launch::async, [path = pictureReadPath_] {
            QImage picture;
            if (!picture.load(path)) picture = QImage();
            return picture;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the load reads it.
    } catch (const std::bad_alloc&) {
        // No memory for the thread: the load reads it.
    }
}

QImage MainWindow::takePicture(const QString& path) {
    if (pictureRead_.valid()) {
        QImage read = pictureRead_.get();
        if (path == pictureReadPath_) return read;
    }
    QImage picture;
    if (!picture.load(path)) picture = QImage();
    return picture;
}

const QImage& MainWindow::backgroundImage() {
    composeStaleBackground();
    return background_;
}

void MainWindow::composeStaleBackground() {
    if (backgroundStale_) MDIBackground();
}

void MainWindow::MDIBackground() {
    backgroundStale_ = false;
    if (!mdi_) return;
    background_ = composeBackground(picture_, mdi_->viewport()->size(), cs().st.MDIBGMode != 0);
    mdi_->setBackground(QBrush(background_));
    mdi_->viewport()->update();
}

// ---- Exit ---------------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    if (cs().ws.ReaderBusy == kTrue) {   // a reader or writer is running: not now
        event->ignore();
        return;
    }
    // A play loop ends first; the program closes once it has unwound.
    if (stopPlayerThen([this] { close(); })) {
        event->ignore();
        return;
    }
    // The view windows close first, each through its own unload.
    mdi_->closeAllSubWindows();
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (w->isVisible()) {   // a window refused to close
            event->ignore();
            return;
        }
    }
    DeleteWorkFilesAtExit();
    // Tool windows owned by the main window (the marker list, reference dialogs, ...).
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w != this && w->isWindow() && w->isVisible() && !qobject_cast<QMenu*>(w)) w->close();
    }
    event->accept();
}

// ---- Commands -----------------------------------------------------------------------------

void MainWindow::onCommand(CommandId id, Command fn) { commands_[id] = std::move(fn); }

bool MainWindow::hasCommand(CommandId id) const {
    auto it = commands_.find(id);
    return it != commands_.end() && it->second;
}

bool MainWindow::runCommand(CommandId id) {
    auto it = commands_.find(id);
    if (it == commands_.end() || !it->second) return false;
    // While a reader or writer is at work (a file read beside the data set on show, an
    // export), no command runs: a screen reader's action on a button or a menu entry reaches
    // the command without any input the windows could hold.
    if (cs().ws.ReaderBusy == kTrue) return true;
    // A new data set or the end of the program waits until a running play loop has stopped.
    static const CommandId kStopPlayerFirst[] = {Menu::mnuOpen, Button::Import, Menu::mnuOimp, Button::Open,
                                                 Menu::mnuExit};
    if (std::ranges::find(kStopPlayerFirst, id) != std::end(kStopPlayerFirst) &&
        stopPlayerThen([this, id] { runCommand(id); }))
        return true;
    Command fn = it->second;   // a handler may replace itself while it runs
    try {
        fn();
    } catch (...) {
        // Every command runs under a failure trap: whatever fails ends it quietly and what was
        // done before stays done. Nothing may leave the Qt handler (menu, button, key) that ran it.
    }
    return true;
}

void MainWindow::registerOwnCommands() {
    onCommand(Menu::mnuExit, [this] { close(); });
    // Ctrl+F4 closes the view window in front, as its close box does.
    auto* closeFront = new QAction(this);
    closeFront->setObjectName("closeViewInFront");
    closeFront->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    addAction(closeFront);
    connect(closeFront, &QAction::triggered, this, [this] {
        if (cs().ws.ReaderBusy == kTrue) return;
        if (QMdiSubWindow* front = mdi_->activeSubWindow()) front->close();
    });
    onCommand(Menu::mnuCasc, [this] { cascadeSubWindows(); });
    onCommand(Menu::mnuHor, [this] { tileSubWindows(true); });
    onCommand(Menu::mnuVert, [this] { tileSubWindows(false); });

    // Tools > Options: an invalid window function becomes Uniform before the dialog opens.
    onCommand(Menu::mnuOp, [this] {
        if (code(cs().st.FFT_Window) <= 0) {
            cs().st.FFT_Window = WindowFunction::Uniform;
            setStatusPanel(StatusPanel::WindowFunction, QString::fromStdString(WindowName(WindowFunction::Uniform)));
            cs().sp.WinGain = WindowGain(WindowFunction::Uniform);
        }
        runCommand(Dialog::dlgSettings);
    });
    onCommand(Button::Options, [this] { runCommand(Dialog::dlgSettings); });

    // View > All open: the three windows that are not open, then the waterfall, tiled.
    onCommand(Menu::mnuOlOp, [this] {
        const auto& ws = cs().ws;
        if (!ws.SpOpen) runCommand(Menu::mnuFFT);
        if (!ws.OsOpen) runCommand(Menu::mnuTime);
        if (!ws.PhOpen) runCommand(Menu::mnuPhase);
        runCommand(Menu::mnuBscan);
        tileSubWindows(true);
    });
    // Button All open: the waterfall first; the windows size themselves after the tiling.
    onCommand(Button::AllOpen, [this] {
        auto& ws = cs().ws;
        const WaterfallKind kind = cs().st.BscanShow;
        if ((kind == WaterfallKind::Time && !ws.BscanTimeOpen) || (kind == WaterfallKind::Frequency && !ws.BscanOpen))
            runCommand(Menu::mnuBscan);
        ws.AllOpen = kTrue;
        if (!ws.SpOpen) runCommand(Menu::mnuFFT);
        if (!ws.OsOpen) runCommand(Menu::mnuTime);
        if (!ws.PhOpen) runCommand(Menu::mnuPhase);
        tileSubWindows(true);
        setMenuChecked(Menu::mnuOlOp, true);
    });

    onCommand(Menu::mnuPrint, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        runCommand(Dialog::dlgPrinter);
        QApplication::restoreOverrideCursor();
    });
    onCommand(Button::Print, [this] {
        if (!cs().ds.TempFile.empty()) runCommand(Menu::mnuPrint);
    });
}

// Tiled: the windows one above the other (horizontal) or side by side, sharing the client area
// without overlapping. A window keeps its smallest size; when the shares are smaller the tiles
// take their smallest sizes one after the other and the client area scrolls to the rest.
void MainWindow::tileSubWindows(bool horizontal) {
    QList<QMdiSubWindow*> wins;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w->isVisible() && !w->isMinimized()) wins.append(w);
    if (wins.isEmpty()) return;
    for (QMdiSubWindow* w : wins)
        if (w->isMaximized()) w->showNormal();
    // Tiles start at the area's origin, not at where it is scrolled to.
    mdi_->horizontalScrollBar()->setValue(0);
    mdi_->verticalScrollBar()->setValue(0);
    const QSize area = mdi_->maximumViewportSize();
    const int n = static_cast<int>(wins.size());
    const int along = horizontal ? area.height() : area.width();
    // The lengths along the tiling: equal shares, or the smallest lengths where a share is less.
    std::vector<int> lengths(static_cast<size_t>(n));
    int total = 0, across = 0;
    for (int i = 0; i < n; ++i) {
        const QSize least = wins[i]->minimumSize().expandedTo(wins[i]->minimumSizeHint());
        const int share = along * (i + 1) / n - along * i / n;
        lengths[static_cast<size_t>(i)] = std::max(share, horizontal ? least.height() : least.width());
        total += lengths[static_cast<size_t>(i)];
        across = std::max(across, horizontal ? least.width() : least.height());
    }
    // Scrolling along the tiling takes a scroll bar's room across it.
    int room = horizontal ? area.width() : area.height();
    if (total > along)
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, mdi_);
    across = std::max(across, room);
    int at = 0;
    for (int i = 0; i < n; ++i) {
        const int len = lengths[static_cast<size_t>(i)];
        wins[i]->setGeometry(horizontal ? QRect(0, at, across, len) : QRect(at, 0, len, across));
        at += len;
    }
}

// Cascaded: each window one title bar lower and further right than the one behind it, and
// every window as large as the client area leaves room for, so that each title bar shows and
// each plot keeps a usable size. The window in front stays in front.
void MainWindow::cascadeSubWindows() {
    QList<QMdiSubWindow*> wins;
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::StackingOrder))
        if (w->isVisible() && !w->isMinimized()) wins.append(w);
    if (wins.isEmpty()) return;
    const QRect area = mdi_->viewport()->rect();
    const int n = static_cast<int>(wins.size());
    const QStyle* style = wins.front()->style();
    const int step = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, wins.front()) +
                     style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, wins.front());
    const int width = std::max(area.width() - (n - 1) * step, area.width() / 2);
    const int height = std::max(area.height() - (n - 1) * step, area.height() / 2);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = wins[i];
        if (w->isMaximized()) w->showNormal();
        w->setGeometry(i * step, i * step, width, height);
    }
}

// ---- Menus --------------------------------------------------------------------------------

void MainWindow::buildMenus() {
    const size_t n = menuTable().size();
    menuActions_.assign(n, nullptr);
    menus_.assign(n, nullptr);
    auto parentMenu = [this](const MenuEntry& e) { return menus_.at(static_cast<size_t>(e.parent)); };
    for (const MenuEntry& e : menuTable()) {
        const size_t i = static_cast<size_t>(e.id);
        const QString caption = qs(e.caption);
        QAction* action = nullptr;
        QMenu* m = nullptr;
        switch (e.kind) {
        case MenuKind::Top: m = menuBar()->addMenu(caption); break;
        case MenuKind::Popup: m = new QMenu(caption, this); break;
        case MenuKind::Submenu: m = parentMenu(e)->addMenu(caption); break;
        case MenuKind::Separator:
            // A line between groups of entries, which a screen reader passes over.
            action = new QAction(this);
            action->setSeparator(true);
            parentMenu(e)->addAction(action);
            break;
        case MenuKind::Item: {
            action = new QAction(caption, this);
            if (*e.shortcut) action->setShortcut(QKeySequence(qs(e.shortcut)));
            action->setCheckable(e.toggle);
            parentMenu(e)->addAction(action);
            const Menu id = e.id;
            connect(action, &QAction::triggered, this, [this, action, id](bool) { onMenuTriggered(action, id); });
            break;
        }
        }
        if (m) {
            m->setObjectName(qs(e.name));
            menus_[i] = m;
            action = m->menuAction();
        }
        action->setObjectName(qs(e.name));
        action->setEnabled(e.enabledAtStart);
        action->setVisible(e.visible);
        menuActions_[i] = action;
    }
}

void MainWindow::onMenuTriggered(QAction* action, Menu m) {
    // A check mark changes only when a command sets it: undo the flip of the click.
    if (action->isCheckable()) {
        const QSignalBlocker block(action);
        action->setChecked(!action->isChecked());
    }
    runCommand(m);
}

QAction* MainWindow::menuAction(Menu m) const { return menuActions_.at(static_cast<size_t>(m)); }

QMenu* MainWindow::menu(Menu m) const { return menus_.at(static_cast<size_t>(m)); }

QAction* MainWindow::menuAction(const QString& name) const {
    for (const MenuEntry& e : menuTable())
        if (name == qs(e.name)) return menuAction(e.id);
    return nullptr;
}

QMenu* MainWindow::menu(const QString& name) const {
    for (const MenuEntry& e : menuTable())
        if (name == qs(e.name)) return menu(e.id);
    return nullptr;
}

void MainWindow::setMenuEnabled(Menu m, bool on) { setOrNote(menusNoted_, menuAction(m), on, &QAction::setEnabled); }

bool MainWindow::menuEnabled(Menu m) const {
    QAction* a = menuAction(m);
    return notedOr(menusNoted_, a, a->isEnabled());
}

void MainWindow::setMenuChecked(Menu m, bool on) {
    QAction* a = menuAction(m);
    if (on && !a->isCheckable()) a->setCheckable(true);
    const QSignalBlocker block(a);
    a->setChecked(on);
}

bool MainWindow::menuChecked(Menu m) const { return menuAction(m)->isChecked(); }

void MainWindow::setOrNote(std::map<QAction*, bool>& noted, QAction* a, bool on, void (QAction::*set)(bool)) {
    if (barsBatches_ > 0) noted[a] = on;
    else (a->*set)(on);
}

bool MainWindow::notedOr(const std::map<QAction*, bool>& noted, QAction* a, bool now) {
    const auto n = noted.find(a);
    return n != noted.end() ? n->second : now;
}

MainWindow::BarsBatch::BarsBatch(MainWindow& m) : m_(m) { ++m_.barsBatches_; }

MainWindow::BarsBatch::~BarsBatch() {
    if (--m_.barsBatches_ > 0) return;
    const std::map<QAction*, bool> menus = std::exchange(m_.menusNoted_, {});
    const std::map<QAction*, bool> buttons = std::exchange(m_.buttonsNoted_, {});
    for (const auto& [a, on] : menus)
        if (a->isEnabled() != on) a->setEnabled(on);
    for (const auto& [a, on] : buttons)
        if (a->isVisible() != on) a->setVisible(on);
}

// ---- Toolbar ------------------------------------------------------------------------------

void MainWindow::buildToolbar() {
    tb_ = new QToolBar(this);
    tb_->setObjectName("TB");
    tb_->setMovable(false);
    tb_->setFloatable(false);
    tb_->setIconSize(QSize(20, 20));
    tb_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tb_->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, tb_);

    InstallToolbarAccess();
    buttons_.assign(kToolbarButtons + 1, nullptr);
    for (const ToolButtonEntry& e : toolbarTable()) {
        const int i = e.index;
        QAction* a = nullptr;
        if (e.style == ButtonStyle::Separator) {
            a = tb_->addSeparator();
        } else {
            a = new QAction(toolbarIcon(qs(e.tag)), qs(e.tooltip), this);
            a->setToolTip(qs(e.tooltip));
            // Only a button that can show a pressed look is checkable, so that a screen reader
            // offers the others as plain push buttons.
            a->setCheckable(e.style == ButtonStyle::Check || e.style == ButtonStyle::Latched);
            tb_->addAction(a);
            const Button id = e.id;
            connect(a, &QAction::triggered, this, [this, a, id](bool) {
                const ToolButtonEntry& entry = buttonEntry(id);
                if (entry.style == ButtonStyle::Latched) {
                    // Only check-style buttons change their pressed look on a click.
                    const QSignalBlocker block(a);
                    a->setChecked(!a->isChecked());
                }
                if (!*entry.tag) return;
                if (!runCommand(id) && entry.menuCommand != kNoMenu) runCommand(entry.menuCommand);
            });
        }
        a->setObjectName(QString("TB%1").arg(i));
        a->setData(qs(e.tag));
        buttons_[i] = a;
    }
}

QToolBar* MainWindow::toolBar() const { return tb_; }

QAction* MainWindow::tbButton(int index) const {
    return index >= 1 && index <= kToolbarButtons ? buttons_[index] : nullptr;
}

QAction* MainWindow::tbButton(Button b) const { return tbButton(static_cast<int>(b)); }

int MainWindow::tbIndexOfTag(const QString& tag) const {
    if (tag.isEmpty()) return 0;
    for (const ToolButtonEntry& e : toolbarTable())
        if (tag == qs(e.tag)) return e.index;
    return 0;
}

QToolButton* MainWindow::tbToolButton(Button b) const {
    QAction* a = tbButton(b);
    return a ? qobject_cast<QToolButton*>(tb_->widgetForAction(a)) : nullptr;
}

Button MainWindow::lastButton() {
    return static_cast<Button>(std::clamp<int>(cs().ws.TBButtonCount, 0, kToolbarButtons));
}

void MainWindow::setTbVisible(Button b, bool on) {
    if (QAction* a = tbButton(b)) setOrNote(buttonsNoted_, a, on, &QAction::setVisible);
}

void MainWindow::setTbVisible(Button first, Button last, bool on) {
    for (int i = static_cast<int>(first); i <= static_cast<int>(last); ++i)
        if (QAction* a = tbButton(i)) setOrNote(buttonsNoted_, a, on, &QAction::setVisible);
}

bool MainWindow::tbVisible(Button b) const {
    QAction* a = tbButton(b);
    return a && notedOr(buttonsNoted_, a, a->isVisible());
}

void MainWindow::setTbPressed(Button b, bool pressed) {
    QAction* a = tbButton(b);
    if (!a || !a->isCheckable()) return;
    const QSignalBlocker block(a);
    a->setChecked(pressed);
}

bool MainWindow::tbPressed(Button b) const {
    QAction* a = tbButton(b);
    return a && a->isChecked();
}

void MainWindow::clickTb(Button b) {
    QAction* a = tbButton(b);
    if (a && !a->isSeparator()) a->trigger();
}

} // namespace tq
