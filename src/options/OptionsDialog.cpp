#include "options/OptionsDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <algorithm>

#include "core/Notices.h"
#include "core/NumText.h"
#include "core/Settings.h"
#include "core/TraceGeometry.h"
#include "engine/TraceStep.h"
#include "platform/Ui.h"
#include "views/common/OverPlot.h"
#include "views/waterfall/PalettePage.h"

namespace tq::options {

namespace {
constexpr int kTw = 15;   // twips per pixel
} // namespace

OptionCalls& optionCalls() {
    static OptionCalls calls;
    return calls;
}

// ---- Construction and load ------------------------------------------------------------------

dlgSettings::dlgSettings(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("dlgSettings");
    setWindowTitle("Options");
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(560, 470);
    state_.owner = owner;

    caption("Page", this, 8, 6, 40);
    cmbShow = pickList("cmbShow", "Page", this, 50, 6, 150);
    // The buttons before the pages: Tab goes from the page selector to them, then through the
    // pages.
    Command1 = new QPushButton("Cancel", this);
    Command2 = new QPushButton("Apply", this);
    Command3 = new QPushButton("OK", this);
    fmGen = new GeneralPage(state_, this);
    fmFFT = new SpectrumPage(state_, this);
    fmTime = new TimePage(state_, this);
    for (QFrame* f : std::initializer_list<QFrame*>{fmGen, fmFFT, fmTime}) {
        f->setGeometry(8, 32, 544, 390);
        f->hide();
    }
    for (int i = 0; i < 3; ++i) Color[i] = fmFFT->Color[i];
    for (int i = 0; i < 6; ++i) Color[3 + i] = fmTime->Color[i];

    Command1->setGeometry(8, 432, 90, 27);
    Command2->setGeometry(235, 432, 90, 27);
    Command3->setGeometry(462, 432, 90, 27);
    // Enter presses Apply, or the button that has the focus.
    Command2->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Apply(); });
    connect(Command3, &QPushButton::clicked, this, [this] { OK(); });
    connect(cmbShow, &QComboBox::activated, this, [this](int) { showPage(cmbShow->currentText()); });

    Form_Load();
}

waterfall::PalettePage* dlgSettings::palettePage() const { return fmTime->palettePage(); }
QGroupBox* dlgSettings::paletteSlot() const { return fmTime->fraPalette; }

void dlgSettings::Form_Load() {
    auto& c = cs();
    // The copy the pages edit.
    state_.draft = c.st;
    fmGen->EnableForDataSet();
    if (!loaded()) Command2->setEnabled(false);
    state_.NeedReload = false;
    stepOpen_ = c.ct;
    tracesOpen_ = c.ds.NoTraces;

    place();

    setItems(cmbShow, {"General", "Spectrum", "Waterfall", "Oscilloscope", "Phase"});
    switch (c.ws.ActiveView) {
    case View::Oscope: showPage("Oscilloscope"); break;
    case View::Spectrum: showPage("Spectrum"); break;
    case View::Phase: showPage("Phase"); break;
    case View::FreqWaterfall: showPage("Waterfall"); break;
    default: showPage("General"); break;
    }

    fmGen->FillGeneral();
    fmFFT->FillFFT();
    fmTime->FillTime();
    fmTime->fillPhaseAndKind();
    // The palette collection: no slot chosen yet, the previews, the slot in use marked.
    palettePage()->FillPalettes();
}

void dlgSettings::place() {
    QWidget* main = parentWidget();
    if (!main) return;
    const auto& c = cs();
    const int widthTw = width() * kTw;
    int leftTw = 100, topTw = c.ws.FormTopOffset + 100;
    if (const std::optional<views::PlotPlace> plot = views::plotPlaceOf(View::Spectrum)) {
        const views::TwipsPoint p = views::OverPlot(*plot, widthTw, c.ws.FormTopOffset);
        leftTw = p.left;
        // A dialog that would reach below the main window opens near its top instead.
        if (p.top + height() * kTw < main->height() * kTw) topTw = p.top;
    }
    move(main->frameGeometry().topLeft() + QPoint(leftTw / kTw, topTw / kTw));
}

