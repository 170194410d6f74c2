/*
 * Edits the spectrum display settings for the Options dialog. Every control writes straight into
 * the shared draft. FillFFT shows the draft and keeps a snapshot of the settings in force
 * (opening_, averApplied_), so it must run before ApplyFFT or UndoFFT. After Apply commits the
 * draft, takeTyped checks the typed Range and Offset. ApplyFFT then compares the settings in force
 * with the snapshot and sets NeedReload, or a settings step for the front view, in the shared
 * DialogState. UndoFFT copies the snapshot back into the settings in force.
 */
#include "options/SpectrumPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "core/Notices.h"
#include "core/NumText.h"
#include "core/TraceGeometry.h"
#include "core/WindowFunctions.h"
#include "engine/Engine.h"
#include "engine/SpectrumTools.h"
#include "options/OptionTexts.h"
#include "options/OptionsDialog.h"
#include "views/common/PlotCanvas.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::options {

const char* const kRangeRefused = "Wrong Range value!\nThe Range is a number of dB from 1 to 1000.";
const char* const kLogOffsetRefused = "Wrong Offset value!\nThe Offset is a number of dB from -200 to 200.";
const char* const kLinOffsetRefused =
    "Wrong Offset value!\nThe Offset of the linear scale is a number of percent from 0.1 to 10000.";

const char* const kAverageTip =
    "Average: each position shows the mean of a block of traces, averaged sample by sample. "
    "Tones locked to the trace, a whole number of cycles in each, stay and the noise falls, as in "
    "stacked radar or seismic traces; a tone that is not a whole number of cycles per trace, as "
    "in audio, cancels itself out.";

namespace {

// Gives 1 only when ShowdBFS is kTrue; any other value gives 0.
int dBCode(const Settings& s) { return s.ShowdBFS == kTrue ? 1 : 0; }

// The typed tops of the amplitude axis that the plot can show; nothing for any other text.
std::optional<int32_t> logOffset(const QString& text) {
    // Parsing is left to LogOffsetOfText; a parsed value outside -kLogOffsetMax..kLogOffsetMax
    // counts as no value.
    const std::optional<int32_t> v = LogOffsetOfText(str(text));
    if (v && *v >= -kLogOffsetMax && *v <= kLogOffsetMax) return v;
    return std::nullopt;
}
std::optional<float> linOffset(const QString& text) {
    const std::optional<float> v = LinOffsetOfText(str(text));
    if (v && *v >= kLinOffsetMin && *v <= kLinOffsetMax) return v;
    return std::nullopt;
}

// The colours in force.
std::string& fftColour(int i) { return ButtonColour(cs().st, i); }

} // namespace

// Reads the settings in force (cs().st), not the draft.
SpectrumCopy SpectrumCopy::Now() {
    const auto& s = cs().st;
    SpectrumCopy c;
    c.FFT_Window = s.FFT_Window;
    c.ModeFFT = s.ModeFFT;
    c.AverVal = s.AverVal;
    c.DrSet = s.DrSet;
    c.PlotRange = s.PlotRange;
    c.Offset_Log = s.Offset_Log;
    c.Offset_Lin = s.Offset_Lin;
    for (int i = 0; i < 3; ++i) c.colours[i] = fftColour(i);
    c.FFT_ShowGrid = s.FFT_ShowGrid;
    c.AS_Bar = s.AS_Bar;
    c.dB = dBCode(s);
    c.ShowdBFS = s.ShowdBFS;
    c.YLinear = s.YLinear;
    c.THDdB = s.THDdB;
    c.Bred = s.Bred;
    return c;
}

