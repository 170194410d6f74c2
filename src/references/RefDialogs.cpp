/*
 * Builds and drives the three reference dialogs. RefDialog lays out the shared controls from a
 * Design given in twips and routes every signal through guard_. Each subclass then runs Form_Load,
 * which reads the shared settings from cs() and the slots' working files. Set writes the current
 * data to the selected slot's working file before filling the slot. Load copies a chosen file in
 * through LoadCopy, OK turns the checked slots on and posts a ReferencesChanged step, and closing
 * runs Form_Unload once. A function-local QPointer keeps at most one dialog of each type. It
 * becomes null when the dialog deletes itself on close.
 */
#include "references/RefDialogs.h"

#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/NumText.h"
#include "core/Settings.h"
#include "engine/Engine.h"
#include "engine/SpectrumTools.h"
#include "engine/TraceStep.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"
#include "references/RefStore.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ToolDialog.h"
#include "views/common/ViewRoutines.h"

namespace tq::refs {

namespace {

constexpr int kTw = 15;   // twips per pixel


// Turns a bool into the Flag values the shared settings store.
Flag flag(bool on) { return on ? kTrue : kFalse; }

std::string filterOf(RefKind kind) {
    const std::string ext = Extension(kind);
    // Gives "description(*.ext)|*.ext|", one pattern for the file-dialog request.
    return "Tolmarquesta Files(*." + ext + ")|*." + ext + "|";
}

// The save dialog of Save: asks before overwriting, the folder must exist. Load and Save of
// one kind of reference open in the folder last used for either.
std::optional<std::string> chooseSave(RefKind kind) {
    platform::FileDialogRequest r;
    r.save = true;
    r.title = "Save Tolmarquesta Reference data files";
    r.id = std::string("reference ") + Extension(kind);
    r.filter = filterOf(kind);
    r.overwritePrompt = true;
    r.pathMustExist = true;
    const platform::FileDialogResult res = platform::ui().fileDialog(r);
    // An empty path counts as a cancel.
    if (res.cancelled || res.path.empty()) return std::nullopt;
    return res.path;
}

// The spectrum slot takes what a reference file holds.
void takeSpec(int s, const RefFile& f) {
    SpecSlot r = specSlot(s);
    r.FullScale = f.fullScale;
    r.MaxFreq = f.maxFreq;
    r.Df = f.binWidth;
    r.Bins = f.count;
    r.Data = f.data;
}

// An O-scope slot takes count as Samples and the file's oscFullScale rather than fullScale.
void takeOsc(int s, const RefFile& f) {
    OscSlot o = oscSlot(s);
    o.Samples = f.count;
    o.FullScale = f.oscFullScale;
    o.TimeSpan = f.timeSpan;
    o.Data = f.data;
}

// A phase slot keeps no full scale, only frequency, count, bin width and data.
void takePh(int s, const RefFile& f) {
    PhSlot p = phSlot(s);
    p.MaxFreq = f.maxFreq;
    p.Count = f.count;
    p.Df = f.binWidth;
    p.Data = f.data;
}

// Elements 0 .. count - 1 of a buffer and one 0 after them (0 where the buffer is short).
std::vector<float> firstValues(const std::vector<float>& v, int32_t count) {
    // With count 3 and a buffer of 2, out has 4 elements: v[0], v[1], 0, 0. A negative count gives
    // just { 0 }.
    std::vector<float> out(size_t(std::max(count, 0)) + 1, 0.0f);
    for (size_t i = 0; i + 1 < out.size() && i < v.size(); ++i) out[i] = v[i];
    return out;
}

} // namespace

std::string PickRefColor(QWidget* main) {
    platform::ColorPickRequest req;
    req.title = "Reference Color";
    req.width = 1995;
    req.height = 1080;
    req.panel = {0, 120, 1215, 855};
    const int swatches[6][5] = {{120, 240, 0, 255, 204}, {480, 240, 97, 0, 204},  {840, 240, 38, 247, 15},
                                {120, 600, 78, 79, 58},  {480, 600, 231, 25, 250}, {840, 600, 247, 47, 32}};
    // Each row's last three values go to Swatch first and its first two after them.
    for (const auto& s : swatches) req.swatches.push_back(platform::Swatch(s[2], s[3], s[4], s[0], s[1]));
    req.ok = {1320, 120, 615, 375};
    req.cancel = {1320, 600, 615, 375};
    auto& w = cs().ws;
    // Both colour settings are passed by reference, so PickSwatch reads one and leaves its choice
    // in the other.
    return views::PickSwatch(req, main, w.RefPickerColor, w.ChosenRefColor);
}

void BandFilterOffSteps() {
    // When the filter is already off, neither the engine nor the main window is told again.
    if (cs().sp.BoxFilterOn == kFalse) return;
    BandFilterOff();   // a Filter step: the open views follow it
    notices().BandFilterOff();
}

// ---- RefDialog ----------------------------------------------------------------------------

RefDialog::RefDialog(QWidget* owner, const Design& d)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      kind_(d.kind), view_(d.view) {
    setObjectName(d.objectName);
    setWindowTitle("Reference");
    // Closing deletes the dialog. That clears its QPointer in instance(), so the next Show builds
    // a new one and runs Form_Load again.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Design sizes are twips, so dlgRef's 2715 × 3810 becomes 181 × 254 pixels.
    setFixedSize(d.width / kTw, d.height / kTw);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(views::viewFont(8.25));
    const QFont arial9 = views::viewFont(9);

    Check1 = new QCheckBox("Ref. 1", this);
    Check1->setGeometry(views::twipsRect(d.check1Left, d.checkTop, 975, 255));
    Check2 = new QCheckBox("Ref. 2", this);
    Check2->setGeometry(views::twipsRect(d.check2Left, d.checkTop, 855, 255));
    Frame = new QFrame(this);
    Frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Frame->setGeometry(views::twipsRect(120, d.frameTop, 2535, d.frameHeight));
    for (int i = 0; i < 2; ++i) {
        // Both option buttons share Frame as parent, which makes them one exclusive pair. Checking
        // one unchecks the other.
        optLine[i] = new QRadioButton(i == 0 ? "Ref.1" : "Ref.2", Frame);
        optLine[i]->setGeometry(views::twipsRect(i == 0 ? 240 : 1560, 240, 855, 255));
        optLine[i]->setFont(arial9);
    }
    for (QCheckBox* b : {Check1, Check2}) b->setFont(arial9);
    // This happens before any connect, so no OptionClick runs here; each subclass calls
    // OptionClick itself in Form_Load.
    optLine[0]->setChecked(true);
    auto button = [this](const char* text, QWidget* parent, int left, int top) {
        auto* b = new QPushButton(text, parent);
        b->setGeometry(views::twipsRect(left, top, 855, 375));
        return b;
    };
    cmdSet = button("Set", Frame, 240, 600);
    cmdDelete = button("Delete", Frame, 1320, 600);
    cmdLoad = button("Load", Frame, 240, 1080);
    cmdSave = button("Save", Frame, 1320, 1080);
    cmdColor = button("Color", Frame, 240, d.colorTop);
    Label1 = new QLabel(Frame);
    Label1->setGeometry(views::twipsRect(1320, d.colorTop, 855, 375));
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setAutoFillBackground(true);
    Label1->setAccessibleName("Reference color");
    Label1->setToolTip("Reference color");
    Command1 = button("Cancel", this, 360, d.buttonsTop);
    OKButton = button("OK", this, 1440, d.buttonsTop);

    // A box or option changed by the program runs the same behaviour as a click. Every handler
    // runs through the guard: a close from inside one (a message box it shows is up) deletes
    // the dialog only after it has returned.
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { guard_.run([&] { CheckClick(1, on); }); });
    connect(Check2, &QCheckBox::toggled, this, [this](bool on) { guard_.run([&] { CheckClick(2, on); }); });
    for (int i = 0; i < 2; ++i)
        connect(optLine[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Each switch emits toggled twice, once false for the button turning off and once true
            // for the one turning on; only the true one runs OptionClick.
            if (on) guard_.run([&] { OptionClick(i + 1); });
        });
    connect(cmdSet, &QPushButton::clicked, this, guard_.handler([this] { Set(); }));
    connect(cmdLoad, &QPushButton::clicked, this, guard_.handler([this] { Load(); }));
    connect(cmdSave, &QPushButton::clicked, this, guard_.handler([this] { Save(); }));
    connect(cmdDelete, &QPushButton::clicked, this, guard_.handler([this] { Delete(); }));
    connect(cmdColor, &QPushButton::clicked, this, guard_.handler([this] { Color(); }));
    connect(OKButton, &QPushButton::clicked, this, guard_.handler([this] { OK(); }));
    connect(Command1, &QPushButton::clicked, this, guard_.handler([this] { Cancel(); }));
}

