/*
 * Runs the modal Options dialog. Its three pages (General, Spectrum, and a shared
 * Oscilloscope/Phase/Waterfall page) sit in one spot, and a page list switches between them.
 * Form_Load fills every control from the shared settings returned by cs() and records the values
 * in force in the *Open_ members. Most list picks write into cs() at once, so Cancel's Undo steps
 * restore those snapshots, and Apply compares against them to decide between a reload
 * (NeedReload_) and a plain redraw. Apply runs ApplySettings, which handles the general, spectrum,
 * time, waterfall-kind, legend and phase steps in that order. A down-sampling change on a loaded
 * file ends in a re-import through optionCalls().ChNewDS instead. The close box and reject both
 * act as Cancel.
 */
#include "options/dlgSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "core/Notices.h"
#include "core/NumText.h"
#include "core/Settings.h"
#include "core/TraceGeometry.h"
#include "core/WindowHooks.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "import/ReaderToolkit.h"
#include "options/ColorPicker.h"
#include "options/OptionTexts.h"
#include "platform/Ui.h"
#include "views/common/OverPlot.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ToolDialog.h"
#include "views/common/ViewRoutines.h"
#include "views/oscope/frmTime.h"
#include "views/phase/frmFasa.h"
#include "views/spectrum/frmFFT_A.h"
#include "views/waterfall/PalettePage.h"
#include "views/waterfall/Waterfalls.h"
#include "views/waterfall/dlgPal.h"
#include "views/waterfall/frmBscan.h"
#include "views/waterfall/frmBscan_Time.h"

namespace tq::options {

namespace {

constexpr int kTw = 15;                              // twips per pixel
const char* const kTitle = "Tolmarquesta\u00ae";      // the title of the dialog's messages

// Converts between the settings' std::string values and the Qt text the controls show.
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string str(const QString& s) { return s.toStdString(); }

// A file counts as loaded when the shared data-set state names a work file. Steps that resize
// buffers, count traces or reload views run only then.
bool loaded() { return !cs().ds.TempFile.empty(); }

// Hooks in optionCalls() may be unset; an unset hook is skipped without any message.
void call(const std::function<void()>& f) {
    if (f) f();
}

// Every refused value goes through this critical message box under the dialog's title. After it,
// the caller returns or keeps the value in force.
void refuse(const std::string& text) { platform::MsgBox(text, kTitle, platform::MsgIcon::Critical); }

// The dialog places every control by absolute pixel geometry, with no layouts; captions are 21
// pixels high and 120 wide unless told otherwise.
QLabel* caption(const QString& text, QWidget* parent, int x, int y, int w = 120) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 21);
    return l;
}

// A list that also takes a typed value. Enter is the dialog's: it presses Apply with the value
// as typed.
class TypingList : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Ignoring Return and Enter, without calling the base class, lets the key reach the dialog,
    // which presses its default button (Apply) with the typed text still in place.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) e->ignore();
        else QComboBox::keyPressEvent(e);
    }
};

// A pick list: the items can only be picked, never typed. Its caption is its accessible name.
QComboBox* pickList(const char* name, const QString& captionText, QWidget* parent, int x, int y, int w,
                    bool typing = false) {
    // Only the Offset and Range lists are created typing. Every other list is a views::PickList.
    QComboBox* c = typing ? static_cast<QComboBox*>(new TypingList(parent)) : new views::PickList(parent);
    c->setObjectName(name);
    c->setEditable(typing);
    c->setGeometry(x, y, w, 23);
    // The caption text serves as both accessible name and tooltip, because the visible caption is
    // a separate label.
    c->setAccessibleName(captionText);
    c->setToolTip(captionText);
    return c;
}

void setItems(QComboBox* c, const QStringList& items) {
    // Blocking signals means clearing and refilling a list emits none of its change signals, so no
    // handler sees the empty list between clear and addItems.
    const QSignalBlocker block(c);
    c->clear();
    c->addItems(items);
}

// Shows a text in a list: its item when it has one, else the text itself (an editable list
// takes it as typed; a pick list shows it as its current text).
void showText(QComboBox* c, const QString& text) {
    const QSignalBlocker block(c);
    const int i = c->findText(text);
    if (c->isEditable()) {
        // The edit text is set before and after setCurrentIndex, because choosing an index
        // replaces the edit text with the item's own text. For example, a typed "100" that matches
        // item "100" selects that item and still shows the text exactly as given.
        c->setEditText(text);
        if (i >= 0) c->setCurrentIndex(i);
        c->setEditText(text);
        return;
    }
    if (i >= 0) {
        c->setCurrentIndex(i);
    } else {
        // A value that is not an item (a GSSI length, Bins below 256): shown as the list's text.
        c->setEditable(true);
        c->setEditText(text);
        c->lineEdit()->setReadOnly(true);
    }
}

// A pick list that showed a value of none of its items shows items only again.
void pickOnly(QComboBox* c) {
    // Only a list that showText made read-only is touched. A TypingList is editable, but its line
    // edit is writable, so it is left as it is.
    if (c->isEditable() && c->lineEdit() && c->lineEdit()->isReadOnly()) {
        const QSignalBlocker block(c);
        // The index is taken before setEditable(false) and set again afterwards, so the list keeps
        // the item it was on.
        const int i = c->currentIndex();
        c->setEditable(false);
        c->setCurrentIndex(i);
    }
}

// Turns integers into item texts, keeping the order given, so negative and descending lists such
// as the log offsets come out as written.
QStringList numbers(std::initializer_list<int> v) {
    QStringList l;
    for (int x : v) l << QString::number(x);
    return l;
}

// Produces the texts of 2^from through 2^to. For example, (7, 16) gives 128 up to 65536 (the
// Samples list), and (8, 15) gives 256 up to 32768 (the Bins list).
QStringList powersOfTwo(int from, int to) {
    QStringList l;
    for (int p = from; p <= to; ++p) l << QString::number(1 << p);
    return l;
}

// Grid settings are stored as 0/1 flags, not bools.
int16_t gridFlag(const QCheckBox* c) { return c->isChecked() ? 1 : 0; }

// Gives 1 for dBFS and 0 for anything else. dBOpen_ and dBChosen_ are compared in this same code.
int dBCode() { return cs().st.ShowdBFS == kTrue ? 1 : 0; }

// Index 0 is the line colour, 1 the background, and any other index the grid. Returning references
// lets Color_Click and the Undo steps write straight into the settings. timeColour and phColour
// follow the same rule.
std::string& fftColour(int i) {
    auto& s = cs().st;
    return i == 0 ? s.FFT_LineColor : i == 1 ? s.FFT_BackColor : s.FFT_GridColor;
}
std::string& timeColour(int i) {
    auto& s = cs().st;
    return i == 0 ? s.Time_LineColor : i == 1 ? s.Time_BackColor : s.Time_GridColor;
}
std::string& phColour(int i) {
    auto& s = cs().st;
    return i == 0 ? s.F_LineColor : i == 1 ? s.F_BackColor : s.F_GridColor;
}

// The setting of colour button i (0..8).
std::string& buttonColour(int i) {
    // Buttons 0–2 belong to Spectrum, 3–5 to Oscilloscope and 6–8 to Phase. For example, button 7
    // resolves to phColour(1), which is F_BackColor.
    if (i < 3) return fftColour(i);
    if (i < 6) return timeColour(i - 3);
    return phColour(i - 6);
}

} // namespace

// One hook table for the whole program, created on first use. The dialog reads ChNewDS,
// ReloadForms, StatusBarSet and CurveChecks from it.
OptionCalls& optionCalls() {
    static OptionCalls calls;
    return calls;
}

// ---- Construction ---------------------------------------------------------------------------

dlgSettings::dlgSettings(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    // The window flags limit the frame to a title and a close box. The close box ends in
    // closeEvent, which runs Cancel.
    setObjectName("dlgSettings");
    setWindowTitle("Options");
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The fixed size matches the absolute geometry below: the page list on top, one 544×390 page
    // area, and the three buttons along the bottom.
    setFixedSize(560, 470);

    cmbShow = pickList("cmbShow", "Page", this, 8, 6, 150);
    fmGen = new QFrame(this);
    fmFFT = new QFrame(this);
    fmTime = new QFrame(this);
    // All three frames share one rectangle, and showPage keeps exactly one of them visible.
    for (QFrame* f : {fmGen, fmFFT, fmTime}) {
        f->setGeometry(8, 32, 544, 390);
        f->hide();
    }
    fmGen->setObjectName("fmGen");
    fmFFT->setObjectName("fmFFT");
    fmTime->setObjectName("fmTime");

    Command1 = new QPushButton("Cancel", this);
    Command2 = new QPushButton("Apply", this);
    Command3 = new QPushButton("OK", this);
    Command1->setGeometry(8, 432, 90, 27);
    Command2->setGeometry(235, 432, 90, 27);
    Command3->setGeometry(462, 432, 90, 27);
    // Enter presses Apply, or the button that has the focus.
    Command2->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Apply(); });
    connect(Command3, &QPushButton::clicked, this, [this] { OK(); });
    // activated is emitted only for user picks, so refilling the page list in code never switches
    // pages.
    connect(cmbShow, &QComboBox::activated, this, [this](int) { showPage(cmbShow->currentText()); });

    buildGeneral();
    buildSpectrum();
    buildTime();
    // The colour buttons are created in buildSpectrum (0–2) and buildTime (3–8), so they can be
    // connected only after both have run.
    for (int i = 0; i < 9; ++i) connect(Color[i], &QPushButton::clicked, this, [this, i] { Color_Click(i); });

    // Form_Load reads every widget built above, so it must run last.
    Form_Load();
}

