// The main window's data-set commands: File > Import, the re-import, closing, resetting and
// reloading a data set, and the arrangement of the view windows a load opens.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <filesystem>
#include <fstream>

#include "core/CommonSettings.h"
#include "core/Settings.h"
#include "core/Notices.h"
#include "import/FileKinds.h"
#include "mainwin/DataSetCommands.h"
#include "mainwin/ImportRoad.h"
#include "platform/ProgressWindow.h"
#include "support/MainWindowSession.h"
#include "support/ReadFloats.h"
#include "views/spectrum/SpectrumWindow.h"
#include "views/waterfall/FrequencyWaterfallWindow.h"

using namespace tq;

TEST(DataSetTexts, FFTBinsTextShowsAFractionForOddN) {
    EXPECT_EQ(FFTBinsText(1024), "FFT Bins: 512");
    EXPECT_EQ(FFTBinsText(501), "FFT Bins: 250.5");
    EXPECT_EQ(LoadedCaption("Line 7.DZT"), "Tolmarquesta\u00ae VELD   Line 7.DZT");
}

TEST(StartupArrangement, StartUpFlagsChooseTheArrangement) {
    struct Case { int sp, os, ph, wat; WaterfallKind bscanShow; Arrangement want; };
    const WaterfallKind F = WaterfallKind::Frequency, T = WaterfallKind::Time;
    const Case cases[] = {
        {1, 0, 0, 0, F, {false, View::Spectrum}}, {0, 0, 0, 0, F, {false, View::Spectrum}},
        {0, 1, 0, 0, F, {false, View::Oscope}},   {0, 0, 1, 0, F, {false, View::Phase}},
        {0, 0, 0, 1, T, {false, View::TimeWaterfall}}, {0, 0, 0, 1, F, {false, View::FreqWaterfall}},
        {1, 1, 1, 1, F, {true, View::None}},      {1, 1, 0, 0, F, {true, View::None}},
    };
    for (const auto& c : cases) {
        Settings st;
        st.StSp = static_cast<int16_t>(c.sp);
        st.StOs = static_cast<int16_t>(c.os);
        st.StPh = static_cast<int16_t>(c.ph);
        st.StWat = static_cast<int16_t>(c.wat);
        st.BscanShow = c.bscanShow;
        EXPECT_EQ(StartupArrangement(st), c.want) << c.sp << c.os << c.ph << c.wat;
    }
}

// ---- File > Import --------------------------------------------------------------------------

TEST(ImportCommand, GssiFileBecomesTheDataSet) {
    test::MainWindowSession s(false);
    test::DztSpec spec;
    spec.scans = 20;
    const std::string p = s.dzt("Line 7.DZT", spec);
    cs().st.NewDS = 4;
    cs().ds.IsOwnFile = kTrue;
    s.import(p);

    ASSERT_TRUE(s.loaded());
    ASSERT_EQ(s.ui.ui->dialogRequests.size(), 1u);
    EXPECT_EQ(s.ui.ui->dialogRequests[0].title, "Import data files");
    EXPECT_EQ(s.ui.ui->dialogRequests[0].filter, import::ImportFilterFor(cs().st.Fil).filter);
    const auto& d = cs().ds;
    EXPECT_EQ(d.IsDzt, kTrue);
    EXPECT_EQ(d.IsOwnFile, kFalse);
    EXPECT_EQ(cs().st.NewDS, 1);
    EXPECT_EQ(d.SourcePath, p);
    EXPECT_EQ(d.ImportPath, p);
    EXPECT_EQ(d.FileName, p);
    EXPECT_EQ(d.FileTitle, "Line 7.DZT");
    EXPECT_EQ(d.TempFile, s.folder.file("temp.sp"));
    EXPECT_EQ(d.CurTempFile, s.folder.file("temp.sp"));
    EXPECT_EQ(d.FFTSize, 512);
    EXPECT_EQ(d.ShowVertical, VerticalUnit::Bits);
    // A maximised view window adds its own caption behind the main window's.
    EXPECT_EQ(s.caption().rfind("Tolmarquesta\u00ae VELD   Line 7.DZT", 0), 0u) << s.caption();
    EXPECT_EQ(s.panel(StatusPanel::FftBins), "FFT Bins: 256");
    EXPECT_TRUE(test::MainWindowSession::spectrumOfTraceZero());
    EXPECT_EQ(cs().sp.TimeData.size(), 513u);
    EXPECT_TRUE(s.w->tbVisible(Button::Import) && s.w->tbVisible(Button::Open) && s.w->tbVisible(Button::Options));
    ASSERT_NE(viewWindow(View::Spectrum), nullptr);
    EXPECT_TRUE(viewWindow(View::Spectrum)->isMaximized());
    EXPECT_EQ(std::filesystem::file_size(s.folder.file("temp.sp")), 20u * 512u * 4u);
    EXPECT_TRUE(s.ui.ui->messages.empty());
}