void dlgSettings::showPage(const QString& item) {
    QFrame* page = nullptr;
    if (item == "General") page = fmGen;
    else if (item == "Spectrum") page = fmFFT;
    else if (item == "Oscilloscope" || item == "Phase" || item == "Waterfall") page = fmTime;
    if (!page) return;
    for (QFrame* f : std::initializer_list<QFrame*>{fmGen, fmFFT, fmTime}) f->setVisible(f == page);
    showText(cmbShow, item);
}

// ---- Apply, Cancel, OK ------------------------------------------------------------------------

void dlgSettings::commit() {
    auto& c = cs();
    const Settings before = c.st;
    c.st = state_.draft;
    fmFFT->takeStepping(before);
}

void dlgSettings::ApplySettings(bool choosePalette) {
    auto& c = cs();
    const auto& w = c.ws;
    // The trace stepping follows a new length whether or not the Spectrum window is open: the
    // views never read traces of a length the work file is not cut into.
    fmGen->ApplyGeneral();
    if (w.SpOpen) fmFFT->ApplyFFT();
    // A reload asked for by what was applied so far starts every view again in the one step
    // that ends the Apply, with the settings of the pages applied after it.
    const bool reloadToo = state_.NeedReload && loaded();
    const bool timeApplied = w.OsOpen != 0;
    if (timeApplied) {
        fmTime->ApplyTime();
        fmTime->timeWindowedStep();
    }
    fmTime->kindStep();
    fmTime->legendStep(timeApplied, c.ds.Sp_Samples != fmGen->openingLength());
    if (w.PhOpen) fmTime->phaseStep();
    // The palette chosen in the collection to each open waterfall, which takes it in the step.
    if (choosePalette) {
        if (const uint8_t waterfalls = palettePage()->Apply()) {
            state_.SettingsStep = true;
            state_.SettingsFor |= waterfalls;
        }
    }
    settingsStep(reloadToo);
    // The copy goes on from what is in force, the typed values taken among it.
    state_.draft = c.st;
}

void dlgSettings::settingsStep(bool reloadToo) {
    // One step for what the pages applied: each view named takes its settings as it follows it.
    // With a reload, that step is the reload: every open view starts again at the first
    // position, those named with their new settings, and the main window does the rest of a
    // reload when the notice tells it.
    if (reloadToo) {
        cs().ct.CurTrace = 0;
        if (Reload(0, state_.SettingsFor, state_.NewAmp, state_.RestartWaterfall)) notices().OptionsReloaded();
    } else if (state_.SettingsStep && loaded()) {
        Recompute(StepKind::Settings, state_.SettingsFor, state_.NewAmp, state_.RestartWaterfall);
    }
    state_.SettingsStep = false;
    state_.SettingsFor = 0;
    state_.NewAmp = false;
    state_.RestartWaterfall = false;
}

