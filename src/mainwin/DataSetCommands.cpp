// The main window's data-set commands: File > Import, File > Open Tolmarquesta File, the
// re-import, closing, resetting and reloading a data set. The import layer reads the files
// (import::ReadDataFile and its kin); these commands arrange the main window around them.
#include "mainwin/DataSetCommands.h"

#include <QMdiSubWindow>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "core/Notices.h"
#include "core/NumText.h"
#include "core/TraceGeometry.h"
#include "engine/Engine.h"
#include "engine/TraceStep.h"
#include "import/DataSetState.h"
#include "import/FileKinds.h"
#include "mainwin/ImportRoad.h"
#include "mainwin/InputHold.h"
#include "mainwin/MainWindow.h"
#include "mainwin/ProcessingCommands.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"
#include "references/RefStore.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq {

std::string LoadedCaption(const std::string& fileTitle) {
    return std::string(platform::kMsgTitle) + " " + "  " + fileTitle;
}

Arrangement StartupArrangement(const Settings& st) {
    const int others = (st.StOs == 1) + (st.StPh == 1) + (st.StWat == 1);
    if (others == 0) return {false, View::Spectrum};
    if (others == 1 && st.StSp != 1) {
        if (st.StOs == 1) return {false, View::Oscope};
        if (st.StPh == 1) return {false, View::Phase};
        return {false, st.BscanShow == WaterfallKind::Time ? View::TimeWaterfall : View::FreqWaterfall};
    }
    return {true, View::None};
}

bool AnyViewOpen() {
    const auto& w = cs().ws;
    return w.SpOpen || w.PhOpen || w.OsOpen || w.BscanOpen || w.BscanTimeOpen;
}

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The main window's file dialog for the import and the own-file open: the dialog's file name
// cleared, the chosen entry and name kept as the dialog's. Empty when cancelled.
std::optional<platform::FileDialogResult> askForDataFile(const std::string& title, const std::string& filter,
                                                         int filterIndex) {
    auto& ws = cs().ws;
    ws.CDFileName.clear();
    platform::FileDialogRequest req;
    req.title = title;
    req.filter = filter;
    req.filterIndex = filterIndex;
    req.fileMustExist = true;
    platform::FileDialogResult res = platform::ui().fileDialog(req);
    if (res.cancelled || res.path.empty()) return std::nullopt;
    if (res.fileTitle.empty()) res.fileTitle = std::filesystem::path(res.path).filename().string();
    ws.CDFilterIndex = res.filterIndex;
    ws.CDFileName = res.path;
    return res;
}

// The one guard of a read: while it lives a reader is at work (ReaderBusy), and nothing of the
// windows on show acts on the data set they show: they take no input, no command runs
// (MainWindow::runCommand), no trace step computes, the program does not close. The windows
// keep their look meanwhile, so the read costs them no repaint. It lasts until the data set
// read is in use and the windows of the one before have closed.
class ReadUnderWay {
public:
    ReadUnderWay() : was_(cs().ws.ReaderBusy) { cs().ws.ReaderBusy = kTrue; }
    ~ReadUnderWay() { cs().ws.ReaderBusy = was_; }
    ReadUnderWay(const ReadUnderWay&) = delete;
    ReadUnderWay& operator=(const ReadUnderWay&) = delete;

private:
    const InputHold hold_;
    int16_t was_;
};

// What a read gave: the file dialog's name stays for a file that was read (or whose read was
// stopped), and is cleared for one that was refused, could not be written, or was no sheet.
void noteInDialog(import::LoadResult read) {
    using R = import::LoadResult;
    if (read == R::Refused || read == R::WriteFailed || read == R::Ended) cs().ws.CDFileName.clear();
}

// Puts a data set read whole (or kept by a re-import) on show, and says what the read changed
// of its file. False when the read gave none or its work files could not take their names:
// nothing on show changed.
bool commit(import::NewDataSet& read) {
    using R = import::LoadResult;
    const R got = import::CommitDataSet(read);
    if (got == R::Loaded) import::TellWhatTheReadChanged();
    return got == R::Loaded || got == R::Kept;
}

void closeViewWindows() {
    // Each open view window closes through its own closing.
    const auto& w = cs().ws;
    const WaterfallKind kind = cs().st.BscanShow;
    std::vector<View> open;
    if (w.SpOpen) open.push_back(View::Spectrum);
    if (w.PhOpen) open.push_back(View::Phase);
    if (w.OsOpen) open.push_back(View::Oscope);
    if (kind == WaterfallKind::Frequency && w.BscanOpen) open.push_back(View::FreqWaterfall);
    if (kind == WaterfallKind::Time && w.BscanTimeOpen) open.push_back(View::TimeWaterfall);
    for (View v : open)
        if (QMdiSubWindow* s = viewWindow(v)) s->close();
}

