#pragma once
// The level dialog "Level": the level of the Spectrum window's level line typed in dB.
// Apply draws the line at any level and keeps the dialog open (an empty box does nothing), OK
// draws it and closes, Cancel removes the line. OK refuses a level that would put the line
// outside the plot with "Out of range!" and the levels the plot shows, and changes nothing; a
// box that holds no number (OK with an empty box too) is refused with "Enter value for Level"
// and what is taken. Closed without a level taken, the dialog releases the command's button.
#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <optional>
#include <string>

#include "views/common/DeferredDelete.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tq::spectrum {

class frmFFT_A;

class dlgdB : public QDialog {
    Q_OBJECT
public:
    // `view`: the Spectrum window whose level line the dialog sets (null: none is drawn).
    dlgdB(QWidget* owner, frmFFT_A* view);
    ~dlgdB() override;

    void Apply();
    void OK();
    void Cancel();

    QLineEdit* Text1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;    // Apply
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent*) override;
    views::DeferredDelete guard_{this};
    void reject() override;             // Esc is Cancel

private:
    // Draws the line at the typed level; with onPlot, false (after the message) when it lies
    // off the plot.
    bool take(double level, bool onPlot);
    // The number in the box; nothing, after the refusal, when it holds none.
    std::optional<double> typed() const;
    void Form_Unload();
    QPointer<frmFFT_A> view_;
    bool LevelApplied_ = false;
    bool unloaded_ = false;
};

// The refusal of a level off the plot: "Out of range!" and the levels from the plot's bottom to
// its top (dBFS from the Offset down, or dBc from 0 down, over the Range).
std::string LevelRefusal(bool dBFS, int32_t Offset_Log, int32_t PlotRange);
// The refusal of a box that holds no number: "Enter value for Level", a number of dB, and the
// levels of the plot that OK takes.
std::string LevelMissing(bool dBFS, int32_t Offset_Log, int32_t PlotRange);

// The dialog while it is open, else null.
dlgdB* levelDialog();
// Edit > Level and the Level button on a dB axis: the dialog, modal, over the plot of `view`.
void ShowLevelDialog(frmFFT_A* view);
// The level switched off from the menu or the toolbar: the line and its labels of `view` hidden.
void LevelOff(frmFFT_A* view);

} // namespace tq::spectrum