// An import over a data set on show in every window: the windows of the one before close
// through their own closing while the new data set is already the one in use, and none of them
// touches it; the new one opens its windows at its first trace.
TEST(ImportCommand, TheWindowsBeforeCloseWithoutTouchingTheNewDataSet) {
    test::MainWindowSession s(false);
    auto& st = cs().st;
    st.StSp = st.StOs = st.StPh = st.StWat = 1;
    test::DztSpec before;
    before.scans = 6;
    s.import(s.dzt("before.dzt", before));
    ASSERT_TRUE(s.loaded());
    std::vector<std::pair<std::string, int32_t>> seen;   // the data set each closing view saw
    Answer closing = notices().ViewClosed.answer(
        [&](View) { seen.emplace_back(cs().ds.FileTitle + " " + cs().ds.TempFile, cs().ds.NoTraces); });
    test::DztSpec after;
    after.scans = 9;
    s.import(s.dzt("after.dzt", after));
    const std::pair<std::string, int32_t> now{"after.dzt " + s.folder.file("temp.sp"), 9};
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& view : seen) EXPECT_EQ(view, now);
    EXPECT_EQ(cs().ds.FileTitle, "after.dzt");
    EXPECT_EQ(cs().ds.TempFile, s.folder.file("temp.sp"));
    EXPECT_EQ(cs().ds.NoTraces, 9);
    EXPECT_EQ(cs().ct.CurTrace, 0);
    EXPECT_TRUE(test::MainWindowSession::spectrumOfTraceZero());
    EXPECT_EQ(s.w->mdiArea()->subWindowList().size(), 4);
}

