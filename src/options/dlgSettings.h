#pragma once
// The Options dialog: the editor of the shared settings, modal, made anew at each opening.
// A page selector shows one of three pages: General (file type, FFT length, padding,
// down-sampling, start-up windows), Spectrum (window function, display mode, axes, curve,
// colours, THD unit) and one page with the Oscilloscope, Phase and Waterfall groups.
//
// Every pick is written into its setting at once; the dialog keeps what it found at its
// opening. Apply makes the open windows follow the settings; Cancel (also the close box) puts
// back what the pages keep copies of; OK applies, takes the start-up choices and writes
// SP.ini. A new down-sampling step or mode closes the dialog, writes SP.ini and imports the
// current file again. A new waterfall kind replaces an open waterfall at Apply; the palette
// chosen in the Waterfall group's collection goes to the open waterfall at Apply.
#include <QDialog>
#include <functional>
#include <string>

#include "core/CommonSettings.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tq::waterfall {
class PalettePage;
}

namespace tq::options {

// What the dialog asks of the main window; the main window's Options command fills these.
// An empty one does nothing.
struct OptionCalls {
    std::function<void()> ReloadForms;    // every open view recomputed and redrawn
    std::function<void()> StatusBarSet;   // the status texts of the window in front
    std::function<void()> ChNewDS;        // the current source file imported again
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

    // The palette collection of the Waterfall group, placed in its slot and owned by the
    // dialog: filled at the opening, applied by Apply and OK, reverted by Cancel.
    waterfall::PalettePage* palettePage() const { return palettePage_; }
    QGroupBox* paletteSlot() const { return fraPalette; }

    bool needReload() const { return NeedReload_; }
    // The dialog closed itself for a re-import.
    bool closedForReImport() const { return reImported_; }

    // ---- Controls (tests and the palette collection reach them) ------------------------
    QComboBox* cmbShow = nullptr;
    QFrame* fmGen = nullptr;
    QFrame* fmFFT = nullptr;
    QFrame* fmTime = nullptr;
    QPushButton* Command1 = nullptr;   // Cancel
    QPushButton* Command2 = nullptr;   // Apply
    QPushButton* Command3 = nullptr;   // OK

    // General page.
    QComboBox* cmbFile = nullptr;
    QComboBox* cmbFFT = nullptr;
    QComboBox* cmbBins = nullptr;
    QComboBox* cmbCh = nullptr;
    QComboBox* cmbPadding = nullptr;
    QComboBox* cmbDS_Mode = nullptr;
    QComboBox* cmbDS_Step = nullptr;
    QLabel* lblFFT_Res = nullptr;
    QLabel* lblMaxFr = nullptr;
    QLabel* lblSamplRate = nullptr;
    QCheckBox* chStartUp[4] = {};

    // Spectrum page.
    QComboBox* cmbWindow = nullptr;
    QComboBox* cmbViewMode = nullptr;
    QComboBox* cmbOffset_Log = nullptr;
    QComboBox* cmbPlotRange = nullptr;
    QComboBox* cmbAvBlock = nullptr;
    QComboBox* cmbTHD = nullptr;
    QComboBox* cmbBred = nullptr;
    QRadioButton* optdBFS = nullptr;
    QRadioButton* optdBc = nullptr;
    QRadioButton* opLG = nullptr;
    QRadioButton* Option2 = nullptr;
    QCheckBox* CH = nullptr;
    QComboBox* XSc = nullptr;
    QComboBox* YSc = nullptr;

    // Colour buttons: 0..2 Spectrum, 3..5 O-scope, 6..8 Phase (line, background, grid).
    QPushButton* Color[9] = {};