// Builds the General page. The length lists, padding and down-sampling handlers write into cs() on
// each pick. Their effect on traces is checked only by ApplyGeneral.
void dlgSettings::buildGeneral() {
    QWidget* p = fmGen;
    const int x = 150;
    caption("Default file type", p, 8, 8);
    cmbFile = pickList("cmbFile", "Default file type", p, x, 8, 300);
    caption("Samples", p, 8, 40);
    cmbFFT = pickList("cmbFFT", "Samples", p, x, 40, 100);
    caption("Bins", p, 270, 40, 40);
    cmbBins = pickList("cmbBins", "Bins", p, 310, 40, 100);
    caption("Channel", p, 8, 72);
    cmbCh = pickList("cmbCh", "Channel", p, x, 72, 140);
    caption("Power of two", p, 8, 104);
    cmbPadding = pickList("cmbPadding", "Power of two", p, x, 104, 140);
    caption("Downsampling  Mode", p, 8, 136, 140);
    cmbDS_Mode = pickList("cmbDS_Mode", "Downsampling  Mode", p, x, 136, 140);
    caption("Downsampling Step", p, 8, 168, 140);
    cmbDS_Step = pickList("cmbDS_Step", "Downsampling Step", p, x, 168, 70);

    // Readouts are sunken labels with selectable text. They show values computed by ShowFFT_Res,
    // ShowMaxFr and ShowSamplRate and take no input.
    auto readout = [&](const char* name, const QString& text, int y) {
        caption(text, p, 8, y, 140);
        auto* l = new QLabel(p);
        l->setObjectName(name);
        l->setGeometry(x, y, 200, 21);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAccessibleName(text);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lblFFT_Res = readout("lblFFT_Res", "FFT resolution", 208);
    lblMaxFr = readout("lblMaxFr", "Upper Frequency limit", 240);
    lblSamplRate = readout("lblSamplRate", "Sampling Rate", 272);

    auto* startup = new QGroupBox("Startup", p);
    startup->setGeometry(8, 306, 520, 56);
    // The order here matches StSp, StOs, StPh and StWat in FillGeneral and OK.
    const char* names[4] = {"Spectrum", "Oscilloscope", "Phase", "Waterfall"};
    for (int i = 0; i < 4; ++i) {
        chStartUp[i] = new QCheckBox(names[i], startup);
        chStartUp[i]->setObjectName(QString("chStartUp%1").arg(i));
        chStartUp[i]->setGeometry(12 + 125 * i, 24, 120, 22);
        chStartUp[i]->setAccessibleName(names[i]);
    }

    connect(cmbFile, &QComboBox::activated, this, [this](int i) {
        // The list index is checked against FileTypeItems before use. The chosen file kind goes
        // into the settings immediately, not on Apply.
        if (i >= 0 && i < static_cast<int>(FileTypeItems().size())) cs().st.Fil = FileTypeItems()[size_t(i)].kind;
    });
    connect(cmbFFT, &QComboBox::activated, this, [this](int) { cmbFFT_Click(); });
    connect(cmbBins, &QComboBox::activated, this, [this](int) { cmbBins_Click(); });
    connect(cmbPadding, &QComboBox::activated, this, [this](int) { cmbPadding_Click(); });
    connect(cmbDS_Mode, &QComboBox::activated, this, [this](int) { cmbDS_Mode_Click(); });
    connect(cmbDS_Step, &QComboBox::activated, this, [this](int) { cmbDS_Step_Click(); });
}

// Builds the Spectrum page: window, display mode, Y-axis options and the dB mode on the left;
// colours, curve style, grid and the axis scales on the right.
void dlgSettings::buildSpectrum() {
    QWidget* p = fmFFT;
    auto* upper = new QGroupBox(p);
    upper->setGeometry(0, 0, 270, 380);
    auto* lower = new QGroupBox(p);
    lower->setGeometry(276, 0, 268, 380);

    const int x = 100, w = 160;
    caption("Window", upper, 8, 24, 90);
    cmbWindow = pickList("cmbWindow", "Window", upper, x, 24, w);
    caption("Display Mode", upper, 8, 58, 90);
    cmbViewMode = pickList("cmbViewMode", "Display Mode", upper, x, 58, w);
    caption("Offset", upper, 8, 92, 90);
    // Offset and Range take typed numbers. ApplyFFT parses them with LogOffsetOfText,
    // LinOffsetOfText and RangeOfText.
    cmbOffset_Log = pickList("cmbOffset_Log", "Offset", upper, x, 92, w, true);
    caption("Range", upper, 8, 126, 90);
    cmbPlotRange = pickList("cmbPlotRange", "Range", upper, x, 126, w, true);
    caption("Aver. Block", upper, 8, 160, 90);
    cmbAvBlock = pickList("cmbAvBlock", "Aver. Block", upper, x, 160, w);
    caption("THD as:", upper, 8, 194, 90);
    cmbTHD = pickList("cmbTHD", "THD as:", upper, x, 194, w);
    caption("dB bandwith", upper, 8, 228, 90);
    cmbBred = pickList("cmbBred", "dB bandwith", upper, x, 228, w);
    optdBFS = new QRadioButton("Show as dBFS", upper);
    optdBc = new QRadioButton("Show as dBc", upper);
    optdBFS->setGeometry(8, 266, 120, 22);
    optdBc->setGeometry(136, 266, 120, 22);
    // A QButtonGroup is exclusive, so exactly one of dBFS and dBc can be checked. The same holds
    // for the line/bar pair further down.
    auto* dbGroup = new QButtonGroup(upper);
    dbGroup->addButton(optdBFS);
    dbGroup->addButton(optdBc);

    const char* colourCaptions[3] = {"Bar/Line Color", "Background ", "Grid Color"};
    for (int i = 0; i < 3; ++i) {
        // Spectrum colour buttons, indices 0–2 in buttonColour's numbering.
        caption(colourCaptions[i], lower, 8, 24 + 34 * i, 100);
        Color[i] = new QPushButton(lower);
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

    connect(cmbWindow, &QComboBox::activated, this, [this](int i) {
        // List index i stands for window code i + 1. For example, index 0 gives code 1, which
        // matches ShowWindowName's code-to-item rule. Indices outside 0–9 change nothing.
        if (i >= 0 && i < 10) cs().st.FFT_Window = static_cast<WindowFunction>(i + 1);
    });
    connect(cmbViewMode, &QComboBox::activated, this, [this](int) { cmbViewMode_Click(); });
    connect(cmbAvBlock, &QComboBox::activated, this, [this](int) {
        // Text that is not a number, or that does not fit in int16, leaves AverVal as it was.
        if (const auto v = ToInt16(Val(str(cmbAvBlock->currentText())))) cs().st.AverVal = *v;
    });
    connect(cmbTHD, &QComboBox::activated, this, [this](int) {
        // THDdB is 1 for "dB" and 0 for "%".
        cs().st.THDdB = cmbTHD->currentText() == "dB" ? 1 : 0;
    });
    connect(cmbBred, &QComboBox::activated, this, [this](int) {
        if (const auto v = ToInt16(Val(str(cmbBred->currentText())))) cs().st.Bred = *v;
    });
    // toggled fires both for the button turning off and for the one turning on, so each handler
    // acts only on the "on" signal. That way optdB_Click runs once per change.
    connect(optdBc, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optdB_Click(false);
    });
    connect(optdBFS, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optdB_Click(true);
    });
    connect(opLG, &QRadioButton::toggled, this, [](bool on) {
        if (on) cs().st.AS_Bar = CurveStyle::Line;
    });
    connect(Option2, &QRadioButton::toggled, this, [](bool on) {
        if (on) cs().st.AS_Bar = CurveStyle::Bar;
    });
    connect(CH, &QCheckBox::toggled, this, [](bool on) { cs().st.FFT_ShowGrid = on ? 1 : 0; });
    connect(XSc, &QComboBox::activated, this, [this](int) {
        cs().st.DrSet = XSc->currentText() == "Linear" ? FreqAxis::Linear : FreqAxis::Log;
    });
    connect(YSc, &QComboBox::activated, this, [this](int) { YSc_Click(); });
}

