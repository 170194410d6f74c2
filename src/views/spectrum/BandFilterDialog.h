#pragma once
// The band-filter dialog "FFT filter": the pass band typed as HP and LP, each with its unit.
// Apply computes the filter's parameters and switches the filter on for every trace computed
// from then on; Cancel switches it off. The HP unit list sets the LP unit too.
#include <optional>
#include <string>

#include "views/common/ToolDialog.h"

class QLineEdit;

namespace tq::spectrum {

class frmFFT_A;

// Apply's message for a band whose LP is not above its HP.
inline constexpr const char* kMsgEmptyBand = "LP must be above HP!";

// Apply's message for a corner outside the spectrum (HP and LP in Hz, each from 0 to maxFreq);
// empty when both lie in it.
std::optional<std::string> BandCornerRefusal(double hpHz, double lpHz, float maxFreq);
// Apply's message for a corner box ("HP", "LP") that holds no number: "Enter value for HP" and
// the frequencies the corner takes.
std::string BandCornerMissing(const std::string& corner, float maxFreq);

class dlgBoxFilter : public views::ToolDialog {
    Q_OBJECT
public:
    // Placed over the plot of `view`, the Spectrum window open (null: none).
    dlgBoxFilter(QWidget* owner, frmFFT_A* view);

    QLineEdit* txtHP = nullptr;
    views::PickList* Combo1 = nullptr;   // unit of HP
    QLineEdit* txtLP = nullptr;
    views::PickList* Combo2 = nullptr;   // unit of LP

protected:
    bool apply() override;
    void cancel() override;

private:
    views::BandBoxes band_;
};

// Tools > FFT filter: the dialog, modal, over the Spectrum window's plot.
void ShowBoxFilter(QWidget* owner, frmFFT_A* view);

} // namespace tq::spectrum
