// The main window's data-set commands: File > Import, File > Open Tolmarquesta File, the
// re-import, closing, resetting and reloading a data set. The import layer reads the files
// (import::ImportDataFile and its kin); these commands arrange the main window around them.
#include "mainwin/DataSetCommands.h"

#include <QMdiSubWindow>
#include <QMdiArea>
#include <QScrollBar>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/NumText.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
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
#include "views/common/PlotCanvas.h"
#include "views/common/ViewRoutines.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/SpectrumWindow.h"
#include "views/waterfall/Waterfalls.h"

namespace tq {

std::string LoadedCaption(const std::string& fileTitle) {
    return std::string(platform::kMsgTitle) + " " + "  " + fileTitle;
}

std::string FFTBinsText(int32_t n) { return "FFT Bins: " + NumText(static_cast<double>(n) / 2.0); }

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
// keep their look meanwhile, so the read costs them no repaint.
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

// The Spectrum window's scroll range after a load (its HSMaxCh; without the window only the
// trace stepping).
void spectrumScrollRange() {
    if (spectrum::frmFFT_A* s = spectrum::spectrumWindow()) s->HSMaxCh();
    else BigFile();
}

void maximize(View v) {
    if (QMdiSubWindow* s = viewWindow(v)) s->showMaximized();
}

} // namespace

bool MainWindow::takeNewDataSet(import::NewDataSet& read, bool shown) {
    using R = import::LoadResult;
    noteInDialog(read.result);
    if (read.result == R::Loaded && import::CommitDataSet(read) == R::Loaded) {
        import::TellWhatTheReadChanged();
        if (shown) {
            // The windows of the data set before close; the new one stays as it was committed.
            const DataSet got = cs().ds;
            const CurrentTrace at = cs().ct;
            CloseDataSet();
            cs().ds = got;
            cs().ct = at;
        }
        return true;
    }
    // Nothing on show changed: with a data set on show it stays, windows, position and all.
    if (shown) return false;
    switch (read.result) {
    case R::Stopped: CloseDataSet(); break;
    case R::Refused:
    case R::WriteFailed: ImportFailureRoad(); break;
    default: break;
    }
    return false;
}

void MainWindow::ImportFailureRoad() {
    CleanSet();
    setTbVisible(Button::Import, Button::Options, true);
    import::DropDataSet();
}

bool MainWindow::firstSpectrum() {
    if (spectrum::ComputeSpectrum()) return true;
    ImportFailureRoad();
    return false;
}

void MainWindow::OpenStartupWindows() {
    const auto& st = cs().st;
    // The O-scope's top edge is the new data set's opening one, whichever windows open: an
    // O-scope opened without the Spectrum window drew on the previous data set's range (or
    // on none at all).
    cs().ds.VertRange = OpeningVertRange(cs().ds);
    if (st.StSp == 1) {
        runCommand(Menu::mnuFFT);
        setTbVisible(Button::Open, lastButton(), true);
        spectrumScrollRange();
    }
    if (st.StOs == 1) runCommand(Menu::mnuTime);
    if (st.StPh == 1) runCommand(Menu::mnuPhase);
    if (st.StWat == 1) runCommand(Menu::mnuBscan);

    const Arrangement a = StartupArrangement(st);
    if (a.tile) {
        tileSubWindows(true);
    } else {
        if (a.maximize == View::Spectrum && st.StSp != 1) runCommand(Menu::mnuFFT);
        maximize(a.maximize);
    }
    // The window in front sets the toolbar last, as it does whenever it comes to the front, so
    // the load leaves that window's buttons and not every button of the bar.
    if (cs().ws.ActiveView != View::None) TBButtons_View();
}

void MainWindow::mnuOpen_Click() {
    auto& c = cs();
    if (c.ws.ReaderBusy == kTrue) return;
    auto& d = c.ds;

    // The file first: Cancel leaves the data set on show as it is.
    const import::ImportFilter filter = import::ImportFilterFor(c.st.Fil);
    const auto chosen = askForDataFile("Import data files", filter.filter, c.ws.CDFilterIndex);
    if (!chosen) return;

    // The file is read beside the data set on show; only a whole, valid data set replaces it.
    // The bars take their state once when the command ends: the menu entries and buttons of
    // the windows closed and of the windows opened are mostly the same. With nothing on show
    // the read yields with the bars as the close left them.
    const bool shown = !d.TempFile.empty();
    if (!shown) CloseDataSet();
    import::NewDataSet read;
    {
        const ReadUnderWay reading;
        read = import::ReadDataFile(chosen->path, chosen->fileTitle, chosen->filterIndex);
    }
    const BarsBatch bars(*this);
    if (!takeNewDataSet(read, shown)) return;
    if (d.IsWav) setStatusPanel(StatusPanel::Waveform, qs(import::ChannelText()));

    // The loaded data set.
    c.ct.TraceBase = 1;
    StatusBarInit();
    setWindowTitle(qs(LoadedCaption(d.FileTitle)));
    setStatusPanel(StatusPanel::FftBins, qs(FFTBinsText(d.Sp_Samples)));
    BigFile();
    for (Menu m : {Menu::mnuFInf, Menu::mnuPrint, Menu::mnuSw, Menu::mnuFFT, Menu::mnuTime, Menu::mnuPhase,
                   Menu::mnuBscan, Menu::mnuOlOp, Menu::mnuExport})
        setMenuEnabled(m, true);
    setTbVisible(Button::Import, Button::Options, true);

    // The engine and the first spectrum.
    d.FFTSize = d.Sp_Samples;
    setStatusPanel(StatusPanel::FftBins, qs(FFTBinsText(d.FFTSize)));
    SetFFTRes();
    if (c.st.ModeFFT == FftMode::Average && c.st.AverVal >= d.NoTraces)
        c.st.AverVal = static_cast<int16_t>(d.NoTraces);
    c.sp.TimeData.assign(static_cast<size_t>(d.Sp_Samples) + 1, 0.0f);
    c.sp.TimeData2.assign(static_cast<size_t>(d.Sp_Samples) + 1, 0.0f);
    if (!firstSpectrum()) return;
    c.ws.FirstResize = kTrue;

    OpenStartupWindows();
}