// The view windows close and every processing and display add-on goes off.
void closeWindowsAndAddOns(MainWindow& w) {
    auto& c = cs();
    c.ws.AllOpen = kFalse;
    c.sp.GainOn = kFalse;
    c.sp.GainDb = 0.0f;
    c.ws.Ref1NewLevel = kTrue;
    c.ws.Ref2NewLevel = kTrue;

    closeViewWindows();

    for (Menu m : {Menu::mnuFInf, Menu::mnuSw, Menu::mnuPrint, Menu::mnuFFT, Menu::mnuTime, Menu::mnuPhase,
                   Menu::mnuBscan, Menu::mnuExport, Menu::mnuTO, Menu::mnuTP, Menu::mnuTW})
        w.setMenuEnabled(m, false);
    w.clearStatusPanels(StatusPanel::ViewName, StatusPanel::Mode);

    c.sp.Ref1On = c.sp.Ref2On = c.sp.RefOn = kFalse;
    w.setMenuChecked(Menu::mnuRef, false);
    c.ws.OscRefOn = c.ws.PhRefOn = c.ws.Osc1On = c.ws.Osc2On = kFalse;

    c.sp.BoxFilterOn = c.sp.AutotuneOn = c.sp.WhiteOn = kFalse;

    w.raiseTb(Button::Level);
    c.ws.LevelOn = kFalse;
    w.setMenuChecked(Menu::mnuLevel, false);
}

void failureRoad(MainWindow& w) {
    CleanSet(w);
    w.setTbVisible(Button::Import, Button::Options, true);
    import::DropDataSet();
}

// A read beside the data set on show and, when it gives a data set, its commit, under the one
// guard of a read: the windows of the data set before (`closeBefore`) close once the new one
// is in use, while the read is still under way, so their closing leaves the data set alone.
// The bars are batched (`bars`) from the end of the read to the end of the command. What the
// read gave, and whether a data set was put on show.
struct ReadEnd {
    import::LoadResult result = import::LoadResult::Refused;
    bool onShow = false;
};
ReadEnd readAndCommit(MainWindow& w, std::optional<MainWindow::BarsBatch>& bars,
                      const std::function<import::NewDataSet()>& readIt, const std::function<void()>& closeBefore) {
    const ReadUnderWay reading;
    import::NewDataSet read = readIt();
    bars.emplace(w);
    noteInDialog(read.result);
    if (!commit(read)) return {read.result, false};
    closeBefore();
    return {read.result, true};
}

// A read that gave no data set with none on show: Stop closes the data set again and a
// refusal takes the failure road. (With a data set on show nothing changes: it stays, windows,
// position and all.)
void noDataSet(MainWindow& w, import::LoadResult result) {
    using R = import::LoadResult;
    switch (result) {
    case R::Stopped: CloseDataSet(w); break;
    case R::Refused:
    case R::WriteFailed: failureRoad(w); break;
    default: break;
    }
}

// The Spectrum window's scroll range after a load (its HSMaxCh; without the window only the
// trace stepping).
void spectrumScrollRange() {
    if (spectrum::frmFFT_A* s = spectrum::spectrumWindow()) s->HSMaxCh();
    else BigFile();
}

void maximize(View v) {
    if (QMdiSubWindow* s = viewWindow(v)) s->showMaximized();
}

// The first spectrum of a data set just read: false (after the failure road) when it cannot be
// computed.
bool firstSpectrum(MainWindow& w) {
    if (spectrum::ComputeSpectrum()) return true;
    failureRoad(w);
    return false;
}

// The view windows a load opens and how they are arranged: those the start-up flags name, or
// the Spectrum window alone (`spectrumOnly`, the re-import).
void openWindows(MainWindow& w, bool spectrumOnly) {
    auto& c = cs();
    const auto& st = c.st;
    // The O-scope's top edge is the new data set's opening one, whichever windows open: an
    // O-scope opened without the Spectrum window drew on the previous data set's range (or
    // on none at all).
    if (!spectrumOnly) c.ds.VertRange = OpeningVertRange(c.ds);
    if (spectrumOnly || st.StSp == 1) {
        w.runCommand(Menu::mnuFFT);
        w.setTbVisible(Button::Open, MainWindow::lastButton(), true);
        spectrumScrollRange();
    }
    if (!spectrumOnly) {
        if (st.StOs == 1) w.runCommand(Menu::mnuTime);
        if (st.StPh == 1) w.runCommand(Menu::mnuPhase);
        if (st.StWat == 1) w.runCommand(Menu::mnuBscan);
        const Arrangement a = StartupArrangement(st);
        if (a.tile) {
            w.runCommand(Menu::mnuHor);
        } else {
            if (a.maximize == View::Spectrum && st.StSp != 1) w.runCommand(Menu::mnuFFT);
            maximize(a.maximize);
        }
    }
    // The window in front sets the toolbar last, as it does whenever it comes to the front, so
    // the load leaves that window's buttons and not every button of the bar.
    if (c.ws.ActiveView != View::None) w.TBButtons_View();
}