// Same id and filter as chooseSave but without the overwrite and folder checks, as an open dialog.
std::optional<std::string> RefDialog::chooseLoad() const {
    platform::FileDialogRequest r;
    r.title = "Open Tolmarquesta Reference data files";
    r.id = std::string("reference ") + Extension(kind_);
    r.filter = filterOf(kind_);
    const platform::FileDialogResult res = platform::ui().fileDialog(r);
    if (res.cancelled || res.path.empty()) return std::nullopt;
    return res.path;
}

void RefDialog::Save() {
    // If the working file cannot be written, no file dialog appears and nothing is copied.
    if (!Set()) return;
    if (const std::optional<std::string> path = chooseSave(kind_)) SaveCopy(kind_, selectedSlot(), *path);
}

void RefDialog::Color() {
    const std::string chosen = PickRefColor(parentWidget());
    if (chosen.empty()) return;
    // slotColor returns a reference into the slot, so this changes the stored colour itself.
    slotColor(selectedSlot()) = chosen;
    setSwatch(chosen);
    // The colour stays in use when it cannot be saved.
    if (const SettingsWrite w = SaveReferColors_toINI(); !w.ok())
        platform::MsgBox(SettingsNotSavedText(w), platform::kMsgTitle, platform::MsgIcon::Critical);
    colorChanged();
}

