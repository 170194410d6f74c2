#pragma once
// The whitening dialog "Whitening": the band typed as a lower and a higher frequency, each
// with its unit. Apply scans every trace of the data set for the band's whitening value (the
// progress bar shows the scan) and switches the whitening on for every trace computed from
// then on; Cancel switches it off.
#include <string>

#include "views/common/ToolDialog.h"

class QLineEdit;
class QProgressBar;

namespace tq::spectrum {

class frmFFT_A;

// Apply's message for a lower frequency above the higher one.
inline constexpr const char* kMsgWhiteningOrder =
    "The Lower Frequency must not lie above the Higher Frequency.";

// Apply's message for a band box ("Lower Frequency", "Higher Frequency") that holds no number:
// "Enter value for ..." and what the box takes. A lower edge at or below 0 is the first bin, a
// higher one above the spectrum its top.
std::string WhiteningEdgeMissing(const std::string& edge, float maxFreq);

class dlgWhite : public views::ToolDialog {
    Q_OBJECT
public:
    // Placed over the plot of `view`, the Spectrum window open (null: none).
    dlgWhite(QWidget* owner, frmFFT_A* view);

    QLineEdit* txtHP = nullptr;          // lower frequency
    views::PickList* Combo1 = nullptr;
    QLineEdit* txtLp = nullptr;          // higher frequency
    views::PickList* Combo2 = nullptr;
    QProgressBar* PB1 = nullptr;         // the scan, shown while it runs

protected:
    bool apply() override;
    void cancel() override;

private:
    views::BandBoxes band_;
};

// Tools > Whitening: the dialog, modal, over the Spectrum window's plot.
void ShowWhitening(QWidget* owner, frmFFT_A* view);

} // namespace tq::spectrum