TEST(ImportCommand, RefusedFilesLeaveTheDataSetOnShow) {
    // What the refused reader set (a GSSI reader sets the O-scope's unit to Bits even when it
    // fails) goes with it: the data set on show stays as it was, its spectrum not computed anew.
    struct Case { const char* what; const char* name; bool damage; const char* msg; };
    const Case cases[] = {
        {"damaged GSSI", "bad.dzt", true, "File corrupted!\nIts header gives 0 samples a scan."},
        {"unknown ending", "notes.txt", false, "File type not supported by Tolmarquesta!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::MainWindowSession s(false);
        test::DztSpec spec;
        if (c.damage) spec.samples = 0;
        s.import(s.dzt("good.dzt"));
        ASSERT_TRUE(s.loaded());
        test::MainWindowSession::markSpectrum();
        cs().ds.IsDzt = kFalse;
        cs().st.ShowVertical = VerticalUnit::Volt;
        const std::string caption = s.caption();
        s.import(s.dzt(c.name, spec));
        EXPECT_EQ(cs().st.ShowVertical, VerticalUnit::Volt);
        EXPECT_TRUE(s.loaded());
        EXPECT_EQ(cs().ds.IsDzt, kFalse);
        EXPECT_TRUE(test::MainWindowSession::spectrumMarked());
        EXPECT_EQ(s.messages(), std::vector<std::string>{c.msg});
        EXPECT_EQ(s.caption(), caption);
        EXPECT_TRUE(s.w->tbVisible(Button::Import) && s.w->tbVisible(Button::Open) && s.w->tbVisible(Button::Options));
        EXPECT_TRUE(s.w->tbVisible(Button::Info));
        EXPECT_EQ(std::filesystem::file_size(s.folder.file("temp.sp")), 100u * 512u * 4u);   // the one on show
        EXPECT_FALSE(platform::progressWindow().isLoaded());
    }
}

// Cancel in the Import or the Open dialog changes nothing: the data set, its windows, the
// waterfall's rows, the markers, references and processing stay as they were.
TEST(ImportCommand, CancelledDialogKeepsTheDataSet) {
    for (Menu dialog : {Menu::mnuOpen, Menu::mnuOimp}) {
        SCOPED_TRACE(commandName(dialog));
        test::MainWindowSession s;
        auto& c = cs();
        c.st.StSp = c.st.StOs = c.st.StWat = 1;
        c.st.BscanShow = WaterfallKind::Frequency;
        test::DztSpec spec;
        spec.scans = 12;
        s.import(s.dzt("a.dzt", spec));
        ASSERT_TRUE(s.loaded());
        spectrum::frmFFT_A* sp = spectrum::spectrumWindow();
        ASSERT_NE(sp, nullptr);
        waterfall::frmBscan* wf = waterfall::freqWaterfall();
        ASSERT_NE(wf, nullptr);
        for (int p = 1; p <= 4; ++p) sp->HS()->setValue(p);
        ASSERT_EQ(wf->counters().ScanRows, 4);
        c.ws.MarkerCount = 2;
        c.sp.RefOn = c.sp.Ref1On = c.ws.OscRefOn = c.ws.LevelOn = c.sp.GainOn = c.sp.WhiteOn = kTrue;
        const std::string caption = s.caption();
        const auto workFileSize = std::filesystem::file_size(s.folder.file("temp.sp"));
        const auto windows = s.w->mdiArea()->subWindowList();
        const size_t messages = s.messages().size();   // the waterfall's word on its palette
        test::MainWindowSession::markSpectrum();

        s.w->runCommand(dialog);   // no file queued: the dialog is cancelled

        EXPECT_EQ(s.ui.ui->dialogRequests.size(), 2u);
        EXPECT_TRUE(s.loaded());
        EXPECT_EQ(c.ds.IsDzt, kTrue);
        EXPECT_EQ(c.ds.IsOwnFile, kFalse);
        EXPECT_EQ(c.ct.CurTrace, 4);
        EXPECT_TRUE(test::MainWindowSession::spectrumMarked());   // nothing recomputed
        EXPECT_EQ(spectrum::spectrumWindow(), sp);
        EXPECT_EQ(s.w->mdiArea()->subWindowList(), windows);
        EXPECT_EQ(waterfall::freqWaterfall(), wf);
        EXPECT_EQ(wf->counters().ScanRows, 4);
        EXPECT_EQ(c.ws.MarkerCount, 2);
        for (Flag x : {c.sp.RefOn, c.sp.Ref1On, c.ws.OscRefOn, c.ws.LevelOn, c.sp.GainOn, c.sp.WhiteOn})
            EXPECT_EQ(x, kTrue);
        EXPECT_EQ(s.caption(), caption);
        EXPECT_TRUE(s.w->menuEnabled(Menu::mnuFInf));
        EXPECT_TRUE(s.w->menuEnabled(Menu::mnuExport));
        EXPECT_EQ(std::filesystem::file_size(s.folder.file("temp.sp")), workFileSize);
        EXPECT_EQ(s.messages().size(), messages);
    }
}

TEST(ImportCommand, StopInTheProgressWindowLeavesNoDataSet) {
    test::MainWindowSession s(false);
    test::MainWindowSession::markSpectrum();
    s.ui.ui->onDoEvents = [](int n) {
        if (n == 3) platform::progressWindow().onStop();
    };
    s.import(s.dzt("a.dzt"));
    EXPECT_FALSE(s.loaded());
    EXPECT_TRUE(test::MainWindowSession::spectrumMarked());
    EXPECT_FALSE(platform::progressWindow().isLoaded());
}

TEST(ImportCommand, NoSecondImportWhileAReaderYields) {
    test::MainWindowSession s(false);
    const std::string p = s.dzt("a.dzt");
    s.ui.ui->chooseFile(p);
    s.ui.ui->chooseFile(p);
    int nestedDialogs = -1;
    s.ui.ui->onDoEvents = [&](int n) {
        if (n != 1) return;
        mnuOpen_Click(*s.w);   // File > Import pressed while the reader yields
        nestedDialogs = static_cast<int>(s.ui.ui->dialogRequests.size());
    };
    mnuOpen_Click(*s.w);
    EXPECT_EQ(nestedDialogs, 1);
    EXPECT_TRUE(s.loaded());
    EXPECT_EQ(cs().ds.NoTraces, 100);
}

TEST(ImportCommand, AverageGroupIsLimitedToTheTraceCount) {
    test::MainWindowSession s(false);
    cs().st.ModeFFT = FftMode::Average;
    cs().st.AverVal = 10;
    test::DztSpec spec;
    spec.scans = 4;
    s.import(s.dzt("a.dzt", spec));
    ASSERT_TRUE(s.loaded());
    EXPECT_EQ(cs().st.AverVal, 4);
}

TEST(ImportCommand, StartUpFlagsOpenAndArrangeTheWindows) {
    // With the Spectrum window alone it is maximised; with the O-scope as well the two are
    // tiled. The O-scope opens on the new data set's full scale, with or without the Spectrum.
    for (int os : {0, 1}) {
        SCOPED_TRACE(os);
        test::MainWindowSession s;
        cs().st.StOs = static_cast<int16_t>(os);
        cs().ds.VertRange = 7;
        float oscopeRange = -1;
        Answer opened = notices().ViewActivated.answer([&](View v) {
            if (v == View::Oscope && oscopeRange < 0) oscopeRange = cs().ds.VertRange;
        });
        s.import(s.dzt("a.dzt"));
        ASSERT_TRUE(s.loaded());
        QMdiSubWindow* sp = viewWindow(View::Spectrum);
        ASSERT_NE(sp, nullptr);
        EXPECT_EQ(sp->isMaximized(), os == 0);
        EXPECT_EQ(viewWindow(View::Oscope) != nullptr, os == 1);
        EXPECT_EQ(cs().ds.VertRange, cs().ds.FullScale);
        if (os) {
            EXPECT_EQ(oscopeRange, cs().ds.FullScale);
            EXPECT_FALSE(viewWindow(View::Oscope)->isMaximized());
            // Tiled one above the other over the client area's width.
            EXPECT_EQ(sp->geometry().width(), s.w->mdiArea()->viewport()->width());
        }
    }
}

TEST(ImportCommand, SpectrumFailureTakesTheFailureRoad) {
    test::MainWindowSession s(false);
    // The work file vanishes after the reader wrote it, while the main window fills its status
    // bar: the first spectrum cannot be read.
    bool removed = false;
    Answer gone = notices().WindowFunctionNamed.answer([&](const std::string&) {
        std::error_code ec;
        if (!removed && std::filesystem::file_size(s.folder.file("temp.sp"), ec) > 0 && !ec)
            removed = std::filesystem::remove(s.folder.file("temp.sp"));
    });
    s.import(s.dzt("a.dzt"));
    ASSERT_TRUE(removed);
    EXPECT_FALSE(s.loaded());
    EXPECT_EQ(s.caption(), "Tolmarquesta\u00ae VELD");
    EXPECT_TRUE(s.w->tbVisible(Button::Open));
    EXPECT_FALSE(s.w->tbVisible(Button::Info));
    EXPECT_FALSE(std::filesystem::exists(s.folder.file("temp.sp")));   // no work file left from the failed load
}

// ---- Closing and resetting ------------------------------------------------------------------

TEST(CleanSet, EmptiesTheDataSetOnlyWhenNoViewIsOpen) {
    struct Case { const char* open; bool keeps; };
    const Case cases[] = {{"none", false}, {"spectrum", true}, {"oscope", true}, {"time waterfall", true}};
    for (const auto& c : cases) {
        test::MainWindowSession s(false);
        auto& w = cs().ws;
        const std::string open = c.open;
        w.SpOpen = open == "spectrum" ? kTrue : kFalse;
        w.OsOpen = open == "oscope" ? kTrue : kFalse;
        w.BscanTimeOpen = open == "time waterfall" ? kTrue : kFalse;
        cs().ds.TempFile = "/x/temp.sp";
        s.w->setStatusPanel(StatusPanel::XScale, "Peak");
        s.w->setWindowTitle("x");
        s.w->setMenuEnabled(Menu::mnuFInf, true);
        s.w->setMenuEnabled(Menu::mnuThd, true);
        CleanSet(*s.w);
        EXPECT_EQ(!cs().ds.TempFile.empty(), c.keeps) << c.open;
        EXPECT_EQ(s.panel(StatusPanel::XScale).empty(), !c.keeps) << c.open;
        EXPECT_EQ(s.caption(), c.keeps ? "x" : "Tolmarquesta\u00ae VELD") << c.open;
        EXPECT_EQ(s.w->menuEnabled(Menu::mnuFInf), c.keeps) << c.open;
        EXPECT_FALSE(s.w->menuEnabled(Menu::mnuThd)) << c.open;   // the closed window's entries go
    }
}

// A data set lives as long as one of its view windows is open. While one is, the caption keeps
// the file name and File Info and Export stay offered, whichever window closed; F5 brings the
// Spectrum back. When the last one closes, whichever it is, the data set goes with it.
TEST(CloseView, TheDataSetStaysWhileAViewIsOpenAndGoesWithTheLast) {
    struct Case { const char* other; int16_t os, ph, wat; WaterfallKind kind; };
    const WaterfallKind F = WaterfallKind::Frequency, T = WaterfallKind::Time;
    const Case cases[] = {{"O-scope", 1, 0, 0, F}, {"Phase", 0, 1, 0, F}, {"time waterfall", 0, 0, 1, T},
                          {"frequency waterfall", 0, 0, 1, F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        test::MainWindowSession s;
        auto& st = cs().st;
        st.StSp = 1;
        st.StOs = c.os;
        st.StPh = c.ph;
        st.StWat = c.wat;
        st.BscanShow = c.kind;
        s.importDzt({}, "Line 7.dzt");
        ASSERT_TRUE(s.loaded());
        const std::string caption = LoadedCaption("Line 7.dzt");
        auto offersTheDataSet = [&] {
            EXPECT_TRUE(s.loaded());
            EXPECT_EQ(s.caption().rfind(caption, 0), 0u) << s.caption();
            for (Menu m : {Menu::mnuFInf, Menu::mnuExport, Menu::mnuView, Menu::mnuFFT})
                EXPECT_TRUE(s.w->menuEnabled(m)) << commandName(m);
            EXPECT_TRUE(s.w->tbVisible(Button::Info));
            EXPECT_NE(s.panel(StatusPanel::FftBins), "");
        };

        viewWindow(View::Spectrum)->close();
        QCoreApplication::processEvents();
        ASSERT_EQ(spectrum::spectrumWindow(), nullptr);
        ASSERT_EQ(s.w->mdiArea()->subWindowList().size(), 1);
        offersTheDataSet();

        s.w->menuAction(Menu::mnuFFT)->trigger();   // F5
        ASSERT_NE(spectrum::spectrumWindow(), nullptr);
        offersTheDataSet();

        viewWindow(View::Spectrum)->close();
        QCoreApplication::processEvents();
        offersTheDataSet();
        ASSERT_EQ(s.w->mdiArea()->subWindowList().size(), 1);
        s.w->mdiArea()->subWindowList().front()->close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(s.loaded());
        EXPECT_EQ(s.caption(), "Tolmarquesta\u00ae VELD");
        for (Menu m : {Menu::mnuFInf, Menu::mnuExport, Menu::mnuView})
            EXPECT_FALSE(s.w->menuEnabled(m)) << commandName(m);
        EXPECT_FALSE(s.w->tbVisible(Button::Info));
        EXPECT_TRUE(s.w->tbVisible(Button::Import) && s.w->tbVisible(Button::Open));
        EXPECT_EQ(s.panel(StatusPanel::FftBins), "");
    }
}

namespace {

// A stand-in for a view window that is not built yet: an MDI child of that window's name that
// notes its closing.
class StandInView : public QWidget {
public:
    StandInView(const char* name, std::vector<std::string>& closed) : closed_(closed) { setObjectName(name); }

protected:
    void closeEvent(QCloseEvent* e) override {
        closed_.push_back(objectName().toStdString());
        QWidget::closeEvent(e);
    }

private:
    std::vector<std::string>& closed_;
};

} // namespace

TEST(CloseDataSet, ClosesEveryOpenViewAndSwitchesAddOnsOff) {
    test::MainWindowSession s(false);
    s.import(s.dzt("a.dzt"));
    ASSERT_NE(spectrum::spectrumWindow(), nullptr);
    std::vector<std::string> closed;
    for (const char* name : {"frmTime", "frmFasa", "frmBscan", "frmBscan_Time"})
        s.w->mdiArea()->addSubWindow(new StandInView(name, closed))->show();
    auto& c = cs();
    c.ws.OsOpen = c.ws.BscanOpen = c.ws.BscanTimeOpen = kTrue;
    c.ws.PhOpen = kFalse;
    c.st.BscanShow = WaterfallKind::Time;
    c.sp.GainOn = c.sp.WhiteOn = c.sp.BoxFilterOn = c.sp.AutotuneOn = kTrue;
    c.ws.LevelOn = c.sp.RefOn = c.sp.Ref1On = c.ws.OscRefOn = kTrue;
    s.w->pressTb(Button::Level);
    CloseDataSet(*s.w);
    EXPECT_EQ(spectrum::spectrumWindow(), nullptr);
    EXPECT_EQ(c.ws.SpOpen, kFalse);
    EXPECT_EQ(closed, (std::vector<std::string>{"frmTime", "frmBscan_Time"}));
    EXPECT_TRUE(c.ds.TempFile.empty());
    EXPECT_EQ(c.ds.IsDzt, kTrue);   // the kind flags stay
    for (Flag x : {c.sp.GainOn, c.sp.WhiteOn, c.sp.BoxFilterOn, c.sp.AutotuneOn, c.ws.LevelOn, c.sp.RefOn,
                   c.sp.Ref1On, c.ws.OscRefOn})
        EXPECT_EQ(x, kFalse);
    EXPECT_EQ(c.ws.Ref1NewLevel, kTrue);
    EXPECT_FALSE(s.w->tbPressed(Button::Level));
    EXPECT_FALSE(s.w->menuEnabled(Menu::mnuExport));
}

// ---- The re-import ---------------------------------------------------------------------------

namespace {

// A GSSI data set of 10 scans loaded through File > Import.
struct Loaded : test::MainWindowSession {
    Loaded() : test::MainWindowSession(false) {
        test::DztSpec spec;
        spec.scans = 10;
        import(dzt("a.dzt", spec));
    }
};

} // namespace

TEST(ChNewDS, GssiIsReadAgainWithoutDownSampling) {
    Loaded l;
    ASSERT_TRUE(l.loaded());
    cs().st.NewDS = 4;
    cs().ct.CurTrace = 5;
    test::MainWindowSession::markSpectrum();
    ChNewDS(*l.w);
    EXPECT_EQ(cs().st.NewDS, 1);
    EXPECT_EQ(cs().ds.NoTraces, 10);
    EXPECT_EQ(cs().ct.CurTrace, 0);
    EXPECT_TRUE(l.loaded());
    EXPECT_EQ(std::filesystem::file_size(l.folder.file("temp.sp")), 10u * 512u * 4u);
    EXPECT_TRUE(test::MainWindowSession::spectrumOfTraceZero());
    EXPECT_NE(spectrum::spectrumWindow(), nullptr);
}

// A source damaged since it was read: the message, and the data set on show stays whole, its
// window open, nothing computed.
TEST(ChNewDS, ReaderFailureLeavesTheDataSetOnShow) {
    Loaded l;
    const std::string work = test::readFile(l.folder.file("temp.sp"));
    test::DztSpec bad;
    bad.samples = 0;
    test::writeFile(cs().ds.ImportPath, test::makeDzt(bad));
    test::MainWindowSession::markSpectrum();
    ChNewDS(*l.w);
    EXPECT_TRUE(l.loaded());
    EXPECT_EQ(test::readFile(l.folder.file("temp.sp")), work);
    EXPECT_NE(spectrum::spectrumWindow(), nullptr);
    EXPECT_TRUE(test::MainWindowSession::spectrumMarked());
    EXPECT_EQ(l.messages(), std::vector<std::string>{"File corrupted!\nIts header gives 0 samples a scan."});
}

TEST(ChNewDS, SettingsThatCouldNotBeSavedStayInUseForTheReImport) {
    Loaded l;
    ASSERT_TRUE(l.loaded());
    std::filesystem::create_directory(l.folder.file("SP.ini"));
    ASSERT_NE(cs().st.PlotRange, 250);
    cs().st.PlotRange = 250;
    EXPECT_FALSE(SaveOptions().ok());
    ChNewDS(*l.w);
    EXPECT_TRUE(l.loaded());
    EXPECT_EQ(cs().st.PlotRange, 250);   // not read back from a file that does not hold it
}

TEST(ChNewDS, OwnFormatDataSetKeepsItsWorkFile) {
    test::MainWindowSession s(false);
    auto& d = cs().ds;
    const std::string temp = s.put("temp.sp", std::string(3 * 64 * 4, '\0'));
    d.IsOwnFile = kTrue;
    d.Sp_Samples = 64;
    d.NoTraces = 3;
    d.SampleRate = 1000;
    d.TempFile = d.CurTempFile = temp;
    d.FileTitle = "own.tmq";
    s.put("SP.ini", "[Gen]\nSp_Samples=1024\nNewDS=4\n");
    ChNewDS(*s.w);
    EXPECT_EQ(std::filesystem::file_size(temp), 3u * 64u * 4u);
    EXPECT_EQ(d.Sp_Samples, 64);
    EXPECT_EQ(cs().st.NewDS, 1);
    EXPECT_EQ(d.TempFile, temp);
    EXPECT_EQ(d.FFTSize, 64);
    EXPECT_EQ(s.caption().rfind("Tolmarquesta\u00ae VELD   own.tmq", 0), 0u) << s.caption();
}

// Stop cancels the re-import: the data set on show stays, its window open.
TEST(ChNewDS, StopDuringTheReImportKeepsTheDataSetOnShow) {
    Loaded l;
    ASSERT_TRUE(l.loaded());
    const std::string work = test::readFile(l.folder.file("temp.sp"));
    test::MainWindowSession::markSpectrum();
    l.ui.ui->onDoEvents = [](int n) {
        if (n == 3) platform::progressWindow().onStop();
    };
    l.ui.ui->doEventsCount = 0;
    ChNewDS(*l.w);
    EXPECT_TRUE(l.loaded());
    EXPECT_EQ(test::readFile(l.folder.file("temp.sp")), work);
    EXPECT_NE(spectrum::spectrumWindow(), nullptr);
    EXPECT_TRUE(test::MainWindowSession::spectrumMarked());   // no spectrum computed after the Stop
    EXPECT_FALSE(platform::progressWindow().isLoaded());
    EXPECT_TRUE(l.ui.ui->messages.empty());
}

// ---- Reloading --------------------------------------------------------------------------------

// ReloadForms recomputes the trace, empties the peak hold and refreshes the Spectrum window,
// which starts again from trace 0: one step there, computed once, with the bar set to follow
// it and no step of its own; a failed computation ends it before the window is touched.
TEST(ReloadForms, RefreshesTheOpenViewsWithinTheScrollRange) {
    struct Case { bool computes; int curTrace; int wantTrace; std::vector<int> computed; };
    const Case cases[] = {
        {true, 9, 0, {0}},
        {true, 3, 0, {0}},
        {false, 9, 9, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curTrace);
        test::MainWindowSession s(false);
        test::DztSpec spec;
        spec.scans = 6;
        s.import(s.dzt("a.dzt", spec));
        spectrum::frmFFT_A* sp = spectrum::spectrumWindow();
        ASSERT_NE(sp, nullptr);
        ASSERT_EQ(sp->HS()->maximum(), 5);
        std::vector<int> scrolled, computed;
        QObject::connect(sp->HS(), &QScrollBar::valueChanged, [&](int v) { scrolled.push_back(v); });
        Answer counting = notices().SpectrumComputed.answer([&](const StepReport& r) {
            EXPECT_EQ(r.kind, StepKind::Reload);
            computed.push_back(r.to);
        });
        auto& st = cs();
        st.ct.CurTrace = c.curTrace;
        if (!c.computes) st.ds.FFTSize = 0;   // no transform length: nothing can be computed
        st.sp.HoldBins = 32;
        st.sp.PeakHold.assign(33, 7.0f);
        ReloadForms();
        EXPECT_EQ(computed, c.computed);
        EXPECT_TRUE(scrolled.empty());
        if (c.computes) {
            EXPECT_EQ(sp->HS()->value(), 0);
        }
        EXPECT_EQ(st.ct.CurTrace, c.wantTrace);
        EXPECT_EQ(st.sp.TimeData.size(), 513u);
        // The peak hold is made anew for the bins of the display step just run.
        ASSERT_EQ(st.sp.PeakHold.size(), c.computes ? size_t(st.sp.HoldBins) + 1 : 33u);
        EXPECT_EQ(st.sp.PeakHold[10], c.computes ? 0.0f : 7.0f);
    }
}
