#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QToolButton>
#include <QWheelEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "core/CommonSettings.h"
#include "mainwin/FileInfoWindow.h"
#include "mainwin/ImportProgressWindow.h"
#include "mainwin/ImportRoad.h"
#include "views/spectrum/SpectrumWindow.h"
#include "support/MainWindowSession.h"

using namespace tq;

namespace {

// The main window's import progress window while it is loaded.
ImportProgressDialog* progress(const test::MainWindowSession& s) {
    return s.w->findChild<ImportProgressDialog*>("dlgImportFile");
}

// Counts the changes of the entries or buttons that the bars it watches are told of.
struct ActionChanges : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ActionChanged) ++count;
        return false;
    }
};

} // namespace

TEST(ImportRoad, FileImportLoadsAGssiFileThroughTheMainWindow) {
    test::MainWindowSession s(false);
    s.ui.ui->chooseFile(s.dzt("line.dzt"));
    bool shown = false;
    s.ui.ui->onDoEvents = [&](int n) {
        if (n != 1) return;
        ImportProgressDialog* p = progress(s);
        ASSERT_NE(p, nullptr);
        shown = p->isVisible();
        EXPECT_EQ(p->windowTitle(), "Import file");
        EXPECT_EQ(p->PB->maximum(), 100);
        EXPECT_EQ(p->PB->accessibleName(), "Traces read");   // not a bare number to a screen reader
        EXPECT_EQ(p->Label1->text(), "100");
        EXPECT_EQ(p->Command1->text(), "Stop");
    };
    s.w->menuAction(Menu::mnuOpen)->trigger();

    EXPECT_TRUE(shown);
    EXPECT_EQ(progress(s), nullptr);
    EXPECT_TRUE(s.ui.ui->messages.empty());
    // A maximised view window adds its own caption behind the main window's.
    EXPECT_EQ(s.caption().rfind("Tolmarquesta\u00ae VELD   line.dzt", 0), 0u) << s.caption();
    EXPECT_TRUE(cs().ws.SpOpen);
    EXPECT_EQ(s.w->statusPanel(StatusPanel::FftBins).toStdString(), "FFT Bins: 256");
    EXPECT_EQ(s.w->statusPanel(StatusPanel::Maker).toStdString(), "Brindlewood AB");
    EXPECT_EQ(std::filesystem::file_size(s.folder.file("temp.sp")), 100u * 512u * 4u);
    EXPECT_EQ(cs().ds.TempFile, s.folder.file("temp.sp"));
    EXPECT_TRUE(s.w->menuEnabled(Menu::mnuFInf));
    EXPECT_TRUE(s.w->tbVisible(Button::Info));
    // The toolbar is the Spectrum window's: its own buttons, not those of the other windows.
    EXPECT_EQ(s.w->statusPanel(StatusPanel::ViewName).toStdString(), "Spectrum view");
    for (int b : {35, 36, 37, 38, 40, 49, 50, 51, 57, 73, 105}) EXPECT_FALSE(s.w->tbVisible(static_cast<Button>(b))) << b;
    for (int b : {21, 34, 39, 41, 48, 52, 56}) EXPECT_TRUE(s.w->tbVisible(static_cast<Button>(b))) << b;

    // The first spectrum was computed from trace 0.
    ASSERT_GE(cs().sp.SpMag.size(), 257u);
    EXPECT_GT(cs().sp.SpMag[cs().sp.PeakBin], 0.0f);
    EXPECT_EQ(cs().sp.TimeData.size(), 513u);

    FileInfoWindow info(s.w.get());
    EXPECT_EQ(info.windowTitle(), "File Info");
    EXPECT_EQ(info.lblFN->text(), "line.dzt");
    EXPECT_EQ(info.lblFD->text().toStdString(), s.folder.file("line.dzt"));
    EXPECT_EQ(info.lblFS->text(), "103424 bytes");
    ASSERT_EQ(info.List1->count(), 6);
    EXPECT_EQ(info.List1->item(0)->text(), "Samples/scan : 512");
    EXPECT_EQ(info.List1->item(4)->text(), "Sample Rate : 10240.00 MHz");
    EXPECT_EQ(info.List1->item(5)->text(), "Amount of scans : 100");
}