    // Oscilloscope, Phase and Waterfall page.
    QCheckBox* CH_t = nullptr;
    QComboBox* cmbShowVertical = nullptr;
    QLineEdit* txtReference = nullptr;
    QLineEdit* txtRefTime = nullptr;
    QComboBox* Combo1 = nullptr;
    QCheckBox* chFasa = nullptr;
    QRadioButton* optSpectr = nullptr;
    QRadioButton* optTime = nullptr;
    QGroupBox* fraPalette = nullptr;

protected:
    // The close box and Escape are Cancel.
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void buildGeneral();
    void buildSpectrum();
    void buildTime();
    void Form_Load();
    void place();
    void finish();
    // SaveOptions; a failure is said once per opening of the dialog.
    void save();

    // General page.
    void FillGeneral();
    void cmbFFT_Click();
    void cmbBins_Click();
    void cmbPadding_Click();
    void cmbDS_Mode_Click();
    void cmbDS_Step_Click();
    void newLength(int32_t n);
    void ShowFFT_Res();
    void ShowMaxFr();
    void ShowSamplRate();
    void countTraces();
    void spanBins();
    // False when the Apply ends here (a re-import, or a length the work file cannot hold).
    bool ApplyGeneral();
    void UndoGeneral();
    // The FFT length of the opening back, with the arrays, the frequency grid and the traces.
    void restoreLength();

    // Spectrum page.
    void FillFFT();
    void ShowWindowName();
    void SetYScaleOptions();
    void SetWindowGain();
    void cmbViewMode_Click();
    void YSc_Click();
    void optdB_Click(bool dBFS);
    void waterfallTest();
    void RedrawFFT();
    void ApplyFFT();
    void UndoFFT();
    void curveChecks();
    void offsetList(bool linear);

    // Oscilloscope, Phase and Waterfall page.
    void FillTime();
    void fillPhaseAndKind();
    void cmbShowVertical_Click();
    void txtReference_Change();
    void ApplyTime();
    void timeWindowedStep();
    void kindStep();
    // The legend of the open waterfall of the kind in force; `timeApplied`: the O-scope group
    // was applied by this Apply already.
    void legendStep(bool timeApplied);
    void addPalettePage(QWidget* page);
    void phaseStep();
    void UndoTime();
    void undoPhase();
    void oscopeRedraw(bool newAmp);

    void ApplySettings();
    void Color_Click(int index);
    void paintButton(int index, const std::string& colour);

    // Dialog state.
    bool NeedReload_ = false;
    bool TimeRedraw_ = false;
    bool reImported_ = false;
    bool saveFailureShown_ = false;
    bool closing_ = false;
    bool applyEnded_ = false;   // the Apply ended early (re-import, refusal)

    // Opening copies.
    WindowFunction winOpen_{};
    int32_t samplesOpen_ = 0;
    int16_t paddingOpen_ = 0;
    int16_t newDSOpen_ = 1;
    DownSampling dsModeOpen_{};
    CurrentTrace stepOpen_{};
    int32_t tracesOpen_ = 0;
    int16_t averOpen_ = 0;       // moved on by Apply
    int16_t averAtOpening_ = 0;  // put back by Cancel
    FftMode modeOpen_{};
    FreqAxis drSetOpen_{};
    int32_t rangeOpen_ = 0, offsetLogOpen_ = 0, offsetLinOpen_ = 0;
    std::string fftColOpen_[3];
    int16_t fftGridOpen_ = 0;
    CurveStyle barOpen_{};
    int yAxisApplied_ = 0, yAxisChosen_ = 0;   // 1 linear, 2 logarithmic
    int dBOpen_ = 0, dBChosen_ = 0;            // 1 dBFS, 0 dBc
    std::string timeColOpen_[3];
    int16_t gridOpen_ = 0, unitOpen_ = 0;
    float referenceOpen_ = 0;
    double divOpen_ = 0;
    int16_t windowedOpen_ = 0, windowedApplied_ = 0;
    std::string phColOpen_[3];
    int16_t phGridOpen_ = 0;
    WaterfallKind kindApplied_{};
    waterfall::PalettePage* palettePage_ = nullptr;
};

// Tools > Options and the Options button: the dialog shown modal over `main`.
void ShowOptions(QWidget* main);

} // namespace tq::options