void MainWindow::mnuOimp_Click() {
    auto& c = cs();
    if (c.ws.ReaderBusy == kTrue) return;
    auto& d = c.ds;

    // The file first: Cancel leaves the data set on show as it is.
    const auto chosen = askForDataFile("Open Tolmarquesta File", "Tolmarquesta File(*.tmq)|*.tmq|", 1);
    if (!chosen) return;

    // Read beside the data set on show, as in an import.
    const bool shown = !d.TempFile.empty();
    if (!shown) {
        if (!c.ws.SpOpen && !c.ws.PhOpen && !c.ws.OsOpen && !c.ws.BscanOpen) {
            setMenuEnabled(Menu::mnuPrint, false);
            setMenuEnabled(Menu::mnuSw, false);
        }
        CloseDataSet();
    }
    import::NewDataSet read;
    {
        const ReadUnderWay reading;
        read = import::ReadOwnDataFile(chosen->path, chosen->fileTitle);
    }
    const BarsBatch bars(*this);
    if (!takeNewDataSet(read, shown)) return;

    const int32_t N = d.Sp_Samples;
    StatusBarInit();
    setWindowTitle(qs(LoadedCaption(d.FileTitle)));
    setStatusPanel(StatusPanel::FftBins, qs(FFTBinsText(N)));
    BigFile();
    for (Menu m : {Menu::mnuFInf, Menu::mnuPrint, Menu::mnuSw, Menu::mnuFFT, Menu::mnuTime, Menu::mnuPhase,
                   Menu::mnuBscan, Menu::mnuOlOp, Menu::mnuExport})
        setMenuEnabled(m, true);
    setTbVisible(Button::Open, true);

    c.ct.TraceBase = 1;
    d.FFTSize = N;
    setStatusPanel(StatusPanel::FftBins, qs(FFTBinsText(N)));
    if (c.st.ModeFFT == FftMode::PeakHold)
        c.sp.PeakHold.assign(static_cast<size_t>(RoundHalfEven(N / 2.0)) + 1, 0.0f);
    SetFFTRes();
    c.sp.TimeData.assign(static_cast<size_t>(N) + 1, 0.0f);
    c.sp.TimeData2.assign(static_cast<size_t>(N) + 1, 0.0f);
    if (!firstSpectrum()) return;
    c.ws.FirstResize = kTrue;
    setTbVisible(Button::Open, lastButton(), true);
    d.VertRange = d.FullScale;

    OpenStartupWindows();
}

void MainWindow::ChNewDS() {
    auto& c = cs();
    auto& d = c.ds;
    if (c.ws.ReaderBusy == kTrue) return;

    // The source is read again beside the data set on show: a source gone or damaged, a folder
    // that takes no work file, or Stop leave that data set, its windows and its step as they
    // are.
    const int16_t stepPicked = c.st.NewDS;
    import::NewDataSet read;
    {
        const ReadUnderWay reading;
        read = import::ReadDataFileAgain();
    }
    noteInDialog(read.result);
    if (read.result == import::LoadResult::Kept) {
        c.ct.TracePos = c.ct.TraceBase;
        c.sp.SpanMode = kFalse;
    } else if (read.result != import::LoadResult::Loaded || import::CommitDataSet(read) != import::LoadResult::Loaded) {
        // The step the data set on show was read with is in force again: the position on show
        // is computed anew with it.
        if (c.st.NewDS != stepPicked && !d.TempFile.empty()) {
            SetFFTRes();
            if (Reload(c.ct.CurTrace)) reloadRest();
        }
        return;
    } else {
        import::TellWhatTheReadChanged();
    }
    {
        // The windows close; the data set stays as it was committed (or kept).
        const DataSet got = d;
        const CurrentTrace at = c.ct;
        closeViewWindows();
        d = got;
        c.ct = at;
    }
    c.ct.CurTrace = 0;
    if (read.result != import::LoadResult::Kept && d.IsWav)
        setStatusPanel(StatusPanel::Waveform, qs(import::ChannelText()));

    setWindowTitle(qs(LoadedCaption(d.FileTitle)));
    setStatusPanel(StatusPanel::FftBins, qs(FFTBinsText(d.Sp_Samples)));
    BigFile();
    for (Menu m : {Menu::mnuFInf, Menu::mnuPrint, Menu::mnuSw}) setMenuEnabled(m, true);
    setTbVisible(Button::Open, Button::Options, true);

    d.FFTSize = d.Sp_Samples;
    setStatusPanel(StatusPanel::FftBins, qs(FFTBinsText(d.FFTSize)));
    SetFFTRes();
    if (!firstSpectrum()) return;
    runCommand(Menu::mnuFFT);
    setTbVisible(Button::Open, lastButton(), true);
    spectrumScrollRange();
    if (c.ws.ActiveView != View::None) TBButtons_View();
}