void RefDialog::hideSelected(Flag& on1, Flag& on2, Flag& display) {
    const int s = selectedSlot();
    (s == 2 ? on2 : on1) = kFalse;
    // This emits toggled when the box was checked, which runs the subclass's CheckClick(s, false).
    setChecked(s, false);
    if (!checked(1) && !checked(2)) {
        on1 = on2 = kFalse;
        display = kFalse;
    }
}

// Any state other than the second option checked counts as slot 1.
int RefDialog::selectedSlot() const { return optLine[1]->isChecked() ? 2 : 1; }

bool RefDialog::checked(int slot) const { return (slot == 2 ? Check2 : Check1)->isChecked(); }

void RefDialog::setChecked(int slot, bool on) { (slot == 2 ? Check2 : Check1)->setChecked(on); }

// Checking an option unchecks the other and runs OptionClick for the slot through its toggled
// handler.
void RefDialog::selectOption(int slot) { optLine[slot == 2 ? 1 : 0]->setChecked(true); }

void RefDialog::setSwatch(const std::string& colour) {
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(views::rgbOfColorText(colour)));
    Label1->setPalette(pal);
}

void RefDialog::placeOverPlot() {
    // The width goes back to twips, e.g. 181 × 15 = 2715. With no place found, the dialog stays
    // where it is.
    if (const std::optional<QPoint> at = views::OverPlotOnScreen(view_, width() * kTw, parentWidget())) move(*at);
}

