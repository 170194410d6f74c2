#pragma once
// What the Spectrum window's tool dialogs share.
class QWidget;

namespace tq::spectrum {

// The tool dialog over the top right corner of the Spectrum window's plot.
void PlaceOverSpectrum(QWidget* dialog);

} // namespace tq::spectrum