void MainWindow::closeViewWindows() {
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

void MainWindow::CloseDataSet() {
    auto& c = cs();
    c.ws.AllOpen = kFalse;
    c.ds.TempFile.clear();
    c.sp.GainOn = kFalse;
    c.sp.GainDb = 0.0f;
    c.ws.Ref1NewLevel = kTrue;
    c.ws.Ref2NewLevel = kTrue;

    closeViewWindows();

    for (Menu m : {Menu::mnuFInf, Menu::mnuSw, Menu::mnuPrint, Menu::mnuFFT, Menu::mnuTime, Menu::mnuPhase,
                   Menu::mnuBscan, Menu::mnuExport, Menu::mnuTO, Menu::mnuTP, Menu::mnuTW})
        setMenuEnabled(m, false);
    clearStatusPanels(StatusPanel::ViewName, StatusPanel::Mode);

    c.sp.Ref1On = c.sp.Ref2On = c.sp.RefOn = kFalse;
    setMenuChecked(Menu::mnuRef, false);
    c.ws.OscRefOn = c.ws.PhRefOn = c.ws.Osc1On = c.ws.Osc2On = kFalse;

    c.sp.BoxFilterOn = c.sp.AutotuneOn = c.sp.WhiteOn = kFalse;

    raiseTb(Button::Level);
    c.ws.LevelOn = kFalse;
    setMenuChecked(Menu::mnuLevel, false);
}

bool AnyViewOpen() {
    const auto& w = cs().ws;
    return w.SpOpen || w.PhOpen || w.OsOpen || w.BscanOpen || w.BscanTimeOpen;
}

void MainWindow::CleanSet() {
    auto& c = cs();
    // The data set lives as long as one of its view windows is open: its caption, File Info
    // and the work file stay until the last one closes. The entries of the window that closed
    // go; the window that comes to the front gives its own back.
    if (!AnyViewOpen()) {
        setWindowTitle(qs(platform::kMsgTitle));
        c.ds.TempFile.clear();
        clearStatusPanels(StatusPanel::ViewName, StatusPanel::Waveform);
        setStatusPanel(StatusPanel::Maker, "Brindlewood AB");
        setTbVisible(Button::Info, lastButton(), false);
        setMenuEnabled(Menu::mnuFInf, false);
        setMenuChecked(Menu::mnuOlOp, false);
    }
    setMenuChecked(Menu::mnuSpan, false);
    setMenuChecked(Menu::mnuCur, false);
    for (Menu m : {Menu::mnuPrint, Menu::mnuSw, Menu::mnuEdit, Menu::mnuGPR, Menu::mnuLevel, Menu::mnuFlip,
                   Menu::mnuMxA, Menu::mnuMa, Menu::mnuPP, Menu::mnuView, Menu::mnuExport, Menu::mnuRefO,
                   Menu::mnuRefPh})
        setMenuEnabled(m, false);
    for (Button b : {Button::MaxA, Button::MinA, Button::PtP, Button::Flip}) raiseTb(b);
    for (Menu m : {Menu::mnuGPR, Menu::mnuLevel, Menu::mnuFlip, Menu::mnuMxA, Menu::mnuMa, Menu::mnuPP,
                   Menu::mnuRefO, Menu::mnuRefPh})
        setMenuChecked(m, false);
    for (const MeasureCommand& m : kMeasureCommands) {
        setMenuEnabled(m.menu, false);
        setMenuChecked(m.menu, false);
    }
}

void MainWindow::ReloadForms() {
    auto& c = cs();
    // The Spectrum window starts again from the first position; without it the position on show
    // stays, brought into the scroll range.
    const int32_t to = c.ws.SpOpen ? 0 : std::min<int32_t>(c.ct.CurTrace, c.ct.ScrollMax);
    if (Reload(to)) reloadRest();
}

void MainWindow::reloadRest() {
    const auto& c = cs();
    if (c.ws.ResizeDone == kFalse) spectrum::Resized();
    if (c.ws.SpOpen && c.sp.RefOn == kTrue) refs::ReferenseAktivate();
}

} // namespace tq