void RefDialog::closeEvent(QCloseEvent* e) {
    // unloaded_ keeps Form_Unload to one run even when close is called twice, as OK does after
    // ApplyRef has already closed.
    guard_.run([this] {
        if (!unloaded_) {
            unloaded_ = true;
            Form_Unload();
        }
    });
    e->accept();
    guard_.closing();
}

// ---- dlgRef: spectrum references -----------------------------------------------------------

dlgRef::dlgRef(QWidget* owner)
    : RefDialog(owner, {"dlgRef", RefKind::Spectrum, View::Spectrum, 2715, 3810, 240, 1680, 120, 480, 2535, 2040,
                        3120}) {
    // The Info buttons belong to the dialog but lie over the frame, which spans 480 to 3015 twips
    // down, so raise() keeps them above it.
    for (int i = 0; i < 2; ++i) {
        cmdInfo[i] = new QPushButton(i == 0 ? "Ref1 info" : "Ref2 info", this);
        cmdInfo[i]->setGeometry(views::twipsRect(i == 0 ? 360 : 1440, 2040, 855, 375));
        cmdInfo[i]->raise();
        connect(cmdInfo[i], &QPushButton::clicked, this, guard_.handler([this, i] { Info(i + 1); }));
    }
    // This is called from the derived constructor, after the base wired the signals, so the
    // setChecked calls inside it run dlgRef's CheckClick.
    Form_Load();
}

void dlgRef::Form_Load() {
    auto& sp = cs().sp;
    BandFilterOffSteps();
    sp.Ref1Loaded = sp.Ref2Loaded = kFalse;
    placeOverPlot();
    // The first option was selected before the connects, so its swatch and RefNo are set here by
    // hand.
    OptionClick(selectedSlot());
    if (sp.Ref1On != kFalse) setChecked(1, true);
    if (sp.Ref2On != kFalse) setChecked(2, true);
}

void dlgRef::Form_Unload() {
    // Every slot left off when the dialog closes gets NewLevel set; OK does the same.
    for (int s = 1; s <= 2; ++s)
        if (specSlot(s).On == kFalse) specSlot(s).NewLevel = kTrue;
}

void dlgRef::CheckClick(int slot, bool on) {
    SpecSlot r = specSlot(slot);
    if (!on) {
        r.On = kFalse;
        return;
    }
    // A slot with no bins leaves its box checked but is not turned on or selected.
    if (r.Bins == 0) return;
    r.Loaded = kTrue;
    // Checking a filled slot makes it the current reference and selects its option button.
    cs().sp.RefNo = int16_t(slot);
    r.On = kTrue;
    selectOption(slot);
    cs().sp.RefOn = kTrue;
}

void dlgRef::OptionClick(int slot) {
    cs().sp.RefNo = int16_t(slot);
    setSwatch(specSlot(slot).LineColor);
}

void dlgRef::RefFromChecks() {
    auto& sp = cs().sp;
    sp.Ref1On = flag(checked(1));
    sp.Ref2On = flag(checked(2));
    ReferenseAktivate();
}

bool dlgRef::ReadRef(int slot) {
    auto& c = cs();
    setChecked(slot, true);
    RefFile f;
    // ReadRef sorts failures in order: a missing file unchecks the box; a bad header shows the
    // wrong-format message; any other damage unchecks it as corrupted.
    const FileCheck k = ReadRefFile(RefKind::Spectrum, WorkingFile(RefKind::Spectrum, slot), f);
    if (k == FileCheck::Missing) {
        Message(kMsgInvalid, false);
        setChecked(slot, false);
        return false;
    }
    if (!f.magicOk) {
        Message(kMsgWrongFormat, true);
        return false;
    }
    if (k != FileCheck::Ok) {
        Message(kMsgCorrupted, true);
        setChecked(slot, false);
        return false;
    }
    // The window function is taken from the file even when the range check below then refuses it.
    c.st.FFT_Window = static_cast<WindowFunction>(f.window);
    SpecSlot r = specSlot(slot);
    if (!InRange(f.maxFreq, f.binWidth)) {
        Message(kMsgOutOfRange, true);
        setChecked(slot, false);
        r.On = kFalse;
        return false;
    }
    takeSpec(slot, f);
    setChecked(slot, true);
    c.sp.RefOn = kTrue;
    r.Valid = kTrue;
    RefFromChecks();
    return true;
}