SpectrumPage::SpectrumPage(DialogState& state, QWidget* parent) : QFrame(parent), state_(state) {
    setObjectName("fmFFT");
    auto* upper = new QGroupBox(this);
    upper->setGeometry(0, 0, 270, 380);
    auto* lower = new QGroupBox(this);
    lower->setGeometry(276, 0, 268, 380);

    const int x = 100, w = 160;
    caption("Window", upper, 8, 24, 90);
    cmbWindow = pickList("cmbWindow", "Window", upper, x, 24, w);
    caption("Display Mode", upper, 8, 58, 90);
    cmbViewMode = pickList("cmbViewMode", "Display Mode", upper, x, 58, w);
    caption("Offset", upper, 8, 92, 90);
    cmbOffset_Log = pickList("cmbOffset_Log", "Offset", upper, x, 92, w, true);
    caption("Range", upper, 8, 126, 90);
    cmbPlotRange = pickList("cmbPlotRange", "Range", upper, x, 126, w, true);
    caption("Aver. Block", upper, 8, 160, 90);
    cmbAvBlock = pickList("cmbAvBlock", "Aver. Block", upper, x, 160, w);
    cmbAvBlock->setToolTip(QString("Aver. Block: the traces averaged in each position of Average mode.\n") + kAverageTip);
    caption("THD as:", upper, 8, 194, 90);
    cmbTHD = pickList("cmbTHD", "THD as:", upper, x, 194, w);
    caption("dB bandwidth", upper, 8, 228, 90);
    cmbBred = pickList("cmbBred", "dB bandwidth", upper, x, 228, w);
    optdBFS = new QRadioButton("Show as dBFS", upper);
    optdBc = new QRadioButton("Show as dBc", upper);
    optdBFS->setGeometry(8, 266, 120, 22);
    optdBc->setGeometry(136, 266, 120, 22);
    auto* dbGroup = new QButtonGroup(upper);
    dbGroup->addButton(optdBFS);
    dbGroup->addButton(optdBc);

    // The three buttons are indices 0..2, which ButtonColour maps to the FFT line, background and
    // grid colours.
    const char* colourCaptions[3] = {"Bar/Line Color", "Background ", "Grid Color"};
    for (int i = 0; i < 3; ++i) {
        caption(colourCaptions[i], lower, 8, 24 + 34 * i, 100);
        Color[i] = ColourButton(lower, i, state_);
        Color[i]->setGeometry(110, 24 + 34 * i, 40, 23);
    }
    opLG = new QRadioButton("Line graph", lower);
    Option2 = new QRadioButton("Bar graph", lower);
    CH = new QCheckBox("Show Grid", lower);
    opLG->setGeometry(160, 24, 100, 22);
    Option2->setGeometry(160, 58, 100, 22);
    CH->setGeometry(160, 92, 100, 22);
    auto* curveGroup = new QButtonGroup(lower);
    curveGroup->addButton(opLG);
    curveGroup->addButton(Option2);
    caption("X-sc.", lower, 8, 140, 60);
    XSc = pickList("XSc", "X-sc.", lower, 70, 140, 150);
    caption("Y-sc.", lower, 8, 174, 60);
    YSc = pickList("YSc", "Y-sc.", lower, 70, 174, 150);

    // Every pick goes into the dialog's copy of the settings.
    Settings& d = state_.draft;
    // The list index matches the order of windowFunctions(), because FillFFT fills the list in
    // that order; an index out of range changes nothing.
    connect(cmbWindow, &QComboBox::activated, this, [&d](int i) {
        const std::span<const WindowRow> windows = windowFunctions();
        if (i >= 0 && size_t(i) < windows.size()) d.FFT_Window = windows[size_t(i)].window;
    });
    connect(cmbViewMode, &QComboBox::activated, this, [this](int) { cmbViewMode_Click(); });
    connect(cmbAvBlock, &QComboBox::activated, this, [this, &d](int) {
        // AverVal is stored only when ToInt16 yields a value; otherwise the draft keeps its block.
        if (const auto v = ToInt16(Val(str(cmbAvBlock->currentText())))) d.AverVal = *v;
    });
    connect(cmbTHD, &QComboBox::activated, this, [this, &d](int) { d.THDdB = cmbTHD->currentText() == "dB" ? 1 : 0; });
    connect(cmbBred, &QComboBox::activated, this, [this, &d](int) {
        if (const auto v = ToInt16(Val(str(cmbBred->currentText())))) d.Bred = *v;
    });
    // Both buttons of the exclusive group fire toggled; only the one turning on acts.
    connect(optdBc, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optdB_Click(false);
    });
    connect(optdBFS, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optdB_Click(true);
    });
    connect(opLG, &QRadioButton::toggled, this, [&d](bool on) {
        if (on) d.AS_Bar = CurveStyle::Line;
    });
    connect(Option2, &QRadioButton::toggled, this, [&d](bool on) {
        if (on) d.AS_Bar = CurveStyle::Bar;
    });
    connect(CH, &QCheckBox::toggled, this, [&d](bool on) { d.FFT_ShowGrid = on ? 1 : 0; });
    connect(XSc, &QComboBox::activated, this, [this, &d](int) {
        // Any text other than "Linear" gives the logarithmic axis.
        d.DrSet = XSc->currentText() == "Linear" ? FreqAxis::Linear : FreqAxis::Log;
    });
    connect(YSc, &QComboBox::activated, this, [this](int) { YSc_Click(); });
}

