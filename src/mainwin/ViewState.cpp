// The per-window state of the main window's toolbar, menus and status bar: what the window in
// front (ActiveView) offers, and the status texts of a newly loaded data set.
#include <QAction>
#include <initializer_list>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "engine/Engine.h"
#include "mainwin/MainWindow.h"
#include "mainwin/ProcessingCommands.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"
#include "views/common/ViewHost.h"
#include "views/common/ViewWindow.h"

namespace tq {

// The count is halved in double arithmetic before NumText formats it, so 2048 reads as 1024 and an
// odd count keeps its half.
std::string FFTBinsText(int32_t n) { return "FFT Bins: " + NumText(static_cast<double>(n) / 2.0); }

namespace {

// Menu entries switched per window: enabled for the windows whose bit is set
// (bit 0 O-scope, bit 1 Spectrum, bit 2 Phase, bit 3 both waterfalls).
constexpr unsigned kOs = 1, kSp = 2, kPh = 4, kWf = 8;

// entries lists menu entries. on is an OR of kOs, kSp, kPh and kWf naming the views for which
// those entries are enabled.
struct MenuRule {
    std::initializer_list<Menu> entries;
    unsigned on;
};

const MenuRule kMenuRules[] = {
    {{Menu::mnuRR}, kOs | kSp | kPh},
    {{Menu::mnuRef}, kSp},
    {{Menu::mnuRefO}, kOs},
    {{Menu::mnuRefPh}, kPh},
    {{Menu::mnuLevel}, kSp},
    {{Menu::mnuMarkers}, kSp},
    {{Menu::mnuTextEdit}, kSp},
    {{Menu::mnuTO}, kOs},
    {{Menu::mnuTP}, kPh},
    {{Menu::mnuTW}, kWf},
    {{Menu::mnuCur}, kOs},
    {{Menu::mnuGPR, Menu::mnuWhite, Menu::mnuBCF}, kSp},
    {{Menu::mnuFlip, Menu::mnuGain, Menu::mnuMxA, Menu::mnuMa, Menu::mnuPP}, kOs},
    {{Menu::mnuLC, Menu::mnuBC, Menu::mnuGC}, kOs | kSp | kPh},
    {{Menu::mnuZoomIn, Menu::mnuZoomOut, Menu::mnuNoZoom, Menu::mnuVertZoom}, kOs},
    {{Menu::mnuCurve, Menu::mnuXaxis, Menu::mnuYax}, kSp},
    {{Menu::mnuAutoscale, Menu::mnuAutotune, Menu::mnuSpan}, kSp},
    {{Menu::mnuPalettet}, kWf},
};

// The one view a rule's entries belong to, with the View menu entry that opens it; none for
// the entries of several views.
struct ViewEntry {
    unsigned bit;
    View view;
    Menu opens;
};
// The waterfalls have no entry here, so a rule for kWf alone never finds an owner.
constexpr ViewEntry kViewEntries[] = {
    {kOs, View::Oscope, Menu::mnuTime}, {kSp, View::Spectrum, Menu::mnuFFT}, {kPh, View::Phase, Menu::mnuPhase}};

// Matches on exact equality of the whole bit set, so kOs | kSp | kPh returns null.
const ViewEntry* viewOfRule(unsigned on) {
    for (const ViewEntry& e : kViewEntries)
        if (e.bit == on) return &e;
    return nullptr;
}

// Reads the spectrum sample count of the current data set each time it is called.
QString binsText() { return QString::fromStdString(FFTBinsText(cs().ds.Sp_Samples)); }

// The display modes as the Options' list names them and as the mode panel does.
struct ModeWords {
    FftMode mode;
    const char* listed;
    const char* panel;
};
// ModePanelText maps a listed word to its panel text, and modeText maps the enum to it. A mode
// missing from the table yields an empty string, which callers check before setting the panel.
constexpr ModeWords kModeWords[] = {{FftMode::SingleTrace, "Single Trace", "Single Trace mode"},
                                    {FftMode::Stacked, "Stacked", "Stacked mode"},
                                    {FftMode::PeakHold, "Peak-hold", "Peak-hold mode"},
                                    {FftMode::Average, "Average", "Average mode"}};

QString modeText(FftMode mode) {
    for (const ModeWords& m : kModeWords)
        if (m.mode == mode) return QString::fromLatin1(m.panel);
    return {};
}

} // namespace

// Compares exactly, including case. Any other text, including an empty one, gives an empty string.
std::string ModePanelText(const std::string& listed) {
    for (const ModeWords& m : kModeWords)
        if (listed == m.listed) return m.panel;
    return {};
}

void MainWindow::installViewShortcuts() {
    for (const MenuRule& rule : kMenuRules) {
        const ViewEntry* owner = viewOfRule(rule.on);
        if (!owner) continue;
        for (Menu m : rule.entries) {
            QAction* entry = menuAction(m);
            if (entry->shortcut().isEmpty()) continue;
            // A stand-in with the same shortcut, enabled exactly while the entry is not, so
            // that one key never names two enabled actions.
            auto* standIn = new QAction(this);
            standIn->setObjectName(entry->objectName() + QStringLiteral("View"));
            standIn->setShortcut(entry->shortcut());
            standIn->setEnabled(!entry->isEnabled());
            addAction(standIn);
            connect(entry, &QAction::enabledChanged, standIn, [standIn](bool on) { standIn->setEnabled(!on); });
            const View v = owner->view;
            connect(standIn, &QAction::triggered, this, [this, m, v] { runWithView(m, v); });
        }
    }
}

// Without a temp file it does nothing. Otherwise it asks openView for v's window and raises it.
// The entry is triggered only if that made v the active view and the entry's action is enabled;
// otherwise the call ends quietly.
void MainWindow::runWithView(Menu m, View v) {
    if (cs().ds.TempFile.empty()) return;   // no data set: nothing runs, as from the menu
    if (views::ViewWindow* w = views::openView(v)) {
        w->bringToFront();
        // The entry runs once its view is in front (and not again from where it was asked).
        if (cs().ws.ActiveView == v && menuAction(m)->isEnabled()) menuAction(m)->trigger();
        return;
    }
    // When no window comes back, a message box names the window to open, built from that View menu
    // entry's text and shortcut.
    const ViewEntry* owner = nullptr;
    for (const ViewEntry& e : kViewEntries)
        if (e.view == v) owner = &e;
    // Only O-scope, Spectrum and Phase have an opening entry, so no message appears for any other
    // view.
    if (!owner) return;
    const QAction* opens = menuAction(owner->opens);
    const QString name = opens->text();
    const QString text = menuAction(m)->text().trimmed() + QStringLiteral(": this needs the ") + name +
                         QStringLiteral(" window.\nView > ") + name + QStringLiteral(" (") +
                         opens->shortcut().toString() + QStringLiteral(") opens it.");
    platform::MsgBox(text.toStdString(), platform::kMsgTitle, platform::MsgIcon::Information);
}

// Sets toolbar visibility, pressed buttons, menu enables and checks, and the status panels for
// ActiveView. Import through Sep20 are shown first. Each view then hides from a given button to
// the last one and shows its own ranges, so a later call overrides an earlier one.
void MainWindow::TBButtons_View() {
    auto& ws = cs().ws;
    const auto& st = cs().st;

    setMenuEnabled(Menu::mnuTT, true);

    // mnuOlOp is only set here, never cleared. It is checked when all three views and either
    // waterfall are open.
    if (ws.OsOpen && ws.PhOpen && ws.SpOpen && (ws.BscanOpen || ws.BscanTimeOpen))
        setMenuChecked(Menu::mnuOlOp, true);
    setMenuChecked(Menu::mnuTime, ws.OsOpen != 0);
    setMenuChecked(Menu::mnuPhase, ws.PhOpen != 0);
    setMenuChecked(Menu::mnuFFT, ws.SpOpen != 0);
    // mnuBscan follows whichever waterfall the settings show; any other BscanShow value leaves it
    // as it was.
    if (st.BscanShow == WaterfallKind::Frequency) setMenuChecked(Menu::mnuBscan, ws.BscanOpen != 0);
    else if (st.BscanShow == WaterfallKind::Time) setMenuChecked(Menu::mnuBscan, ws.BscanTimeOpen != 0);

    ws.TBButtonCount = 105;
    setMenuEnabled(Menu::mnuEdit, true);
    setMenuEnabled(Menu::mnuView, true);

    setTbVisible(Button::Import, Button::Sep20, true);

    for (Menu m : {Menu::mnuOpen, Menu::mnuExport, Menu::mnuSw, Menu::mnuPrint, Menu::mnuOimp, Menu::mnuExit})
        setMenuEnabled(m, true);

    // hideFrom hides every button from first through lastButton(). pressFromGrid presses a button
    // for flag 1 and releases it for 0; any other value leaves it unchanged.
    auto hideFrom = [&](Button first) { setTbVisible(first, lastButton(), false); };
    auto pressFromGrid = [&](Button button, int16_t flag) {
        if (flag == 1) setTbPressed(button, true);
        else if (flag == 0) setTbPressed(button, false);
    };

    // view stays 0 for any other ActiveView. Menus and toolbar then keep the state set above, and
    // only the status bar refresh follows.
    unsigned view = 0;
    switch (ws.ActiveView) {
    case View::Oscope:
        view = kOs;
        setStatusPanel(StatusPanel::ViewName, "O-scope view");
        hideFrom(Button::FFT_LineColor);
        setTbVisible(Button::LC_O, Button::Sep69, true);
        setTbVisible(Button::Flip, Button::PtP, true);
        setTbVisible(Button::Sep82, Button::Text_O, true);
        pressFromGrid(Button::SG_O, st.ShowGrid);
        break;
    case View::Spectrum:
        view = kSp;
        setStatusPanel(StatusPanel::ViewName, "Spectrum view");
        hideFrom(Button::FFT_LineColor);
        setTbVisible(Button::Open, Button::Text, true);
        // Spectrum shows Open through Text, then hides a few separators and blanks inside that
        // range.
        setTbVisible(Button::Sep35, Button::Sep38, false);
        setTbVisible(Button::Blank40, false);
        setTbVisible(Button::Blank49, Button::Blank51, false);
        pressFromGrid(Button::FFT_ShowGrid, st.FFT_ShowGrid);
        break;
    case View::Phase:
        view = kPh;
        setStatusPanel(StatusPanel::ViewName, "Phase view");
        hideFrom(Button::Sep20);
        setTbVisible(Button::LC_P, Button::Blank99, true);
        pressFromGrid(Button::SG_P, st.F_ShowGrid);
        break;
    case View::FreqWaterfall:
    case View::TimeWaterfall:
        view = kWf;
        setStatusPanel(StatusPanel::ViewName, "Waterfall view");
        hideFrom(Button::FFT_LineColor);
        setTbVisible(Button::Palette, Button::T_W, true);
        break;
    default:
        break;
    }

    // Every rule entry is enabled exactly when its bits include the front view's bit. Measurement
    // entries are enabled for Spectrum and both waterfalls.
    if (view != 0) {
        for (const MenuRule& rule : kMenuRules)
            for (Menu m : rule.entries) setMenuEnabled(m, (rule.on & view) != 0);
        // The measurements' entries belong to the Spectrum window; with a waterfall in front
        // they bring it forward and run there.
        for (const MeasureCommand& m : kMeasureCommands) setMenuEnabled(m.menu, ((kSp | kWf) & view) != 0);
    }

    if (view == kOs) {
        // At no time zoom, NoZoom is checked and ZoomOut disabled after the rule loop enabled it.
        // When zoomed, the zoom entries keep the state the rules gave them.
        if (ws.TimeZoom == 0) {
            setMenuChecked(Menu::mnuNoZoom, true);
            setMenuChecked(Menu::mnuZoomIn, false);
            setMenuChecked(Menu::mnuZoomOut, false);
            setMenuEnabled(Menu::mnuZoomOut, false);
        }
    } else if (view == kSp) {
        // Each pair of checks is touched only when the setting holds one of its two known values.
        // YLinear is -1 for linear and 0 for dB, matching the status texts.
        if (st.DrSet == FreqAxis::Linear || st.DrSet == FreqAxis::Log) {
            setMenuChecked(Menu::mnuxl, st.DrSet == FreqAxis::Linear);
            setMenuChecked(Menu::mnuxlog, st.DrSet == FreqAxis::Log);
        }
        if (st.YLinear == -1 || st.YLinear == 0) {
            setMenuChecked(Menu::mnuylin, st.YLinear == -1);
            setMenuChecked(Menu::mnuYlog, st.YLinear == 0);
        }
        if (st.AS_Bar == CurveStyle::Line || st.AS_Bar == CurveStyle::Bar) {
            setMenuChecked(Menu::mnuCurvLine, st.AS_Bar == CurveStyle::Line);
            setMenuChecked(Menu::mnuCurvBar, st.AS_Bar == CurveStyle::Bar);
        }
    }

    // The status texts are refreshed last, after the view's menus and buttons.
    StatusBarSet();
}

// Panels a view does not set keep their previous text. Phase, for example, never writes the Mode
// or Waveform panel.
void MainWindow::StatusBarSet() {
    const auto& st = cs().st;
    const auto& ws = cs().ws;
    switch (ws.ActiveView) {
    case View::Oscope:
    case View::TimeWaterfall:
        // The unit the data set on show is shown in.
        if (UnitShown(cs().ds) == VerticalUnit::Volt) setStatusPanel(StatusPanel::YScale, "Y-scale: volt");
        else if (UnitShown(cs().ds) == VerticalUnit::Bits) setStatusPanel(StatusPanel::YScale, "Y-scale: bits");
        setStatusPanel(StatusPanel::XScale, "Time Range: " + QString::fromStdString(ws.TimeRange));
        if (st.TimeWindowed == 1) setStatusPanel(StatusPanel::Mode, "Windowed");
        else if (st.TimeWindowed == 0) setStatusPanel(StatusPanel::Mode, "Not Windowed");
        setStatusPanel(StatusPanel::Waveform, ws.Flipped ? "Waveform flipped." : "");
        break;
    case View::Spectrum:
        setStatusPanel(StatusPanel::FftBins, binsText());
        if (st.YLinear == -1) setStatusPanel(StatusPanel::YScale, "Y-scale: linear");
        else if (st.YLinear == 0) setStatusPanel(StatusPanel::YScale, "Y-scale: dB");
        if (st.DrSet == FreqAxis::Linear) setStatusPanel(StatusPanel::XScale, "X-scale: linear ");
        else if (st.DrSet == FreqAxis::Log) setStatusPanel(StatusPanel::XScale, "X-scale: logarithmic");
        if (!modeText(st.ModeFFT).isEmpty()) setStatusPanel(StatusPanel::Mode, modeText(st.ModeFFT));
        break;
    case View::Phase:
        setStatusPanel(StatusPanel::FftBins, binsText());
        setStatusPanel(StatusPanel::YScale, "Y-scale: degrees");
        setStatusPanel(StatusPanel::XScale, "X-scale: frequency");
        break;
    case View::FreqWaterfall:
        setStatusPanel(StatusPanel::FftBins, binsText());
        setStatusPanel(StatusPanel::YScale, "Y-scale: traces.");
        setStatusPanel(StatusPanel::XScale, "X-scale: frequency");
        // The waterfall draws a stacked spectrum as single traces.
        if (st.ModeFFT == FftMode::Stacked) setStatusPanel(StatusPanel::Mode, modeText(FftMode::SingleTrace));
        else if (!modeText(st.ModeFFT).isEmpty()) setStatusPanel(StatusPanel::Mode, modeText(st.ModeFFT));
        break;
    default:
        break;
    }
}

// Fills the panels for a newly loaded data set from the settings, whatever view is in front.
// Settings values outside the known ones leave their panels untouched.
void MainWindow::StatusBarInit() {
    const auto& st = cs().st;
    setStatusPanel(StatusPanel::Maker, QString::fromUtf8(kMaker));
    setStatusPanel(StatusPanel::FftBins, binsText());
    if (st.YLinear == -1) setStatusPanel(StatusPanel::YScale, "Y-scale: linear");
    else if (st.YLinear == 0) setStatusPanel(StatusPanel::YScale, "Y-scale: dB");
    if (st.DrSet == FreqAxis::Linear) setStatusPanel(StatusPanel::XScale, "X-scale: linear ");
    else if (st.DrSet == FreqAxis::Log) setStatusPanel(StatusPanel::XScale, "Logarithmic X-scale");
    setStatusPanel(StatusPanel::Peak, "Peak:  ");
    SetWindowGain();   // panel 7 and the window gain of the first spectrum
    if (!modeText(st.ModeFFT).isEmpty()) setStatusPanel(StatusPanel::Mode, modeText(st.ModeFFT));
}

} // namespace tq
