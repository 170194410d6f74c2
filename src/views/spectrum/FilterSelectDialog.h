#pragma once
// "GPR Filter Select": the band-filter corners suggested for the current spectrum, its centre
// frequency, high-pass and low-pass corner, on a white panel, with OK.
#include <QDialog>

#include "engine/SpectrumTools.h"

class QLabel;
class QPushButton;

namespace tq::spectrum {

class frmFFT_A;

class dlgFilterSel : public QDialog {
    Q_OBJECT
public:
    // Placed over the plot of `view`, the Spectrum window open (null: none).
    dlgFilterSel(QWidget* owner, const GprTexts& texts, frmFFT_A* view);

    QLabel* lblFc = nullptr;
    QLabel* lblHP = nullptr;
    QLabel* lblLP = nullptr;
    QPushButton* OKButton = nullptr;
};

// Tools > GPR Filter: the suggestion for the current spectrum (GPRFilter), shown modal over
// the Spectrum window's plot.
void ShowGprFilter(QWidget* owner, frmFFT_A* view);

} // namespace tq::spectrum