TEST(ImportRoad, DamagedFileWithNothingOnShowLeavesNoDataSet) {
    test::MainWindowSession s(false);
    test::DztSpec bad;
    bad.scans = 0;
    bad.extraBytes = 100;   // less than half a scan
    s.ui.ui->chooseFile(s.dzt("bad.dzt", bad));
    s.w->clickTb(Button::Import);
    ASSERT_EQ(s.ui.ui->messages.size(), 1u);
    EXPECT_EQ(s.ui.ui->messages[0].text, "File corrupted!\nIt holds less than half a scan of 1024 bytes after its "
                                         "1024-byte header: it ends after 1124 bytes.");
    EXPECT_TRUE(cs().ds.TempFile.empty());
    EXPECT_EQ(s.caption(), "Tolmarquesta\u00ae VELD");
    EXPECT_FALSE(s.w->menuEnabled(Menu::mnuFInf));
    EXPECT_TRUE(s.w->tbVisible(Button::Import) && s.w->tbVisible(Button::Open) && s.w->tbVisible(Button::Options));
    EXPECT_FALSE(s.w->tbVisible(Button::Info));
    EXPECT_EQ(progress(s), nullptr);
}

// A file refused at Import or Open leaves the data set on show as it was: its work file, its
// windows (the same windows, still taking input), its markers and references, the main
// window's look; stepping goes on from where it was.
TEST(ImportRoad, ARefusedFileLeavesTheDataSetOnShow) {
    struct Case {
        const char* what;
        std::function<void(test::MainWindowSession&)> refuse;
        const char* message;
    };
    const Case cases[] = {
        {"damaged GSSI file",
         [](test::MainWindowSession& s) {
             test::DztSpec bad;
             bad.scans = 0;
             bad.extraBytes = 100;
             s.ui.ui->chooseFile(s.dzt("bad.dzt", bad));
             s.w->clickTb(Button::Import);
         },
         "File corrupted!\nIt holds less than half a scan of 1024 bytes after its 1024-byte header: it ends after 1124 "
         "bytes."},
        {"GSSI samples of 12 bits",
         [](test::MainWindowSession& s) {
             test::DztSpec odd;
             odd.bits = 12;
             s.import(s.dzt("odd.dzt", odd));
         },
         "Data format not supported by Tolmarquesta!\nThis GSSI file holds 12-bit samples; GSSI files of 8-bit or 16-bit "
         "samples are read."},
        {"damaged own file",
         [](test::MainWindowSession& s) { s.openOwn(s.put("bad.tmq", std::string(40, '\x7f'))); }, "File corrupted!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::MainWindowSession s(false);
        s.import(s.dzt("good.dzt"));
        ASSERT_TRUE(s.loaded());
        s.w->runCommand(Menu::mnuTime);
        QMdiSubWindow* spectrum = viewWindow(View::Spectrum);
        QMdiSubWindow* oscope = viewWindow(View::Oscope);
        ASSERT_TRUE(spectrum && oscope);
        auto& c = cs();
        c.ws.MarkerCount = 2;
        c.ws.MarkerPos = {100.0, 200.0};
        c.sp.Ref1On = c.sp.RefOn = kTrue;
        const DataSet ds = c.ds;
        const std::string caption = s.caption();
        const auto work = std::filesystem::file_size(s.folder.file("temp.sp"));
        s.ui.ui->messages.clear();

        k.refuse(s);

        ASSERT_EQ(s.ui.ui->messages.size(), 1u);
        EXPECT_EQ(s.ui.ui->messages[0].text, k.message);
        EXPECT_EQ(c.ds.TempFile, ds.TempFile);
        EXPECT_EQ(c.ds.FileTitle, ds.FileTitle);
        EXPECT_EQ(c.ds.NoTraces, ds.NoTraces);
        EXPECT_EQ(c.ds.Sp_Samples, ds.Sp_Samples);
        EXPECT_EQ(std::filesystem::file_size(s.folder.file("temp.sp")), work);
        EXPECT_EQ(s.caption(), caption);
        EXPECT_EQ(viewWindow(View::Spectrum), spectrum);
        EXPECT_EQ(viewWindow(View::Oscope), oscope);
        EXPECT_TRUE(c.ws.SpOpen && c.ws.OsOpen);
        EXPECT_TRUE(s.w->mdiArea()->isEnabled());
        EXPECT_EQ(c.ws.MarkerCount, 2);
        EXPECT_EQ(c.ws.MarkerPos, (std::vector<double>{100.0, 200.0}));
        EXPECT_TRUE(c.sp.Ref1On && c.sp.RefOn);
        EXPECT_TRUE(s.w->menuEnabled(Menu::mnuFInf) && s.w->menuEnabled(Menu::mnuExport));
        EXPECT_TRUE(s.w->tbVisible(Button::Info));
        EXPECT_EQ(progress(s), nullptr);
        // The data set still steps: trace 1 of its work file.
        test::MainWindowSession::markSpectrum();
        spectrum::spectrumWindow()->HS()->setValue(1);
        EXPECT_FALSE(test::MainWindowSession::spectrumMarked());
    }
}

// While a file is read beside the data set on show, its windows take no input of any kind:
// neither the mouse nor the keyboard, nor a shortcut, nor a screen reader's actions on the
// toolbar, the menus or a trace bar. The progress window's Stop still works. Once the read
// is over, the windows on show (the same ones when the file was refused, new ones when it was
// read) take input again.
TEST(ImportRoad, TheWindowsOnShowTakeNoInputWhileAFileIsRead) {
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "read");
        test::MainWindowSession s;
        s.import(s.dzt("good.dzt"));
        ASSERT_TRUE(s.loaded());
        QScrollBar* bar = spectrum::spectrumWindow()->HS();
        ASSERT_EQ(bar->value(), 0);
        test::DztSpec longer;
        longer.scans = 1100;
        const std::string next = s.dzt("next.dzt", longer);
        s.ui.ui->chooseFile(next);
        s.ui.ui->doEventsCount = 0;
        std::vector<std::string> acted;
        bool stopSeen = false;
        s.ui.ui->onDoEvents = [&](int n) {
            // A file cut short while it is read is refused.
            if (n == 3 && refused) std::filesystem::resize_file(next, 4096);
            if (n != 1) return;
            // What each kind of input did: a step of the trace bar, or an O-scope opened.
            int position = bar->value();
            bool oscope = cs().ws.OsOpen != kFalse;
            const auto steps = [&](const char* what) {
                if (bar->value() != position || (cs().ws.OsOpen != kFalse) != oscope) acted.push_back(what);
                position = bar->value();
                oscope = cs().ws.OsOpen != kFalse;
            };
            const QPointF arrow(bar->width() - 4, bar->height() / 2);
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(t, arrow, bar->mapToGlobal(arrow), Qt::LeftButton,
                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(bar, &e);
            }
            steps("mouse");
            QWheelEvent wheel(arrow, bar->mapToGlobal(arrow), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(bar, &wheel);
            steps("wheel");
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent e(t, Qt::Key_Right, Qt::NoModifier);
                QCoreApplication::sendEvent(bar, &e);
            }
            steps("key");
            // A screen reader sets the bar's value without any input event.
            if (QAccessibleInterface* access = QAccessible::queryAccessibleInterface(bar);
                access && access->valueInterface())
                access->valueInterface()->setCurrentValue(position + 1);
            if (cs().ct.CurTrace != 0) acted.push_back("trace bar's value: a step");
            steps("trace bar's value");
            QShortcutEvent shortcut(QKeySequence(Qt::Key_F6), 0);
            QCoreApplication::sendEvent(s.w->menuAction(Menu::mnuTime), &shortcut);
            steps("shortcut");
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(s.w->tbToolButton(Button::Oscope));
            if (button && button->actionInterface())
                button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            steps("toolbar button's action");
            QAccessibleInterface* view = QAccessible::queryAccessibleInterface(s.w->menu(Menu::mnuView));
            for (int i = 0; view && i < view->childCount(); ++i)
                if (QAccessibleInterface* item = view->child(i);
                    item && item->text(QAccessible::Name) == "O-scope" && item->actionInterface())
                    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            steps("menu entry's action");
            ImportProgressDialog* p = progress(s);
            stopSeen = p && p->isVisible() && p->Command1->isEnabled();
        };
        s.w->runCommand(Menu::mnuOpen);
        s.ui.ui->onDoEvents = nullptr;
        EXPECT_TRUE(stopSeen);
        EXPECT_EQ(acted, std::vector<std::string>{});
        EXPECT_FALSE(cs().ws.OsOpen);
        EXPECT_EQ(cs().ds.FileTitle, refused ? "good.dzt" : "next.dzt");

        bar = spectrum::spectrumWindow()->HS();
        ASSERT_EQ(bar->value(), 0);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &right);
        EXPECT_EQ(bar->value(), 1);
        QShortcutEvent shortcut(QKeySequence(Qt::Key_F6), 0);
        QCoreApplication::sendEvent(s.w->menuAction(Menu::mnuTime), &shortcut);
        EXPECT_TRUE(cs().ws.OsOpen);
    }
}

