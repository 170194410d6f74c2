#pragma once
// The General page of the Options dialog (the frame fmGen): the default file type, the FFT
// length and its bins, the padding rule, the down-sampling mode and step, the three frequency
// labels and the start-up windows.
//
// A pick is written into the dialog's copy of the settings (DialogState) at once, and the
// labels show what the picked length and step give; nothing in force changes before Apply. Apply
// first asks for what it cannot take as picked (a new down-sampling, which the re-import reads
// with; a length the work file does not hold, refused), then cuts the work file into a new
// length and shows the channel picked. The page keeps the copy of the settings in force it was
// filled with, which Cancel puts back after an Apply; the start-up boxes are read by OK alone.
#include <QFrame>

#include "core/CommonSettings.h"
#include "options/PageControls.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace tq::options {

// The settings of the General page that Cancel puts back.
struct GeneralCopy {
    int32_t Sp_Samples = 0;   // the FFT length (FFTSize follows it)
    int16_t Padding_Int = 0;
    int16_t NewDS = 1;
    DownSampling DS_Mode{};
    FileKind Fil{};           // the default file type
    int16_t WavChannel = 1;   // the channel of a stereo WAVE data set shown
    int32_t chosenLength = 0; // the length chosen for the reads to come (the settings' Sp_Samples)
    static GeneralCopy Now();
};

class GeneralPage : public QFrame {
    Q_OBJECT
public:
    GeneralPage(DialogState& state, QWidget* parent);

    // What the dialog's load enables and disables by the data set loaded: the padding rule
    // only without one, the down-sampling lists for the kinds the re-import down-samples, the
    // labels only with one.
    void EnableForDataSet();
    // Fills the page from the settings and takes the copy.
    void FillGeneral();

    // What the page's picks ask of Apply before anything is taken.
    enum class Applied {
        Done,       // the copy is taken (ApplyGeneral) and the rest of the Apply goes on
        Refused,    // a length the work file cannot hold: refused, the length in force shown again
        ReImport,   // a new down-sampling: the dialog closes and the source is read again with the copy
    };
    Applied checkGeneral();
    // The page's part of Apply, once the settings in force took the copy: a new length cuts the
    // work file anew, the padding rule and (without a data set) the down-sampling method follow,
    // the channel picked is shown.
    void ApplyGeneral();
    // The page's part of Cancel: what an Apply took goes back.
    void UndoGeneral();
    // The FFT length the page was filled with.
    int32_t openingLength() const { return opening_.Sp_Samples; }
    // The whole traces of a length that the work file holds.
    static int32_t tracesOf(int32_t length);
    // OK: StSp, StOs, StPh and StWat from the start-up boxes.
    void takeStartUp(Settings& s) const;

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

private:
    void cmbFFT_Click();
    void cmbBins_Click();
    void cmbPadding_Click();
    void cmbDS_Mode_Click();
    void cmbDS_Step_Click();
    // The work file of the channel picked read from now on, when it is not the one read now:
    // the open views are reloaded (NeedReload) and the status bar names the channel.
    void showPickedChannel();
    // A length picked: the copy's, and the resolution it gives.
    void pickLength(int32_t n);
    // The length in force: the work file cut anew into it (with a data set).
    void takeLength(int32_t n);
    // The length lists show n.
    void showLength(int32_t n);
    void ShowFFT_Res();
    void ShowMaxFr();
    void ShowSamplRate();

    DialogState& state_;
    GeneralCopy opening_;
};

} // namespace tq::options
