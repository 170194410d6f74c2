// The per-window state of the main window's toolbar, menus and status bar: what the window in
// front (ActiveView) offers, and the status texts of a newly loaded data set.
#include <initializer_list>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "engine/Engine.h"
#include "mainwin/MainWindow.h"

namespace tq {

namespace {

// Menu entries switched per window: enabled for the windows whose bit is set
// (bit 0 O-scope, bit 1 Spectrum, bit 2 Phase, bit 3 both waterfalls).
constexpr unsigned kOs = 1, kSp = 2, kPh = 4, kWf = 8;

struct MenuRule {
    std::initializer_list<const char*> names;
    unsigned on;
};

const MenuRule kMenuRules[] = {
    {{"mnuRR"}, kOs | kSp | kPh},
    {{"mnuRef"}, kSp},
    {{"mnuRefO"}, kOs},
    {{"mnuRefPh"}, kPh},
    {{"mnuLevel"}, kSp},
    {{"mnuMarkers"}, kSp},
    {{"mnuTextEdit"}, kSp},
    {{"mnuTO"}, kOs},
    {{"mnuTP"}, kPh},
    {{"mnuTW"}, kWf},
    {{"mnuCur"}, kOs},
    {{"mnuGPR", "mnuThd", "mnuThdN", "mnuSdr", "mnuSnd", "mnuSnr", "mnuEnob", "mnuWhite", "mnuBCF"},
     kSp},
    {{"mnuFlip", "mnuGain", "mnuMxA", "mnuMa", "mnuPP"}, kOs},
    {{"mnuLC", "mnuBC", "mnuGC"}, kOs | kSp | kPh},
    {{"mnuZoomIn", "mnuZoomOut", "mnuNoZoom", "mnuVertZoom"}, kOs},
    {{"mnuCurve", "mnuXaxis", "mnuYax"}, kSp},
    {{"mnuAutoscale", "mnuAutotune", "mnuSpan"}, kSp},
    {{"mnuPalettet"}, kWf},
};

QString binsText() {
    return "FFT Bins: " + QString::fromStdString(NumText(cs().ds.Sp_Samples / 2.0));
}

QString modeText(int modeFFT) {
    switch (modeFFT) {
    case 1: return "Single Trace mode";
    case 2: return "Stacked mode";
    case 3: return "Peak-hold mode";
    case 4: return "Average mode";
    default: return {};
    }
}

} // namespace

void MainWindow::TBButtons_View() {
    auto& ws = cs().ws;
    const auto& st = cs().st;

    setMenuEnabled("mnuTT", true);

    if (ws.OsOpen && ws.PhOpen && ws.SpOpen && (ws.BscanOpen || ws.BscanTimeOpen))
        setMenuChecked("mnuOlOp", true);
    setMenuChecked("mnuTime", ws.OsOpen != 0);
    setMenuChecked("mnuPhase", ws.PhOpen != 0);
    setMenuChecked("mnuFFT", ws.SpOpen != 0);
    if (st.BscanShow == 0) setMenuChecked("mnuBscan", ws.BscanOpen != 0);
    else if (st.BscanShow == 1) setMenuChecked("mnuBscan", ws.BscanTimeOpen != 0);

    ws.TBButtonCount = 105;
    setMenuEnabled("mnuEdit", true);
    setMenuEnabled("mnuView", true);

    for (int i = 1; i <= 20; ++i) setTbVisible(i, true);

    for (const char* name : {"mnuOpen", "mnuExport", "mnuSw", "mnuPrint", "mnuOimp", "mnuExit"})
        setMenuEnabled(name, true);

    auto hide = [&](int from) {
        for (int i = from; i <= ws.TBButtonCount; ++i) setTbVisible(i, false);
    };
    auto show = [&](int from, int to, bool on = true) {
        for (int i = from; i <= to; ++i) setTbVisible(i, on);
    };
    auto pressFromGrid = [&](int button, int16_t flag) {
        if (flag == 1) setTbPressed(button, true);
        else if (flag == 0) setTbPressed(button, false);
    };

    unsigned view = 0;
    switch (ws.ActiveView) {
    case 1:
        view = kOs;
        setStatusPanel(2, "O-scope view");
        hide(21);
        show(61, 69);
        show(72, 76);
        show(82, 85);
        pressFromGrid(64, st.ShowGrid);
        break;
    case 2:
        view = kSp;
        setStatusPanel(2, "Spectrum view");
        hide(21);
        show(2, 56);
        show(35, 38, false);
        show(40, 40, false);
        show(49, 51, false);
        pressFromGrid(24, st.FFT_ShowGrid);
        break;
    case 3:
        view = kPh;
        setStatusPanel(2, "Phase view");
        hide(20);
        show(92, 99);
        pressFromGrid(95, st.F_ShowGrid);
        break;
    case 4:
    case 5:
        view = kWf;
        setStatusPanel(2, "Waterfall view");
        hide(21);
        show(104, 105);
        break;
    default:
        break;
    }

    if (view != 0) {
        for (const MenuRule& rule : kMenuRules)
            for (const char* name : rule.names) setMenuEnabled(name, (rule.on & view) != 0);
    }

    if (view == kOs) {
        if (ws.TimeZoom == 0) {
            setMenuChecked("mnuNoZoom", true);
            setMenuChecked("mnuZoomIn", false);
            setMenuChecked("mnuZoomOut", false);
            setMenuEnabled("mnuZoomOut", false);
        }
    } else if (view == kSp) {
        if (st.DrSet == 1 || st.DrSet == 2) {
            setMenuChecked("mnuxl", st.DrSet == 1);
            setMenuChecked("mnuxlog", st.DrSet == 2);
        }
        if (st.YLinear == -1 || st.YLinear == 0) {
            setMenuChecked("mnuylin", st.YLinear == -1);
            setMenuChecked("mnuYlog", st.YLinear == 0);
        }
        if (st.AS_Bar == 0 || st.AS_Bar == 1) {
            setMenuChecked("mnuCurvLine", st.AS_Bar == 0);
            setMenuChecked("mnuCurvBar", st.AS_Bar == 1);
        }
    }

    StatusBarSet();
}

void MainWindow::StatusBarSet() {
    const auto& st = cs().st;
    const auto& ws = cs().ws;
    switch (ws.ActiveView) {
    case 1:
    case 5:
        if (st.ShowVertical == 1) setStatusPanel(4, "Y-scale: volt");
        else if (st.ShowVertical == 2) setStatusPanel(4, "Y-scale: bits");
        setStatusPanel(5, "Time Range: " + QString::fromStdString(ws.TimeRange));
        if (st.TimeWindowed == 1) setStatusPanel(8, "Windowed");
        else if (st.TimeWindowed == 0) setStatusPanel(8, "Not Windowed");
        setStatusPanel(9, ws.Flipped ? "Waveform flipped." : "");
        break;
    case 2:
        setStatusPanel(3, binsText());
        if (st.YLinear == -1) setStatusPanel(4, "Y-scale: linear");
        else if (st.YLinear == 0) setStatusPanel(4, "Y-scale: dB");
        if (st.DrSet == 1) setStatusPanel(5, "X-scale: linear ");
        else if (st.DrSet == 2) setStatusPanel(5, "X-scale: logaritm ");
        if (!modeText(st.ModeFFT).isEmpty()) setStatusPanel(8, modeText(st.ModeFFT));
        break;
    case 3:
        setStatusPanel(3, binsText());
        setStatusPanel(4, "Y-scale: degrees");
        setStatusPanel(5, "X-scale: frequency");
        break;
    case 4:
        setStatusPanel(3, binsText());
        setStatusPanel(4, "Y-scale: traces.");
        setStatusPanel(5, "X-scale: frequency");
        // The waterfall draws a stacked spectrum as single traces.
        if (st.ModeFFT == 2) setStatusPanel(8, modeText(1));
        else if (!modeText(st.ModeFFT).isEmpty()) setStatusPanel(8, modeText(st.ModeFFT));
        break;
    default:
        break;
    }
}

void MainWindow::StatusBarInit() {
    const auto& st = cs().st;
    setStatusPanel(1, "Brindlewood AB");
    setStatusPanel(3, binsText());
    if (st.YLinear == -1) setStatusPanel(4, "Y-scale: linear");
    else if (st.YLinear == 0) setStatusPanel(4, "Y-scale: dB");
    if (st.DrSet == 1) setStatusPanel(5, "X-scale: linear ");
    else if (st.DrSet == 2) setStatusPanel(5, "Logaritm. X-scale");
    setStatusPanel(6, "Peak:  ");
    SetWindowGain();   // panel 7 and the window gain of the first spectrum
    if (!modeText(st.ModeFFT).isEmpty()) setStatusPanel(8, modeText(st.ModeFFT));
}

} // namespace tq
