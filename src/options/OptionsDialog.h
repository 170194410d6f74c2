#pragma once
// The Options dialog: the editor of the shared settings, modal, made anew at each opening.
// A page selector shows one of three pages, each a widget of its own: General (GeneralPage),
// Spectrum (SpectrumPage) and one page with the Oscilloscope, Phase and Waterfall groups
// (TimePage), which holds the palette collection (waterfall::PalettePage).
//
// The dialog edits a copy of the settings (DialogState::draft): every pick goes into it, and
// nothing in force changes before Apply. Apply commits the copy: what it cannot take is refused
// first with nothing taken (an averaging block or FFT length larger than the data set), then the
// settings in force take the copy, the typed values are taken (a value outside what the
// program takes is refused, and the one in force stays), and the open windows follow. Cancel
// (also the close box and Escape) drops the copy and puts back what an Apply took; OK applies,
// takes the start-up choices and writes SP.ini, and stays open when its Apply was refused
// whole. A new down-sampling step or mode closes the dialog and reads the current file again
// with the copy, which comes in force with the data set read (a read that gives none leaves
// the settings and the data set on show as they were); SP.ini is written after it. A new
// waterfall kind replaces an open waterfall at Apply (the notice WaterfallKindApplied, which
// the main window answers); the palette chosen in the Waterfall group's collection goes to the
// open waterfall in Apply's settings step.
#include <QDialog>
#include <functional>
#include <string>

#include "core/CommonSettings.h"
#include "options/GeneralPage.h"
#include "options/PageControls.h"
#include "options/SpectrumPage.h"
#include "options/TimePage.h"

class QComboBox;
class QGroupBox;
class QPushButton;

namespace tq::waterfall {
class PalettePage;
}

namespace tq::options {

// What the dialog asks of the main window; the main window's Options command fills these.
// An empty one does nothing.
struct OptionCalls {
    std::function<void()> StatusBarSet;   // the status texts of the window in front
    // The current source file read again with the settings and the down-sampling method picked,
    // which come in force with the data set read.
    std::function<void(const Settings&, DownSampling)> ChNewDS;
    std::function<void(CurveStyle)> CurveChecks;   // View > Curve: "Line" and "Bar" check marks
};
OptionCalls& optionCalls();

class dlgSettings : public QDialog {
    Q_OBJECT
public:
    // Made and filled (Form_Load), placed over the Spectrum window's plot when it is open.
    explicit dlgSettings(QWidget* owner);

    // The buttons.
    void Cancel();   // Command1
    void Apply();    // Command2
    void OK();       // Command3

    // The page selector's choice ("General", "Spectrum", "Waterfall", "Oscilloscope", "Phase").
    void showPage(const QString& item);

    // The palette collection of the Waterfall group, placed in its slot: filled at the
    // opening, applied by Apply and OK, reverted by Cancel.
    waterfall::PalettePage* palettePage() const;
    QGroupBox* paletteSlot() const;

    bool needReload() const { return state_.NeedReload; }
    // The dialog's copy of the settings as the pages have edited it, and the FFT length picked.
    const Settings& edited() const { return state_.draft; }
    int32_t lengthPicked() const { return state_.length; }
    // The dialog closed itself for a re-import.
    bool closedForReImport() const { return reImported_; }

    QComboBox* cmbShow = nullptr;
    GeneralPage* fmGen = nullptr;
    SpectrumPage* fmFFT = nullptr;
    TimePage* fmTime = nullptr;
    QPushButton* Command1 = nullptr;   // Cancel
    QPushButton* Command2 = nullptr;   // Apply
    QPushButton* Command3 = nullptr;   // OK
    // The colour buttons of the pages: 0..2 Spectrum, 3..5 O-scope, 6..8 Phase (line,
    // background, grid).
    QPushButton* Color[9] = {};

protected:
    // The close box and Escape are Cancel.
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Form_Load();
    void place();
    void finish();
    // SaveOptions; a failure is said once per opening of the dialog.
    void save();
    // The settings in force take the copy.
    void commit();
    // The pages' apply steps and the settings step; `choosePalette`: with the palette chosen in
    // the collection.
    void ApplySettings(bool choosePalette);
    // The one step of what the pages applied (DialogState): the settings step, or with
    // `reloadToo` (the pages asked for a reload, NeedReload) the step of kind Reload at the
    // first position carrying the same settings, then the notice OptionsReloaded.
    void settingsStep(bool reloadToo = false);

    DialogState state_;
    bool reImported_ = false;
    bool saveFailureShown_ = false;
    bool closing_ = false;
    bool applyRefused_ = false;   // the Apply was refused whole: nothing of the copy was taken
    // The trace stepping as the dialog found it, for Cancel.
    CurrentTrace stepOpen_{};
    int32_t tracesOpen_ = 0;
};

// Tools > Options and the Options button: the dialog shown modal over `main`.
void ShowOptions(QWidget* main);

} // namespace tq::options
