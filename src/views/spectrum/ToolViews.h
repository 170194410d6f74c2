#pragma once
// What the Spectrum window's tool dialogs ask of the views after they change the spectrum.
class QWidget;

namespace tq::spectrum {

// The tool dialog over the top right corner of the Spectrum window's plot.
void PlaceOverSpectrum(QWidget* dialog);
// The spectrum redrawn, and the O-scope while it is open.
void RedrawSpectrumAndOscope();
// The amplitude range follows the processed spectrum: PlotRange = 1 - Fix(FloordB), at least 1, then the
// grid and the curve drawn again, and the level line while it is shown.
void FollowProcessedRange();

} // namespace tq::spectrum