// An import over the data set on show closes its windows and opens the new ones; the menu bar
// and the toolbar take what that leaves once, so where it ends as it began they are neither laid
// out nor painted again, and it always ends as an import with nothing on show does.
TEST(ImportRoad, AnImportOverTheDataSetOnShowLeavesTheBarsAsAFirstImportDoes) {
    struct BarState {
        std::vector<bool> entries, buttons;
        bool operator==(const BarState&) const = default;
    };
    const auto barState = [](const MainWindow& w) {
        BarState b;
        for (size_t m = 0; m < menuTable().size(); ++m) b.entries.push_back(w.menuEnabled(static_cast<Menu>(m)));
        for (int i = 1; i <= kToolbarButtons; ++i) b.buttons.push_back(w.tbVisible(static_cast<Button>(i)));
        return b;
    };
    for (bool oscopeInFront : {false, true}) {
        SCOPED_TRACE(oscopeInFront ? "O-scope in front" : "as loaded");
        test::MainWindowSession s;
        s.import(s.dzt("first.dzt"));
        ASSERT_TRUE(s.loaded());
        const BarState firstImport = barState(*s.w);
        if (oscopeInFront) s.w->runCommand(Menu::mnuTime);
        QCoreApplication::processEvents();

        ActionChanges changes;
        s.w->toolBar()->installEventFilter(&changes);
        s.w->menuBar()->installEventFilter(&changes);
        s.import(s.dzt("second.dzt"));
        ASSERT_EQ(cs().ds.FileTitle, "second.dzt");
        EXPECT_TRUE(barState(*s.w) == firstImport);
        if (!oscopeInFront) {
            EXPECT_EQ(changes.count, 0);
        }
    }
}