// Builds the shared Oscilloscope/Phase/Waterfall page. The oscilloscope controls are read back
// only by ApplyTime; the waterfall kind is written on toggle and acted on by kindStep.
void dlgSettings::buildTime() {
    QWidget* p = fmTime;
    auto* osc = new QGroupBox("Oscilloscope", p);
    osc->setGeometry(0, 0, 270, 250);
    auto* ph = new QGroupBox("Phase", p);
    ph->setGeometry(276, 0, 268, 140);
    auto* wat = new QGroupBox("Waterfall", p);
    wat->setGeometry(276, 146, 268, 244);

    const char* colourCaptions[3] = {"Line Color", "Background", "Grid Color"};
    for (int i = 0; i < 3; ++i) {
        caption(colourCaptions[i], osc, 8, 24 + 30 * i, 100);
        // Oscilloscope buttons take indices 3–5 and phase buttons 6–8, in step with buttonColour
        // and paintButton.
        Color[3 + i] = new QPushButton(osc);
        Color[3 + i]->setGeometry(110, 24 + 30 * i, 40, 23);
        caption(colourCaptions[i], ph, 8, 24 + 30 * i, 100);
        Color[6 + i] = new QPushButton(ph);
        Color[6 + i]->setGeometry(110, 24 + 30 * i, 40, 23);
    }
    CH_t = new QCheckBox(" Show Grid", osc);
    CH_t->setGeometry(160, 24, 100, 22);
    caption("Vertical scale", osc, 8, 118, 100);
    cmbShowVertical = pickList("cmbShowVertical", "Vertical scale", osc, 110, 118, 100);
    caption("Reference", osc, 8, 150, 100);
    txtReference = new QLineEdit(osc);
    txtReference->setGeometry(110, 150, 100, 23);
    txtReference->setAccessibleName("Reference");
    caption("(Volt/Bits)/Div", osc, 8, 182, 100);
    txtRefTime = new QLineEdit(osc);
    txtRefTime->setGeometry(110, 182, 100, 23);
    txtRefTime->setAccessibleName("(Volt/Bits)/Div");
    // Combo1 has no caption label, so its accessible name carries "Windowed".
    Combo1 = pickList("Combo1", "Windowed", osc, 110, 214, 140);

    chFasa = new QCheckBox("Show Grid", ph);
    chFasa->setGeometry(160, 24, 100, 22);

    optSpectr = new QRadioButton("Frequency domain", wat);
    optTime = new QRadioButton("Time domain", wat);
    optSpectr->setGeometry(8, 22, 130, 22);
    optTime->setGeometry(140, 22, 120, 22);
    // The palette collection's place (addPalettePage).
    fraPalette = new QGroupBox(wat);
    fraPalette->setObjectName("fraPalette");
    fraPalette->setGeometry(4, 50, 260, 190);
    fraPalette->setFlat(true);
    // The palette page is created without a parent; addPalettePage reparents it so that fraPalette
    // owns and deletes it.
    palettePage_ = new waterfall::PalettePage;
    addPalettePage(palettePage_);

    connect(cmbShowVertical, &QComboBox::activated, this, [this](int) { cmbShowVertical_Click(); });
    connect(txtReference, &QLineEdit::textChanged, this, [this] { txtReference_Change(); });
    // Item 0 ("Windowed") stores 1 and item 1 stores 0.
    connect(Combo1, &QComboBox::activated, this, [this](int i) { cs().st.TimeWindowed = i == 0 ? 1 : 0; });
    connect(optSpectr, &QRadioButton::toggled, this, [](bool on) {
        if (on) cs().st.BscanShow = WaterfallKind::Frequency;
    });
    connect(optTime, &QRadioButton::toggled, this, [](bool on) {
        if (on) cs().st.BscanShow = WaterfallKind::Time;
    });
}

// After reparenting, the page needs an explicit show(), and it is sized to the frame's contents
// rectangle so it stays clear of the frame border.
void dlgSettings::addPalettePage(QWidget* page) {
    page->setParent(fraPalette);
    page->setGeometry(fraPalette->contentsRect());
    page->show();
}

// ---- Load -----------------------------------------------------------------------------------

void dlgSettings::Form_Load() {
    // Fills the dialog and snapshots the state Cancel restores. The window list is filled here and
    // again in FillFFT; winOpen_ is taken from the settings after the first fill.
    auto& c = cs();
    setItems(cmbWindow, [] {
        QStringList l;
        for (const char* n : WindowListNames()) l << n;
        return l;
    }());
    ShowWindowName();
    winOpen_ = c.st.FFT_Window;

    // Padding is locked while a file is loaded and unlocked when none is. Its change takes effect
    // through a reload in ApplyGeneral.
    if (loaded()) cmbPadding->setEnabled(false);
    // The down-sampling lists: the kinds that the re-import reads and down-samples.
    const auto& d = c.ds;
    // The down-sampling lists stay enabled for WAV, SHT and CSV files. For the other kinds they
    // are enabled unless one of the fixed-kind flags is set or the loaded file is an own file. For
    // example, a DZT file with no WAV/SHT/CSV flag leaves them disabled.
    const bool fixedKind = d.IsDzt || d.IsRd3 || d.IsSgy || d.IsSg2 || d.IsDt1 || d.IsDt;
    const bool ownFile = loaded() && d.IsOwnFile;
    const bool ds = d.IsWav || d.IsSht || d.IsCsv || !(fixedKind || ownFile);
    cmbDS_Mode->setEnabled(ds);
    cmbDS_Step->setEnabled(ds);
    // With no file loaded there is nothing to apply, so Apply, the display mode and the readouts
    // are greyed out.
    if (!loaded()) {
        Command2->setEnabled(false);
        cmbViewMode->setEnabled(false);
        for (QLabel* l : {lblFFT_Res, lblMaxFr, lblSamplRate}) l->setEnabled(false);
        cmbPadding->setEnabled(true);
    }
    NeedReload_ = false;
    // The trace stepping, trace count and averaging block at opening. Cancel restores the stepping
    // only when both count and length are unchanged.
    stepOpen_ = c.ct;
    tracesOpen_ = d.NoTraces;
    averAtOpening_ = c.st.AverVal;

    // The dialog is placed over the Spectrum plot before any page is shown.
    place();

    setItems(cmbShow, {"General", "Spectrum", "Waterfall", "Oscilloscope", "Phase"});
    // The page that opens follows the active view. Any view not listed here opens on General.
    switch (c.ws.ActiveView) {
    case View::Oscope: showPage("Oscilloscope"); break;
    case View::Spectrum: showPage("Spectrum"); break;
    case View::Phase: showPage("Phase"); break;
    case View::FreqWaterfall: showPage("Waterfall"); break;
    default: showPage("General"); break;
    }

    FillGeneral();
    FillFFT();
    FillTime();
    fillPhaseAndKind();
    // The palette collection: no slot chosen yet, the previews, the slot in use marked.
    palettePage_->FillPalettes();
}

// Works in twips to match OverPlot and converts back to pixels at the end. For example, the
// default left of 100 twips is 100 / 15 = 6 pixels from the main window's frame edge.
void dlgSettings::place() {
    QWidget* main = parentWidget();
    if (!main) return;
    const auto& c = cs();
    // For example, the fixed width of 560 pixels is 8400 twips, which OverPlot receives so that it
    // can fit the dialog beside the plot.
    const int widthTw = width() * kTw;
    int leftTw = 100, topTw = c.ws.FormTopOffset + 100;
    if (const std::optional<views::PlotPlace> plot = views::plotPlaceOf(View::Spectrum)) {
        const views::TwipsPoint p = views::OverPlot(*plot, widthTw, c.ws.FormTopOffset);
        leftTw = p.left;
        // A dialog that would reach below the main window opens near its top instead.
        if (p.top + height() * kTw < main->height() * kTw) topTw = p.top;
    }
    // The offset is added to the main window's frame corner, so the position follows the main
    // window wherever it is.
    move(main->frameGeometry().topLeft() + QPoint(leftTw / kTw, topTw / kTw));
}

// The three view names all share fmTime, so picking Phase or Waterfall shows the same frame as
// Oscilloscope.
void dlgSettings::showPage(const QString& item) {
    QFrame* page = nullptr;
    if (item == "General") page = fmGen;
    else if (item == "Spectrum") page = fmFFT;
    else if (item == "Oscilloscope" || item == "Phase" || item == "Waterfall") page = fmTime;
    // Unknown text changes nothing, so the current page stays visible.
    if (!page) return;
    for (QFrame* f : {fmGen, fmFFT, fmTime}) f->setVisible(f == page);
    // Showing the item through showText keeps the page list in step without emitting signals, even
    // when the page was chosen by code in Form_Load.
    showText(cmbShow, item);
}

// ---- General page ---------------------------------------------------------------------------

