/*
 * Runs File > Import from start to finish. mnuOpen_Click resets the import flags, closes the data
 * set, builds the dialog filter with ImportFilterFor and asks for a file. It then names the file's
 * kind from the end of its name, sets the kind flags and runs that kind's reader through
 * runReader. ReaderLoaded then chooses between a loaded data set, a cancelled read and
 * ImportFailureRoad; a load goes on to the caption, menus, spectrum buffers and
 * OpenStartupWindows. All state passes through cs(), and windows are reached only through hooks().
 */
#include "import/ImportCommand.h"

#include <array>
#include <filesystem>

#include "core/CommonSettings.h"
#include "core/Settings.h"
#include "core/TraceGeometry.h"
#include "core/NumText.h"
#include "core/WindowHooks.h"
#include "import/DataSetState.h"
#include "import/ReaderToolkit.h"
#include "import/Readers.h"
#include "import/WorkFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"

namespace tq::import {

namespace {

// The eight entries of the import filter, numbered as the order table below counts them.
constexpr std::array<const char*, 8> kEntries = {
    "GSSI Files(*.dzt)|*.dzt|",                  // 1
    "Mal\u00e5 files(*.rd3)|*.rd3|",             // 2
    "Seismic files(*.sgy)|*.sgy|",               // 3
    "Radsys files(*.sgy)|*.sgy|",                // 4
    "Seismic files SEG-2(*sg2)|*.sg2|",          // 5
    "SPRScan ERA SEG-2(*sg2)|*.sg2|",            // 6
    "SensorsSoftware DT1(*dt1)|*.dt1|",          // 7
    "Zon Files(*.dt)|*.dt|",                     // 8
};
// Entry numbers, 1-based in kEntries, that ImportFilterFor turns into dialog positions, so the
// chosen position can tell Radsys SEG-Y from plain SEG-Y and ERA SEG-2 from plain SEG-2.
constexpr int kRadsys = 4;
constexpr int kEra = 6;

// For default kind fil, the order in which the eight entries appear in the dialog, that kind's own
// entry first.
struct Order {
    FileKind fil;
    std::array<int, 8> entries;
};
constexpr std::array<Order, 8> kOrders = {{
    {FileKind::Dzt, {1, 2, 3, 4, 5, 6, 7, 8}},
    {FileKind::Rd3, {2, 1, 3, 4, 5, 6, 7, 8}},
    {FileKind::Sgy, {3, 1, 2, 4, 5, 6, 7, 8}},
    {FileKind::Radsys, {4, 2, 3, 1, 5, 6, 7, 8}},
    {FileKind::Sg2, {5, 6, 2, 3, 1, 4, 7, 8}},
    {FileKind::Dt1, {7, 2, 3, 1, 4, 5, 6, 8}},
    {FileKind::Dt, {8, 2, 3, 1, 4, 5, 6, 7}},
    {FileKind::EraSg2, {6, 5, 2, 3, 1, 4, 7, 8}},
}};

// The kinds that have no entry of their own: with one of them as the default kind, its entry
// stands first and the eight follow in the GSSI order, so the dialog still lists every kind.
const char* ownEntry(FileKind fil) {
    switch (fil) {
    case FileKind::Wav: return "WAVE Files(*.wav)|*.wav|";
    case FileKind::Sht: return "Wavestar\u00ae Files(*.SHT)|*.SHT|";
    case FileKind::Csv: return "Comma Separated Value (*.CSV)|*.CSV|";
    case FileKind::Dat: return "Dat Files (*.dat)|*.dat|";
    default: return nullptr;
    }
}

// The last n characters of s, or all of s when it is no longer: right("a.dt", 3) gives ".dt".
std::string right(std::string_view s, size_t n) {
    return std::string(s.size() <= n ? s : s.substr(s.size() - n));
}

// Thin wrappers that pass status text, menu state and toolbar visibility to the window hooks.
void setStatus(int panel, const std::string& text) { callHook(hooks().SetStatusPanel, panel, text); }
void menuEnabled(const char* name, bool on) { callHook(hooks().SetMenuEnabled, std::string(name), on); }
void tbVisible(int button, bool on) { callHook(hooks().SetTBVisible, button, on); }

} // namespace

// Tests run in order, so "SURVEY.DT" matches no three-character ending (".DT") and then matches
// "DT" as Zond, while "X.DT1" stops at DT1. Radsys and EraSg2 are never returned here; the dialog
// position chooses those.
FileKind KindOfFileTitle(std::string_view title) {
    const std::string e3 = ToUpper(right(title, 3));
    const std::string e2 = ToUpper(right(title, 2));
    if (e3 == "WAV") return FileKind::Wav;
    if (e3 == "SHT") return FileKind::Sht;
    if (e3 == "DZT") return FileKind::Dzt;
    if (e3 == "RD3") return FileKind::Rd3;
    if (e3 == "SGY") return FileKind::Sgy;
    if (e3 == "SG2") return FileKind::Sg2;
    if (e3 == "DT1") return FileKind::Dt1;
    if (e2 == "DT") return FileKind::Dt;
    if (e3 == "CSV") return FileKind::Csv;
    if (e3 == "DAT") return FileKind::Dat;
    return FileKind::None;
}

// None returns at once and leaves the previous flags; Radsys shares IsSgy and EraSg2 shares IsSg2.
void SetKindFlags(FileKind k) {
    if (k == FileKind::None) return;
    auto& d = cs().ds;
    auto f = [k](FileKind x) { return k == x ? kTrue : kFalse; };
    d.IsWav = f(FileKind::Wav);
    d.IsSht = f(FileKind::Sht);
    d.IsDzt = f(FileKind::Dzt);
    d.IsRd3 = f(FileKind::Rd3);
    d.IsSgy = k == FileKind::Sgy || k == FileKind::Radsys ? kTrue : kFalse;
    d.IsSg2 = k == FileKind::Sg2 || k == FileKind::EraSg2 ? kTrue : kFalse;
    d.IsDt1 = f(FileKind::Dt1);
    d.IsDt = f(FileKind::Dt);
    d.IsCsv = f(FileKind::Csv);
    d.IsDat = f(FileKind::Dat);
}

ImportFilter ImportFilterFor(FileKind Fil) {
    // A kind with no row of its own (Wav, Sht, Csv, Dat, None) keeps row 0's GSSI order.
    const std::array<int, 8>* order = &kOrders[0].entries;
    for (const auto& o : kOrders)
        if (o.fil == Fil) order = &o.entries;
    ImportFilter r;
    int pos = 0;
    // pos counts dialog positions from 1; an own entry takes position 1 and shifts the eight by
    // one.
    if (const char* own = ownEntry(Fil)) {
        r.filter = own;
        ++pos;
    }
    // For Sg2 the order 5,6,2,3,1,4,7,8 gives eraEntry 2 and radsysEntry 6; for Wav the own entry
    // plus the GSSI order gives radsysEntry 5 and eraEntry 7.
    for (int e : *order) {
        ++pos;
        r.filter += kEntries[e - 1];
        if (e == kRadsys) r.radsysEntry = pos;
        if (e == kEra) r.eraEntry = pos;
    }
    return r;
}

std::string LoadedCaption(const std::string& fileTitle) {
    return std::string(kMsgTitle) + " " + "  " + fileTitle;
}

// Halves the count as a double: 512 gives "FFT Bins: 256", 501 gives 250.5.
std::string FFTBinsText(int32_t n) { return "FFT Bins: " + NumText(static_cast<double>(n) / 2.0); }

std::optional<platform::FileDialogResult> AskForDataFile(const std::string& title, const std::string& filter,
                                                         int filterIndex) {
    auto& ws = cs().ws;
    // Cleared before the dialog, so a cancel leaves the main window with no file name.
    ws.CDFileName.clear();
    platform::FileDialogRequest req;
    req.title = title;
    req.filter = filter;
    req.filterIndex = filterIndex;
    req.fileMustExist = true;
    platform::FileDialogResult res = platform::ui().fileDialog(req);
    // A cancel and an empty path both end the import here.
    if (res.cancelled || res.path.empty()) {
        ImportFailureRoad();
        return std::nullopt;
    }
    // A blank title is replaced by the last path component: "/data/line1.dzt" gives "line1.dzt".
    if (res.fileTitle.empty()) res.fileTitle = std::filesystem::path(res.path).filename().string();
    // Kept so the next import opens the dialog on the same entry.
    ws.CDFilterIndex = res.filterIndex;
    ws.CDFileName = res.path;
    return res;
}

void ImportFailureRoad() {
    CleanSet();
    for (int b = 1; b <= 3; ++b) tbVisible(b, true);
    // With TempFile empty, a later ReaderLoaded call reports the data set as not read.
    cs().ds.TempFile.clear();
    // A reader that failed part-way leaves no half-written work file behind.
    KillWorkFiles();
}

bool ReaderLoaded() {
    // Cancel is tested first: a stopped read closes the data set instead of taking the failure
    // road, even with both names still set.
    if (cs().ds.ImportCancel == kTrue) {
        CloseDataSet();
        return false;
    }
    if (cs().ws.CDFileName.empty() || cs().ds.TempFile.empty()) {
        ImportFailureRoad();
        return false;
    }
    return true;
}

void RunWavReader(const char* notRiffMessage) {
    auto& d = cs().ds;
    // Reset before WavCheckRIFF so that only this file's check can set it.
    d.WavRiffOK = kFalse;
    d.Stereo = 1;
    WavCheckRIFF();
    if (d.WavRiffOK == kFalse) platform::MsgBox(notRiffMessage, kMsgTitle, platform::MsgIcon::Critical);
    WavHeader();
    ReadWAV();
    // With two or more channels the views read TempFileL, the left channel; panel 9 says which.
    const bool stereo = d.NoChannels > 1;
    setStatus(9, stereo ? "Stereo/left ch." : "Mono");
    d.CurTempFile = stereo ? d.TempFileL : d.TempFile;
}

namespace {

// Runs the reader of the flagged kind. False when the command ends here (not a waveform sheet,
// or a name of no kind).
bool runReader(FileKind kind, int filterIndex, const ImportFilter& filter) {
    auto& d = cs().ds;
    switch (kind) {
    case FileKind::Wav: RunWavReader("File corrupted!"); break;
    case FileKind::Sht:
        d.Stereo = 0;
        ReadSHT();
        // An SHT file the reader rejects sets ImportAbort, and the command ends without the later
        // checks.
        if (d.ImportAbort == kTrue) return false;
        break;
    case FileKind::Dzt:
        d.Stereo = 0;
        ReadDZT();
        break;
    case FileKind::Rd3: ReadRD3(); break;
    case FileKind::Sgy:
    case FileKind::Radsys:
        // A .sgy file is read as Radsys only when the chosen dialog position is the Radsys entry;
        // the first test keeps a 0 field from matching.
        if (filter.radsysEntry != 0 && filterIndex == filter.radsysEntry)
            ReadRadsys();
        else
            ReadSEGY();
        break;
    case FileKind::Sg2:
    case FileKind::EraSg2:
        // The ERA variant is chosen the same way, by dialog position, and reaches ReadSEG2 through
        // IsEraSeg2.
        d.IsEraSeg2 = (filter.eraEntry != 0 && filterIndex == filter.eraEntry) ? kTrue : kFalse;
        ReadSEG2();
        break;
    case FileKind::Dt1: ReadDT1(); break;
    case FileKind::Dt: ReadZond(); break;
    case FileKind::Csv: ReadCSV(); break;
    case FileKind::Dat: ReadDAT(); break;
    case FileKind::None:
        // No reader runs for an ending that names no kind, and nothing of the kinds' steps.
        ReaderRefuse(kFileTypeNotSupported);
        ImportFailureRoad();
        return false;
    }
    return true;
}

} // namespace

void OpenStartupWindows() {
    const auto& st = cs().st;
    // The O-scope's top edge is the new data set's full scale, whichever windows open: an
    // O-scope opened without the Spectrum window drew on the previous data set's range (or
    // on none at all).
    cs().ds.VertRange = cs().ds.FullScale;
    if (st.StSp == 1) {
        callHook(hooks().OpenSpectrum);
        // Buttons 2 up to the configured count are shown; button 1 was already shown by the load.
        for (int b = 2; b <= cs().ws.TBButtonCount; ++b) tbVisible(b, true);
        callHook(hooks().HSMaxCh);
    }
    if (st.StOs == 1) callHook(hooks().OpenOscope);
    if (st.StPh == 1) callHook(hooks().OpenPhase);
    if (st.StWat == 1) callHook(hooks().mnuBscan_Click);

    // Counts the windows other than the spectrum that open, to choose between maximising and
    // tiling.
    const int others = (st.StOs == 1) + (st.StPh == 1) + (st.StWat == 1);
    // With no other window, the spectrum is opened if not yet open and view 2 is maximised, so a
    // load always shows a window.
    if (others == 0) {
        if (st.StSp != 1) callHook(hooks().OpenSpectrum);
        callHook(hooks().MaximizeView, 2);
    } else if (others == 1 && st.StSp != 1) {
        // The one window is maximised by view number: O-scope 1, phase 3, and waterfall 5 for time
        // display or 4 otherwise.
        int view = st.StOs == 1 ? 1 : st.StPh == 1 ? 3 : (st.BscanShow == WaterfallKind::Time ? 5 : 4);
        callHook(hooks().MaximizeView, view);
    } else {
        // Reached for two or more windows, or for one window alongside the spectrum.
        callHook(hooks().TileHorizontal);
    }
    // The window in front sets the toolbar last, as it does whenever it comes to the front, so
    // the load leaves that window's buttons and not every button of the bar.
    if (cs().ws.ActiveView != View::None) callHook(hooks().TBButtons_View);
}

void mnuOpen_Click() {
    auto& c = cs();
    if (c.ws.ReaderBusy == kTrue) return;
    auto& d = c.ds;

    // Reset before CloseDataSet and the dialog, so no abort or cancel from an earlier import
    // carries over; trace stepping restarts at 1.
    d.IsOwnFile = kFalse;
    d.ImportAbort = kFalse;
    d.ImportCancel = kFalse;
    c.sp.SpanMode = kFalse;
    c.ct.TracePos = 1;
    c.ct.TraceBase = 1;
    c.st.NewDS = 1;

    CloseDataSet();

    const ImportFilter filter = ImportFilterFor(c.st.Fil);
    const auto chosen = AskForDataFile("Import data files", filter.filter, c.ws.CDFilterIndex);
    // Cancelled: AskForDataFile has already taken the failure road.
    if (!chosen) return;
    const platform::FileDialogResult& res = *chosen;
    d.SourcePath = res.path;
    d.ImportPath = res.path;

    // Old work files are deleted before the new paths are set, so the reader writes fresh files.
    KillWorkFiles();
    SetWorkFilePaths();

    d.FileName = res.path;
    d.FileTitle = res.fileTitle;
    const FileKind kind = KindOfFileTitle(d.FileTitle);
    SetKindFlags(kind);

    // False means an aborted sheet or an unsupported name, each already handled.
    if (!runReader(kind, res.filterIndex, filter)) return;
    // WAVE set CurTempFile itself (the left channel when stereo); every other kind reads TempFile.
    if (kind != FileKind::Wav) {
        c.st.ShowVertical = 2;
        d.CurTempFile = d.TempFile;
    }
    if (!ReaderLoaded()) return;

    // The loaded data set.
    c.ct.TraceBase = 1;
    callHook(hooks().StatusBarInit);
    callHook(hooks().SetCaption, LoadedCaption(d.FileTitle));
    setStatus(3, FFTBinsText(d.Sp_Samples));
    BigFile();
    for (const char* m : {"mnuFInf", "mnuPrint", "mnuSw", "mnuFFT", "mnuTime", "mnuPhase", "mnuBscan",
                          "mnuOlOp", "mnuExport"})
        menuEnabled(m, true);
    for (int b = 1; b <= 3; ++b) tbVisible(b, true);

    // The engine and the first spectrum.
    d.FFTSize = d.Sp_Samples;
    setStatus(3, FFTBinsText(d.FFTSize));
    callHook(hooks().SetFFTRes);
    // In averaging mode the count cannot exceed the traces: AverVal 100 with 40 traces becomes 40.
    if (c.st.ModeFFT == FftMode::Average && c.st.AverVal >= d.NoTraces)
        c.st.AverVal = static_cast<int16_t>(d.NoTraces);
    // Sized one past the sample count, 513 for 512, and zero-filled before FyllSpData runs.
    c.sp.TimeData.assign(static_cast<size_t>(d.Sp_Samples) + 1, 0.0f);
    c.sp.TimeData2.assign(static_cast<size_t>(d.Sp_Samples) + 1, 0.0f);
    // With no hook set, the load goes on; a hook returning false ends it through the failure road.
    if (hooks().FyllSpData && !hooks().FyllSpData()) {
        ImportFailureRoad();
        return;
    }
    c.ws.FirstResize = kTrue;

    OpenStartupWindows();
}

} // namespace tq::import