TEST(ImportRoad, StopButtonEndsTheImport) {
    test::MainWindowSession s(false);
    s.ui.ui->chooseFile(s.dzt("line.dzt"));
    s.ui.ui->onDoEvents = [&](int n) {
        if (n == 3) progress(s)->Command1->click();
    };
    s.w->runCommand(Menu::mnuOpen);
    EXPECT_TRUE(cs().ds.TempFile.empty());
    EXPECT_EQ(progress(s), nullptr);
    EXPECT_TRUE(s.ui.ui->messages.empty());
}

TEST(ImportRoad, CommandsWaitWhileAReaderYields) {
    test::MainWindowSession s(false);
    s.ui.ui->chooseFile(s.dzt("line.dzt"));
    bool closed = true;
    size_t dialogs = 0;
    s.ui.ui->onDoEvents = [&](int n) {
        if (n != 2) return;
        s.w->runCommand(Menu::mnuOpen);
        s.w->runCommand(Menu::mnuExport);
        dialogs = s.ui.ui->dialogRequests.size();
        closed = s.w->close();
    };
    s.w->runCommand(Menu::mnuOpen);
    EXPECT_EQ(dialogs, 1u);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(cs().ds.TempFile.empty());
    EXPECT_EQ(cs().ds.NoTraces, 100);
}