bool dlgRef::Set() {
    auto& c = cs();
    c.ws.MarkersFixed = kTrue;
    const int s = selectedSlot();
    c.sp.RefNo = int16_t(s);
    // The working file first: a write that fails leaves the slot as it was.
    if (!WriteSpecRef(s)) return false;
    SpecSlot r = specSlot(s);
    r.Loaded = kTrue;
    r.Valid = kTrue;
    // The slot first takes the live magnitude SpMag, then ReadRef rereads the file just written
    // into it. ReadRef's result is not checked, so Set returns true once the write has succeeded.
    r.Data = c.sp.SpMag;
    setChecked(s, true);
    ReadRef(s);
    RefFromChecks();
    ReferencesChanged(View::Spectrum, RefBuilt);
    notices().ReferencesShown(View::Spectrum, c.sp.Ref1On != kFalse || c.sp.Ref2On != kFalse);
    return true;
}

void dlgRef::Load() {
    auto& c = cs();
    // When the file dialog is cancelled, ApplyRef and the notice below still run.
    if (const std::optional<std::string> path = chooseLoad()) {
        const int s = selectedSlot();
        RefFile f;
        // A damaged file (or a failed copy) is refused before anything changes.
        if (!LoadCopy(RefKind::Spectrum, s, *path, f)) return;
        c.st.FFT_Window = static_cast<WindowFunction>(f.window);
        SpecSlot r = specSlot(s);
        r.Loaded = kTrue;
        if (!InRange(f.maxFreq, f.binWidth)) {
            Message(kMsgOutOfRange, true);
            setChecked(s, false);
            r.On = kFalse;
            return;
        }
        takeSpec(s, f);
        setChecked(s, true);
        c.sp.RefOn = kTrue;
        r.Valid = kTrue;
        RefFromChecks();
    }
    // ApplyRef closes the dialog when neither box is checked.
    ApplyRef();
    notices().ReferencesShown(View::Spectrum, c.sp.Ref1On != kFalse || c.sp.Ref2On != kFalse);
}

void dlgRef::Delete() {
    const int s = selectedSlot();
    specSlot(s).On = kFalse;
    setChecked(s, false);
    ReferencesChanged(View::Spectrum, RefShown);
    // The slot's working file is removed after the redraw step. A later ReadRef of the slot then
    // finds it missing.
    KillFile(WorkingFile(RefKind::Spectrum, s));
}

std::string& dlgRef::slotColor(int slot) { return specSlot(slot).LineColor; }

void dlgRef::colorChanged() { ReferencesChanged(View::Spectrum, RefColour); }

void dlgRef::Info(int slot) {
    const SpecSlot r = specSlot(slot);
    platform::MsgBox("Bins: " + NumText(r.Bins) + " MaxFreq.: " + NumText(r.MaxFreq), platform::kMsgTitle,
                     platform::MsgIcon::Information);
}

void dlgRef::ApplyRef() {
    auto& sp = cs().sp;
    // With no box checked, references switch off, the Spectrum window recomputes from its
    // settings, and the dialog closes.
    if (!checked(1) && !checked(2)) {
        sp.Ref1On = sp.Ref2On = kFalse;
        sp.RefOn = kFalse;
        // The Spectrum window takes its settings again.
        Recompute(StepKind::Settings, ViewBit(View::Spectrum));
        close();
        return;
    }
    // The change bits build up into one step. For example, slot 2 unchecked with SpanMode off and
    // RefOn on gives RefShown | RefBuilt.
    uint8_t change = 0;
    for (int s = 1; s <= 2; ++s) {
        SpecSlot r = specSlot(s);
        // Each checked slot that is not valid shows a message, but the rest still runs.
        if (checked(s) && r.Valid == kFalse) Message(kMsgInvalid, false);
        if (!checked(s)) {
            r.On = kFalse;
            if (sp.SpanMode == kFalse) change |= RefShown;
            if (sp.RefOn != kFalse && sp.SpanMode != kFalse) change |= RefSpanLists;
        }
    }
    if (sp.RefOn != kFalse) {
        RefFromChecks();
        change |= RefBuilt;
    }
    if (change != 0) ReferencesChanged(View::Spectrum, change);
}