// The roads a data set comes by. Each sets it up the same way, except that the re-import keeps
// the status bar and the display's first layout, opens only the Spectrum window, and (like the
// own-file open) leaves the number of traces averaged as it is.
enum class Road { Import, Open, ReImport };

// The set-up of a data set just put on show (or kept by a re-import): caption, status bar,
// menus and buttons, trace stepping, the transform length and its grid, the time buffers, the
// first spectrum and the windows.
void setUp(MainWindow& w, Road road) {
    auto& c = cs();
    auto& d = c.ds;
    const bool fresh = road != Road::ReImport;

    if (d.IsWav) w.setStatusPanel(StatusPanel::Waveform, qs(import::ChannelText()));
    if (fresh) {
        c.ct.TraceBase = 1;
        w.StatusBarInit();
    }
    w.setWindowTitle(qs(LoadedCaption(d.FileTitle)));
    BigFile();
    for (Menu m : {Menu::mnuFInf, Menu::mnuPrint, Menu::mnuSw, Menu::mnuFFT, Menu::mnuTime, Menu::mnuPhase,
                   Menu::mnuBscan, Menu::mnuOlOp, Menu::mnuExport})
        w.setMenuEnabled(m, true);
    w.setTbVisible(Button::Import, Button::Options, true);

    // The engine and the first spectrum.
    d.FFTSize = d.Sp_Samples;
    w.setStatusPanel(StatusPanel::FftBins, qs(FFTBinsText(d.FFTSize)));
    SetFFTRes();
    if (road == Road::Import && c.st.ModeFFT == FftMode::Average && c.st.AverVal >= d.NoTraces)
        c.st.AverVal = static_cast<int16_t>(d.NoTraces);
    c.sp.TimeData.assign(static_cast<size_t>(d.Sp_Samples) + 1, 0.0f);
    c.sp.TimeData2.assign(static_cast<size_t>(d.Sp_Samples) + 1, 0.0f);
    if (!firstSpectrum(w)) return;
    if (fresh) c.ws.FirstResize = kTrue;

    openWindows(w, !fresh);
}

// A file chosen by Import or Open, read beside the data set on show (`shown`: there is one):
// when it gives a data set, the windows of the one before close and it is set up by `road`;
// with none on show, what the read came to is taken as noDataSet says.
void readChosen(MainWindow& w, bool shown, Road road, const std::function<import::NewDataSet()>& readIt) {
    std::optional<MainWindow::BarsBatch> bars;
    const ReadEnd end = readAndCommit(w, bars, readIt, [&w, shown] {
        if (shown) closeWindowsAndAddOns(w);
    });
    if (end.onShow) setUp(w, road);
    else if (!shown) noDataSet(w, end.result);
}

} // namespace

void mnuOpen_Click(MainWindow& w) {
    auto& c = cs();
    if (c.ws.ReaderBusy == kTrue) return;

    // The file first: Cancel leaves the data set on show as it is.
    const import::ImportFilter filter = import::ImportFilterFor(c.st.Fil);
    const auto chosen = askForDataFile("Import data files", filter.filter, c.ws.CDFilterIndex);
    if (!chosen) return;

    // The file is read beside the data set on show; only a whole, valid data set replaces it.
    // The bars take their state once when the command ends: the menu entries and buttons of
    // the windows closed and of the windows opened are mostly the same. With nothing on show
    // the read yields with the bars as the close left them.
    const bool shown = !c.ds.TempFile.empty();
    if (!shown) CloseDataSet(w);
    readChosen(w, shown, Road::Import,
               [&] { return import::ReadDataFile(chosen->path, chosen->fileTitle, chosen->filterIndex); });
}

void mnuOimp_Click(MainWindow& w) {
    auto& c = cs();
    if (c.ws.ReaderBusy == kTrue) return;

    // The file first: Cancel leaves the data set on show as it is.
    const auto chosen = askForDataFile("Open Tolmarquesta File", "Tolmarquesta File(*.tmq)|*.tmq|", 1);
    if (!chosen) return;

    // Read beside the data set on show, as in an import.
    const bool shown = !c.ds.TempFile.empty();
    if (!shown) {
        if (!c.ws.SpOpen && !c.ws.PhOpen && !c.ws.OsOpen && !c.ws.BscanOpen) {
            w.setMenuEnabled(Menu::mnuPrint, false);
            w.setMenuEnabled(Menu::mnuSw, false);
        }
        CloseDataSet(w);
    }
    readChosen(w, shown, Road::Open, [&] { return import::ReadOwnDataFile(chosen->path, chosen->fileTitle); });
}