void dlgSettings::FillGeneral() {
    // Fills the General page from cs() and takes the length, padding and down-sampling snapshots
    // that ApplyGeneral and UndoGeneral compare with.
    auto& c = cs();
    QStringList files;
    int shown = -1;
    // The shown item is the one whose kind equals the stored file kind. With no match, the list is
    // not positioned by this code.
    for (size_t i = 0; i < FileTypeItems().size(); ++i) {
        files << qs(FileTypeItems()[i].entry);
        if (FileTypeItems()[i].kind == c.st.Fil) shown = static_cast<int>(i);
    }
    setItems(cmbFile, files);
    if (shown >= 0) cmbFile->setCurrentIndex(shown);

    // The length at opening. A change from it means ApplyGeneral recounts traces and reloads.
    samplesOpen_ = c.ds.Sp_Samples;
    setItems(cmbFFT, powersOfTwo(7, 16));
    showText(cmbFFT, qs(NumText(c.ds.Sp_Samples)));
    setItems(cmbBins, powersOfTwo(8, 15));
    // Bins is half the length. For example, 1024 samples show "512". A length such as 300 gives
    // "150", which is not an item, so showText shows it as read-only text.
    showText(cmbBins, qs(NumText(c.ds.Sp_Samples / 2.0)));

    setItems(cmbCh, {"Left Chanel", "Right Chanel"});
    // Channel 1 selects Left and 2 selects Right; other values leave the list as filled.
    if (c.st.WavChannel == 1) cmbCh->setCurrentIndex(0);
    else if (c.st.WavChannel == 2) cmbCh->setCurrentIndex(1);
    // The channel choice applies only to a WAV file with more than one channel.
    cmbCh->setEnabled(c.ds.NoChannels > 1 && c.ds.IsWav);

    setItems(cmbPadding, {"Truncate", "Pad with zero"});
    paddingOpen_ = c.st.Padding_Int;
    // PadZero is kept in step with Padding_Int here. Values other than 0 and 1 change neither the
    // list nor PadZero.
    if (c.st.Padding_Int == 1) {
        c.ds.PadZero = kTrue;
        cmbPadding->setCurrentIndex(1);
    } else if (c.st.Padding_Int == 0) {
        c.ds.PadZero = kFalse;
        cmbPadding->setCurrentIndex(0);
    }

    setItems(cmbDS_Mode, {"Average", "Decimate"});
    dsModeOpen_ = c.ds.DS_Mode;
    // Pick is shown as "Decimate"; every other mode is shown as "Average".
    cmbDS_Mode->setCurrentIndex(c.ds.DS_Mode == DownSampling::Pick ? 1 : 0);

    newDSOpen_ = c.st.NewDS;
    QStringList steps;
    for (int i = 1; i <= 20; ++i) steps << QString::number(i);
    setItems(cmbDS_Step, steps);
    showText(cmbDS_Step, qs(NumText(c.st.NewDS)));

    ShowFFT_Res();
    ShowMaxFr();
    ShowSamplRate();

    const int16_t flags[4] = {c.st.StSp, c.st.StOs, c.st.StPh, c.st.StWat};
    // A startup box is checked only when its flag is exactly 1.
    for (int i = 0; i < 4; ++i) chStartUp[i]->setChecked(flags[i] == 1);
}

// Resolution is SampleRate / (Bins × NewDS). For example, 44100 / (512 × 2) ≈ 43.07 Hz. A zero
// divisor leaves the label unchanged.
void dlgSettings::ShowFFT_Res() {
    const auto& c = cs();
    const double bins = Val(str(cmbBins->currentText()));
    const double div = bins * c.st.NewDS;
    if (div != 0) lblFFT_Res->setText(qs(FreqLabel(c.ds.SampleRate / div)));
}

void dlgSettings::ShowMaxFr() { lblMaxFr->setText(qs(FreqLabel(cs().sp.MaxFreq))); }

void dlgSettings::ShowSamplRate() { lblSamplRate->setText(qs(FreqLabel(cs().ds.SampleRate))); }

// NoTraces: the whole traces of the new length that the work file holds.
void dlgSettings::countTraces() {
    // Uses 4 bytes per sample to divide the work file into whole traces.
    auto& d = cs().ds;
    // A length below 1 leaves NoTraces as it was, which also avoids a division by zero.
    if (d.Sp_Samples < 1) return;
    int64_t bytes = workFile().length();
    // A negative result from workFile().length() falls back to TempFileLen.
    if (bytes < 0) bytes = d.TempFileLen;
    // For example, 409600 bytes at 1024 samples give 409600 / 4096 = 100 traces. The count is
    // capped at INT32_MAX.
    d.NoTraces = static_cast<int32_t>(std::min<int64_t>(bytes / (4 * int64_t(d.Sp_Samples)), INT32_MAX));
}

// The span's bins from its frequencies for the bin width in force.
void dlgSettings::spanBins() {
    // The span frequencies stay fixed; only their bin numbers, start and end, follow the new bin
    // width.
    auto& sp = cs().sp;
    // Runs only in span mode and never divides by a zero bin width.
    if (sp.SpanMode != kTrue || sp.BinWidth == 0) return;
    // A quotient that does not fit in int32 keeps the previous bin number.
    sp.SpanBinStart = ToInt32(sp.SpanStart / sp.BinWidth).value_or(sp.SpanBinStart);
    sp.SpanBinEnd = ToInt32(sp.SpanEnd / sp.BinWidth).value_or(sp.SpanBinEnd);
    sp.SpanWidth = sp.SpanEnd - sp.SpanStart;
}

// Sets both Sp_Samples and FFTSize. Buffers and the readout are resized only for a loaded file,
// since otherwise nothing reads them.
void dlgSettings::newLength(int32_t n) {
    auto& c = cs();
    c.ds.Sp_Samples = n;
    c.ds.FFTSize = n;
    if (!loaded()) return;
    // The time buffers hold n + 1 entries and FFTBuf holds n; restoreLength sizes them the same
    // way.
    c.sp.TimeData.assign(size_t(n) + 1, 0.0f);
    c.sp.TimeData2.assign(size_t(n) + 1, 0.0f);
    engineBuffers().FFTBuf.assign(size_t(n), 0.0f);
    SetFFTRes();
    ShowFFT_Res();
}

// Picking Samples sets Bins to Fix(n / 2). For example, 4096 gives 2048.
void dlgSettings::cmbFFT_Click() {
    const auto n = ToInt32(Val(str(cmbFFT->currentText())));
    if (!n || *n < 1) return;
    pickOnly(cmbFFT);
    pickOnly(cmbBins);
    // pickOnly comes first, so that a value such as Bins 150, shown as read-only text, gives way
    // to a real item when one exists.
    showText(cmbBins, qs(NumText(static_cast<int64_t>(Fix(*n / 2.0)))));
    newLength(*n);
    // After a Samples pick the traces are recounted at once. A Bins pick marks a reload instead.
    if (loaded()) countTraces();
}

// Picking Bins sets the length to twice the bin count. For example, 512 gives 1024 samples.
void dlgSettings::cmbBins_Click() {
    const auto b = ToInt32(Val(str(cmbBins->currentText())));
    if (!b || *b < 1) return;
    pickOnly(cmbFFT);
    pickOnly(cmbBins);
    // 2 × b cannot exceed the Bins list's largest item, 2 × 32768.
    const int32_t n = 2 * *b;
    showText(cmbFFT, qs(NumText(n)));
    newLength(n);
    // The trace count is not refreshed here. ApplyGeneral recounts it when it sees the new length.
    if (loaded()) NeedReload_ = true;
}

// Written at once. ApplyGeneral marks a reload when Padding_Int differs from paddingOpen_.
void dlgSettings::cmbPadding_Click() {
    auto& c = cs();
    const bool pad = cmbPadding->currentText() == "Pad with zero";
    c.st.Padding_Int = pad ? 1 : 0;
    c.ds.PadZero = pad ? kTrue : kFalse;
}

// "Decimate" maps to Pick and anything else to Mean, matching FillGeneral's index rule.
void dlgSettings::cmbDS_Mode_Click() {
    cs().ds.DS_Mode = cmbDS_Mode->currentText() == "Decimate" ? DownSampling::Pick : DownSampling::Mean;
}

// A step changes the resolution and the upper frequency limit, so both readouts are recomputed
// right away.
void dlgSettings::cmbDS_Step_Click() {
    const auto step = ToInt16(Val(str(cmbDS_Step->currentText())));
    // Text that is not a number, or a step below 1, is ignored and the step in force stays.
    if (!step || *step < 1) return;
    cs().st.NewDS = *step;
    SetFFTRes();
    ShowFFT_Res();
    ShowMaxFr();
}

// Returns false when Apply must stop: either the new length does not fit one trace, or a
// down-sampling change started a re-import that ends the dialog.
bool dlgSettings::ApplyGeneral() {
    auto& c = cs();
    auto& d = c.ds;
    if (c.st.Padding_Int != paddingOpen_) NeedReload_ = true;
    // The length was changed since opening. FFTSize follows Sp_Samples here as well, for the case
    // where newLength did not run.
    if (d.Sp_Samples != samplesOpen_) {
        d.FFTSize = d.Sp_Samples;
        if (loaded()) {
            countTraces();
            if (d.NoTraces < 1) {
                // Not one whole trace of this length in the work file: the length is refused
                // and the one in force when the dialog opened comes back.
                refuse("FFT length longer than the data set!");
                restoreLength();
                return false;
            }
            // With the length accepted, BigFile runs and the span bins are recomputed for the new
            // bin width.
            BigFile();
            spanBins();
        }
        NeedReload_ = true;
    }
    if (d.DS_Mode != dsModeOpen_) NeedReload_ = true;
    // A new step or mode on a loaded file needs a re-import. The dialog is closed and the settings
    // saved before ChNewDS runs. Returning false makes ApplySettings stop; Apply then sees
    // reImported_ and skips the rest, and OK only saves.
    if (loaded() && (c.st.NewDS != newDSOpen_ || d.DS_Mode != dsModeOpen_)) {
        reImported_ = true;
        finish();
        save();
        call(optionCalls().ChNewDS);
        return false;
    }
    return true;
}