void dlgRef::OK() {
    // ApplyRef may already have closed the dialog; the second close still runs Form_Unload only
    // once.
    ApplyRef();
    for (int s = 1; s <= 2; ++s)
        if (specSlot(s).On == kFalse) specSlot(s).NewLevel = kTrue;
    notices().ReferencesShown(View::Spectrum, cs().sp.Ref1On != kFalse || cs().sp.Ref2On != kFalse);
    close();
}

// ---- TimeRef: O-scope references -----------------------------------------------------------

TimeRef::TimeRef(QWidget* owner)
    : RefDialog(owner, {"TimeRef", RefKind::Oscope, View::Oscope, 2760, 3300, 120, 1560, 0, 360, 2295, 1560, 2760}) {
    Form_Load();
}

void TimeRef::Form_Load() {
    const auto& w = cs().ws;
    placeOverPlot();
    // The boxes are checked before OptionClick, so checking a box selects its slot's option
    // through CheckClick first.
    if (w.Osc1On != kFalse) setChecked(1, true);
    if (w.Osc2On != kFalse) setChecked(2, true);
    OptionClick(selectedSlot());
    // The slots are read from their working files only after the boxes are set.
    LoadOscRefs();
}

void TimeRef::Form_Unload() {
    const auto& w = cs().ws;
    notices().ReferencesShown(View::Oscope, w.Osc1On != kFalse || w.Osc2On != kFalse);
}

void TimeRef::CheckClick(int slot, bool on) {
    // Unlike the Spectrum dialog, checking a box here turns the slot on even if it holds no
    // samples.
    OscSlot o = oscSlot(slot);
    if (!on) {
        o.On = kFalse;
        return;
    }
    cs().ws.OscRefNo = int16_t(slot);
    o.On = kTrue;
    selectOption(slot);
    cs().ws.OscRefOn = kTrue;
}

void TimeRef::OptionClick(int slot) {
    cs().ws.OscRefNo = int16_t(slot);
    setSwatch(oscSlot(slot).Color);
}

void TimeRef::LoadOscRefs() {
    for (int s = 1; s <= 2; ++s) {
        OscSlot o = oscSlot(s);
        o.Valid = kFalse;
        RefFile f;
        // A missing or damaged working file leaves the slot as it was, not valid.
        if (ReadRefFile(RefKind::Oscope, WorkingFile(RefKind::Oscope, s), f) != FileCheck::Ok) continue;
        takeOsc(s, f);
        o.Valid = kTrue;
    }
}

void TimeRef::redraw() { ReferencesChanged(View::Oscope, RefShown); }

bool TimeRef::Set() {
    const auto& c = cs();
    const int s = selectedSlot();
    if (!WriteOscRef(s)) return false;
    OscSlot o = oscSlot(s);
    o.Samples = c.ds.Sp_Samples;
    o.FullScale = c.ds.FullScale;
    o.TimeSpan = c.ws.TimeSpan;
    // Data holds Samples values and a trailing 0. For example, 1024 samples give 1025 elements.
    o.Data = firstValues(c.sp.TimeData, o.Samples);
    o.On = kTrue;
    o.Valid = kTrue;
    setChecked(s, true);
    ReferencesChanged(View::Oscope, RefBuilt);
    return true;
}

