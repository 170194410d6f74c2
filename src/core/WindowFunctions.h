#pragma once
// The window functions in one table: a row per window with its code in the settings
// (FFT_Window), its name in the status bar, its name in the Options page's list, its coherent
// gain, the half-width of its main lobe and the formula of its weights. The engine's weighting,
// coherent gain and status-bar name, the measurements' window shape, the check of a reference
// file's window and the Options page all read this table; a new window is one more row.
#include <array>
#include <cstdint>
#include <span>

#include "core/Codes.h"

namespace tq {

// How the weight w(n) of position n of a buffer of N samples is formed. c1, c2 and c3 are the
// cosines of 1, 2 and 3 times 6.2831852·n/(N−1), h = CLng((N−1)/2), and the two-part windows
// have a first part up to h and a second part from CLng(N/2 + 1) to N; a position in neither
// part keeps its sample.
enum class WeightFormula {
    CosineSum,    // a0 − a1·c1 + a2·c2 − a3·c3
    Bartlett,     // 2n/(N−1), then 2·(N−n−1)/(N−1)
    Triangular,   // (2n−1)/(N−1), then (2·(N−n)+1)/(N−1)
    Gaussian,     // exp(−½·(a0·(n − N/2)/(N/2))²)
    None,         // 1: the buffer is not weighted
};

struct WindowRow {
    WindowFunction window;       // also the settings' code FFT_Window
    const char* name;            // in status panel 7 and the window-function notice
    const char* listName;        // in the Options page's window list
    float gain;                  // the coherent gain WinGain: the mean of the weights (for the
                                 // sums of cosines a0), so that a sine of amplitude FullScale
                                 // centred on a bin reads 0 dB whatever the window
    int32_t lobe;                // half-width of the main lobe in bins, to the first zero of
                                 // the window's transform
    WeightFormula formula;
    std::array<double, 4> a;     // the formula's coefficients a0 .. a3
};

// Every window, in the order of their codes 1, 2, ...
std::span<const WindowRow> windowFunctions();
// The row of a window; nullptr for a code of no window.
const WindowRow* windowFunction(WindowFunction w);
// The row a spectrum is weighted by: the window's, Uniform's for a code of no window.
const WindowRow& windowOrUniform(WindowFunction w);

} // namespace tq
