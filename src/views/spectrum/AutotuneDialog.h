#pragma once
// The autotune dialog "Autotune": the level (3, 10 or 20 dB below the peak) at which the span
// around the peak ends. Apply switches autotune and the span on, so that the Spectrum window
// shows the band around the peak of every trace computed from then on; Cancel switches both off.
#include "views/common/ToolDialog.h"

namespace tq::spectrum {

class frmFFT_A;

class dlgAutotune : public views::ToolDialog {
    Q_OBJECT
public:
    // Placed over the plot of `view`, the Spectrum window open (null: none).
    dlgAutotune(QWidget* owner, frmFFT_A* view);

    views::PickList* cmbL = nullptr;

protected:
    bool apply() override;
    void cancel() override;

private:
    frmFFT_A* view_;
};

// View > Autotune and the Autotune button switching on: the dialog, modal, over the Spectrum
// window's plot.
void ShowAutotune(QWidget* owner, frmFFT_A* view);

} // namespace tq::spectrum