// Puts the opening length back into the settings, both lists, the buffers, the resolution, the
// span bins and the trace count, and marks a reload.
void dlgSettings::restoreLength() {
    auto& c = cs();
    auto& d = c.ds;
    // An unchanged length makes this a no-op, so Cancel and the refusals can call it
    // unconditionally.
    if (d.Sp_Samples == samplesOpen_) return;
    d.Sp_Samples = samplesOpen_;
    pickOnly(cmbFFT);
    pickOnly(cmbBins);
    showText(cmbFFT, qs(NumText(samplesOpen_)));
    showText(cmbBins, qs(NumText(samplesOpen_ / 2.0)));
    d.FFTSize = samplesOpen_;
    // max(…, 0) keeps a negative stored length from producing a huge size_t.
    c.sp.TimeData.assign(size_t(std::max(samplesOpen_, 0)) + 1, 0.0f);
    c.sp.TimeData2.assign(size_t(std::max(samplesOpen_, 0)) + 1, 0.0f);
    engineBuffers().FFTBuf.assign(size_t(std::max(samplesOpen_, 0)), 0.0f);
    SetFFTRes();
    spanBins();
    if (loaded()) countTraces();
    ShowFFT_Res();
    NeedReload_ = true;
}

void dlgSettings::UndoGeneral() {
    auto& c = cs();
    auto& d = c.ds;
    // The length is restored first, so the NewDS readouts below are computed with the opening
    // length.
    restoreLength();
    if (c.st.Padding_Int != paddingOpen_) {
        c.st.Padding_Int = paddingOpen_;
        c.ds.PadZero = paddingOpen_ == 1 ? kTrue : kFalse;
        cmbPadding->setCurrentIndex(paddingOpen_ == 1 ? 1 : 0);
        NeedReload_ = true;
    }
    if (c.st.NewDS != newDSOpen_) {
        c.st.NewDS = newDSOpen_;
        showText(cmbDS_Step, qs(NumText(newDSOpen_)));
        SetFFTRes();
        ShowFFT_Res();
        ShowMaxFr();
        NeedReload_ = true;
    }
    // A mode change alone sets no reload here.
    if (d.DS_Mode != dsModeOpen_) {
        d.DS_Mode = dsModeOpen_;
        cmbDS_Mode->setCurrentIndex(dsModeOpen_ == DownSampling::Pick ? 1 : 0);
    }
}

// ---- Spectrum page --------------------------------------------------------------------------

void dlgSettings::ShowWindowName() {
    // Window codes 1–10 match list items 0–9. For example, code 3 shows the third name. Other
    // codes leave the list as it is.
    const int k = code(cs().st.FFT_Window);
    if (k >= 1 && k <= 10) showText(cmbWindow, WindowListNames()[size_t(k - 1)]);
}

void dlgSettings::offsetList(bool linear) {
    const auto& s = cs().st;
    // Linear offsets run from 50 to 300 and log offsets from 20 down to -20 in steps of 5. The
    // offset in force is shown even when it is not one of these items.
    setItems(cmbOffset_Log, linear ? numbers({50, 100, 150, 200, 250, 300})
                                   : numbers({20, 15, 10, 5, 0, -5, -10, -15, -20}));
    showText(cmbOffset_Log, qs(linear ? NumText(s.Offset_Lin) : NumText(s.Offset_Log)));
}

