#include "import/DataSetState.h"

#include <algorithm>
#include <string>

#include "core/CommonSettings.h"
#include "core/Settings.h"
#include "core/TraceGeometry.h"
#include "core/WindowHooks.h"
#include "import/ImportCommand.h"
#include "import/ReaderToolkit.h"
#include "import/Readers.h"
#include "import/WorkFiles.h"
#include "platform/Ui.h"

namespace tq::import {

namespace {

void menuEnabled(const char* name, bool on) { callHook(hooks().SetMenuEnabled, std::string(name), on); }
void menuChecked(const char* name, bool on) { callHook(hooks().SetMenuChecked, std::string(name), on); }
void setStatus(int panel, const std::string& text) { callHook(hooks().SetStatusPanel, panel, text); }

// Each open view window closes through its own closing.
void closeViewWindows() {
    auto& w = cs().ws;
    const WaterfallKind bscanShow = cs().st.BscanShow;
    if (w.SpOpen) callHook(hooks().UnloadSpectrum);
    if (w.PhOpen) callHook(hooks().UnloadPhase);
    if (w.OsOpen) callHook(hooks().UnloadOscope);
    if (bscanShow == WaterfallKind::Frequency && w.BscanOpen) callHook(hooks().UnloadBscan);
    if (bscanShow == WaterfallKind::Time && w.BscanTimeOpen) callHook(hooks().UnloadBscanTime);
}

// The kinds that the re-import reads again from their source file.
bool reReadable() {
    const auto& d = cs().ds;
    return !d.IsOwnFile && (d.IsWav || d.IsSht || d.IsDat || d.IsCsv || d.IsDzt);
}

} // namespace

void CloseDataSet() {
    auto& c = cs();
    c.ws.AllOpen = kFalse;
    c.ds.TempFile.clear();
    c.sp.GainOn = kFalse;
    c.sp.GainDb = 0.0f;
    c.ws.Ref1NewLevel = kTrue;
    c.ws.Ref2NewLevel = kTrue;

    closeViewWindows();

    for (const char* m : {"mnuFInf", "mnuSw", "mnuPrint", "mnuFFT", "mnuTime", "mnuPhase", "mnuBscan",
                          "mnuExport", "mnuTO", "mnuTP", "mnuTW"})
        menuEnabled(m, false);
    for (int p = 2; p <= 8; ++p) setStatus(p, "");

    c.sp.Ref1On = c.sp.Ref2On = c.sp.RefOn = kFalse;
    menuChecked("mnuRef", false);
    c.ws.OscRefOn = c.ws.PhRefOn = c.ws.Osc1On = c.ws.Osc2On = kFalse;

    c.sp.BoxFilterOn = c.sp.AutotuneOn = c.sp.WhiteOn = kFalse;

    callHook(hooks().SetTBPressed, 54, false);
    c.ws.LevelOn = kFalse;
    menuChecked("mnuLevel", false);
}

void CleanSet() {
    auto& c = cs();
    callHook(hooks().SetCaption, std::string(kMsgTitle));
    if (!c.ws.SpOpen && !c.ws.PhOpen && !c.ws.OsOpen && !c.ws.BscanOpen) {
        c.ds.TempFile.clear();
        for (int p = 2; p <= 9; ++p) setStatus(p, "");
        setStatus(1, "Brindlewood AB");
        for (int b = 4; b <= c.ws.TBButtonCount; ++b) callHook(hooks().SetTBVisible, b, false);
        menuEnabled("mnuFInf", false);
        menuChecked("mnuOlOp", false);
    }
    menuChecked("mnuSpan", false);
    menuChecked("mnuCur", false);
    for (const char* m : {"mnuPrint", "mnuSw", "mnuEdit", "mnuFInf", "mnuGPR", "mnuLevel", "mnuThd", "mnuThdN",
                          "mnuSdr", "mnuSnr", "mnuSnd", "mnuEnob", "mnuFlip", "mnuMxA", "mnuMa", "mnuPP",
                          "mnuView", "mnuExport", "mnuRefO", "mnuRefPh"})
        menuEnabled(m, false);
    for (int b : {74, 75, 76, 72}) callHook(hooks().SetTBPressed, b, false);
    for (const char* m : {"mnuGPR", "mnuLevel", "mnuThd", "mnuThdN", "mnuSdr", "mnuSnr", "mnuSnd", "mnuEnob",
                          "mnuFlip", "mnuMxA", "mnuMa", "mnuPP", "mnuRefO", "mnuRefPh"})
        menuChecked(m, false);
}

void ReloadForms() {
    auto& c = cs();
    c.sp.TimeData.assign(static_cast<size_t>(c.ds.Sp_Samples) + 1, 0.0f);
    c.sp.TimeData2.assign(static_cast<size_t>(c.ds.Sp_Samples) + 1, 0.0f);
    if (hooks().FyllSpData && !hooks().FyllSpData()) return;
    c.sp.PeakHold.assign(static_cast<size_t>(std::max(c.sp.HoldBins, 0)) + 1, 0.0f);

    if (c.ws.SpOpen) {
        const int max = hooks().SpectrumScrollMax ? hooks().SpectrumScrollMax() : c.ct.ScrollMax;
        if (c.ct.CurTrace > max) c.ct.CurTrace = max;
        callHook(hooks().SetSpectrumScroll, c.ct.CurTrace);
        callHook(hooks().ClearSpectrumPlot);
        callHook(hooks().UpdateFFT_A);
        if (c.sp.RefOn) callHook(hooks().ReferenseAktivate);
    }
    if (c.st.BscanShow == WaterfallKind::Frequency && c.ws.BscanOpen) callHook(hooks().ReDrawBscan);
    if (c.st.BscanShow == WaterfallKind::Time && c.ws.BscanTimeOpen) callHook(hooks().ReDrawBscanTime);
    if (c.ws.OsOpen) callHook(hooks().UpdateTime);
    if (c.ws.PhOpen) {
        callHook(hooks().UpdateFasa);
        callHook(hooks().SetPhaseScroll, c.ct.CurTrace);
    }
}

void ChNewDS() {
    auto& c = cs();
    auto& d = c.ds;
    c.ct.TracePos = c.ct.TraceBase;
    c.sp.SpanMode = kFalse;
    d.ImportAbort = kFalse;
    d.ImportCancel = kFalse;

    closeViewWindows();
    c.ct.CurTrace = 0;

    // A data set that cannot be read again from its source (an own-format file, and the kinds
    // the re-import does not read) keeps its work file and its trace length; its samples are
    // not down-sampled, so the engine must not divide its rate.
    const bool reRead = reReadable();
    const int32_t keptSamples = d.Sp_Samples;
    ReadINI();
    if (!reRead) {
        d.Sp_Samples = keptSamples;
        c.st.NewDS = 1;
        SetWorkFilePaths();
    } else {
        d.SourcePath = d.ImportPath;
        c.ws.CDFileName = d.ImportPath;
        KillWorkFiles();
        SetWorkFilePaths();
        if (d.IsWav) {
            // The re-import words its warning differently from the import.
            RunWavReader("Corrupted file!");
        } else if (d.IsSht) {
            d.Stereo = 0;
            ReadSHT();
            if (d.ImportAbort == kTrue) return;
        } else if (d.IsDat) {
            ReadDAT();
        } else if (d.IsCsv) {
            ReadCSV();
        } else if (d.IsDzt) {
            // GSSI data is always read without down-sampling.
            c.st.NewDS = 1;
            d.Stereo = 0;
            ReadDZT();
        }
        if (!d.IsWav) d.CurTempFile = d.TempFile;
        if (!ReaderLoaded()) return;
    }

    callHook(hooks().SetCaption, LoadedCaption(d.FileTitle));
    setStatus(3, FFTBinsText(d.Sp_Samples));
    BigFile();
    menuEnabled("mnuFInf", true);
    menuEnabled("mnuPrint", true);
    menuEnabled("mnuSw", true);
    callHook(hooks().SetTBVisible, 2, true);
    callHook(hooks().SetTBVisible, 3, true);

    d.FFTSize = d.Sp_Samples;
    setStatus(3, FFTBinsText(d.FFTSize));
    callHook(hooks().SetFFTRes);
    if (hooks().FyllSpData && !hooks().FyllSpData()) {
        ImportFailureRoad();
        return;
    }
    callHook(hooks().OpenSpectrum);
    for (int b = 2; b <= c.ws.TBButtonCount; ++b) callHook(hooks().SetTBVisible, b, true);
    callHook(hooks().HSMaxCh);
    if (c.ws.ActiveView != View::None) callHook(hooks().TBButtons_View);
}

} // namespace tq::import
