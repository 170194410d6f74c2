#pragma once
// The Spectrum page of the Options dialog (the frame fmFFT): the window function, the display
// mode and its averaging block, the amplitude axis (linear or dB, range, offset, dBFS or dBc),
// the frequency axis, line or bar curve, grid and colours, the THD unit and the bandwidth
// level.
//
// Every control but the typed Range and Offset writes its setting into the dialog's copy at
// once; Apply takes the typed values (takeTyped) once the settings in force took the copy. The
// page keeps the copy of the settings in force it was filled with: Apply (ApplyFFT) compares
// with it and reloads or redraws the views for what differs, Cancel (UndoFFT) puts all of it
// back after Applies. Apply keeps the averaging block applied and the amplitude axis drawn, for
// the next Apply.
#include <QFrame>
#include <string>

#include "core/CommonSettings.h"
#include "core/SettingsLimits.h"
#include "options/PageControls.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace tq::options {

// The message for a Range that is no number of dB the plot takes.
extern const char* const kRangeRefused;
// The messages for an Offset that is no top the amplitude axis takes: in dB (the dBFS scale)
// from -kLogOffsetMax to kLogOffsetMax, in percent of full scale (the linear scale) from
// kLinOffsetMin to kLinOffsetMax (core/SettingsKeys.h; a stored value outside them is read as
// its default at start).
extern const char* const kLogOffsetRefused;
extern const char* const kLinOffsetRefused;
// What Average mode keeps and what it cancels: the tooltip of its item and of the block size.
extern const char* const kAverageTip;

// The settings of the Spectrum page as it was filled.
struct SpectrumCopy {
    WindowFunction FFT_Window{};
    FftMode ModeFFT{};
    int16_t AverVal = 0;
    FreqAxis DrSet{};
    int32_t PlotRange = 0;
    int32_t Offset_Log = 0;
    float Offset_Lin = 0;
    std::string colours[3];   // FFT_LineColor, FFT_BackColor, FFT_GridColor
    int16_t FFT_ShowGrid = 0;
    CurveStyle AS_Bar{};
    int dB = 0;               // 1 dBFS, 0 dBc
    Flag ShowdBFS = 0;
    Flag YLinear = 0;
    int16_t THDdB = 0;
    int16_t Bred = 0;
    static SpectrumCopy Now();
};

class SpectrumPage : public QFrame {
    Q_OBJECT
public:
    SpectrumPage(DialogState& state, QWidget* parent);

    // Fills the page from the settings and takes the copy.
    void FillFFT();
    // The window's name into status panel 7 and its coherent gain (WinGain).
    void SetWindowGain();
    // Once the settings in force took the copy, on every Apply: the trace stepping of a new
    // display mode or averaging block (`before`: the settings in force before), and the
    // typed Range and Offset (a value the plot cannot take is refused).
    void takeStepping(const Settings& before);
    void takeTyped();
    // The page's part of Apply: run while the Spectrum window is open.
    void ApplyFFT();
    // The page's part of Cancel. With a data set loaded the averaging block of the opening
    // comes back too.
    void UndoFFT();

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
    QPushButton* Color[3] = {};   // line, background, grid

private:
    void ShowWindowName();
    void SetYScaleOptions(const Settings& s);
    void cmbViewMode_Click();
    void YSc_Click();
    void optdB_Click(bool dBFS);
    // The views follow a change of axis, range or offset: a reload while a waterfall of the
    // kind in force is open (its rows are made anew), else a redraw.
    void waterfallTest();
    void RedrawFFT();
    void curveChecks();
    void offsetList(bool linear, const Settings& s);

    DialogState& state_;
    SpectrumCopy opening_;
    int16_t averApplied_ = 0;                   // the averaging block the stepping follows
    // The amplitude axis in force when the page was filled or last applied, and the one picked.
    AmplitudeAxis yAxisApplied_ = AmplitudeAxis::Decibel, yAxisChosen_ = AmplitudeAxis::Decibel;
    int dBChosen_ = 0;                          // 1 dBFS, 0 dBc
};

} // namespace tq::options
