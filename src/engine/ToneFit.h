#pragma once
// The measurements of one record by a least-squares fit of its tones: DC, the fundamental with
// its frequency fitted, and harmonics 2 to 7 at multiples of that frequency, folded into the
// band where they lie above Nyquist. What the fit leaves is the record's noise and spurs; a
// spur is a peak of the spectrum of that residual standing clearly above the noise there, and
// the spurs found are fitted together with the tones. Nothing here depends on a window's
// leakage: the fit is made on the samples themselves.
#include "engine/Readouts.h"
#include "engine/fit/Record.h"

namespace tq {

// The powers of the record's tones, spurs and noise (mean squares per sample), and the rules
// that leave readouts untold.
ReadoutPowers FitTones(const ToneRecord& record);

} // namespace tq