void SpectrumPage::ShowWindowName() {
    // A window with no row leaves the list as it was.
    if (const WindowRow* row = windowFunction(state_.draft.FFT_Window)) showText(cmbWindow, row->listName);
}

void SpectrumPage::offsetList(bool linear, const Settings& s) {
    // One list serves both axes: percentages for the linear axis (showing Offset_Lin) and dB for
    // the decibel axis (showing Offset_Log).
    setItems(cmbOffset_Log, linear ? numbers({50, 100, 150, 200, 250, 300})
                                   : numbers({20, 15, 10, 5, 0, -5, -10, -15, -20}));
    showText(cmbOffset_Log, qs(linear ? NumText(s.Offset_Lin) : NumText(s.Offset_Log)));
}

void SpectrumPage::FillFFT() {
    const Settings& s = state_.draft;
    setItems(cmbWindow, [] {
        QStringList l;
        for (const WindowRow& row : windowFunctions()) l << row.listName;
        return l;
    }());
    ShowWindowName();

    setItems(cmbViewMode, {"Single Trace", "Stacked", "Peak-hold", "Average"});
    cmbViewMode->setItemData(3, QString::fromLatin1(kAverageTip), Qt::ToolTipRole);
    const int mode = code(s.ModeFFT);
    // Mode codes 1..4 map to list indices 0..3; cmbViewMode_Click reverses this with i + 1. Other
    // codes leave the selection alone.
    if (mode >= 1 && mode <= 4) cmbViewMode->setCurrentIndex(mode - 1);
    cmbAvBlock->setEnabled(s.ModeFFT == FftMode::Average);
    // Without a data set there is no display to choose.
    if (!loaded()) cmbViewMode->setEnabled(false);

    setItems(XSc, {"Linear", "Logarithmic"});
    setItems(YSc, {"Linear", "Logarithmic"});
    if (s.DrSet == FreqAxis::Linear) XSc->setCurrentIndex(0);
    else if (s.DrSet == FreqAxis::Log) XSc->setCurrentIndex(1);

    setItems(cmbPlotRange, numbers({50, 100, 150, 200, 250, 300}));
    showText(cmbPlotRange, qs(NumText(s.PlotRange)));

    if (s.YLinear == kTrue) {
        yAxisApplied_ = yAxisChosen_ = AmplitudeAxis::Linear;
        optdBc->setEnabled(false);
        optdBFS->setEnabled(false);
        YSc->setCurrentIndex(0);
        cmbPlotRange->setEnabled(false);
        offsetList(true, s);
    } else {
        yAxisApplied_ = yAxisChosen_ = AmplitudeAxis::Decibel;
        optdBc->setEnabled(true);
        optdBFS->setEnabled(true);
        YSc->setCurrentIndex(1);
        offsetList(false, s);
        cmbPlotRange->setEnabled(true);
    }

    // Checking a button fires optdB_Click, which writes ShowdBFS back into the draft. On a decibel
    // axis with dBc it also shows "0" and disables Offset, overriding what offsetList just showed.
    if (s.ShowdBFS == kFalse) optdBc->setChecked(true);
    else if (s.ShowdBFS == kTrue) optdBFS->setChecked(true);
    dBChosen_ = dBCode(s);

    setItems(cmbAvBlock, numbers({2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
    showText(cmbAvBlock, qs(NumText(s.AverVal)));

    for (int i = 0; i < 3; ++i) PaintColourButton(Color[i], i, ButtonColour(state_.draft, i));
    if (s.FFT_ShowGrid == 1) CH->setChecked(true);
    else if (s.FFT_ShowGrid == 0) CH->setChecked(false);
    if (s.AS_Bar == CurveStyle::Bar) Option2->setChecked(true);
    else if (s.AS_Bar == CurveStyle::Line) opLG->setChecked(true);

    setItems(cmbBred, {"3", "10"});
    showText(cmbBred, qs(NumText(s.Bred)));
    setItems(cmbTHD, {"dB", "%"});
    if (s.THDdB == 1) cmbTHD->setCurrentIndex(0);
    else if (s.THDdB == 0) cmbTHD->setCurrentIndex(1);

    // The settings in force it was filled with.
    opening_ = SpectrumCopy::Now();
    averApplied_ = opening_.AverVal;
}

void SpectrumPage::cmbViewMode_Click() {
    const int i = cmbViewMode->currentIndex();
    // Only the four listed modes are taken; each is stored as its index + 1.
    if (i < 0 || i > 3) return;
    state_.draft.ModeFFT = static_cast<FftMode>(i + 1);
    cmbAvBlock->setEnabled(state_.draft.ModeFFT == FftMode::Average);
}

void SpectrumPage::takeStepping(const Settings& before) {
    auto& c = cs();
    // Average steps by whole groups: one position per group, the last one a whole group.
    if (!loaded() || (c.st.ModeFFT == before.ModeFFT && c.st.AverVal == before.AverVal)) return;
    const int32_t cur = c.ct.CurTrace;
    BigFile();
    c.ct.CurTrace = std::min<int32_t>(cur, c.ct.ScrollMax);
}

void SpectrumPage::optdB_Click(bool dBFS) {
    auto& s = state_.draft;
    s.ShowdBFS = dBFS ? kTrue : kFalse;
    dBChosen_ = dBFS ? 1 : 0;
    // Only the decibel axis reacts. dBFS brings back the draft's Offset_Log, while dBc shows "0"
    // and locks Offset; a linear axis keeps its percent offset untouched.
    if (s.YLinear == kFalse) {
        if (dBFS) {
            showText(cmbOffset_Log, qs(NumText(s.Offset_Log)));
            cmbOffset_Log->setEnabled(true);
        } else {
            showText(cmbOffset_Log, "0");
            cmbOffset_Log->setEnabled(false);
        }
    }
}

void SpectrumPage::SetYScaleOptions(const Settings& s) {
    const bool linear = s.YLinear == kTrue;
    optdBc->setEnabled(!linear);
    optdBFS->setEnabled(!linear);
    cmbPlotRange->setEnabled(!linear);
    offsetList(linear, s);
    showText(YSc, linear ? "Linear" : "Logarithmic");
    // Offset is editable on the linear axis, or on the decibel axis only with dBFS.
    cmbOffset_Log->setEnabled(linear || s.ShowdBFS == kTrue);
}

void SpectrumPage::YSc_Click() {
    auto& s = state_.draft;
    const bool linear = YSc->currentText() == "Linear";
    yAxisChosen_ = linear ? AmplitudeAxis::Linear : AmplitudeAxis::Decibel;
    s.YLinear = linear ? kTrue : kFalse;
    SetYScaleOptions(s);
}

void SpectrumPage::SetWindowGain() {
    const std::optional<std::string> name = DialogWindowName(cs().st.FFT_Window);
    // A window with no dialog name leaves both the notice and the gain untouched.
    if (!name) return;
    notices().WindowFunctionNamed(*name);
    cs().sp.WinGain = WindowGain(cs().st.FFT_Window);
}

void SpectrumPage::RedrawFFT() {
    const auto& c = cs();
    // A data set is needed for the settings step to run. The view bit is added only when the front
    // view is Spectrum or Phase, and is added even without a data set.
    yAxisApplied_ = yAxisChosen_;
    // The view in front draws the spectrum's settings: the Spectrum window, or the Phase window.
    if (loaded()) state_.SettingsStep = true;
    if (c.ws.ActiveView == View::Spectrum || c.ws.ActiveView == View::Phase)
        state_.SettingsFor |= ViewBit(c.ws.ActiveView);
}

void SpectrumPage::waterfallTest() {
    const auto& c = cs();
    // An open waterfall of the kind being shown needs a full reload; otherwise only the front view
    // redraws.
    if ((c.st.BscanShow == WaterfallKind::Frequency && c.ws.BscanOpen) ||
        (c.st.BscanShow == WaterfallKind::Time && c.ws.BscanTimeOpen))
        state_.NeedReload = true;
    else
        RedrawFFT();
}

void SpectrumPage::curveChecks() {
    if (optionCalls().CurveChecks) optionCalls().CurveChecks(cs().st.AS_Bar);
}

void SpectrumPage::ApplyFFT() {
    auto& c = cs();
    auto& s = c.st;
    const int32_t N = c.ds.Sp_Samples;
    // cs().st already holds the committed draft here. Each test compares it with the opening
    // snapshot, so a change made at the first Apply still counts at each later Apply.
    if (s.FFT_Window != opening_.FFT_Window) state_.NeedReload = true;
    // While peak hold is paused, the mode in force becomes PeakHold again.
    if (c.ws.PeakHoldPaused == kTrue) s.ModeFFT = FftMode::PeakHold;
    if (s.DrSet != opening_.DrSet) waterfallTest();
    if (yAxisApplied_ != yAxisChosen_) waterfallTest();
    // averApplied_ follows each applied block, so one change of block asks for a reload once.
    if (s.AverVal != averApplied_ && s.ModeFFT == FftMode::Average) {
        state_.NeedReload = true;
        averApplied_ = s.AverVal;
    }
    if (s.ModeFFT != opening_.ModeFFT) {
        state_.NeedReload = true;
        if (cmbViewMode->currentText() == "Peak-hold")
            c.sp.PeakHold.assign(size_t(RoundHalfEven(std::max(N, 0) / 2.0)) + 1, 0.0f);
    }

    // The Range and Offset typed, taken by takeTyped.
    if (s.PlotRange != opening_.PlotRange) waterfallTest();
    if (s.Offset_Log != opening_.Offset_Log) waterfallTest();
    if (s.Offset_Lin != opening_.Offset_Lin) waterfallTest();
    if (dBChosen_ != opening_.dB) state_.NeedReload = true;

    // The grid flag is read from the check box itself, not from the draft.
    s.FFT_ShowGrid = gridFlag(CH);
    bool redraw = s.FFT_ShowGrid != opening_.FFT_ShowGrid;
    for (int i = 0; i < 3; ++i) redraw = redraw || fftColour(i) != opening_.colours[i];
    if (redraw) RedrawFFT();

    curveChecks();
    // This final call always runs, so a Spectrum or Phase front view always joins the settings
    // step after ApplyFFT.
    RedrawFFT();
}

void SpectrumPage::takeTyped() {
    auto& s = cs().st;
    // The typed Range and Offset of the axis in force: one that is no value the plot takes is
    // refused with what is allowed, and the value in force stays.
    if (s.YLinear == kFalse) {
        const std::optional<int32_t> range = RangeOfText(str(cmbPlotRange->currentText()));
        // Range must be within 1..kPlotRangeMax.
        if (range && *range >= 1 && *range <= kPlotRangeMax) s.PlotRange = *range;
        else refuse(kRangeRefused);
        showText(cmbPlotRange, qs(NumText(s.PlotRange)));
        if (s.ShowdBFS == kTrue) {
            if (const auto off = logOffset(cmbOffset_Log->currentText())) s.Offset_Log = *off;
            else refuse(kLogOffsetRefused);
            showText(cmbOffset_Log, qs(NumText(s.Offset_Log)));
        }
    } else if (s.YLinear == kTrue) {
        if (const auto off = linOffset(cmbOffset_Log->currentText())) s.Offset_Lin = *off;
        else refuse(kLinOffsetRefused);
        showText(cmbOffset_Log, qs(NumText(s.Offset_Lin)));
    }
}

void SpectrumPage::UndoFFT() {
    auto& s = cs().st;
    const SpectrumCopy& o = opening_;
    if (s.DrSet != o.DrSet) {
        s.DrSet = o.DrSet;
        // Reverting the frequency axis needs a reload in Stacked mode; in any other mode it only
        // redraws.
        if (s.ModeFFT == FftMode::Stacked) state_.NeedReload = true;
        else RedrawFFT();
    }
    // The amplitude axis of the opening, also after an Apply drew another one.
    if (s.YLinear != o.YLinear) {
        s.YLinear = o.YLinear;
        yAxisApplied_ = yAxisChosen_ = o.YLinear == kTrue ? AmplitudeAxis::Linear : AmplitudeAxis::Decibel;
        // Brings the axis controls and the Offset list back in line with the reverted axis.
        SetYScaleOptions(s);
        state_.NeedReload = true;
    }
    // Each that differs from the copy takes it back and asks for a reload.
    auto back = [this](auto& value, const auto& copy) {
        if (value == copy) return;
        value = copy;
        state_.NeedReload = true;
    };
    back(s.PlotRange, o.PlotRange);
    back(s.Offset_Log, o.Offset_Log);
    back(s.Offset_Lin, o.Offset_Lin);
    // Every other setting of the page too; one an Apply has shown is shown again as it was.
    for (int i = 0; i < 3; ++i) back(fftColour(i), o.colours[i]);
    back(s.FFT_ShowGrid, o.FFT_ShowGrid);
    back(s.AS_Bar, o.AS_Bar);
    back(s.ModeFFT, o.ModeFFT);
    back(s.FFT_Window, o.FFT_Window);
    back(s.ShowdBFS, o.ShowdBFS);
    back(s.THDdB, o.THDdB);
    back(s.Bred, o.Bred);
    back(s.AverVal, o.AverVal);
    // dBChosen_ and the View > Curve check marks are brought back in line with the restored
    // settings.
    dBChosen_ = dBCode(s);
    curveChecks();
}

} // namespace tq::options
