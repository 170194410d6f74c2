#pragma once
// The General page of the Options dialog (the frame fmGen): the default file type, the FFT
// length and its bins, the padding rule, the down-sampling mode and step, the three frequency
// labels and the start-up windows.
//
// A pick is written into its setting at once; a new length or step also redoes the FFT
// set-up, so that the labels show what it gives. The page keeps the copy of its settings it
// was filled with: Apply compares with it (a new length cuts the work file into traces anew, a
// new down-sampling asks for a re-import) and Cancel puts it back, the default file type too;
// the start-up boxes are read by OK alone.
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

    // The page's part of Apply.
    enum class Applied {
        Done,       // the rest of the Apply goes on
        Refused,    // a length the work file cannot hold: refused, the opening one back
        ReImport,   // a new down-sampling: the dialog closes, saves and imports again
    };
    Applied ApplyGeneral();
    // The page's part of Cancel.
    void UndoGeneral();
    // The FFT length of the opening back, with the arrays, the frequency grid and the traces.
    void restoreLength();
    // The FFT length the page was filled with.
    int32_t openingLength() const { return opening_.Sp_Samples; }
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
    void newLength(int32_t n);
    void ShowFFT_Res();
    void ShowMaxFr();
    void ShowSamplRate();

    DialogState& state_;
    GeneralCopy opening_;
};

} // namespace tq::options