// Fills the Spectrum page and snapshots the mode, axes, range, offsets, dB mode, colours, grid and
// curve style. ApplyFFT and UndoFFT compare against these.
void dlgSettings::FillFFT() {
    auto& c = cs();
    auto& s = c.st;
    setItems(cmbWindow, [] {
        QStringList l;
        for (const char* n : WindowListNames()) l << n;
        return l;
    }());
    ShowWindowName();

    setItems(cmbViewMode, {"Single Trace", "Stacked", "Peak-hold", "Average"});
    // Mode codes 1–4 follow the item order: Single Trace, Stacked, Peak-hold, Average.
    const int mode = code(s.ModeFFT);
    if (mode >= 1 && mode <= 4) cmbViewMode->setCurrentIndex(mode - 1);
    // The averaging block matters only in Average mode, so the list is enabled only then.
    cmbAvBlock->setEnabled(s.ModeFFT == FftMode::Average);
    modeOpen_ = s.ModeFFT;
    averOpen_ = s.AverVal;

    setItems(XSc, {"Linear", "Logarithmic"});
    setItems(YSc, {"Linear", "Logarithmic"});
    if (s.DrSet == FreqAxis::Linear) XSc->setCurrentIndex(0);
    else if (s.DrSet == FreqAxis::Log) XSc->setCurrentIndex(1);
    drSetOpen_ = s.DrSet;

    setItems(cmbPlotRange, numbers({50, 100, 150, 200, 250, 300}));
    showText(cmbPlotRange, qs(NumText(s.PlotRange)));

    // Y-axis code 1 means linear and 2 means logarithmic. Applied and chosen start out equal, and
    // RedrawFFT makes them equal again after a change.
    if (s.YLinear == kTrue) {
        yAxisApplied_ = yAxisChosen_ = 1;
        optdBc->setEnabled(false);
        optdBFS->setEnabled(false);
        YSc->setCurrentIndex(0);
        cmbPlotRange->setEnabled(false);
        offsetList(true);
    } else {
        yAxisApplied_ = yAxisChosen_ = 2;
        optdBc->setEnabled(true);
        optdBFS->setEnabled(true);
        YSc->setCurrentIndex(1);
        offsetList(false);
        cmbPlotRange->setEnabled(true);
    }

    rangeOpen_ = s.PlotRange;
    offsetLogOpen_ = s.Offset_Log;
    // Kept as a whole number. A value that does not fit in int32 is stored as 0.
    offsetLinOpen_ = ToInt32(s.Offset_Lin).value_or(0);

    if (s.ShowdBFS == kFalse) optdBc->setChecked(true);
    else if (s.ShowdBFS == kTrue) optdBFS->setChecked(true);
    // Both start from ShowdBFS; optdB_Click moves only dBChosen_.
    dBOpen_ = dBChosen_ = dBCode();

    setItems(cmbAvBlock, numbers({2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
    showText(cmbAvBlock, qs(NumText(s.AverVal)));

    for (int i = 0; i < 3; ++i) {
        paintButton(i, fftColour(i));
        fftColOpen_[i] = fftColour(i);
    }
    if (s.FFT_ShowGrid == 1) CH->setChecked(true);
    else if (s.FFT_ShowGrid == 0) CH->setChecked(false);
    fftGridOpen_ = s.FFT_ShowGrid;
    if (s.AS_Bar == CurveStyle::Bar) Option2->setChecked(true);
    else if (s.AS_Bar == CurveStyle::Line) opLG->setChecked(true);
    barOpen_ = s.AS_Bar;

    setItems(cmbBred, {"3", "10"});
    showText(cmbBred, qs(NumText(s.Bred)));
    setItems(cmbTHD, {"dB", "%"});
    if (s.THDdB == 1) cmbTHD->setCurrentIndex(0);
    else if (s.THDdB == 0) cmbTHD->setCurrentIndex(1);
}

void dlgSettings::cmbViewMode_Click() {
    auto& c = cs();
    const int i = cmbViewMode->currentIndex();
    if (i < 0 || i > 3) return;
    // Index 0–3 maps to mode 1–4. Any other index returns before this line.
    c.st.ModeFFT = static_cast<FftMode>(i + 1);
    cmbAvBlock->setEnabled(c.st.ModeFFT == FftMode::Average);
    // Average: one position per group, the last one a whole group, by the rule of the
    // trace stepping.
    if (c.st.ModeFFT == FftMode::Average && loaded()) {
        const int32_t cur = c.ct.CurTrace;
        BigFile();
        // BigFile can lower ScrollMax, so the current trace is clamped to it. For example, trace
        // 90 with a new ScrollMax of 40 becomes 40.
        c.ct.CurTrace = std::min<int32_t>(cur, c.ct.ScrollMax);
    }
}

void dlgSettings::optdB_Click(bool dBFS) {
    auto& s = cs().st;
    s.ShowdBFS = dBFS ? kTrue : kFalse;
    dBChosen_ = dBFS ? 1 : 0;
    // In linear mode only the flag changes. In log mode, dBc shows and locks an offset of 0, while
    // dBFS brings back Offset_Log.
    if (s.YLinear == kFalse) {
        if (dBFS) {
            showText(cmbOffset_Log, qs(NumText(s.Offset_Log)));
            cmbOffset_Log->setEnabled(true);
        } else {
            // Only the shown text becomes "0". Offset_Log itself is unchanged, and ApplyFFT reads
            // the offset text only under dBFS.
            showText(cmbOffset_Log, "0");
            cmbOffset_Log->setEnabled(false);
        }
    }
}

// Enables the controls that fit the Y-axis in force: dB mode and Range only for log, and the
// matching offset list.
void dlgSettings::SetYScaleOptions() {
    const auto& s = cs().st;
    const bool linear = s.YLinear == kTrue;
    optdBc->setEnabled(!linear);
    optdBFS->setEnabled(!linear);
    cmbPlotRange->setEnabled(!linear);
    offsetList(linear);
    showText(YSc, linear ? "Linear" : "Logarithmic");
    // The offset can be edited in linear mode, or in log mode with dBFS.
    cmbOffset_Log->setEnabled(linear || s.ShowdBFS == kTrue);
}

void dlgSettings::YSc_Click() {
    auto& s = cs().st;
    const bool linear = YSc->currentText() == "Linear";
    // YLinear is written at once. yAxisChosen_ differs from yAxisApplied_ until RedrawFFT copies
    // it across, which is what ApplyFFT and UndoFFT test.
    yAxisChosen_ = linear ? 1 : 2;
    s.YLinear = linear ? kTrue : kFalse;
    SetYScaleOptions();
}

// Writes the window name to status pane 7 and sets WinGain from the window code in force.
void dlgSettings::SetWindowGain() {
    const int k = code(cs().st.FFT_Window);
    const std::optional<std::string> name = DialogWindowName(k);
    // A code with no name leaves both the status text and WinGain unchanged.
    if (!name) return;
    notices().StatusText(7, *name);
    cs().sp.WinGain = WindowGain(k);
}

void dlgSettings::RedrawFFT() {
    auto& c = cs();
    if (loaded()) FyllSpData();
    // Marks the chosen Y-axis as applied, so later comparisons treat it as in force.
    yAxisApplied_ = yAxisChosen_;
    // Only the active view is redrawn. Spectrum also takes the new background colour and settings;
    // Phase is just redrawn.
    if (c.ws.ActiveView == View::Spectrum) {
        if (spectrum::frmFFT_A* s = spectrum::spectrumWindow()) {
            s->picFFT()->setBackColor(views::rgbOfColorText(c.st.FFT_BackColor));
            s->FromSettings();
            s->Draw_s();
        }
    } else if (c.ws.ActiveView == View::Phase) {
        if (phase::frmFasa* p = phase::phaseWindow()) p->Draw_s();
    }
}

// An open waterfall of the kind shown needs a full reload to follow an axis change; otherwise only
// the spectrum is redrawn.
void dlgSettings::waterfallTest() {
    const auto& c = cs();
    if ((c.st.BscanShow == WaterfallKind::Frequency && c.ws.BscanOpen) ||
        (c.st.BscanShow == WaterfallKind::Time && c.ws.BscanTimeOpen))
        NeedReload_ = true;
    else
        RedrawFFT();
}

// Passes the bar/line style to the hook, when one is set.
void dlgSettings::curveChecks() {
    if (optionCalls().CurveChecks) optionCalls().CurveChecks(cs().st.AS_Bar);
}

void dlgSettings::ApplyFFT() {
    auto& c = cs();
    auto& s = c.st;
    const int32_t N = c.ds.Sp_Samples;
    if (s.FFT_Window != winOpen_) NeedReload_ = true;
    // A paused peak hold forces Peak-hold mode, whatever the list shows.
    if (c.ws.PeakHoldPaused == kTrue) s.ModeFFT = FftMode::PeakHold;
    if (s.DrSet != drSetOpen_) waterfallTest();
    if (yAxisApplied_ != yAxisChosen_) waterfallTest();
    // A new block size counts only in Average mode. averOpen_ moves to the new value, so a second
    // Apply does not reload again.
    if (s.AverVal != averOpen_ && s.ModeFFT == FftMode::Average) {
        if (loaded()) BigFile();
        NeedReload_ = true;
        averOpen_ = s.AverVal;
    }
    if (s.ModeFFT != modeOpen_) {
        NeedReload_ = true;
        // For example, N = 1024 gives round(512) + 1 = 513 peak-hold entries.
        if (cmbViewMode->currentText() == "Peak-hold")
            c.sp.PeakHold.assign(size_t(RoundHalfEven(std::max(N, 0) / 2.0)) + 1, 0.0f);
    }

    // The typed Range and Offset: a text that is no number keeps the value in force, and a
    // Range of 0 is refused.
    if (s.YLinear == kFalse) {
        // Text that is not a number leaves PlotRange as it was. Either way, the list then shows
        // the value in force.
        if (const std::optional<int32_t> range = RangeOfText(str(cmbPlotRange->currentText()))) {
            // The refusal does not stop the rest of ApplyFFT.
            if (*range == 0) refuse("Wrong Range value!");
            else s.PlotRange = *range;
        }
        showText(cmbPlotRange, qs(NumText(s.PlotRange)));
        // The log offset is read only under dBFS, since dBc shows a locked 0.
        if (s.ShowdBFS == kTrue) {
            if (const auto off = LogOffsetOfText(str(cmbOffset_Log->currentText()))) s.Offset_Log = *off;
            showText(cmbOffset_Log, qs(NumText(s.Offset_Log)));
        }
    } else if (s.YLinear == kTrue) {
        if (const auto off = LinOffsetOfText(str(cmbOffset_Log->currentText()))) s.Offset_Lin = *off;
        showText(cmbOffset_Log, qs(NumText(s.Offset_Lin)));
    }
    // Each axis value changed since opening goes through waterfallTest: a reload when a matching
    // waterfall is open, otherwise a redraw.
    if (s.PlotRange != rangeOpen_) waterfallTest();
    if (s.Offset_Log != offsetLogOpen_) waterfallTest();
    if (s.Offset_Lin != static_cast<float>(offsetLinOpen_)) waterfallTest();
    // A dB mode change always reloads.
    if (dBChosen_ != dBOpen_) NeedReload_ = true;

    // The grid box is read here rather than on toggle; CH's own handler already wrote the same
    // flag.
    s.FFT_ShowGrid = gridFlag(CH);
    bool redraw = s.FFT_ShowGrid != fftGridOpen_;
    for (int i = 0; i < 3; ++i) redraw = redraw || fftColour(i) != fftColOpen_[i];
    if (redraw) RedrawFFT();

    curveChecks();
    // The spectrum is redrawn at the end of every Apply, whether or not anything changed.
    RedrawFFT();
}

// Restores the Spectrum settings from the snapshots. Values that force reloads set NeedReload_;
// colours, grid, curve style and mode are put back without one.
void dlgSettings::UndoFFT() {
    auto& c = cs();
    auto& s = c.st;
    if (s.DrSet != drSetOpen_) {
        s.DrSet = drSetOpen_;
        // A Stacked view needs a reload for an axis change; other modes only need a redraw.
        if (s.ModeFFT == FftMode::Stacked) NeedReload_ = true;
        else RedrawFFT();
    }
    if (yAxisApplied_ != yAxisChosen_) {
        s.YLinear = yAxisApplied_ == 1 ? kTrue : kFalse;
        SetYScaleOptions();
        NeedReload_ = true;
    }
    // Typed range and offset texts are taken in first, so that a value typed but never applied
    // also counts as a change and triggers the reload below.
    if (s.YLinear == kFalse) {
        if (const auto range = RangeOfText(str(cmbPlotRange->currentText())); range && *range != 0)
            s.PlotRange = *range;
        if (const auto off = LogOffsetOfText(str(cmbOffset_Log->currentText()))) s.Offset_Log = *off;
    } else {
        if (const auto off = LinOffsetOfText(str(cmbOffset_Log->currentText()))) s.Offset_Lin = *off;
    }
    if (s.PlotRange != rangeOpen_) {
        s.PlotRange = rangeOpen_;
        NeedReload_ = true;
    }
    if (s.Offset_Log != offsetLogOpen_) {
        s.Offset_Log = offsetLogOpen_;
        NeedReload_ = true;
    }
    if (s.Offset_Lin != static_cast<float>(offsetLinOpen_)) {
        s.Offset_Lin = static_cast<float>(offsetLinOpen_);
        NeedReload_ = true;
    }
    // These go back silently. Cancel's reload, or the next draw, picks them up.
    for (int i = 0; i < 3; ++i) fftColour(i) = fftColOpen_[i];
    s.FFT_ShowGrid = fftGridOpen_;
    s.AS_Bar = barOpen_;
    s.ModeFFT = modeOpen_;
    if (s.FFT_Window != winOpen_) {
        s.FFT_Window = winOpen_;
        NeedReload_ = true;
    }
    // The curve-style hook is told the restored style.
    curveChecks();
}

// ---- Oscilloscope, Phase and Waterfall page ---------------------------------------------------

void dlgSettings::paintButton(int index, const std::string& colour) {
    // The button's background shows the stored colour through a style sheet, and its accessible
    // name is built from its index.
    QPushButton* b = Color[index];
    const QColor col = QColor::fromRgb(views::rgbOfColorText(colour));
    b->setStyleSheet(QString("QPushButton { background: %1; border: 1px solid #404040; }").arg(col.name()));
    static const char* const kinds[3] = {"Line Color", "Background Color", "Grid Color"};
    static const char* const pages[3] = {"Spectrum", "Oscilloscope", "Phase"};
    // index / 3 picks the page and index % 3 the colour. For example, 4 gives "Oscilloscope
    // Background Color".
    b->setAccessibleName(QString("%1 %2").arg(pages[index / 3], kinds[index % 3]));
    b->setToolTip(b->accessibleName());
}

void dlgSettings::Color_Click(int index) {
    static const char* const captions[3] = {"Line Color", "Background Color", "Grid Color"};
    const std::string chosen = PickColor(parentWidget(), captions[index % 3]);
    // An empty result from PickColor leaves both the setting and the button unchanged.
    if (chosen.empty()) return;
    // The colour goes into the settings at once. The Apply steps compare it with the snapshot to
    // decide on a redraw, and the Undo steps put the snapshot back.
    buttonColour(index) = chosen;
    paintButton(index, chosen);
}

// Fills the Oscilloscope group and snapshots the colours, grid, unit, division and reference for
// UndoTime.
void dlgSettings::FillTime() {
    auto& c = cs();
    auto& s = c.st;
    TimeRedraw_ = false;
    for (int i = 0; i < 3; ++i) {
        paintButton(3 + i, timeColour(i));
        timeColOpen_[i] = timeColour(i);
    }
    gridOpen_ = s.ShowGrid;
    CH_t->setChecked(s.ShowGrid == 1);
    setItems(cmbShowVertical, {"Volt", "Bits"});

    // Keeps txtReference_Change from rewriting the division while the reference text is filled in
    // code.
    const QSignalBlocker block(txtReference);
    // SHT and CSV data are shown only in volts, so the unit is forced to Volt and the list locked.
    if (c.ds.IsSht || c.ds.IsCsv) {
        txtReference->setText(qs(NumText(s.Reference)));
        cmbShowVertical->setEnabled(false);
        cmbShowVertical->setCurrentIndex(0);
        s.ShowVertical = 1;
        txtRefTime->setText(qs(FormatNum(s.Reference / 8.0, "#0.000")));
    }
    // Volt shows the stored reference and division. Bits shows the full bit span and locks the
    // reference.
    if (s.ShowVertical == 1) {
        txtReference->setText(qs(NumText(s.Reference)));
        cmbShowVertical->setCurrentIndex(0);
        txtReference->setEnabled(true);
        txtRefTime->setText(qs(NumText(s.RefDel)));
    } else if (s.ShowVertical == 2) {
        // For example, FullScale 32767 gives a reference of 65535, and VertRange 8000 gives a
        // division of Fix(2000) = 2000.
        txtReference->setText(qs(NumText(2.0 * c.ds.FullScale + 1)));
        cmbShowVertical->setCurrentIndex(1);
        txtReference->setEnabled(false);
        txtRefTime->setText(qs(NumText(static_cast<int64_t>(Fix(c.ds.VertRange / 4.0)))));
    }
    unitOpen_ = s.ShowVertical;
    // The division is snapshotted as shown, so UndoTime can recompute the vertical scale from
    // exactly that text.
    divOpen_ = Val(str(txtRefTime->text()));
    referenceOpen_ = s.Reference;

    setItems(Combo1, {"Windowed", "Not Windowed"});
    if (s.TimeWindowed == 1) Combo1->setCurrentIndex(0);
    else if (s.TimeWindowed == 0) Combo1->setCurrentIndex(1);
    windowedOpen_ = windowedApplied_ = s.TimeWindowed;
}

void dlgSettings::fillPhaseAndKind() {
    auto& s = cs().st;
    for (int i = 0; i < 3; ++i) {
        paintButton(6 + i, phColour(i));
        phColOpen_[i] = phColour(i);
    }
    phGridOpen_ = s.F_ShowGrid;
    chFasa->setChecked(s.F_ShowGrid == 1);
    // The waterfall kind in force; kindStep and Cancel compare against it.
    kindApplied_ = s.BscanShow;
    if (s.BscanShow == WaterfallKind::Time) optTime->setChecked(true);
    else if (s.BscanShow == WaterfallKind::Frequency) optSpectr->setChecked(true);
}

void dlgSettings::cmbShowVertical_Click() {
    auto& c = cs();
    if (cmbShowVertical->currentText() == "Volt") {
        // Switching to Volt resets the reference to 5 at once, giving a division of 5 / 8 = 0.625.
        // The unit itself is stored only by ApplyTime.
        c.st.Reference = 5;
        txtReference->setText("5");
        txtReference->setEnabled(true);
        txtRefTime->setText(qs(FormatNum(c.st.Reference / 8.0, "#0.000")));
    } else {
        txtReference->setEnabled(false);
        // For example, in Bits with FullScale 32767 the division becomes Fix(8191.75) = 8191.
        txtRefTime->setText(qs(NumText(static_cast<int64_t>(Fix(c.ds.FullScale / 4.0)))));
    }
}

void dlgSettings::txtReference_Change() {
    // Each valid edit sets the division to an eighth of the reference, so 2.4 gives 0.3. Text that
    // is not a number leaves the division alone.
    if (const std::optional<double> v = StrictNumber(str(txtReference->text())))
        txtRefTime->setText(qs(NumText(*v / 8)));
}

void dlgSettings::oscopeRedraw(bool newAmp) {
    oscope::frmTime* t = oscope::oscopeWindow();
    // Nothing is drawn unless the oscilloscope window exists and is marked open.
    if (!t || !cs().ws.OsOpen) return;
    t->picGraph()->setBackColor(views::rgbOfColorText(cs().st.Time_BackColor));
    t->UpdateTime();
    // newAmp chooses CountNewAmp, used after a scale change, over CountAmpl.
    if (newAmp) t->CountNewAmp();
    else t->CountAmpl();
    t->Draw();
}

void dlgSettings::ApplyTime() {
    auto& c = cs();
    auto& s = c.st;
    // The grid flag is stored first, so it is kept even when a later check returns early.
    s.ShowGrid = gridFlag(CH_t);

    std::optional<double> ref = StrictNumber(str(txtReference->text()));
    // A reference that is not a number ends the time step silently, and nothing below is applied.
    if (!ref) return;
    // A negative reference is made positive in the field as well. For example, -3 becomes 3.
    if (*ref < 0) {
        txtReference->setText(qs(NumText(std::fabs(*ref))));
        ref = std::fabs(*ref);
    }
    // A zero reference is refused only when a file is loaded.
    if (loaded() && *ref == 0) {
        refuse("Wrong Reference Value! ");
        return;
    }
    const double reference = Val(str(txtReference->text()));
    // Values outside float range are not stored.
    if (!std::isfinite(reference) || std::fabs(reference) > 3.4e38) return;
    s.Reference = static_cast<float>(reference);
    if (s.Reference != referenceOpen_) TimeRedraw_ = true;
    s.ShowVertical = cmbShowVertical->currentText() == "Volt" ? 1 : 2;
    if (s.ShowVertical != unitOpen_) TimeRedraw_ = true;
    for (int i = 0; i < 3; ++i)
        if (timeColour(i) != timeColOpen_[i]) TimeRedraw_ = true;
    if (s.ShowGrid != gridOpen_) TimeRedraw_ = true;

    // Any division text that Val reads as 0 is refused.
    if (Val(str(txtRefTime->text())) == 0) {
        refuse("Wrong Div value!");
        return;
    }
    std::optional<double> div = StrictNumber(str(txtRefTime->text()));
    if (!div) return;
    if (*div < 0) {
        txtRefTime->setText(qs(NumText(std::fabs(*div))));
        div = std::fabs(*div);
    }
    TimeRedraw_ = true;
    // VerticalScaleOf decides which of the three ranges the new unit, division and reference set.
    // Each sets flag guards its own write.
    const std::optional<VerticalScale> v = VerticalScaleOf(s.ShowVertical, *div, c.ds.FullScale, s.Reference);
    if (!v || !std::isfinite(*div) || *div > 3.4e38) return;
    if (v->setsBits) c.ws.BitsRange = v->BitsRange;
    if (v->setsVolt) c.ws.VoltRange = v->VoltRange;
    if (v->setsVert) c.ds.VertRange = v->VertRange;
    oscopeRedraw(true);
    // The division is stored only after a scale was found.
    s.RefDel = static_cast<float>(*div);
}

void dlgSettings::timeWindowedStep() {
    auto& s = cs().st;
    // windowedApplied_ follows each apply, so a second Apply with the same choice does not
    // recompute the data again.
    if (s.TimeWindowed != windowedApplied_) {
        if (loaded()) FyllSpData();
        TimeRedraw_ = true;
        windowedApplied_ = s.TimeWindowed;
    }
    if (TimeRedraw_) oscopeRedraw(true);
}

void dlgSettings::kindStep() {
    auto& s = cs().st;
    if (s.BscanShow == kindApplied_) return;
    // An open waterfall of the old kind gives way to one of the new kind at its place and
    // size; with none open, the new kind is the one that opens next.
    waterfall::SwapWaterfall(kindApplied_);
    kindApplied_ = s.BscanShow;
    NeedReload_ = true;
}

void dlgSettings::legendStep(bool timeApplied) {
    const auto& c = cs();
    if (c.st.BscanShow == WaterfallKind::Frequency && c.ws.BscanOpen == kTrue) {
        waterfall::frmBscan* f = waterfall::freqWaterfall();
        if (!f) return;
        // The frequency waterfall is redrawn only when a reload is pending; the palette is passed
        // to it either way.
        if (NeedReload_) f->ReDrawBscan();
        waterfall::PaletteToWaterfall(f);
    } else if (c.st.BscanShow == WaterfallKind::Time && c.ws.BscanTimeOpen == kTrue) {
        // The O-scope group holds the time waterfall's vertical scale; applied once an Apply.
        if (!timeApplied) ApplyTime();
        waterfall::frmBscan_Time* t = waterfall::timeWaterfall();
        if (!t) return;
        // The time waterfall is told about the new sample count only when the length differs from
        // the opening length.
        if (c.ds.Sp_Samples != samplesOpen_) t->UpdateSamp();
        waterfall::PaletteToWaterfall(t);
    }
}

// Stores the phase grid flag and, when the phase window exists, repaints its background, grid and
// curve.
void dlgSettings::phaseStep() {
    auto& s = cs().st;
    s.F_ShowGrid = gridFlag(chFasa);
    phase::frmFasa* p = phase::phaseWindow();
    if (!p) return;
    p->picF()->setBackColor(views::rgbOfColorText(s.F_BackColor));
    p->DrawGrid();
    p->Draw_s();
}

void dlgSettings::UndoTime() {
    auto& c = cs();
    auto& s = c.st;
    TimeRedraw_ = false;
    // Restores a value and marks a redraw only when it differs from its snapshot.
    auto back = [this](auto& value, const auto& copy) {
        if (value == copy) return;
        value = copy;
        TimeRedraw_ = true;
    };
    for (int i = 0; i < 3; ++i) back(timeColour(i), timeColOpen_[i]);
    back(s.ShowGrid, gridOpen_);
    back(s.ShowVertical, unitOpen_);
    back(s.Reference, referenceOpen_);
    // A restored windowing choice needs the data recomputed before the oscilloscope redraws.
    if (s.TimeWindowed != windowedOpen_) {
        s.TimeWindowed = windowedOpen_;
        if (loaded()) FyllSpData();
        if (oscope::frmTime* t = oscope::oscopeWindow()) t->Draw();
    }
    const double d = divOpen_;
    // The vertical scale is recomputed from the opening unit, division and reference. When no
    // scale results, the ranges in force stay.
    if (const std::optional<VerticalScale> v = VerticalScaleOf(unitOpen_, d, c.ds.FullScale, referenceOpen_)) {
        s.ShowVertical = unitOpen_;
        s.RefDel = static_cast<float>(d);
        if (v->setsBits) c.ws.BitsRange = v->BitsRange;
        if (v->setsVolt) c.ws.VoltRange = v->VoltRange;
        if (v->setsVert) c.ds.VertRange = v->VertRange;
    }
    oscopeRedraw(true);
}

void dlgSettings::undoPhase() {
    auto& s = cs().st;
    for (int i = 0; i < 3; ++i) phColour(i) = phColOpen_[i];
    s.F_ShowGrid = phGridOpen_;
    if (phase::frmFasa* p = phase::phaseWindow()) {
        p->picF()->setBackColor(views::rgbOfColorText(s.F_BackColor));
        p->DrawGrid();
        p->Draw_s();
    }
}

// ---- Apply, Cancel, OK ------------------------------------------------------------------------

void dlgSettings::ApplySettings() {
    // Applies the pages in a fixed order. Each later step relies on the reload and the re-import
    // handled before it.
    auto& c = cs();
    const auto& w = c.ws;
    // The trace stepping follows a new length and a new down-sampling whether or not the
    // Spectrum window is open: the views never read traces of a length the work file is not
    // cut into.
    if (w.SpOpen || loaded()) {
        // A false return from ApplyGeneral means nothing else is applied, and applyEnded_ tells
        // Apply to skip its closing steps.
        if (!ApplyGeneral()) {
            applyEnded_ = true;
            return;
        }
    }
    if (w.SpOpen) ApplyFFT();
    // A reload starts again at trace 0.
    if (NeedReload_ && loaded()) {
        c.ct.CurTrace = 0;
        call(optionCalls().ReloadForms);
    }
    // ApplyTime runs here only when the oscilloscope is open. legendStep gets this flag so it does
    // not run ApplyTime twice.
    const bool timeApplied = w.OsOpen != 0;
    if (timeApplied) {
        ApplyTime();
        timeWindowedStep();
    }
    // kindStep may set NeedReload_, and legendStep reads that flag right after.
    kindStep();
    legendStep(timeApplied);
    if (w.PhOpen) phaseStep();
}

// Sets the status panes and window gain, prepares the peak-hold buffer for the chosen mode, runs
// ApplySettings, and then finishes with the hooks, status bar and palettes.
void dlgSettings::Apply() {
    auto& c = cs();
    applyEnded_ = false;
    // Status pane 3 shows half the length. For example, 1024 samples show "FFT Bins: 512".
    notices().StatusText(3, "FFT Bins: " + NumText(c.ds.Sp_Samples / 2.0));
    SetWindowGain();
    const QString mode = cmbViewMode->currentText();
    // Leaving peak-hold shrinks its buffer to one entry and clears the pause.
    if (mode == "Single Trace" || mode == "Stacked") {
        notices().StatusText(8, str(mode));
        c.ws.PeakHoldPaused = kFalse;
        c.sp.PeakHold.assign(1, 0.0f);
    } else if (mode == "Average") {
        notices().StatusText(8, "Average");
        // A group larger than the data set is refused.
        if (loaded() && c.st.AverVal > c.ds.NoTraces) {
            refuse("Change Averege value!");
            // Nothing is applied: a length picked meanwhile goes back too, so that the work
            // file stays cut into the traces the stepping counts.
            restoreLength();
            applyEnded_ = true;
            return;
        }
        c.ws.PeakHoldPaused = kFalse;
        c.sp.PeakHold.assign(1, 0.0f);
    } else if (mode == "Peak-hold") {
        notices().StatusText(8, "Peak-hold");
        // HoldBins + 1 entries; a negative HoldBins gives 1.
        const size_t bins = size_t(std::max(c.sp.HoldBins, 0)) + 1;
        // An empty buffer is sized and applied, and the closing hooks, status bar and palette step
        // are skipped.
        if (c.sp.PeakHold.empty()) {
            c.sp.PeakHold.assign(bins, 0.0f);
            ApplySettings();
            applyEnded_ = true;
            return;
        }
        // A large enough buffer is kept with its peaks; only a smaller one is replaced.
        if (c.sp.PeakHold.size() < bins) c.sp.PeakHold.assign(bins, 0.0f);
    }
    ApplySettings();
    // After a re-import or a refused step, nothing more runs.
    if (reImported_ || applyEnded_) return;
    // The NewValue hook runs only while AnActive is set.
    if (c.sp.AnActive == kTrue) callHook(hooks().NewValue);
    call(optionCalls().StatusBarSet);
    // The palette chosen in the collection to each open waterfall.
    palettePage_->Apply();
}

// Restores the General and Spectrum snapshots first, so the gain, stepping and reload below see
// the opening length and window.
void dlgSettings::Cancel() {
    auto& c = cs();
    UndoGeneral();
    UndoFFT();
    SetWindowGain();
    // The display mode, its averaging block and the trace stepping come back as they were.
    if (loaded()) {
        c.st.AverVal = averAtOpening_;
        // The stepping snapshot fits only the trace count and length it was taken with. Otherwise
        // BigFile runs for the restored state.
        if (c.ds.NoTraces == tracesOpen_ && c.ds.Sp_Samples == samplesOpen_) c.ct = stepOpen_;
        else BigFile();
    }
    if (loaded() && NeedReload_) {
        c.ct.CurTrace = 0;
        call(optionCalls().ReloadForms);
    }
    if (c.ws.OsOpen) {
        UndoTime();
        if (TimeRedraw_) oscopeRedraw(false);
    }
    if (c.ws.PhOpen) undoPhase();
    // A kind picked without Apply goes back while a waterfall of the kind in force is open,
    // so that this waterfall goes on following the traces and no second one opens beside it.
    const bool appliedOpen = kindApplied_ == WaterfallKind::Frequency ? c.ws.BscanOpen == kTrue
                                                                      : c.ws.BscanTimeOpen == kTrue;
    // A kind picked without Apply stays only when no waterfall of the applied kind is open.
    if (appliedOpen) c.st.BscanShow = kindApplied_;
    // The slot in use when the dialog opened; palettes loaded into slots stay.
    palettePage_->Revert();
    call(optionCalls().StatusBarSet);
    // Cancel always closes the dialog, after all the restores.
    finish();
}

void dlgSettings::OK() {
    auto& s = cs().st;
    Apply();
    // After a re-import the dialog has already been finished by ApplyGeneral. Only the settings
    // are saved again, and the startup boxes are not stored.
    if (reImported_) {
        save();
        return;
    }
    // The startup flags are stored only on OK; Apply never touches them.
    s.StSp = chStartUp[0]->isChecked() ? 1 : 0;
    s.StOs = chStartUp[1]->isChecked() ? 1 : 0;
    s.StPh = chStartUp[2]->isChecked() ? 1 : 0;
    s.StWat = chStartUp[3]->isChecked() ? 1 : 0;
    save();
    finish();
}

void dlgSettings::save() {
    const SettingsWrite w = SaveOptions();
    // After one failure message, later failed saves during this dialog stay silent.
    if (w.ok() || saveFailureShown_) return;
    saveFailureShown_ = true;
    platform::MsgBox(SettingsNotSavedText(w), kTitle, platform::MsgIcon::Critical);
}

void dlgSettings::finish() {
    // Set before done(), so that the closeEvent and reject that follow do not run Cancel again.
    closing_ = true;
    // Ends exec() with Accepted for every way out, Cancel included, so callers cannot tell Cancel
    // from OK by the result.
    done(QDialog::Accepted);
    hide();
}

void dlgSettings::closeEvent(QCloseEvent* e) {
    // The close box is Cancel: nothing stays half-applied.
    if (!closing_) {
        // The event is accepted after Cancel, so the window closes.
        Cancel();
        e->accept();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape and other rejects act as Cancel, unless the dialog is already finishing.
void dlgSettings::reject() {
    if (!closing_) Cancel();
    else QDialog::reject();
}

void ShowOptions(QWidget* main) {
    dlgSettings d(main);
    // The dialog lives on the stack, and exec blocks until finish() ends it.
    d.exec();
}

} // namespace tq::options