void ChNewDS(MainWindow& w) { ChNewDS(w, import::TakeReImportRequest()); }

void ChNewDS(MainWindow& w, const import::ReImportRequest& request) {
    auto& c = cs();
    if (c.ws.ReaderBusy == kTrue) return;

    // The source is read again beside the data set on show, with what the Options picked: a
    // source gone or damaged, a folder that takes no work file, or Stop leave that data set,
    // its windows, its length, step and channel, and the settings in force as they are.
    std::optional<MainWindow::BarsBatch> bars;
    const ReadEnd end = readAndCommit(
        w, bars, [&] { return import::ReadDataFileAgain(request); }, [] { closeViewWindows(); });
    if (!end.onShow) return;
    if (end.result == import::LoadResult::Kept) {
        c.ct.TracePos = c.ct.TraceBase;
        c.sp.SpanMode = kFalse;
    }
    setUp(w, Road::ReImport);
}

void CloseDataSet(MainWindow& w) {
    cs().ds.TempFile.clear();
    closeWindowsAndAddOns(w);
}

void CleanSet(MainWindow& w) {
    auto& c = cs();
    // The data set lives as long as one of its view windows is open: its caption, File Info
    // and the work file stay until the last one closes (or, when the windows close for a data
    // set just committed, with that one). The entries of the window that closed go; the window
    // that comes to the front gives its own back.
    if (!AnyViewOpen()) {
        w.setWindowTitle(qs(platform::kMsgTitle));
        // Unless a read puts a data set on show: the windows of the one before close then.
        if (c.ws.ReaderBusy != kTrue) c.ds.TempFile.clear();
        w.clearStatusPanels(StatusPanel::ViewName, StatusPanel::Waveform);
        w.setStatusPanel(StatusPanel::Maker, MainWindow::kMaker);
        w.setTbVisible(Button::Info, MainWindow::lastButton(), false);
        w.setMenuEnabled(Menu::mnuFInf, false);
        w.setMenuChecked(Menu::mnuOlOp, false);
    }
    w.setMenuChecked(Menu::mnuSpan, false);
    w.setMenuChecked(Menu::mnuCur, false);
    for (Menu m : {Menu::mnuPrint, Menu::mnuSw, Menu::mnuEdit, Menu::mnuGPR, Menu::mnuLevel, Menu::mnuFlip,
                   Menu::mnuMxA, Menu::mnuMa, Menu::mnuPP, Menu::mnuView, Menu::mnuExport, Menu::mnuRefO,
                   Menu::mnuRefPh})
        w.setMenuEnabled(m, false);
    for (Button b : {Button::MaxA, Button::MinA, Button::PtP, Button::Flip}) w.raiseTb(b);
    for (Menu m : {Menu::mnuGPR, Menu::mnuLevel, Menu::mnuFlip, Menu::mnuMxA, Menu::mnuMa, Menu::mnuPP,
                   Menu::mnuRefO, Menu::mnuRefPh})
        w.setMenuChecked(m, false);
    for (const MeasureCommand& m : kMeasureCommands) {
        w.setMenuEnabled(m.menu, false);
        w.setMenuChecked(m.menu, false);
    }
}

void ReloadForms() {
    auto& c = cs();
    // The Spectrum window starts again from the first position; without it the position on show
    // stays, brought into the scroll range.
    const int32_t to = c.ws.SpOpen ? 0 : std::min<int32_t>(c.ct.CurTrace, c.ct.ScrollMax);
    if (Reload(to)) reloadRest();
}

void reloadRest() {
    const auto& c = cs();
    if (c.ws.ResizeDone == kFalse) spectrum::Resized();
    if (c.ws.SpOpen && c.sp.RefOn == kTrue) refs::ReferenseAktivate();
}

void installDataSetCommands(MainWindow& w) {
    w.onCommand(Menu::mnuOpen, [&w] { mnuOpen_Click(w); });
    w.onCommand(Menu::mnuOimp, [&w] { mnuOimp_Click(w); });
    auto& n = notices();
    // A reader refused its file: the no-data look, with the Open button.
    w.keepAnswer(n.DataSetRefused.answer([&w] {
        if (!cs().ds.TempFile.empty()) return;   // the data set on show stays, with its look
        CleanSet(w);
        w.setTbVisible(Button::Open, true);
    }));
    // The Spectrum and O-scope windows take their entries with them; the last view window to
    // close, whichever it is, leaves the no-data look.
    w.keepAnswer(n.ViewClosed.answer([&w](View v) {
        if (v == View::Spectrum || v == View::Oscope || !AnyViewOpen()) CleanSet(w);
    }));
}

} // namespace tq