void TimeRef::Load() {
    const std::optional<std::string> path = chooseLoad();
    if (!path) return;
    const int s = selectedSlot();
    RefFile f;
    if (!LoadCopy(RefKind::Oscope, s, *path, f)) return;
    // Shown once its box is checked and OK pressed.
    takeOsc(s, f);
    oscSlot(s).Valid = kTrue;
}

void TimeRef::Delete() {
    auto& w = cs().ws;
    hideSelected(w.Osc1On, w.Osc2On, w.OscRefOn);
    redraw();
}

std::string& TimeRef::slotColor(int slot) { return oscSlot(slot).Color; }

void TimeRef::colorChanged() {
    // A new colour redraws only while O-scope references are shown.
    if (cs().ws.OscRefOn != kFalse) redraw();
}

void TimeRef::OK() {
    auto& w = cs().ws;
    if (!checked(1) && !checked(2)) {
        w.Osc1On = w.Osc2On = kFalse;
        w.OscRefOn = kFalse;
    }
    for (int s = 1; s <= 2; ++s)
        if (!checked(s)) oscSlot(s).On = kFalse;
    // The first checked slot that is not valid stops OK: a message shows and the dialog stays
    // open. An earlier valid slot may already have been turned on, but no step is posted.
    for (int s = 1; s <= 2; ++s) {
        if (!checked(s)) continue;
        OscSlot o = oscSlot(s);
        if (o.Valid == kFalse) {
            Message(kMsgInvalid, false);
            return;
        }
        o.On = kTrue;
    }
    ReferencesChanged(View::Oscope, RefBuilt);
    close();
}

void TimeRef::Cancel() {
    // The O-scope references are redrawn from the current slots before the dialog closes.
    redraw();
    close();
}

// ---- PhasaRef: phase references ------------------------------------------------------------

PhasaRef::PhasaRef(QWidget* owner)
    : RefDialog(owner, {"PhasaRef", RefKind::Phase, View::Phase, 2745, 3240, 240, 1680, 120, 480, 2175, 1560, 2760}) {
    Form_Load();
}

void PhasaRef::Form_Load() {
    const auto& w = cs().ws;
    placeOverPlot();
    // Each box is set to match its flag. Setting an unchecked box to false emits nothing.
    setChecked(1, w.Ph1On != kFalse);
    setChecked(2, w.Ph2On != kFalse);
    OptionClick(selectedSlot());
    LoadPhRefs();
}

void PhasaRef::Form_Unload() {
    const auto& w = cs().ws;
    notices().ReferencesShown(View::Phase, w.Ph1On != kFalse || w.Ph2On != kFalse);
}

// The boxes only record which slots OK and Delete are to show.
void PhasaRef::CheckClick(int, bool) {}

void PhasaRef::OptionClick(int slot) {
    cs().ws.PhRefNo = int16_t(slot);
    setSwatch(phSlot(slot).Color);
}

void PhasaRef::LoadPhRefs() {
    auto& w = cs().ws;
    // Validity and the display flag start off and are set again only by slots that read back.
    w.Ph1Valid = w.Ph2Valid = kFalse;
    w.PhRefOn = kFalse;
    for (int s = 1; s <= 2; ++s) {
        PhSlot p = phSlot(s);
        // Slots that are off are skipped, so their working files are not read.
        if (p.On == kFalse) continue;
        RefFile f;
        // A missing or damaged working file: the slot is hidden and nothing is read.
        if (ReadRefFile(RefKind::Phase, WorkingFile(RefKind::Phase, s), f) != FileCheck::Ok) {
            p.On = kFalse;
            continue;
        }
        w.PhRefOn = kTrue;
        takePh(s, f);
        // The range is checked on the values just taken. A slot out of range is turned off and its
        // data cut to a single 0.
        if (InRange(p.MaxFreq, p.Df)) {
            p.Valid = kTrue;
        } else {
            p.On = kFalse;
            p.Data.assign(1, 0.0f);
        }
    }
}

