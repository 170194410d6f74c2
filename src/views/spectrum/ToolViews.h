#pragma once
// What the Spectrum window's tool dialogs share.
class QWidget;

namespace tq::spectrum {

class frmFFT_A;

// The tool dialog over the top right corner of the plot of `view` (null: no Spectrum window open).
void PlaceOverSpectrum(QWidget* dialog, frmFFT_A* view);

} // namespace tq::spectrum