void dlgSettings::Apply() {
    auto& c = cs();
    applyRefused_ = false;
    const QString mode = fmFFT->cmbViewMode->currentText();
    // What cannot be taken as picked is said before anything is taken. An averaging block larger
    // than the data set (in the length picked with it) is refused.
    const int32_t traces =
        state_.length == c.ds.Sp_Samples ? c.ds.NoTraces : GeneralPage::tracesOf(state_.length);
    if (mode == "Average" && loaded() && state_.draft.AverVal > traces) {
        refuse("Change Average value!\nThe averaging block is at most the number of traces: " +
               NumText(static_cast<int64_t>(traces)) + ".");
        applyRefused_ = true;
        return;
    }
    switch (fmGen->checkGeneral()) {
    case GeneralPage::Applied::Done: break;
    case GeneralPage::Applied::Refused: applyRefused_ = true; return;
    case GeneralPage::Applied::ReImport:
        // The source read again with the copy, which comes in force with its data set; the
        // settings then in force are saved.
        reImported_ = true;
        finish();
        if (optionCalls().ChNewDS) optionCalls().ChNewDS(state_.draft, state_.dsMode);
        save();
        return;
    }

    commit();
    fmFFT->takeTyped();
    notices().TransformLengthApplied(state_.length);
    fmFFT->SetWindowGain();
    if (mode == "Single Trace" || mode == "Stacked") {
        notices().DisplayModeApplied(str(mode));
        c.ws.PeakHoldPaused = kFalse;
        c.sp.PeakHold.assign(1, 0.0f);
    } else if (mode == "Average") {
        notices().DisplayModeApplied("Average");
        c.ws.PeakHoldPaused = kFalse;
        c.sp.PeakHold.assign(1, 0.0f);
    } else if (mode == "Peak-hold") {
        notices().DisplayModeApplied("Peak-hold");
        const size_t bins = size_t(std::max(c.sp.HoldBins, 0)) + 1;
        if (c.sp.PeakHold.empty()) {
            c.sp.PeakHold.assign(bins, 0.0f);
            // The first Peak-hold ends the Apply after the pages' steps, without the palette
            // chosen in the collection, the measurement readouts and the status texts.
            ApplySettings(false);
            return;
        }
        if (c.sp.PeakHold.size() < bins) c.sp.PeakHold.assign(bins, 0.0f);
    }
    ApplySettings(true);
    notices().OptionsApplied();
    call(optionCalls().StatusBarSet);
}

void dlgSettings::Cancel() {
    auto& c = cs();
    // Every setting the dialog changed goes back to what it opened with.
    fmTime->revertKind();
    fmGen->UndoGeneral();
    fmFFT->UndoFFT();
    fmFFT->SetWindowGain();
    // The trace stepping comes back as it was, with the display mode and its averaging block.
    if (loaded()) {
        if (c.ds.NoTraces == tracesOpen_ && c.ds.Sp_Samples == fmGen->openingLength()) c.ct = stepOpen_;
        else BigFile();
    }
    const bool reloadToo = loaded() && state_.NeedReload;
    if (c.ws.OsOpen) fmTime->UndoTime();
    else fmTime->revertClosedOscope();
    fmTime->undoPhase();
    settingsStep(reloadToo);
    // The slot in use when the dialog opened; palettes loaded into slots stay.
    palettePage()->Revert();
    call(optionCalls().StatusBarSet);
    finish();
}

void dlgSettings::OK() {
    Apply();
    if (reImported_) {
        save();
        return;
    }
    // Refused whole, nothing of the copy was taken: the dialog stays, to be put right or
    // cancelled, and nothing is saved.
    if (applyRefused_) return;
    fmGen->takeStartUp(cs().st);
    fmGen->takeStartUp(state_.draft);
    save();
    finish();
}

void dlgSettings::save() {
    const SettingsWrite w = SaveOptions();
    if (w.ok() || saveFailureShown_) return;
    saveFailureShown_ = true;
    platform::MsgBox(SettingsNotSavedText(w), kOptionsTitle, platform::MsgIcon::Critical);
}

void dlgSettings::finish() {
    closing_ = true;
    done(QDialog::Accepted);
    hide();
}

void dlgSettings::closeEvent(QCloseEvent* e) {
    // The close box is Cancel: nothing stays half-applied.
    if (!closing_) {
        Cancel();
        e->accept();
        return;
    }
    QDialog::closeEvent(e);
}

void dlgSettings::reject() {
    if (!closing_) Cancel();
    else QDialog::reject();
}

void ShowOptions(QWidget* main) {
    dlgSettings d(main);
    d.exec();
}

} // namespace tq::options
