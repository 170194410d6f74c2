#pragma once
// The page of the Options dialog with the Oscilloscope, Phase and Waterfall groups (the frame
// fmTime): the O-scope's colours, grid, vertical unit and scale and whether it shows the trace
// windowed; the Phase window's colours and grid; the waterfall kind and the palette
// collection.
//
// Colours, the Windowed choice and the waterfall kind go into the dialog's copy at once, which
// Apply commits; the grids, the unit, the Reference and the per-division value are taken by the
// apply steps, which check the typed values, work out the O-scope's vertical range, have an
// open waterfall swapped for the other kind and ask the views for the settings step. The unit
// and Reference shown are those of the data set on show (a waveform sheet or CSV table in
// volts, other kinds as they came on show): Apply sets them for it, and the settings take the
// unit and the Reference the user changed, never the ones a data set brought. The page keeps
// the copy of the O-scope and Phase settings and of the waterfall kind in force it was filled
// with; Cancel puts them back after an Apply (with the O-scope window closed, those the copy
// commits). The kind and the Windowed choice applied last move on with Apply.
#include <QFrame>
#include <string>

#include "core/CommonSettings.h"
#include "options/PageControls.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tq::waterfall {
class PalettePage;
}

namespace tq::options {

// The messages for a Reference and a per-division value the O-scope cannot take: no number, a
// negative number, 0, or a Reference above kReferenceMax (core/SettingsLimits.h); a
// per-division value above the largest scale the O-scope holds in its unit (DivLimit). Each
// names what is taken.
extern const std::string kReferenceRefused;
double DivLimit(VerticalUnit unit, float fullScale, float reference);
std::string DivRefused(VerticalUnit unit, float fullScale, float reference);

// The O-scope group's settings as the page was filled.
struct OscopeCopy {
    std::string colours[3];   // Time_LineColor, Time_BackColor, Time_GridColor
    int16_t ShowGrid = 0;
    // The unit and Reference shown: the data set's on show (in volts for samples in volts),
    // else the settings'.
    VerticalUnit ShowVertical{};
    float Reference = 0;
    // Those of the data set on show and those of the settings, as they were.
    VerticalUnit dataUnit{}, chosenUnit{};
    float dataReference = 0, chosenReference = 0;
    double div = 0;           // the per-division value shown
    std::string divText;      // and its text
    std::string refText;      // the Reference box's text
    int16_t TimeWindowed = 0;
    // The vertical scale in force, put back as it was by Cancel.
    float RefDel = 0, VoltRange = 0, VertRange = 0;
    int32_t BitsRange = 0;
};

// The Phase group's settings as the page was filled.
struct PhaseCopy {
    std::string colours[3];   // F_LineColor, F_BackColor, F_GridColor
    int16_t F_ShowGrid = 0;
};

class TimePage : public QFrame {
    Q_OBJECT
public:
    TimePage(DialogState& state, QWidget* parent);

    // Fills the O-scope group, then the Phase and Waterfall groups, and takes the copies.
    void FillTime();
    void fillPhaseAndKind();

    // The steps of Apply, in the dialog's order.
    void ApplyTime();          // the O-scope group: O-scope window open
    void timeWindowedStep();   // O-scope window open, after ApplyTime
    // A new kind: the notice WaterfallKindApplied (an open waterfall is swapped for one of
    // the new kind) and a reload asked for. Always.
    void kindStep();
    // The open waterfall of the kind in force asked into the settings step (its palette, and
    // where needed its start again). `timeApplied`: the O-scope group was applied by this
    // Apply already; `newLength`: the FFT length differs from the opening.
    void legendStep(bool timeApplied, bool newLength);
    void phaseStep();          // Phase window open

    // The steps of Cancel: the O-scope group (O-scope window open) with its redraw, the Phase
    // group (Phase window open), and the waterfall kind.
    void UndoTime();
    void undoPhase();
    // The kind of the opening back; an open waterfall of another kind gives way to one of it.
    void revertKind();
    // The O-scope group's settings that Apply commits from the copy (colours, Windowed) back,
    // while the O-scope window is closed.
    void revertClosedOscope();

    waterfall::PalettePage* palettePage() const { return palettePage_; }

    QPushButton* Color[6] = {};   // O-scope line, background, grid; Phase line, background, grid
    QCheckBox* CH_t = nullptr;
    QComboBox* cmbShowVertical = nullptr;
    QLineEdit* txtReference = nullptr;
    QLineEdit* txtRefTime = nullptr;
    QComboBox* Combo1 = nullptr;
    QCheckBox* chFasa = nullptr;
    QRadioButton* optSpectr = nullptr;
    QRadioButton* optTime = nullptr;
    QGroupBox* fraPalette = nullptr;

private:
    void cmbShowVertical_Click();
    void txtReference_Change();
    void oscopeRedraw(bool newAmp);
    void revertOscope();
    void phaseRedraw();

    DialogState& state_;
    bool TimeRedraw_ = false;
    bool newScale_ = false;   // Apply made a new vertical scale: its labels come from RefDel
    OscopeCopy oscope_;
    PhaseCopy phase_;
    int16_t windowedApplied_ = 0;
    WaterfallKind kindApplied_{}, kindOpening_{};
    waterfall::PalettePage* palettePage_ = nullptr;
};

} // namespace tq::options