bool PhasaRef::Set() {
    auto& c = cs();
    const int s = selectedSlot();
    if (!WritePhRef(s)) return false;
    PhSlot p = phSlot(s);
    p.MaxFreq = c.sp.MaxFreq;
    p.Count = c.sp.PhaseCount;
    // The slot holds PhaseCount values of SpPhase and a trailing 0.
    p.Data = firstValues(c.sp.SpPhase, p.Count);
    p.On = kTrue;
    p.Valid = kTrue;
    c.ws.PhRefOn = kTrue;
    setChecked(s, true);
    ReferencesChanged(View::Phase, RefBuilt);
    return true;
}

void PhasaRef::Load() {
    const std::optional<std::string> path = chooseLoad();
    if (!path) return;
    const int s = selectedSlot();
    RefFile f;
    if (!LoadCopy(RefKind::Phase, s, *path, f)) return;
    // The file's values go into the slot before the range check, so a refused file still replaces
    // them.
    takePh(s, f);
    PhSlot p = phSlot(s);
    if (!InRange(p.MaxFreq, p.Df)) {
        Message(kMsgOutOfRange, true);
        setChecked(s, false);
        p.On = kFalse;
        p.Valid = kFalse;
        return;
    }
    setChecked(s, true);
    p.On = kTrue;
    p.Valid = kTrue;
    cs().ws.PhRefOn = kTrue;
    ReferencesChanged(View::Phase, RefBuilt);
}

void PhasaRef::Delete() {
    auto& w = cs().ws;
    // The phase flags are cleared as described for hideSelected, and then the Phase view redraws.
    hideSelected(w.Ph1On, w.Ph2On, w.PhRefOn);
    ReferencesChanged(View::Phase, RefShown);
}

std::string& PhasaRef::slotColor(int slot) { return phSlot(slot).Color; }

void PhasaRef::colorChanged() {
    if (cs().ws.PhRefOn != kFalse) ReferencesChanged(View::Phase, RefColour);
}

void PhasaRef::OK() {
    auto& w = cs().ws;
    if (!checked(1) && !checked(2)) {
        w.Ph1On = w.Ph2On = kFalse;
        w.PhRefOn = kFalse;
    }
    for (int s = 1; s <= 2; ++s)
        if (!checked(s)) phSlot(s).On = kFalse;
    for (int s = 1; s <= 2; ++s) {
        if (!checked(s)) continue;
        PhSlot p = phSlot(s);
        if (p.Valid == kFalse) {
            // Slot 2's refusal comes in a plain box under the program's own title.
            if (s == 1) Message(kMsgInvalid, false);
            else platform::MsgBox(kMsgInvalid, "Tolmarquesta", platform::MsgIcon::None);
            return;
        }
        p.On = kTrue;
    }
    ReferencesChanged(View::Phase, RefBuilt);
    close();
}

// ---- the one dialog of each kind -----------------------------------------------------------

namespace {

template <class D>
QPointer<D>& instance() {
    // There is one static pointer per dialog type. QPointer becomes null when the dialog is
    // deleted.
    static QPointer<D> d;
    return d;
}

template <class D>
D* showDialog(QWidget* owner) {
    QPointer<D>& d = instance<D>();
    // A dialog is built and shown only when none is open. An open one is just raised and activated
    // each time.
    if (!d) {
        d = new D(owner);
        d->show();
    }
    d->raise();
    d->activateWindow();
    return d.data();
}

} // namespace

// These return null while the dialog of that kind is closed.
dlgRef* refSpectrumDialog() { return instance<dlgRef>().data(); }
TimeRef* refOscopeDialog() { return instance<TimeRef>().data(); }
PhasaRef* refPhaseDialog() { return instance<PhasaRef>().data(); }

dlgRef* ShowRefSpectrum(QWidget* owner) { return showDialog<dlgRef>(owner); }
TimeRef* ShowRefOscope(QWidget* owner) { return showDialog<TimeRef>(owner); }
PhasaRef* ShowRefPhase(QWidget* owner) { return showDialog<PhasaRef>(owner); }

} // namespace tq::refs
